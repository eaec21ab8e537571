#include "Unit3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

// The weighted grey and the arctan and sine effects are defined on 80-bit extended arithmetic.
static_assert(LDBL_MANT_DIG == 64, "Tintwork's pixel routines need x87 extended long double");
#if defined(__FAST_MATH__)
#error "Tintwork's pixel routines must not be built with fast-math: their results depend on exact rounding"
#endif

using platform::TBitmap;
using platform::TProgressSink;
using Byte = std::uint8_t;

namespace {

// Byte offsets of the channels within a pixel.
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;

inline int Clamp(int v) { return IntMin(255, IntMax(0, v)); }

// The same clamp in 16-bit lanes, which the vectorised loops can do in one instruction each way (the
// baseline instruction set has 16-bit but no 32-bit minimum and maximum).
inline Byte Clamp16(std::int16_t v) {
    const std::int16_t low = v < 0 ? std::int16_t(0) : v;
    return Byte(low > 255 ? std::int16_t(255) : low);
}

// An offset beyond +-255 gives the same results as +-255 and keeps channel sums within 16 bits.
inline std::int16_t LimitOffset(int offset) { return std::int16_t(IntMin(255, IntMax(-255, offset))); }

// The low 8 bits of v truncated toward zero; negative values wrap as two's complement.
inline Byte TruncByte(long double v) { return Byte(static_cast<long long>(v)); }

// The loops below are compiled twice: for any x86-64 processor and, with the instructions of x86-64-v3
// (AVX2 among them), for the processors that have them; the choice is made once, when first needed.
#define PIXEL_LOOP_BASELINE __attribute__((flatten))
#define PIXEL_LOOP_V3 __attribute__((flatten, target("avx2,bmi,bmi2,fma,f16c,lzcnt,movbe,popcnt")))

bool ProcessorHasV3() {
    static const bool has = __builtin_cpu_supports("x86-64-v3");
    return has;
}

TPixelCode& ChosenPixelCode() {
    static TPixelCode code = ProcessorHasV3() ? TPixelCode::X86_64_V3 : TPixelCode::Baseline;
    return code;
}

inline bool UseV3() { return ChosenPixelCode() == TPixelCode::X86_64_V3; }

// rowFn is taken by value everywhere: a copy that no pointer reaches lets the compiler keep its values in
// registers while the loops store bytes, which might otherwise alias it.
template <class RowFn>
void RowLoop(TBitmap& picture, int first, int last, TProgressSink& progress, RowFn rowFn) {
    const int width = picture.Width();
    progress.SetMax(IntMax(0, last));
    for (int y = first; y <= last; ++y) {
        rowFn(y, picture.ScanLine(y), width);
        progress.SetPosition(y);
    }
}

template <class RowFn>
PIXEL_LOOP_BASELINE void RowLoopBaseline(TBitmap& picture, int first, int last, TProgressSink& progress,
                                         RowFn rowFn) {
    RowLoop(picture, first, last, progress, rowFn);
}

template <class RowFn>
PIXEL_LOOP_V3 void RowLoopV3(TBitmap& picture, int first, int last, TProgressSink& progress, RowFn rowFn) {
    RowLoop(picture, first, last, progress, rowFn);
}

// Runs rowFn(y, row, width) on rows first..last (inclusive) of the picture in place, reporting each finished
// row. The maximum never drops below 0, so a picture too small for the row range still ends normally.
template <class RowFn>
void ForRows(TBitmap& picture, int first, int last, TProgressSink& progress, RowFn rowFn) {
    if (UseV3())
        RowLoopV3(picture, first, last, progress, rowFn);
    else
        RowLoopBaseline(picture, first, last, progress, rowFn);
}

// Every row, every pixel: pixelFn(in, out) with in and out the same pixel's 3 bytes.
template <class PixelFn>
void ForPixels(TBitmap& picture, TProgressSink& progress, PixelFn pixelFn) {
    ForRows(picture, 0, picture.Height() - 1, progress, [pixelFn](int, Byte* row, int width) {
        const PixelFn fn = pixelFn;
        for (int x = 0; x < width; ++x) fn(row + 3 * x, row + 3 * x);
    });
}

// Every channel byte of every pixel (the padding at the end of a row is left alone).
template <class ByteFn>
void ForChannels(TBitmap& picture, TProgressSink& progress, ByteFn byteFn) {
    ForRows(picture, 0, picture.Height() - 1, progress, [byteFn](int, Byte* row, int width) {
        const ByteFn fn = byteFn;
        const int n = 3 * width;
        for (int i = 0; i < n; ++i) row[i] = Byte(fn(row[i]));
    });
}

template <class PixelFn>
void PreviewLoop(const TBitmap& source, TBitmap& destination, const PixelFn fn) {
    const int width = IntMin(source.Width(), destination.Width());
    const int height = IntMin(source.Height(), destination.Height());
    for (int y = 0; y < height; ++y) {
        const Byte* in = source.ScanLine(y);
        Byte* out = destination.ScanLine(y);
        for (int x = 0; x < width; ++x) fn(in + 3 * x, out + 3 * x);
    }
}

template <class PixelFn>
PIXEL_LOOP_BASELINE void PreviewLoopBaseline(const TBitmap& source, TBitmap& destination, PixelFn pixelFn) {
    PreviewLoop(source, destination, pixelFn);
}

template <class PixelFn>
PIXEL_LOOP_V3 void PreviewLoopV3(const TBitmap& source, TBitmap& destination, PixelFn pixelFn) {
    PreviewLoop(source, destination, pixelFn);
}

// Preview form: source pixels into the same place in destination, over the area both bitmaps have.
template <class PixelFn>
void ForPreviewPixels(const TBitmap& source, TBitmap& destination, PixelFn pixelFn) {
    if (UseV3())
        PreviewLoopV3(source, destination, pixelFn);
    else
        PreviewLoopBaseline(source, destination, pixelFn);
}

struct OffsetPixel {
    std::int16_t red, green, blue;
    OffsetPixel(int r, int g, int b) : red(LimitOffset(r)), green(LimitOffset(g)), blue(LimitOffset(b)) {}
    void operator()(const Byte* in, Byte* out) const {
        out[kRed] = Clamp16(std::int16_t(in[kRed] + red));
        out[kGreen] = Clamp16(std::int16_t(in[kGreen] + green));
        out[kBlue] = Clamp16(std::int16_t(in[kBlue] + blue));
    }
};

// The two tables of the saturation change: S scales a channel, Q gives the grey part for a channel sum.
class SaturationPixel {
public:
    explicit SaturationPixel(int amount) {
        for (int i = 0; i < 256; ++i) scale_[i] = std::uint16_t((i * amount) >> 8);
        for (int k = 0; k < 768; ++k) grey_[k] = k / 3 - scale_[k / 3];
    }
    // Channels beyond 0..255 (amounts above 256) are clamped rather than wrapped, which would turn the
    // brightest channels dark.
    void operator()(const Byte* in, Byte* out) const {
        const int r = in[kRed], g = in[kGreen], b = in[kBlue];
        const int q = grey_[r + g + b];
        out[kRed] = Byte(Clamp(q + scale_[r]));
        out[kGreen] = Byte(Clamp(q + scale_[g]));
        out[kBlue] = Byte(Clamp(q + scale_[b]));
    }

private:
    std::uint16_t scale_[256];
    std::int32_t grey_[768];
};

}  // namespace

