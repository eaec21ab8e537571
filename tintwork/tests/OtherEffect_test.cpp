#include "PixelTestSupport.h"
#include "Unit3.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tintwork_test;
using platform::TBitmap;

namespace {

Rgb Apply(std::uint32_t index, Rgb in) {
    TBitmap bitmap = MakePicture(1, 1, in);
    RecordingProgress progress;
    OtherEffect(bitmap, index, progress);
    return GetPixel(bitmap, 0, 0);
}

}  // namespace

TEST(OtherEffect, EachNumberedEffectOnItsExamples) {
    const struct {
        std::uint32_t index;
        Rgb in, out;
    } cases[] = {
        {0, {100, 50, 200}, {75, 75, 110}},    // 2 * arctan(75) * 200 = 622.99 -> 622 -> 110
        {1, {100, 50, 200}, {75, 75, 200}},
        {2, {100, 50, 200}, {150, 50, 150}},
        {3, {100, 50, 200}, {100, 125, 125}},
        {4, {100, 50, 200}, {56, 125, 125}},   // arctan of the new green
        {5, {100, 50, 200}, {150, 156, 150}},  // arctan of the new red
        {6, {100, 50, 200}, {206, 243, 82}},
        {7, {255, 255, 255}, {127, 191, 63}},  // s = 63; blue 319 wraps to 63, red and green follow it
        {7, {0, 0, 0}, {2, 3, 1}},
        {7, {100, 50, 200}, {110, 140, 80}},
        {8, {100, 50, 200}, {50, 50, 25}},  // green takes the halved red
        {9, {100, 50, 200}, {100, 50, 25}},
        {10, {100, 50, 200}, {132, 66, 255}},
        {11, {100, 50, 200}, {100, 100, 50}},
        {12, {100, 50, 200}, {50, 200, 200}},
        {13, {100, 50, 200}, {200, 100, 200}},
        {14, {10, 20, 30}, {10, 20, 10}},  // red takes the blue just stored, its own old value
        {15, {10, 20, 30}, {10, 20, 10}},
        {16, {100, 50, 200}, {100, 100, 200}},
        {17, {100, 50, 200}, {50, 50, 200}},
        {18, {100, 50, 200}, {100, 50, 50}},
        {19, {100, 50, 200}, {200, 50, 200}},
        {20, {100, 50, 200}, {100, 200, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(Apply(c.index, c.in), c.out) << "effect " << c.index << " on " << c.in;
}

TEST(OtherEffect, SineEffectsTruncateAndWrapEachChannel) {
    // Effect 6: sin(v) * v truncated, negative results stored as two's complement (sin(4) * 4 = -3.03).
    const int sine6[] = {0, 0, 1, 0, 253, 252, 255, 4, 7, 3, 251, 246};
    std::vector<ChannelCase> cases;
    for (int v = 0; v < 12; ++v) cases.push_back({v, sine6[v]});
    RecordingProgress progress;
    EXPECT_EQ(ChannelMapFailures(cases, [&](TBitmap& b) { OtherEffect(b, 6, progress); }), std::vector<std::string>{});

    // Effect 10: 11 + 63 (63.999 truncated); 255 + 32 wraps to 31.
    EXPECT_EQ(ChannelMapFailures({{0, 0}, {11, 74}, {255, 31}, {100, 132}, {50, 66}, {200, 255}},
                                 [&](TBitmap& b) { OtherEffect(b, 10, progress); }),
              std::vector<std::string>{});
}

TEST(OtherEffect, ArctanProductsWrapAroundAt256) {
    // 2 * arctan(255) * 255 = 799.0 stores 31; a product below 256 is kept as it is.
    EXPECT_EQ(Apply(0, {255, 255, 255}), (Rgb{255, 255, 31}));
    EXPECT_EQ(Apply(0, {1, 1, 50}), (Rgb{1, 1, 78}));  // 2 * arctan(1) * 50 = 78.54
    EXPECT_EQ(Apply(4, {255, 0, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(Apply(5, {0, 255, 0}), (Rgb{0, 0, 0}));
}

// Effects 0, 4 and 5 on every pair of arctan channel a and scaled channel c, in each loop build, against
// the products worked out in extended precision. The rows are 257 pixels wide, so that the vector loops'
// blocks and the one-pixel rest both see every pair.
TEST(OtherEffect, ArctanProductsAreExactForEveryPairOfChannels) {
    constexpr int kWidth = 257;
    const TPixelCode own = PixelCode();
    for (const auto& [code, build] : kPixelCodes) {
        SetPixelCode(code);
        if (PixelCode() != code) continue;  // the processor cannot run this build
        for (std::uint32_t index : {0u, 4u, 5u}) {
            // The two channels averaged into a hold a, the third holds c.
            const auto pixel = [index](int a, int c) {
                return index == 0 ? Rgb{a, a, c} : index == 4 ? Rgb{c, a, a} : Rgb{a, c, a};
            };
            TBitmap bitmap(kWidth, 256);
            for (int a = 0; a < 256; ++a)
                for (int x = 0; x < kWidth; ++x) SetPixel(bitmap, x, a, pixel(a, x % 256));
            RecordingProgress progress;
            OtherEffect(bitmap, index, progress);
            int wrong = 0;
            for (int a = 0; a < 256; ++a)
                for (int x = 0; x < kWidth; ++x) {
                    const int c = x % 256;
                    const auto product = static_cast<long long>(2 * atanl(static_cast<long double>(a)) * c);
                    const int expected = int(product & 0xFF);
                    const Rgb want = index == 0 ? Rgb{a, a, expected} : index == 4 ? Rgb{expected, a, a}
                                                                                     : Rgb{a, expected, a};
                    if (GetPixel(bitmap, x, a) != want && ++wrong <= 5)
                        ADD_FAILURE() << build << " effect " << index << ": a " << a << ", c " << c << " gave "
                                      << GetPixel(bitmap, x, a) << ", expected " << want;
                }
            EXPECT_EQ(wrong, 0) << build << " effect " << index;
        }
    }
    SetPixelCode(own);
}

TEST(OtherEffect, IndexAbove20ChangesNoPixelButReportsEveryRow) {
    for (std::uint32_t index : {21u, 1000u, 0xFFFFFFFFu}) {
        TBitmap bitmap = MakeVariedPicture(5, 3);
        const auto before = Pixels(bitmap);
        RecordingProgress progress;
        OtherEffect(bitmap, index, progress);
        EXPECT_EQ(Pixels(bitmap), before) << index;
        EXPECT_EQ(progress.calls, (std::vector<std::string>{"max 2", "pos 0", "pos 1", "pos 2"})) << index;
    }
}

TEST(OtherEffect, EveryEffectChangesEveryPixelOfEveryRowWithoutShift) {
    for (std::uint32_t index = 0; index <= 20; ++index) {
        TBitmap bitmap = MakeVariedPicture(5, 3, index + 7);
        const auto before = Pixels(bitmap);
        RecordingProgress progress;
        OtherEffect(bitmap, index, progress);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(GetPixel(bitmap, x, y), Apply(index, before[size_t(y)][size_t(x)]))
                    << "effect " << index << " at " << x << ", " << y;
        EXPECT_TRUE(PaddingIntact(bitmap)) << "effect " << index;
    }
}
