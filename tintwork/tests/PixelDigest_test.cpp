// Every pixel routine, with every class of argument, on pseudo-random pictures of awkward sizes: the
// bytes of each result (row padding included) must hash to the digest recorded in the table below.
// The routines are tuned for speed; this pins their output to the byte while they are.
#include "PixelTestSupport.h"
#include "Unit3.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace tintwork_test;
using platform::TBitmap;

namespace {

// FNV-1a over every byte of every row, padding included.
class Digest {
public:
    // Width and height go in first, then every byte of each row up to BytesPerLine. Two pictures
    // with the same bytes but different shapes therefore hash apart, and a byte written into a
    // row's padding, past 3 * width, changes the digest.
    void Add(const TBitmap& bitmap) {
        Add(std::uint32_t(bitmap.Width()));
        Add(std::uint32_t(bitmap.Height()));
        for (int y = 0; y < bitmap.Height(); ++y) {
            const std::uint8_t* row = bitmap.ScanLine(y);
            for (int i = 0; i < bitmap.BytesPerLine(); ++i) AddByte(row[i]);
        }
    }
    // The running hash, which can be read at any point. Later calls to Add go on from it, so one
    // Digest can fold in any number of pictures in order.
    std::uint64_t Value() const { return value_; }

private:
    // Feeds the low byte first, so the digest does not depend on the host's byte order: a width of
    // 29 adds 29, 0, 0, 0.
    void Add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) AddByte(std::uint8_t(v >> (8 * i)));
    }
    // FNV-1a order: the byte is xored in first, then the value is multiplied by the prime,
    // wrapping modulo 2^64 as unsigned arithmetic does.
    void AddByte(std::uint8_t b) { value_ = (value_ ^ b) * 0x100000001b3ull; }
    // Each Digest starts from the FNV-1a 64-bit offset basis, so two objects fed the same bytes
    // agree.
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// Channel values where the routines change behaviour: the ends, the middle and either side of them.
constexpr std::uint8_t kEdgeValues[] = {0, 1, 2, 3, 4, 11, 125, 126, 127, 128, 129, 130, 200, 252, 253, 254, 255};

// Two kinds of picture of each size: every byte uniformly random, or drawn from kEdgeValues.
TBitmap MakeInput(int width, int height, unsigned seed, bool edgeValues) {
    // The edge-value kind maps each pixel byte through kEdgeValues[byte % 17]: byte 40 gives 40 %
    // 17 = 6, which is 125. Only the 3 * width pixel bytes of a row are rewritten, and the padding
    // stays as MakeVariedPicture left it.
    TBitmap bitmap = MakeVariedPicture(width, height, seed);
    if (edgeValues)
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = bitmap.ScanLine(y);
            for (int i = 0; i < 3 * width; ++i) row[i] = kEdgeValues[row[i] % std::size(kEdgeValues)];
        }
    return bitmap;
}

// A picture's width and height in pixels.
struct Size {
    int width, height;
};
// One-pixel, one-column and one-row pictures, the smallest the neighbourhood filters change, widths on
// either side of a vector's width, and larger odd sizes.
constexpr Size kSizes[] = {{1, 1}, {1, 29}, {29, 1}, {2, 2}, {3, 3}, {2, 7}, {7, 2}, {15, 4},
                           {16, 3}, {33, 5}, {37, 23}, {64, 5}, {101, 17}};

using InPlace = std::function<void(TBitmap&, platform::TProgressSink&)>;
using Preview = std::function<void(const TBitmap&, TBitmap&)>;

// Runs the routine on 26 pictures, the 13 sizes each in both kinds, with seeds 1 to 26 in that
// order, and folds every result into one digest. Reordering kSizes or changing the seed sequence
// changes every recorded value.
std::uint64_t InPlaceDigest(const InPlace& routine) {
    Digest digest;
    unsigned seed = 1;
    for (const Size& s : kSizes)
        for (bool edge : {false, true}) {
            TBitmap picture = MakeInput(s.width, s.height, seed++, edge);
            // The progress calls are recorded but not checked. Only the pixels reach the digest.
            RecordingProgress progress;
            routine(picture, progress);
            digest.Add(picture);
        }
    return digest.Value();
}

