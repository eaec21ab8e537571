/*
 * Checks the colour adjustments and grey conversions of Unit3.h against exact expected bytes,
 * mostly on one-pixel pictures so that each case is a single colour traced by hand. Further tests
 * cross-check the routines: every pixel of a larger picture must come out as it does alone, each
 * preview form must match its in-place routine and write only the area that source and destination
 * share, and GrayWeightAverage is compared with a long double evaluation for all 2^24 colours. The
 * pictures and checks come from PixelTestSupport.h, and RecordingProgress stands in as the sink
 * wherever a routine needs one.
 */
#include "PixelTestSupport.h"
#include "Unit3.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tintwork_test;
using platform::TBitmap;

namespace {

// Runs an in-place routine on a one-pixel picture and returns the pixel.
template <class Routine>
Rgb OnePixel(Rgb in, Routine routine) {
    // A fresh 1 x 1 picture means the routine sees only this colour; the cross-check test later
    // uses this result as the reference for every pixel of a larger picture.
    TBitmap bitmap = MakePicture(1, 1, in);
    routine(bitmap);
    return GetPixel(bitmap, 0, 0);
}

// One colour case; what is printed with a failure to name it.
struct PixelCase {
    const char* what;
    Rgb in;
    Rgb out;
};

}  // namespace

// The equal case checks that IntMax returns the shared value.
TEST(IntMinMax, PickTheSmallerAndTheLarger) {
    EXPECT_EQ(IntMin(3, -7), -7);
    EXPECT_EQ(IntMin(-7, 3), -7);
    EXPECT_EQ(IntMax(3, -7), 3);
    EXPECT_EQ(IntMax(-7, 3), 3);
    EXPECT_EQ(IntMax(5, 5), 5);
}

TEST(RGBChange, AddsEachChannelsOwnOffsetClampedTo0To255) {
    struct Case {
        Rgb in;
        int r, g, b;
        Rgb out;
    };
    // Each channel clamps on its own, e.g. in the first case red 10 + 255 = 265 becomes 255 while
    // blue 30 - 255 = -225 becomes 0; offsets such as 100000 must clamp the same way and never
    // wrap.
    const Case cases[] = {
        {{10, 20, 30}, 255, 0, -255, {255, 20, 0}},
        {{10, 20, 30}, 5, -5, 1, {15, 15, 31}},
        {{250, 3, 128}, 10, -10, 0, {255, 0, 128}},
        {{0, 255, 100}, -255, 255, -100, {0, 255, 0}},
        {{10, 20, 30}, 100000, -100000, 256, {255, 0, 255}},  // offsets beyond the track bars' range
        {{250, 5, 128}, -256, 70000, -70000, {0, 255, 0}},
    };
    RecordingProgress progress;
    for (const Case& c : cases) {
        // The same case goes through the in-place form and the preview form, and both must give
        // the same byte.
        EXPECT_EQ(OnePixel(c.in, [&](TBitmap& b) { RGBChange(b, c.r, c.g, c.b, progress); }), c.out) << c.in;
        TBitmap after = MakePicture(1, 1);
        RGBChangePreview(MakePicture(1, 1, c.in), after, c.r, c.g, c.b);
        EXPECT_EQ(GetPixel(after, 0, 0), c.out) << "preview of " << c.in;
    }
}

TEST(BrightnessChange, AddsOneOffsetToAllChannels) {
    RecordingProgress progress;
    // Blue 0 + 100 = 100 and red 200 + 100 = 300 clamps to 255, so one offset can clamp one
    // channel and not another.
    EXPECT_EQ(OnePixel({200, 50, 0}, [&](TBitmap& b) { BrightnessChange(b, 100, progress); }), (Rgb{255, 150, 100}));
    EXPECT_EQ(OnePixel({200, 50, 0}, [&](TBitmap& b) { BrightnessChange(b, -100, progress); }), (Rgb{100, 0, 0}));
    EXPECT_EQ(OnePixel({200, 50, 0}, [&](TBitmap& b) { BrightnessChange(b, 40000, progress); }), (Rgb{255, 255, 255}));
    EXPECT_EQ(OnePixel({200, 50, 0}, [&](TBitmap& b) { BrightnessChange(b, -40000, progress); }), (Rgb{0, 0, 0}));
    // Each pair is an input and the expected output for a channel; ChannelMapFailures returning no
    // messages means every pair held. With -7, inputs 0 to 7 all land on 0 and 255 drops to 248.
    EXPECT_TRUE(ChannelMapFailures({{0, 0}, {1, 0}, {7, 0}, {8, 1}, {200, 193}, {255, 248}},
                                   [&](TBitmap& b) { BrightnessChange(b, -7, progress); })
                    .empty());
    TBitmap after = MakePicture(1, 1);
    BrightnessChangePreview(MakePicture(1, 1, {200, 50, 0}), after, 100);
    EXPECT_EQ(GetPixel(after, 0, 0), (Rgb{255, 150, 100}));
}

