// What each in-place routine tells its progress bar: the last row it will report as the maximum, then
// each finished row; only contrast and saturation reset the position first; none shows or hides it.
#include "PixelTestSupport.h"
#include "Unit3.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tintwork_test;
using platform::TBitmap;

namespace {

struct ProtocolCase {
    const char* name;
    std::function<void(TBitmap&, platform::TProgressSink&)> run;
    std::vector<std::string> fourRows;  // on a picture 5 x 4
    std::vector<std::string> oneRow;    // on a picture 5 x 1
};

const std::vector<std::string> kAllRows = {"max 3", "pos 0", "pos 1", "pos 2", "pos 3"};
const std::vector<std::string> kOneRow = {"max 0", "pos 0"};

std::vector<ProtocolCase> Cases() {
    using Sink = platform::TProgressSink;
    return {
        {"RGBChange", [](TBitmap& b, Sink& p) { RGBChange(b, 1, 2, 3, p); }, kAllRows, kOneRow},
        {"BrightnessChange", [](TBitmap& b, Sink& p) { BrightnessChange(b, 9, p); }, kAllRows, kOneRow},
        {"ContrastChange", [](TBitmap& b, Sink& p) { ContrastChange(b, 1, p); },
         {"pos 0", "max 3", "pos 0", "pos 1", "pos 2", "pos 3"}, {"pos 0", "max 0", "pos 0"}},
        {"SaturationChange", [](TBitmap& b, Sink& p) { SaturationChange(b, 300, p); },
         {"pos 0", "max 3", "pos 0", "pos 1", "pos 2", "pos 3"}, {"pos 0", "max 0", "pos 0"}},
        {"GrayAverage", GrayAverage, kAllRows, kOneRow},
        {"GrayWeightAverage", GrayWeightAverage, kAllRows, kOneRow},
        {"EffectInvert", EffectInvert, kAllRows, kOneRow},
        {"EffectExposure", EffectExposure, kAllRows, kOneRow},
        // The neighbourhood filters report only the rows they work on; one row high leaves them no row
        // and a maximum of 0 rather than -1.
        {"EffectEmboss", EffectEmboss, {"max 2", "pos 0", "pos 1", "pos 2"}, {"max 0"}},
        {"EffectEngrave", EffectEngrave, {"max 2", "pos 0", "pos 1", "pos 2"}, {"max 0"}},
        {"EffectBlur", EffectBlur, {"max 2", "pos 1", "pos 2"}, {"max 0"}},
        {"EffectSharpen", EffectSharpen, {"max 3", "pos 1", "pos 2", "pos 3"}, {"max 0"}},
        {"EffectPurple", EffectPurple, kAllRows, kOneRow},
        {"EffectGhost", EffectGhost, kAllRows, kOneRow},
        {"OtherEffect 7", [](TBitmap& b, Sink& p) { OtherEffect(b, 7, p); }, kAllRows, kOneRow},
        {"OtherEffect 0", [](TBitmap& b, Sink& p) { OtherEffect(b, 0, p); }, kAllRows, kOneRow},
    };
}

}  // namespace

TEST(ProgressProtocol, EachRoutineReportsItsLastRowThenEveryFinishedRow) {
    for (const ProtocolCase& c : Cases()) {
        for (const auto& [height, expected] : {std::pair{4, c.fourRows}, std::pair{1, c.oneRow}}) {
            TBitmap bitmap = MakeVariedPicture(5, height);
            RecordingProgress progress;
            progress.SetPosition(42);  // whatever an earlier run left
            progress.calls.clear();
            c.run(bitmap, progress);
            EXPECT_EQ(progress.calls, expected) << c.name << ", height " << height;
            EXPECT_GE(progress.Max(), progress.Min()) << c.name << ", height " << height;
        }
    }
}

TEST(ProgressProtocol, OneRowHighAndOneColumnWideFinishEveryFilter) {
    // Pictures at the size limits: every routine returns normally and writes no padding.
    for (const ProtocolCase& c : Cases())
        for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 3}, std::pair{2, 1}}) {
            TBitmap bitmap = MakeVariedPicture(w, h);
            RecordingProgress progress;
            c.run(bitmap, progress);
            EXPECT_TRUE(PaddingIntact(bitmap)) << c.name << " " << w << " x " << h;
            EXPECT_GE(progress.Max(), 0) << c.name;
        }
}