// The destination is larger than the source and holds other pixels: what lies outside the source's area
// must come through unchanged, and the source itself too.
std::uint64_t PreviewDigest(const Preview& routine) {
    // Uses the same seeds as InPlaceDigest for the sources. Each destination is 3 pixels wider and
    // 2 higher, always uniformly random, and seeded with 1000 plus the already incremented seed:
    // the first source uses seed 1, its destination 1002. The source is hashed after the
    // destination, so a routine that writes into its source changes the digest too.
    Digest digest;
    unsigned seed = 1;
    for (const Size& s : kSizes)
        for (bool edge : {false, true}) {
            const TBitmap source = MakeInput(s.width, s.height, seed++, edge);
            TBitmap destination = MakeInput(s.width + 3, s.height + 2, 1000 + seed, false);
            routine(source, destination);
            digest.Add(destination);
            digest.Add(source);
        }
    return digest.Value();
}

// A routine with its arguments, spelled as the key of its kGolden entry, and the digest it
// produced.
struct Case {
    std::string name;
    std::uint64_t digest;
};

// Runs every routine afresh on each call, under whatever loop build is in force. The names carry
// the arguments, so each routine-and-argument pair is its own key.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    const auto inPlace = [&](const std::string& name, const InPlace& routine) {
        cases.push_back({name, InPlaceDigest(routine)});
    };
    const auto preview = [&](const std::string& name, const Preview& routine) {
        cases.push_back({name, PreviewDigest(routine)});
    };
    const auto str = [](int v) { return std::to_string(v); };

    // Offsets from zero through the plus-or-minus 255 channel range to values far beyond it and
    // the int extremes.
    const int rgbOffsets[][3] = {{0, 0, 0},      {20, -10, 5},     {-1, 1, 0},           {255, -255, 128},
                                 {-255, 255, 0}, {-1000, 1000, -3}, {INT_MIN, INT_MAX, 1}};
    for (const auto& o : rgbOffsets) {
        const std::string args = "(" + str(o[0]) + "," + str(o[1]) + "," + str(o[2]) + ")";
        inPlace("RGBChange" + args, [o](TBitmap& b, auto& p) { RGBChange(b, o[0], o[1], o[2], p); });
        preview("RGBChangePreview" + args,
                [o](const TBitmap& s, TBitmap& d) { RGBChangePreview(s, d, o[0], o[1], o[2]); });
    }
    // In kGolden every offset at or below -255 shares one digest, and every offset at or above 255
    // shares another. Offset 0 matches RGBChange(0,0,0).
    for (int offset : {INT_MIN, -1000, -255, -30, -1, 0, 1, 30, 255, 1000, INT_MAX}) {
        inPlace("BrightnessChange(" + str(offset) + ")",
                [offset](TBitmap& b, auto& p) { BrightnessChange(b, offset, p); });
        preview("BrightnessChangePreview(" + str(offset) + ")",
                [offset](const TBitmap& s, TBitmap& d) { BrightnessChangePreview(s, d, offset); });
    }
    // Modes -1 and 2 lie outside 0 and 1; their recorded digests equal RGBChange(0,0,0)'s.
    for (int mode : {-1, 0, 1, 2})
        inPlace("ContrastChange(" + str(mode) + ")", [mode](TBitmap& b, auto& p) { ContrastChange(b, mode, p); });
    // The track bar gives 0..510; the routine takes any amount whose products with a channel fit in 32 bits.
    for (int amount : {-8421504, -510, -256, -1, 0, 1, 2, 100, 128, 255, 256, 257, 300, 384, 509, 510, 511, 1000,
                       65792, 8421504}) {
        // In kGolden, amounts 0 and 1 share GrayAverage's digest, and 256 and 257 share
        // RGBChange(0,0,0)'s.
        inPlace("SaturationChange(" + str(amount) + ")",
                [amount](TBitmap& b, auto& p) { SaturationChange(b, amount, p); });
        preview("SaturationChangePreview(" + str(amount) + ")",
                [amount](const TBitmap& s, TBitmap& d) { SaturationChangePreview(s, d, amount); });
    }
    // Routines without arguments get one case each.
    inPlace("GrayAverage", [](TBitmap& b, auto& p) { GrayAverage(b, p); });
    inPlace("GrayWeightAverage", [](TBitmap& b, auto& p) { GrayWeightAverage(b, p); });
    inPlace("EffectInvert", [](TBitmap& b, auto& p) { EffectInvert(b, p); });
    inPlace("EffectExposure", [](TBitmap& b, auto& p) { EffectExposure(b, p); });
    inPlace("EffectEmboss", [](TBitmap& b, auto& p) { EffectEmboss(b, p); });
    inPlace("EffectEngrave", [](TBitmap& b, auto& p) { EffectEngrave(b, p); });
    inPlace("EffectBlur", [](TBitmap& b, auto& p) { EffectBlur(b, p); });
    inPlace("EffectSharpen", [](TBitmap& b, auto& p) { EffectSharpen(b, p); });
    inPlace("EffectPurple", [](TBitmap& b, auto& p) { EffectPurple(b, p); });
    inPlace("EffectGhost", [](TBitmap& b, auto& p) { EffectGhost(b, p); });
    // 21 is the first index past the last numbered effect. It and 1000 and 0xFFFFFFFF below all
    // record RGBChange(0,0,0)'s digest.
    for (std::uint32_t index = 0; index <= 21; ++index)
        inPlace("OtherEffect(" + std::to_string(index) + ")",
                [index](TBitmap& b, auto& p) { OtherEffect(b, index, p); });
    for (std::uint32_t index : {1000u, 0xFFFFFFFFu})
        inPlace("OtherEffect(" + std::to_string(index) + ")",
                [index](TBitmap& b, auto& p) { OtherEffect(b, index, p); });
    return cases;
}