TEST(ContrastChange, StrongerMovesAwayFromTheMiddleWeakerTowardsIt) {
    RecordingProgress progress;
    // In mode 0, 128 counts as the upper half (128 gives 131, 127 gives 124), and the ends clamp:
    // 254 gives 255, and 2 and 3 both give 0.
    const std::vector<ChannelCase> stronger = {{128, 131}, {127, 124}, {254, 255}, {255, 255}, {2, 0},
                                               {0, 0},     {3, 0},     {4, 1},     {200, 203}};
    // In mode 1, values within 3 of 128 stop on 128 instead of passing it (125 and 131 both give
    // 128), and the ends move inwards: 0 gives 3, 255 gives 252.
    const std::vector<ChannelCase> weaker = {{126, 128}, {127, 128}, {128, 128}, {129, 128}, {130, 128},
                                             {200, 197}, {0, 3},     {255, 252}, {125, 128}, {131, 128}};
    EXPECT_EQ(ChannelMapFailures(stronger, [&](TBitmap& b) { ContrastChange(b, 0, progress); }),
              std::vector<std::string>{});
    EXPECT_EQ(ChannelMapFailures(weaker, [&](TBitmap& b) { ContrastChange(b, 1, progress); }),
              std::vector<std::string>{});
}

TEST(ContrastChange, AnyOtherModeTouchesNeitherPixelsNorBar) {
    // Modes outside 0 and 1 must leave every pixel alone and make no call on the sink at all, not
    // even the reset of the position.
    for (int mode : {2, -1, 100}) {
        TBitmap bitmap = MakeVariedPicture(5, 3);
        const auto before = Pixels(bitmap);
        RecordingProgress progress;
        ContrastChange(bitmap, mode, progress);
        EXPECT_EQ(Pixels(bitmap), before) << "mode " << mode;
        EXPECT_TRUE(progress.calls.empty()) << "mode " << mode;
    }
}

// 256 is the neutral amount, so even a varied picture must come back byte for byte.
TEST(SaturationChange, Amount256LeavesThePictureAlone) {
    TBitmap bitmap = MakeVariedPicture(7, 5);
    const auto before = Pixels(bitmap);
    RecordingProgress progress;
    SaturationChange(bitmap, 256, progress);
    EXPECT_EQ(Pixels(bitmap), before);
}

// grey starts as a copy of the same pixels, so amount 0 must reproduce GrayAverage's truncated
// mean exactly; the last check confirms the first pixel really has equal channels.
TEST(SaturationChange, Amount0GivesThePlainGreyOfGrayAverage) {
    TBitmap saturated = MakeVariedPicture(7, 5);
    TBitmap grey = saturated;
    RecordingProgress progress;
    SaturationChange(saturated, 0, progress);
    GrayAverage(grey, progress);
    EXPECT_EQ(Pixels(saturated), Pixels(grey));
    EXPECT_EQ(GetPixel(saturated, 0, 0).r, GetPixel(saturated, 0, 0).b);
}