TPixelCode PixelCode() { return ChosenPixelCode(); }

void SetPixelCode(TPixelCode code) {
    ChosenPixelCode() = code == TPixelCode::X86_64_V3 && ProcessorHasV3() ? code : TPixelCode::Baseline;
}

// ---- Colour adjustments ----

void RGBChange(TBitmap& picture, int red, int green, int blue, TProgressSink& progress) {
    ForPixels(picture, progress, OffsetPixel{red, green, blue});
}

void RGBChangePreview(const TBitmap& source, TBitmap& destination, int red, int green, int blue) {
    ForPreviewPixels(source, destination, OffsetPixel{red, green, blue});
}

void BrightnessChange(TBitmap& picture, int offset, TProgressSink& progress) {
    const std::int16_t limited = LimitOffset(offset);
    ForChannels(picture, progress, [limited](Byte c) { return Clamp16(std::int16_t(c + limited)); });
}

void BrightnessChangePreview(const TBitmap& source, TBitmap& destination, int offset) {
    ForPreviewPixels(source, destination, OffsetPixel{offset, offset, offset});
}

void ContrastChange(TBitmap& picture, int mode, TProgressSink& progress) {
    if (mode != 0 && mode != 1) return;
    progress.SetPosition(0);
    if (mode == 0)
        ForChannels(picture, progress, [](Byte c) {
            const std::int16_t v = c;
            return Clamp16(std::int16_t(v >= 128 ? v + 3 : v - 3));
        });
    else
        ForChannels(picture, progress, [](Byte c) {
            const std::int16_t v = c;
            return Byte(v < 128 ? std::min<std::int16_t>(128, std::int16_t(v + 3))
                                : std::max<std::int16_t>(128, std::int16_t(v - 3)));
        });
}