// Recorded from the routines' straightforward one-pixel-at-a-time form.
const std::map<std::string, std::uint64_t> kGolden = {
    {"RGBChange(0,0,0)", 0x7905013e4cad8495},
    {"RGBChangePreview(0,0,0)", 0x8e3be49501b7df8a},
    {"RGBChange(20,-10,5)", 0xa503b926e23cc04c},
    {"RGBChangePreview(20,-10,5)", 0x28e1a1580f09aeab},
    {"RGBChange(-1,1,0)", 0x68c17cfba2a91f39},
    {"RGBChangePreview(-1,1,0)", 0x106137f9e52efbee},
    {"RGBChange(255,-255,128)", 0xc7c5b9a321b5cb30},
    {"RGBChangePreview(255,-255,128)", 0x6212815cca49d0bb},
    {"RGBChange(-255,255,0)", 0x07f125313f7daba4},
    {"RGBChangePreview(-255,255,0)", 0xb6cecdc852c36dab},
    {"RGBChange(-1000,1000,-3)", 0xdd3b1bd606a0a5bd},
    {"RGBChangePreview(-1000,1000,-3)", 0xbb34405c3c4ce322},
    {"RGBChange(-2147483648,2147483647,1)", 0x9f8bbdda504d4276},
    {"RGBChangePreview(-2147483648,2147483647,1)", 0xcdff505f961f4bf9},
    {"BrightnessChange(-2147483648)", 0x8e8a355627911209},
    {"BrightnessChangePreview(-2147483648)", 0x5219159e841632e2},
    {"BrightnessChange(-1000)", 0x8e8a355627911209},
    {"BrightnessChangePreview(-1000)", 0x5219159e841632e2},
    {"BrightnessChange(-255)", 0x8e8a355627911209},
    {"BrightnessChangePreview(-255)", 0x5219159e841632e2},
    {"BrightnessChange(-30)", 0x9a9dff9bd892db2a},
    {"BrightnessChangePreview(-30)", 0x9e4533351da235e1},
    {"BrightnessChange(-1)", 0x775c8369024ca734},
    {"BrightnessChangePreview(-1)", 0x939262d23343e853},
    {"BrightnessChange(0)", 0x7905013e4cad8495},
    {"BrightnessChangePreview(0)", 0x8e3be49501b7df8a},
    {"BrightnessChange(1)", 0xdcde99875928c430},
    {"BrightnessChangePreview(1)", 0x8229a0a19a7d2927},
    {"BrightnessChange(30)", 0xc76b656d2b60111a},
    {"BrightnessChangePreview(30)", 0x5858536aa83477c1},
    {"BrightnessChange(255)", 0x3ff039d39b2c6f29},
    {"BrightnessChangePreview(255)", 0x33c80d2e30627c72},
    {"BrightnessChange(1000)", 0x3ff039d39b2c6f29},
    {"BrightnessChangePreview(1000)", 0x33c80d2e30627c72},
    {"BrightnessChange(2147483647)", 0x3ff039d39b2c6f29},
    {"BrightnessChangePreview(2147483647)", 0x33c80d2e30627c72},
    {"ContrastChange(-1)", 0x7905013e4cad8495},
    {"ContrastChange(0)", 0xe667b976fe7bb4b6},
    {"ContrastChange(1)", 0x949c84113b9c89ce},
    {"ContrastChange(2)", 0x7905013e4cad8495},
    {"SaturationChange(-8421504)", 0x3b453c78c561991a},
    {"SaturationChangePreview(-8421504)", 0x760db60404aef379},
    {"SaturationChange(-510)", 0xc29fee0031915d42},
    {"SaturationChangePreview(-510)", 0xa9ed7a9cd21c8389},
    {"SaturationChange(-256)", 0x0a48b6b6aaeb36c0},
    {"SaturationChangePreview(-256)", 0xbaef192d2ea1b8ff},
    {"SaturationChange(-1)", 0x3ee51dabd7a2839f},
    {"SaturationChangePreview(-1)", 0x506f9ad84b9a0878},
    {"SaturationChange(0)", 0xe688ce7203546e1b},
    {"SaturationChangePreview(0)", 0x80135b2793967b74},
    {"SaturationChange(1)", 0xe688ce7203546e1b},
    {"SaturationChangePreview(1)", 0x80135b2793967b74},
    {"SaturationChange(2)", 0xca0c91110a5cf593},
    {"SaturationChangePreview(2)", 0x022e4704ba43ae4c},
    {"SaturationChange(100)", 0xafc9a3547c3d77e3},
    {"SaturationChangePreview(100)", 0x5764a270cd722394},
    {"SaturationChange(128)", 0x4c876d6bba568fb6},
    {"SaturationChangePreview(128)", 0xc61baf690a1c0e71},
    {"SaturationChange(255)", 0xf2490c0036f5a3fd},
    {"SaturationChangePreview(255)", 0x33e3fe6a7ab0302a},
    {"SaturationChange(256)", 0x7905013e4cad8495},
    {"SaturationChangePreview(256)", 0x8e3be49501b7df8a},
    {"SaturationChange(257)", 0x7905013e4cad8495},
    {"SaturationChangePreview(257)", 0x8e3be49501b7df8a},
    {"SaturationChange(300)", 0x6667b22995c4295e},
    {"SaturationChangePreview(300)", 0x98aaa985b45188e5},
    {"SaturationChange(384)", 0x3e48d9fe56c80680},
    {"SaturationChangePreview(384)", 0x134b6cf2d7aa05ef},
    {"SaturationChange(509)", 0x5541e76baabeadc0},
    {"SaturationChangePreview(509)", 0xb705e69734addcc3},
    {"SaturationChange(510)", 0xeb2771e2d0f29a5e},
    {"SaturationChangePreview(510)", 0x34db8cf7f05c3ed1},
    {"SaturationChange(511)", 0x066ff089c749dac8},
    {"SaturationChangePreview(511)", 0x7d06caa14a54a3c7},
    {"SaturationChange(1000)", 0xef4e817681911aa3},
    {"SaturationChangePreview(1000)", 0x64abd4fdc031696c},
    {"SaturationChange(65792)", 0x501ac76f34976186},
    {"SaturationChangePreview(65792)", 0x5510755c3a1eb315},
    {"SaturationChange(8421504)", 0x64bb4d3e04017c02},
    {"SaturationChangePreview(8421504)", 0xa0774d2a585daef1},
    {"GrayAverage", 0xe688ce7203546e1b},
    {"GrayWeightAverage", 0xfce01cc3c1413610},
    {"EffectInvert", 0x55a612d7eee3cefd},
    {"EffectExposure", 0x2cc6254e355680f3},
    {"EffectEmboss", 0x2c3e97b4e19f4f0a},
    {"EffectEngrave", 0x97196f107defef7a},
    {"EffectBlur", 0x6879150226c7ed7a},
    {"EffectSharpen", 0xf1b1d3d459638f28},
    {"EffectPurple", 0xb89e30f6a8a8d02c},
    {"EffectGhost", 0x72fe4c2afa70d81c},
    {"OtherEffect(0)", 0xead5c18945a62501},
    {"OtherEffect(1)", 0x9ac0519a61c20606},
    {"OtherEffect(2)", 0x3697a4f57dc962db},
    {"OtherEffect(3)", 0x889e3193dc84914e},
    {"OtherEffect(4)", 0x513cdbd1326ddc77},
    {"OtherEffect(5)", 0xf90ea420a0e279ba},
    {"OtherEffect(6)", 0x866b30fb821353db},
    {"OtherEffect(7)", 0x2219f3bae140c43b},
    {"OtherEffect(8)", 0xf5669f85a30a9994},
    {"OtherEffect(9)", 0x2348ed7c05605442},
    {"OtherEffect(10)", 0x6f8aeaad44c1d4e4},
    {"OtherEffect(11)", 0xe7228bf42854236d},
    {"OtherEffect(12)", 0xfb813a2ffd185ca9},
    {"OtherEffect(13)", 0xc3a9473538f34e14},
    {"OtherEffect(14)", 0xcae6b7b2e2d8a7ef},
    {"OtherEffect(15)", 0xcae6b7b2e2d8a7ef},
    {"OtherEffect(16)", 0x61348fcd9067a7e2},
    {"OtherEffect(17)", 0x5d9516a728f9eb50},
    {"OtherEffect(18)", 0xa4359ab562cfc1ea},
    {"OtherEffect(19)", 0xb9371e15ddd00563},
    {"OtherEffect(20)", 0x6d0d3154c59e5b1c},
    {"OtherEffect(21)", 0x7905013e4cad8495},
    {"OtherEffect(1000)", 0x7905013e4cad8495},
    {"OtherEffect(4294967295)", 0x7905013e4cad8495},
};

