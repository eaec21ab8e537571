/*
 * Checks the neighbourhood filters and the one-pixel filters on small hand-built pictures whose
 * results can be traced by hand. Filtered builds a picture from rows of Rgb, runs a routine with a
 * recording progress sink, expects the row padding untouched and returns the pixels. Grey and
 * GreyRows make pictures with three equal channels, so one number per pixel carries each trace.
 * The tests pin which neighbours a filter reads: blur and sharpen see values already changed
 * earlier in the same pass, while emboss and engrave compare with a lower-right neighbour the pass
 * has not reached.
 */
#include "PixelTestSupport.h"
#include "Unit3.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tintwork_test;
using platform::TBitmap;

namespace {

using Routine = std::function<void(TBitmap&, platform::TProgressSink&)>;

Rgb Grey(int v) { return {v, v, v}; }

// Turns rows of single grey levels into rows of pixels with three equal channels.
std::vector<std::vector<Rgb>> GreyRows(const std::vector<std::vector<int>>& rows) {
    std::vector<std::vector<Rgb>> out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (int v : row) out.back().push_back(Grey(v));
    }
    return out;
}

// Takes the rows by value. The padding check is a non-fatal expectation made on every call, so
// every test using Filtered also checks padding.
std::vector<std::vector<Rgb>> Filtered(const Routine& routine, std::vector<std::vector<Rgb>> rows) {
    TBitmap bitmap = MakePicture(rows);
    RecordingProgress progress;
    routine(bitmap, progress);
    EXPECT_TRUE(PaddingIntact(bitmap));
    return Pixels(bitmap);
}

}  // namespace

// Each channel becomes 255 minus itself, so applying the filter twice gives back the input.
TEST(EffectInvert, InvertsEveryPixelOfEveryRowAndTwiceRestores) {
    // 3 x 2: rows of 9 bytes in 12-byte rows.
    TBitmap bitmap = MakePicture({{{0, 1, 2}, {100, 128, 255}, {7, 8, 9}}, {{255, 254, 253}, {30, 20, 10}, {127, 0, 64}}});
    RecordingProgress progress;
    EffectInvert(bitmap, progress);
    EXPECT_EQ(Pixels(bitmap), (std::vector<std::vector<Rgb>>{{{255, 254, 253}, {155, 127, 0}, {248, 247, 246}},
                                                             {{0, 1, 2}, {225, 235, 245}, {128, 255, 191}}}));
    EXPECT_TRUE(PaddingIntact(bitmap));

    TBitmap varied = MakeVariedPicture(7, 5);
    const auto before = Pixels(varied);
    EffectInvert(varied, progress);
    EffectInvert(varied, progress);
    EXPECT_EQ(Pixels(varied), before);
}

// A channel v below 128 becomes 255 - v, so 127 turns into 128, while 128 and above stay as they
// are.
TEST(EffectExposure, InvertsOnlyTheChannelsBelow128) {
    RecordingProgress progress;
    EXPECT_EQ(ChannelMapFailures({{127, 128}, {128, 128}, {0, 255}, {200, 200}, {1, 254}, {255, 255}},
                                 [&](TBitmap& b) { EffectExposure(b, progress); }),
              std::vector<std::string>{});
    EXPECT_EQ(Filtered(EffectExposure, {{{10, 200, 130}}}), (std::vector<std::vector<Rgb>>{{{245, 200, 130}}}));
}

// In a flat region each channel equals its lower-right neighbour, which gives 128. The bottom row
// and right column have no such neighbour and keep the colour.
TEST(EffectEmbossEngrave, OneColourBecomesMidGreyExceptBottomRowAndRightColumn) {
    const Rgb colour{200, 60, 90};
    const std::vector<std::vector<Rgb>> rows(3, std::vector<Rgb>(5, colour));
    for (const auto& [name, routine] : {std::pair<const char*, Routine>{"emboss", EffectEmboss},
                                        std::pair<const char*, Routine>{"engrave", EffectEngrave}}) {
        const auto out = Filtered(routine, rows);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(out[size_t(y)][size_t(x)], (y < 2 && x < 4) ? Grey(128) : colour) << name << " " << x << "," << y;
    }
}