void SaturationChange(TBitmap& picture, int amount, TProgressSink& progress) {
    const SaturationPixel pixel(amount);
    progress.SetPosition(0);
    ForPixels(picture, progress, pixel);
}

void SaturationChangePreview(const TBitmap& source, TBitmap& destination, int amount) {
    const SaturationPixel pixel(amount);
    ForPreviewPixels(source, destination, pixel);
}

void GrayAverage(TBitmap& picture, TProgressSink& progress) {
    ForPixels(picture, progress, [](const Byte* in, Byte* out) {
        const Byte g = Byte((in[kRed] + in[kGreen] + in[kBlue]) / 3);
        out[kRed] = out[kGreen] = out[kBlue] = g;
    });
}

namespace {

// R x 0.31 + G x 0.59 + B x 0.11 in extended precision, truncated. Where 31R + 59G + 11B is not a multiple
// of 100 the sum lies at least 0.01 from an integer, far beyond the extended rounding error, so the integer
// quotient is the same; only exact multiples depend on how the extended factors round.
inline int WeightedGrey(int r, int g, int b) {
    const int hundredths = 31 * r + 59 * g + 11 * b;
    if (hundredths % 100 != 0) return hundredths / 100;
    const long double v = (r * 0.31L + g * 0.59L) + b * 0.11L;
    return static_cast<int>(v);
}

}  // namespace

void GrayWeightAverage(TBitmap& picture, TProgressSink& progress) {
    ForPixels(picture, progress, [](const Byte* in, Byte* out) {
        // The weights add up to 1.01: the brightest pixels stay white instead of wrapping to black.
        const Byte g = Byte(IntMin(255, WeightedGrey(in[kRed], in[kGreen], in[kBlue])));
        out[kRed] = out[kGreen] = out[kBlue] = g;
    });
}

// ---- Pixel filters ----

void EffectInvert(TBitmap& picture, TProgressSink& progress) {
    ForChannels(picture, progress, [](Byte c) { return Byte(255 - c); });
}

void EffectExposure(TBitmap& picture, TProgressSink& progress) {
    ForChannels(picture, progress, [](Byte c) { return Byte(c < 128 ? 255 - c : c); });
}

namespace {

// Emboss and engrave: each channel against the same channel of the lower-right neighbour, which is not
// yet changed; the bottom row and the right column stay.
template <class Fn>
void LowerRightFilter(TBitmap& picture, TProgressSink& progress, Fn fn) {
    const int last = picture.Height() - 2;
    ForRows(picture, 0, last, progress, [&](int y, Byte* row, int width) {
        const Byte* below = picture.ScanLine(y + 1);
        const int n = 3 * (width - 1);
        for (int i = 0; i < n; ++i) row[i] = Clamp16(std::int16_t(fn(row[i], below[i + 3])));
    });
}

}  // namespace

void EffectEmboss(TBitmap& picture, TProgressSink& progress) {
    LowerRightFilter(picture, progress, [](int c, int lowerRight) { return c - lowerRight + 128; });
}