TEST(SaturationChange, Amount255RaisesZeroChannelsOrLowersTheDarkestPixels) {
    // (R + G + B) div 3 >= 1: a 0 channel becomes 1, others keep; sum <= 2: non-zero channels drop by 1.
    TBitmap bitmap = MakeVariedPicture(9, 7);
    // These pixels are set by hand to cover both branches of the rule: (0, 0, 2) has sum 2 and
    // loses 1 from blue, giving (0, 0, 1); (0, 3, 0) has mean 1, so its zero channels become 1,
    // giving (1, 3, 1).
    SetPixel(bitmap, 0, 0, {0, 0, 2});
    SetPixel(bitmap, 1, 0, {1, 1, 0});
    SetPixel(bitmap, 2, 0, {0, 3, 0});
    SetPixel(bitmap, 3, 0, {0, 200, 0});
    SetPixel(bitmap, 4, 0, {0, 0, 0});
    const auto before = Pixels(bitmap);
    RecordingProgress progress;
    SaturationChange(bitmap, 255, progress);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Rgb in = before[size_t(y)][size_t(x)];
            const bool dark = in.r + in.g + in.b <= 2;
            // expect restates the rule from the comment above and is applied to every pixel,
            // including the ones seeded by MakeVariedPicture.
            auto expect = [dark](int c) { return dark ? (c > 0 ? c - 1 : 0) : (c == 0 ? 1 : c); };
            EXPECT_EQ(GetPixel(bitmap, x, y), (Rgb{expect(in.r), expect(in.g), expect(in.b)})) << in;
        }
    EXPECT_EQ(GetPixel(bitmap, 0, 0), (Rgb{0, 0, 1}));
    EXPECT_EQ(GetPixel(bitmap, 2, 0), (Rgb{1, 3, 1}));
    EXPECT_TRUE(PaddingIntact(bitmap));
}

// Above 256 the channels move away from grey; beyond 0..255 they are clamped, not wrapped, so that
// (0, 0, 255) at 510 stays pure blue instead of turning into the wrapped (172, 172, 168).
TEST(SaturationChange, AboveTheNeutralAmountClampsInsteadOfWrapping) {
    // At 510 the distance from the mean roughly doubles: (100, 110, 120) has mean 110, so 100 goes
    // to 90 and 120 to 130; (200, 100, 0) has mean 100, so red reaches about 299 and clamps to 255
    // while blue falls below 0 and clamps to 0.
    const PixelCase cases[] = {
        {"pure blue stays blue", {0, 0, 255}, {0, 0, 255}},
        {"grey stays grey", {100, 100, 100}, {100, 100, 100}},
        {"spread without clamping", {100, 110, 120}, {90, 110, 130}},
        {"clamped at both ends", {200, 100, 0}, {255, 100, 0}},
        {"white", {255, 255, 255}, {255, 255, 255}},
    };
    RecordingProgress progress;
    for (const PixelCase& c : cases) {
        EXPECT_EQ(OnePixel(c.in, [&](TBitmap& b) { SaturationChange(b, 510, progress); }), c.out) << c.what;
        TBitmap after = MakePicture(1, 1);
        SaturationChangePreview(MakePicture(1, 1, c.in), after, 510);
        EXPECT_EQ(GetPixel(after, 0, 0), c.out) << "preview: " << c.what;
    }
    // At 300 the mean of (0, 0, 255) is 85, so red and green fall below 0 and clamp to 0, while
    // blue rises past 255 and clamps to 255.
    EXPECT_EQ(OnePixel({0, 0, 255}, [&](TBitmap& b) { SaturationChange(b, 300, progress); }), (Rgb{0, 0, 255}));
    // 384 is 1.5 times the neutral 256: the mean is 90, so 60 moves 45 away from it and 120 moves
    // 45 the other way.
    EXPECT_EQ(OnePixel({60, 90, 120}, [&](TBitmap& b) { SaturationChange(b, 384, progress); }), (Rgb{45, 90, 135}));
}

TEST(GrayAverage, GivesTheTruncatedMeanInAllChannels) {
    // The mean is truncated, not rounded: 764 / 3 = 254.67 gives 254, 61 / 3 = 20.33 gives 20, and
    // 2 / 3 gives 0.
    const PixelCase cases[] = {
        {"rounding down", {255, 255, 254}, {254, 254, 254}},
        {"mixed", {10, 20, 31}, {20, 20, 20}},
        {"white", {255, 255, 255}, {255, 255, 255}},
        {"nearly black", {0, 0, 2}, {0, 0, 0}},
    };
    RecordingProgress progress;
    for (const PixelCase& c : cases)
        EXPECT_EQ(OnePixel(c.in, [&](TBitmap& b) { GrayAverage(b, progress); }), c.out) << c.what;
}