// Restores the processor's own choice of loop build when a test ends.
class PixelCodeScope {
public:
    // Reads the build in force before requesting the new one. The destructor puts that saved build
    // back, including when a loop iteration ends early.
    explicit PixelCodeScope(TPixelCode code) : saved_(PixelCode()), requested_(code) { SetPixelCode(code); }
    ~PixelCodeScope() { SetPixelCode(saved_); }
    // False when the processor cannot run the requested build.
    bool Active() const { return PixelCode() == requested_; }

private:
    // saved_ is the build in force at construction; requested_ is the one asked for, compared by
    // Active against what PixelCode reports.
    TPixelCode saved_, requested_;
};

}  // namespace

// For each loop build the processor can run, recomputes every case and compares it with kGolden. A
// case whose name is absent from kGolden counts as differing as well.
TEST(PixelDigest, EveryRoutineGivesItsRecordedBytesInEachLoopBuild) {
    for (const auto& [code, build] : kPixelCodes) {
        // The scope ends with each iteration, so the next build starts from the processor's own
        // choice.
        const PixelCodeScope scope(code);
        if (!scope.Active()) {
            // Builds the processor cannot run are reported on standard output and skipped, not
            // failed.
            std::printf("this processor cannot run the %s loops; they are not checked\n", build);
            continue;
        }
        std::string mismatches;
        for (const Case& c : AllCases()) {
            const auto golden = kGolden.find(c.name);
            if (golden == kGolden.end() || golden->second != c.digest) {
                char line[160];
                // Each differing case is written in the same form as a kGolden entry, carrying the
                // digest just computed.
                std::snprintf(line, sizeof line, "    {\"%s\", 0x%016llx},\n", c.name.c_str(),
                              static_cast<unsigned long long>(c.digest));
                mismatches += line;
            }
        }
        // One failure per build, listing every differing case together.
        if (!mismatches.empty())
            ADD_FAILURE() << "in the " << build
                          << " loops these routines' digests differ from the table; their current values:\n"
                          << mismatches;
    }
}