void EffectEngrave(TBitmap& picture, TProgressSink& progress) {
    LowerRightFilter(picture, progress, [](int c, int lowerRight) { return lowerRight - c + 128; });
}

namespace {

// (s * 7282) >> 16 is s div 9 for every sum of nine channel values (0..2295): 7282 / 65536 exceeds 1/9 by
// less than 1 / (9 * 2296) of the value, so no quotient reaches the next integer.
constexpr unsigned kDivide9Factor = 7282;
constexpr bool Divide9IsExact() {
    for (unsigned s = 0; s <= 9 * 255; ++s)
        if ((s * kDivide9Factor) >> 16 != s / 9) return false;
    return true;
}
static_assert(Divide9IsExact());

}  // namespace

void EffectBlur(TBitmap& picture, TProgressSink& progress) {
    // In place, left to right and top down: the row above and the left neighbour already hold their
    // blurred values when a pixel is summed. Of the nine values only the left neighbour changes while a
    // row is worked on, so the other eight are summed for the whole row first (vector code), and a serial
    // pass adds the left neighbour's new value, kept in a register for each channel.
    const int last = picture.Height() - 2;
    std::vector<std::uint16_t> eight(size_t(IntMax(0, 3 * picture.Width())));
    ForRows(picture, 1, last, progress, [&picture, sums = eight.data()](int y, Byte* row, int width) {
        if (width < 3) return;
        const Byte* above = picture.ScanLine(y - 1);
        const Byte* below = picture.ScanLine(y + 1);
        const int end = 3 * (width - 1);
        for (int i = 3; i < end; ++i)
            sums[i] = std::uint16_t(above[i - 3] + above[i] + above[i + 3] + row[i] + row[i + 3] + below[i - 3] +
                                    below[i] + below[i + 3]);
        unsigned blue = row[0], green = row[1], red = row[2];
        for (int i = 3; i < end; i += 3) {
            blue = ((sums[i] + blue) * kDivide9Factor) >> 16;
            green = ((sums[i + 1] + green) * kDivide9Factor) >> 16;
            red = ((sums[i + 2] + red) * kDivide9Factor) >> 16;
            row[i] = Byte(blue);
            row[i + 1] = Byte(green);
            row[i + 2] = Byte(red);
        }
    });
}

void EffectSharpen(TBitmap& picture, TProgressSink& progress) {
    // The upper-left neighbour is read after its own sharpening (row 0 and column 0 never change).
    ForRows(picture, 1, picture.Height() - 1, progress, [&](int y, Byte* row, int width) {
        const Byte* above = picture.ScanLine(y - 1);
        const int n = 3 * width;
        for (int i = 3; i < n; ++i) {
            const std::int16_t c = row[i];
            row[i] = Clamp16(std::int16_t(c + std::int16_t(c - above[i - 3]) / 2));
        }
    });
}

void EffectPurple(TBitmap& picture, TProgressSink& progress) {
    ForPixels(picture, progress, [](const Byte* in, Byte* out) {
        const int r = in[kRed], g = in[kGreen], b = in[kBlue];
        const int newRed = (r + g) / 2;
        out[kRed] = Byte(newRed);
        out[kGreen] = Byte((g + b) / 2);
        out[kBlue] = Byte((newRed + b) / 2);
    });
}

void EffectGhost(TBitmap& picture, TProgressSink& progress) {
    ForPixels(picture, progress, [](const Byte* in, Byte* out) {
        const int r = in[kRed], g = in[kGreen], b = in[kBlue];
        out[kGreen] = Byte((r + g) / 2);
        out[kBlue] = Byte((r + b) / 2);
    });
}

// ---- Numbered effects ----