// The weights add up to 1.01 and are the extended numbers nearest the decimals; the brightest greys are
// held at white instead of wrapping to black.
TEST(GrayWeightAverage, TruncatesTheExtendedSumAndHoldsTheBrightestAtWhite) {
    // 253 grey sums to 255.53, which truncates to 255 and needs no clamp, while 254 grey (256.54)
    // does need one. (0, 10, 10) would sum to exactly 7 with the decimals 0.59 and 0.11, but the
    // extended factors fall just short of it, so the result is 6. Red alone gives 100 x 0.31 = 31.
    const PixelCase cases[] = {
        {"white stays white (257.55)", {255, 255, 255}, {255, 255, 255}},
        {"254 grey stays white (256.54)", {254, 254, 254}, {255, 255, 255}},
        {"253 grey (255.53)", {253, 253, 253}, {255, 255, 255}},
        {"252 grey (254.52)", {252, 252, 252}, {254, 254, 254}},
        {"extended factors lie just below 0.59 and 0.11", {0, 10, 10}, {6, 6, 6}},
        {"red only", {100, 0, 0}, {31, 31, 31}},
        {"mixed (82.5)", {100, 50, 200}, {82, 82, 82}},
        {"black", {0, 0, 0}, {0, 0, 0}},
    };
    RecordingProgress progress;
    for (const PixelCase& c : cases)
        EXPECT_EQ(OnePixel(c.in, [&](TBitmap& b) { GrayWeightAverage(b, progress); }), c.out) << c.what;
}

TEST(ColourAdjustments, ChangeEveryPixelOfEveryRowWithoutShiftOrPaddingWrites) {
    // Each routine on a 5 x 3 picture must give each pixel what it gives that pixel alone.
    RecordingProgress progress;
    // Fixed arguments per routine; both contrast modes and one saturation above neutral are
    // included.
    const std::vector<std::pair<const char*, std::function<void(TBitmap&)>>> routines = {
        {"RGBChange", [&](TBitmap& b) { RGBChange(b, 40, -30, 7, progress); }},
        {"BrightnessChange", [&](TBitmap& b) { BrightnessChange(b, -60, progress); }},
        {"ContrastChange 0", [&](TBitmap& b) { ContrastChange(b, 0, progress); }},
        {"ContrastChange 1", [&](TBitmap& b) { ContrastChange(b, 1, progress); }},
        {"SaturationChange", [&](TBitmap& b) { SaturationChange(b, 400, progress); }},
        {"GrayAverage", [&](TBitmap& b) { GrayAverage(b, progress); }},
        {"GrayWeightAverage", [&](TBitmap& b) { GrayWeightAverage(b, progress); }},
    };
    for (const auto& [name, routine] : routines) {
        TBitmap bitmap = MakeVariedPicture(5, 3);
        const auto before = Pixels(bitmap);
        routine(bitmap);
        // Comparing each pixel with that same pixel processed alone catches a skipped, shifted or
        // neighbour-mixed pixel anywhere in the picture; the width of 5 pixels also reaches the
        // last bytes of each row.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(GetPixel(bitmap, x, y), OnePixel(before[size_t(y)][size_t(x)], routine))
                    << name << " at " << x << ", " << y;
        EXPECT_TRUE(PaddingIntact(bitmap)) << name;
    }
}

TEST(PreviewForms, MatchTheInPlaceRoutinesAndLeaveTheSourceAlone) {
    const TBitmap source = MakeVariedPicture(7, 5);
    const auto sourcePixels = Pixels(source);
    RecordingProgress progress;

    // The in-place routine run on a copy gives the reference; the same destination after is then
    // reused, since each preview rewrites all of its 7 x 5 pixels.
    TBitmap expected = source;
    RGBChange(expected, -20, 35, 90, progress);
    TBitmap after = MakePicture(7, 5);
    RGBChangePreview(source, after, -20, 35, 90);
    EXPECT_EQ(Pixels(after), Pixels(expected));

    expected = source;
    BrightnessChange(expected, 77, progress);
    BrightnessChangePreview(source, after, 77);
    EXPECT_EQ(Pixels(after), Pixels(expected));

    // The amounts cover grey, below neutral, just below neutral, neutral, above neutral and the
    // top of the range.
    for (int amount : {0, 128, 255, 256, 300, 510}) {
        expected = source;
        SaturationChange(expected, amount, progress);
        SaturationChangePreview(source, after, amount);
        EXPECT_EQ(Pixels(after), Pixels(expected)) << "amount " << amount;
    }
    // The source must still hold its original pixels after every preview has read it.
    EXPECT_EQ(Pixels(source), sourcePixels);
    EXPECT_TRUE(PaddingIntact(after));
}