// The vector forms of the routines that mix a pixel's channels, against the baseline loops, on a picture
// holding every colour once (4096 x 4096, its width a multiple of the 32 and 64 pixels the vector forms take).
TEST(PixelLoopBuilds, VectorFormsMatchTheBaselineOnEveryColour) {
    // The temporary scope only probes support; it restores the build at the end of this statement.
    if (!PixelCodeScope(TPixelCode::X86_64_V3).Active()) GTEST_SKIP() << "this processor has no x86-64-v3";
    // 4096 * 4096 = 2^24 pixels, one for each 24-bit colour.
    TBitmap everyColour(4096, 4096);
    for (int y = 0; y < 4096; ++y) {
        std::uint8_t* row = everyColour.ScanLine(y);
        for (int x = 0; x < 4096; ++x) {
            // Splits the pixel's number into its three bytes: x 5, y 1 gives colour 4101, stored
            // as 5, 16, 0.
            const unsigned colour = unsigned(y) * 4096 + unsigned(x);
            row[3 * x] = std::uint8_t(colour);
            row[3 * x + 1] = std::uint8_t(colour >> 8);
            row[3 * x + 2] = std::uint8_t(colour >> 16);
        }
    }
    std::vector<std::pair<std::string, InPlace>> routines = {
        {"GrayAverage", [](TBitmap& b, auto& p) { GrayAverage(b, p); }},
        {"GrayWeightAverage", [](TBitmap& b, auto& p) { GrayWeightAverage(b, p); }},
        {"EffectPurple", [](TBitmap& b, auto& p) { EffectPurple(b, p); }},
        {"EffectGhost", [](TBitmap& b, auto& p) { EffectGhost(b, p); }},
    };
    // Amounts at the ends of 0..510 and on either side of 256.
    for (int amount : {0, 1, 128, 255, 256, 257, 300, 384, 510, 511})
        routines.emplace_back("SaturationChange(" + std::to_string(amount) + ")",
                              [amount](TBitmap& b, auto& p) { SaturationChange(b, amount, p); });
    for (std::uint32_t index = 0; index <= 20; ++index)
        routines.emplace_back("OtherEffect(" + std::to_string(index) + ")",
                              [index](TBitmap& b, auto& p) { OtherEffect(b, index, p); });

    // Reused for every routine; run refills them from everyColour before each call.
    TBitmap baseline(4096, 4096), vector(4096, 4096);
    // Copies only the 3 * 4096 pixel bytes of each row. The requested build is in force only while
    // the routine runs, because the scope ends when run returns.
    const auto run = [&everyColour](TPixelCode code, const InPlace& routine, TBitmap& result) {
        for (int y = 0; y < 4096; ++y) std::memcpy(result.ScanLine(y), everyColour.ScanLine(y), 3 * 4096);
        const PixelCodeScope scope(code);
        platform::TNullProgress progress;
        routine(result, progress);
    };
    for (const auto& [name, routine] : routines) {
        // The baseline result is computed once per routine and then compared with each other build
        // that can run.
        run(TPixelCode::Baseline, routine, baseline);
        for (const auto& [code, build] : kPixelCodes) {
            if (code == TPixelCode::Baseline || !PixelCodeScope(code).Active()) continue;
            run(code, routine, vector);
            // Counts differing rows, not pixels.
            int differing = 0;
            for (int y = 0; y < 4096; ++y)
                if (std::memcmp(baseline.ScanLine(y), vector.ScanLine(y), size_t(3 * 4096)) != 0) ++differing;
            EXPECT_EQ(differing, 0) << name << ": rows where the " << build << " loops differ from the baseline";
        }
    }
}