namespace {

// Channel-value tables of the effects that take a channel as an angle in radians.
// The arctan products take two channels; their 64 KB table costs less than a quarter of a megapixel.
struct EffectTables {
    std::vector<Byte> arctanProduct;  // [a * 256 + c] = T(2 * arctan(a) * c)
    Byte sineScaled[256];             // T(sin(v) * v)
    Byte sineShifted[256];            // (v + T(|sin(v) * 64|)) mod 256
    explicit EffectTables(bool withArctan) {
        for (int v = 0; v < 256; ++v) {
            const long double x = v;
            sineScaled[v] = TruncByte(sinl(x) * x);
            sineShifted[v] = Byte(v + TruncByte(fabsl(sinl(x) * 64)));
        }
        if (!withArctan) return;
        arctanProduct.resize(256 * 256);
        for (int a = 0; a < 256; ++a) {
            const long double factor = 2 * atanl(static_cast<long double>(a));
            for (int c = 0; c < 256; ++c) arctanProduct[size_t(a * 256 + c)] = TruncByte(factor * c);
        }
    }
    Byte ArctanProduct(Byte a, Byte c) const { return arctanProduct[size_t(a) * 256 + c]; }
};

// One numbered effect on one pixel; each step stores at once, so later steps read the new values.
template <unsigned Index>
struct NumberedPixel {
    const EffectTables& t;
    void operator()(const Byte*, Byte* p) const {
        Byte& R = p[kRed];
        Byte& G = p[kGreen];
        Byte& B = p[kBlue];
        if constexpr (Index == 0) {
            G = Byte((R + G) / 2);
            R = G;
            B = t.ArctanProduct(G, B);
        } else if constexpr (Index == 1) {
            G = Byte((R + G) / 2);
            R = G;
        } else if constexpr (Index == 2) {
            R = Byte((R + B) / 2);
            B = R;
        } else if constexpr (Index == 3) {
            G = Byte((G + B) / 2);
            B = G;
        } else if constexpr (Index == 4) {
            G = Byte((G + B) / 2);
            B = G;
            R = t.ArctanProduct(G, R);
        } else if constexpr (Index == 5) {
            B = Byte((B + R) / 2);
            R = B;
            G = t.ArctanProduct(R, G);
        } else if constexpr (Index == 6) {
            B = t.sineScaled[B];
            R = t.sineScaled[R];
            G = t.sineScaled[G];
        } else if constexpr (Index == 7) {
            const int s = (R + G + B) / 12;
            B = Byte(G + s + 1);
            R = Byte(B + s + 1);
            G = Byte(R + s + 1);
        } else if constexpr (Index == 8) {
            R = Byte(R / 2);
            B = Byte(G / 2);
            G = R;
        } else if constexpr (Index == 9) {
            B = Byte(G / 2);
            G = Byte(R / 2);
        } else if constexpr (Index == 10) {
            R = t.sineShifted[R];
            G = t.sineShifted[G];
            B = t.sineShifted[B];
        } else if constexpr (Index == 11) {
            B = G;
            G = R;
        } else if constexpr (Index == 12) {
            R = G;
            G = B;
        } else if constexpr (Index == 13) {
            G = R;
            R = B;
        } else if constexpr (Index == 14) {
            B = R;
            R = B;
        } else if constexpr (Index == 15) {
            B = R;
        } else if constexpr (Index == 16) {
            G = R;
        } else if constexpr (Index == 17) {
            R = G;
        } else if constexpr (Index == 18) {
            B = G;
        } else if constexpr (Index == 19) {
            R = B;
        } else if constexpr (Index == 20) {
            G = B;
        }
    }
};

constexpr unsigned kNumberedEffects = 21;

template <unsigned Index>
bool RunNumbered(unsigned index, TBitmap& picture, TProgressSink& progress, const EffectTables& tables) {
    if constexpr (Index < kNumberedEffects) {
        if (index == Index) {
            ForPixels(picture, progress, NumberedPixel<Index>{tables});
            return true;
        }
        return RunNumbered<Index + 1>(index, picture, progress, tables);
    } else {
        return false;
    }
}

}  // namespace

void OtherEffect(TBitmap& picture, std::uint32_t index, TProgressSink& progress) {
    const EffectTables tables(index == 0 || index == 4 || index == 5);
    if (!RunNumbered<0>(index, picture, progress, tables))
        ForRows(picture, 0, picture.Height() - 1, progress, [](int, Byte*, int) {});
}