TEST(PreviewForms, WriteOnlyTheAreaSourceAndDestinationShare) {
    const Rgb marker{1, 2, 3};
    const TBitmap source = MakePicture(3, 2, {10, 20, 30});
    // A larger destination: only the source's 3 x 2 corner changes.
    TBitmap larger = MakePicture(6, 4, marker);
    BrightnessChangePreview(source, larger, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(larger, x, y), ((x < 3 && y < 2) ? Rgb{15, 25, 35} : marker)) << x << ", " << y;
    EXPECT_TRUE(PaddingIntact(larger));

    // A smaller destination (narrower and lower): the common area is written, nothing beyond it.
    const TBitmap big = MakePicture(9, 6, {10, 20, 30});
    for (auto run : std::initializer_list<std::function<void(TBitmap&)>>{
             [&](TBitmap& d) { RGBChangePreview(big, d, 1, 1, 1); },
             [&](TBitmap& d) { BrightnessChangePreview(big, d, 1); },
             [&](TBitmap& d) { SaturationChangePreview(big, d, 255); }}) {
        // The destination is 2 x 3 while the source is 9 x 6, so the shared area is all of the
        // destination; pixel (1, 2) is its last one and must have been written, and the size must
        // stay as it was.
        TBitmap smaller = MakePicture(2, 3, marker);
        run(smaller);
        EXPECT_EQ(smaller.Width(), 2);
        EXPECT_EQ(smaller.Height(), 3);
        EXPECT_TRUE(PaddingIntact(smaller));
        EXPECT_NE(GetPixel(smaller, 1, 2), marker);
    }
    // A default-constructed bitmap shares no area with the source; the preview must not write to
    // it and it must stay empty.
    TBitmap empty;
    BrightnessChangePreview(big, empty, 1);
    EXPECT_TRUE(empty.Empty());
}

// Every one of the 2^24 colours against the plain extended evaluation, so that no shortcut in the
// routine can drift from it by one anywhere.
TEST(GrayWeightAverage, AgreesWithTheExtendedSumForEveryColour) {
    // 4096 x 4096 = 2^24 pixels, one for each colour; the low byte of colour goes to blue, the
    // middle byte to green and the top byte to red.
    TBitmap bitmap = MakePicture(4096, 4096);
    for (int y = 0; y < 4096; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < 4096; ++x) {
            const unsigned colour = unsigned(y) * 4096u + unsigned(x);
            row[3 * x] = std::uint8_t(colour);
            row[3 * x + 1] = std::uint8_t(colour >> 8);
            row[3 * x + 2] = std::uint8_t(colour >> 16);
        }
    }
    RecordingProgress progress;
    GrayWeightAverage(bitmap, progress);
    long mismatches = 0;
    for (int y = 0; y < 4096; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < 4096; ++x) {
            const unsigned colour = unsigned(y) * 4096u + unsigned(x);
            const int b = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), r = int(colour >> 16);
            // The reference sums in long double, in the same order of additions, truncates with
            // the cast and caps at 255, so 254 grey (256.54) is expected as 255.
            const long double v = (r * 0.31L + g * 0.59L) + b * 0.11L;
            const int expected = IntMin(255, static_cast<int>(v));
            const bool same = row[3 * x] == expected && row[3 * x + 1] == expected && row[3 * x + 2] == expected;
            // Every mismatch is counted, but only the first five are printed, to keep a failing
            // run readable.
            if (!same && ++mismatches <= 5)
                ADD_FAILURE() << Rgb{r, g, b} << " gave " << int(row[3 * x]) << ", expected " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