TEST(EffectEmbossEngrave, CompareEachChannelWithTheUntouchedLowerRightNeighbour) {
    // Channel values 200 over 10: emboss clamps up, engrave clamps down; the other channels stay in range.
    const std::vector<std::vector<Rgb>> rows = {{{200, 100, 50}, {0, 0, 0}}, {{9, 9, 9}, {10, 90, 60}}};
    // The expected values follow 128 + channel - lowerRight, clamped to 0..255: green gives 128 +
    // 100 - 90 = 138, and red's 128 + 190 clamps to 255. Engrave uses 128 - channel + lowerRight.
    EXPECT_EQ(Filtered(EffectEmboss, rows)[0][0], (Rgb{255, 138, 118}));
    EXPECT_EQ(Filtered(EffectEngrave, rows)[0][0], (Rgb{0, 118, 138}));

    // Every result equals the computation from an unchanged copy: a diagonal ramp in place.
    const auto ramp = GreyRows({{10, 40, 90, 160}, {20, 50, 100, 170}, {30, 60, 110, 180}});
    // (1, 0) holds 40 and its lower-right neighbour (2, 1) holds 100, giving 128 - 60 = 68. The
    // bottom row is never rewritten, so the second row still reads original values.
    EXPECT_EQ(Filtered(EffectEmboss, ramp), GreyRows({{88, 68, 48, 160}, {88, 68, 48, 170}, {30, 60, 110, 180}}));
    EXPECT_EQ(Filtered(EffectEngrave, ramp), GreyRows({{168, 188, 208, 160}, {168, 188, 208, 170}, {30, 60, 110, 180}}));
}

TEST(EffectBlur, ReadsTheAlreadyBlurredLeftNeighbourAndRowAbove) {
    // 90 at (1, 1): the pixel at column 2 sees the blurred 10, not 90.
    const auto dot = GreyRows({{0, 0, 0, 0, 0}, {0, 90, 0, 0, 0}, {0, 0, 0, 0, 0}});
    // The expected values fit a truncated mean of the 3 x 3 block: 90 / 9 = 10 at (1, 1), and (2,
    // 1) then sums the new 10, giving 10 / 9 = 1.
    EXPECT_EQ(Filtered(EffectBlur, dot), GreyRows({{0, 0, 0, 0, 0}, {0, 10, 1, 0, 0}, {0, 0, 0, 0, 0}}));

    // In a 4 x 4 picture the second blurred row sums the first one's new values 10 and 1.
    const auto dot4 = GreyRows({{0, 0, 0, 0}, {0, 90, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(Filtered(EffectBlur, dot4), GreyRows({{0, 0, 0, 0}, {0, 10, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}));

    // Channels blur separately, and the border keeps its values.
    std::vector<std::vector<Rgb>> green(3, std::vector<Rgb>(3, Rgb{50, 0, 200}));
    green[1][1] = {50, 180, 200};
    green[0][2] = {50, 255, 200};
    // (180 + 255) / 9 = 48.3, truncated to 48. Red and blue are 50 and 200 throughout, so their
    // means do not change.
    EXPECT_EQ(Filtered(EffectBlur, green)[1][1], (Rgb{50, 48, 200}));
    EXPECT_EQ(Filtered(EffectBlur, green)[0][2], (Rgb{50, 255, 200}));
}

// These pictures have no pixel with a neighbour on every side.
TEST(EffectBlur, ChangesNothingInPicturesTwoRowsHighOrTwoColumnsWide) {
    for (auto [w, h] : {std::pair{2, 5}, std::pair{5, 2}, std::pair{2, 2}, std::pair{1, 4}}) {
        TBitmap bitmap = MakeVariedPicture(w, h);
        const auto before = Pixels(bitmap);
        RecordingProgress progress;
        EffectBlur(bitmap, progress);
        EXPECT_EQ(Pixels(bitmap), before) << w << " x " << h;
    }
}

TEST(EffectSharpen, AddsHalfTheDifferenceToTheUpperLeftTruncatingTowardZero) {
    const struct {
        int c, upperLeft, out;
    } cases[] = {{100, 103, 99}, {100, 97, 101}, {250, 0, 255}, {0, 255, 0}, {100, 101, 100}, {100, 99, 100}};
    for (const auto& c : cases) {
        const auto out = Filtered(EffectSharpen, GreyRows({{c.upperLeft, 7}, {9, c.c}}));
        EXPECT_EQ(out, GreyRows({{c.upperLeft, 7}, {9, c.out}})) << c.c << " under " << c.upperLeft;
    }
}

TEST(EffectSharpen, ReadsTheAlreadySharpenedUpperLeftNeighbour) {
    const auto rows = GreyRows({{0, 100, 100}, {100, 100, 100}, {100, 100, 100}});
    // (1, 1) becomes 150; (2, 2) then gets 100 + (100 - 150) div 2 = 75.
    EXPECT_EQ(Filtered(EffectSharpen, rows), GreyRows({{0, 100, 100}, {100, 150, 100}, {100, 100, 75}}));
}

TEST(EffectPurpleGhost, MixTheChannelsOfOnePixel) {
    // The results fit purple = ((r + g) / 2, (g + b) / 2, (b + new r) / 2): 255, 254, 1 gives 254,
    // 127, 127. They fit ghost = (r, (r + g) / 2, (b + r) / 2).
    EXPECT_EQ(Filtered(EffectPurple, {{{200, 100, 0}}})[0][0], (Rgb{150, 50, 75}));
    EXPECT_EQ(Filtered(EffectGhost, {{{200, 100, 0}}})[0][0], (Rgb{200, 150, 100}));
    EXPECT_EQ(Filtered(EffectPurple, {{{255, 254, 1}}})[0][0], (Rgb{254, 127, 127}));
    EXPECT_EQ(Filtered(EffectGhost, {{{1, 255, 254}}})[0][0], (Rgb{1, 128, 127}));
}

// Each pixel of the 5 x 3 result must equal the filter applied to that pixel alone, so a row or
// column offset in the loops would show.
TEST(PixelFilters, OnePixelFiltersChangeEveryPixelOfEveryRowWithoutShift) {
    for (const auto& [name, routine] :
         {std::pair<const char*, Routine>{"invert", EffectInvert}, {"exposure", EffectExposure},
          {"purple", EffectPurple}, {"ghost", EffectGhost}}) {
        TBitmap bitmap = MakeVariedPicture(5, 3);
        const auto before = Pixels(bitmap);
        const auto out = Filtered(routine, before);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(out[size_t(y)][size_t(x)], Filtered(routine, {{before[size_t(y)][size_t(x)]}})[0][0])
                    << name << " at " << x << ", " << y;
    }
}

// With no row below or above, the neighbourhood filters leave a one-row picture as it was, while
// the one-pixel filters still change each pixel.
TEST(PixelFilters, APictureOneRowHighEndsNormally) {
    const std::vector<std::vector<Rgb>> row = {{{200, 100, 0}, {10, 20, 30}, {128, 127, 0}}};
    for (const auto& [name, routine] : {std::pair<const char*, Routine>{"emboss", EffectEmboss},
                                        {"engrave", EffectEngrave}, {"blur", EffectBlur}, {"sharpen", EffectSharpen}})
        EXPECT_EQ(Filtered(routine, row), row) << name;
    EXPECT_EQ(Filtered(EffectInvert, row)[0][2], (Rgb{127, 128, 255}));
    EXPECT_EQ(Filtered(EffectExposure, row)[0][2], (Rgb{128, 128, 255}));
    EXPECT_EQ(Filtered(EffectPurple, row)[0][0], (Rgb{150, 50, 75}));
    EXPECT_EQ(Filtered(EffectGhost, row)[0][0], (Rgb{200, 150, 100}));
}
