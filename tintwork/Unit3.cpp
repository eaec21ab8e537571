#include "Unit3.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <type_traits>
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

// The loops below are compiled for any x86-64 processor and, with the instructions of x86-64-v3 (AVX2 among
// them), for the processors that have them; the choice is made once, when first needed.
// flatten makes every call inside a loop inline, so the pixel functions are compiled for each build.
#define PIXEL_V3_TARGET target("avx2,bmi,bmi2,fma,f16c,lzcnt,movbe,popcnt")
#define PIXEL_LOOP_BASELINE __attribute__((flatten))
#define PIXEL_LOOP_V3 __attribute__((flatten, PIXEL_V3_TARGET))
#define PIXEL_V3 __attribute__((PIXEL_V3_TARGET))

// The third build adds AVX-512 with byte permutations over two registers (VBMI): a 256-byte table is then
// four registers and a lookup two instructions. Only the table routines have forms for it.
#define PIXEL_VBMI_TARGET \
    target("avx2,bmi,bmi2,fma,f16c,lzcnt,movbe,popcnt,avx512f,avx512bw,avx512vl,avx512dq,avx512cd,avx512vbmi,avx512vbmi2")
#define PIXEL_LOOP_VBMI __attribute__((flatten, PIXEL_VBMI_TARGET))
#define PIXEL_VBMI __attribute__((PIXEL_VBMI_TARGET))

bool ProcessorHasV3() {
    static const bool has = __builtin_cpu_supports("x86-64-v3");
    return has;
}

// __builtin_cpu_supports reports AVX-512 only where the operating system saves its registers.
bool ProcessorHasVbmi() {
    static const bool has = ProcessorHasV3() && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
    return has;
}

bool ProcessorRuns(TPixelCode code) {
    switch (code) {
        case TPixelCode::Baseline: return true;
        case TPixelCode::X86_64_V3: return ProcessorHasV3();
        case TPixelCode::Avx512Vbmi: return ProcessorHasVbmi();
    }
    return false;
}

TPixelCode& ChosenPixelCode() {
    static TPixelCode code = ProcessorHasVbmi() ? TPixelCode::Avx512Vbmi
                             : ProcessorHasV3() ? TPixelCode::X86_64_V3
                                                : TPixelCode::Baseline;
    return code;
}

// The AVX-512 build includes the x86-64-v3 one: routines without forms of their own run its loops.
inline bool UseV3() { return ChosenPixelCode() != TPixelCode::Baseline; }
inline bool UseVbmi() { return ChosenPixelCode() == TPixelCode::Avx512Vbmi; }

// ---- Whole-pixel vector forms for x86-64-v3 ----
//
// gcc does not vectorise well the loops that mix the three channels of a pixel (its stride-3 byte shuffles
// cost more than the arithmetic), so those routines have a second form on 32 pixels at a time: the 96 bytes
// are split into a blue, a green and a red vector of 32 bytes each, the pixel function works on the three
// vectors, and they are interleaved again. A pixel function with such a form has a member
// Planar(Planes&, const Byte* in) besides its one-pixel operator(); the last pixels of a row, fewer than
// 32, take the one-pixel form.

struct Planes {
    __m256i b, g, r;  // byte i of each is pixel i's channel
};

constexpr int kPlanarPixels = 32;

// Byte shuffles (pshufb masks; -1 gives 0) that take the channel bytes of 16 pixels from the three
// 16-byte thirds of their 48 bytes, and the reverse. Each 128-bit lane of a 256-bit vector holds 16 pixels.
struct PlanarMasks {
    alignas(32) std::int8_t split[3][3][32];  // [channel][third]
    alignas(32) std::int8_t join[3][3][32];   // [third][channel]
    constexpr PlanarMasks() : split{}, join{} {
        for (int c = 0; c < 3; ++c)
            for (int t = 0; t < 3; ++t)
                for (int i = 0; i < 32; ++i) {
                    const int slot = i % 16;
                    const int fromByte = 3 * slot + c - 16 * t;  // channel c of pixel slot, in third t
                    split[c][t][i] = std::int8_t(fromByte >= 0 && fromByte < 16 ? fromByte : -1);
                    const int outByte = 16 * t + slot;  // byte slot of third t holds channel outByte % 3
                    join[t][c][i] = std::int8_t(outByte % 3 == c ? outByte / 3 : -1);
                }
    }
};
constexpr PlanarMasks kPlanarMasks;

PIXEL_V3 inline __m256i LoadMask(const std::int8_t* mask) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(mask));
}

// Two 16-byte loads, 48 bytes apart, in one vector (one per lane).
PIXEL_V3 inline __m256i LoadLanes(const Byte* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

PIXEL_V3 inline void StoreLanes(Byte* p, __m256i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48), _mm256_extracti128_si256(v, 1));
}

// Pixels 0..15 come from lane 0 and 16..31 from lane 1.
PIXEL_V3 inline Planes Split(const Byte* p) {
    const __m256i third[3] = {LoadLanes(p), LoadLanes(p + 16), LoadLanes(p + 32)};
    __m256i plane[3];
    for (int c = 0; c < 3; ++c)
        plane[c] = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(third[0], LoadMask(kPlanarMasks.split[c][0])),
                            _mm256_shuffle_epi8(third[1], LoadMask(kPlanarMasks.split[c][1]))),
            _mm256_shuffle_epi8(third[2], LoadMask(kPlanarMasks.split[c][2])));
    return {plane[0], plane[1], plane[2]};
}

PIXEL_V3 inline void Join(Byte* p, const Planes& planes) {
    const __m256i plane[3] = {planes.b, planes.g, planes.r};
    for (int t = 0; t < 3; ++t)
        StoreLanes(p + 16 * t, _mm256_or_si256(
                                   _mm256_or_si256(_mm256_shuffle_epi8(plane[0], LoadMask(kPlanarMasks.join[t][0])),
                                                   _mm256_shuffle_epi8(plane[1], LoadMask(kPlanarMasks.join[t][1]))),
                                   _mm256_shuffle_epi8(plane[2], LoadMask(kPlanarMasks.join[t][2]))));
}

// 16-bit halves of a byte vector and back. The halves hold the pixels in an order of their own (0..7 and
// 16..23, then 8..15 and 24..31); Narrow restores it, clamping each value to 0..255.
struct Wide {
    __m256i low, high;
};

PIXEL_V3 inline Wide Widen(__m256i v) {
    const __m256i zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(v, zero), _mm256_unpackhi_epi8(v, zero)};
}

PIXEL_V3 inline __m256i Narrow(const Wide& w) { return _mm256_packus_epi16(w.low, w.high); }

// (a + b) div 2 of unsigned bytes: the rounding-up average less the bit that rounded it up.
PIXEL_V3 inline __m256i HalfSum(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// Bytes halved (div 2).
PIXEL_V3 inline __m256i HalveBytes(__m256i v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 1), _mm256_set1_epi8(0x7F));
}

// Sums of three channels (at most 765) divided by 3: the high half of sum * 21846 (exact below 32768).
constexpr std::uint16_t kThirdFactor = 21846;
static_assert((765u * kThirdFactor) >> 16 == 255 && (764u * kThirdFactor) >> 16 == 254 &&
              (32767u * kThirdFactor) >> 16 == 10922);

PIXEL_V3 inline Wide ThirdOfSum(const Wide& b, const Wide& g, const Wide& r) {
    const __m256i k = _mm256_set1_epi16(short(kThirdFactor));
    return {_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(b.low, g.low), r.low), k),
            _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(b.high, g.high), r.high), k)};
}

// An empty statement that the compiler must assume changes v. Placed after each step of a chain of XORs it
// keeps gcc from regrouping the chain, which it does by computing every term first and spilling them.
PIXEL_V3 inline void KeepInOrder(__m256i& v) { asm("" : "+x"(v)); }

// M functions of one byte, each a table of 256 values, looked up by the same bytes, 32 at a time. A byte
// shuffle takes one of 16 entries by the low four bits of an index byte, or gives 0 where the index byte's
// top bit is set. Let h be bits 4..6 of a byte x (0..7). Step k (0..7) indexes by (x & 0x7F) + 0x70 - 16 k,
// whose top bit is clear exactly when h <= k; XORed together the steps give the XOR of parts h..7 of a
// half of the table, which is row h of that half since part k is row k XOR row k + 1 (part 7 is row 7).
// Both halves are looked up with the same indices, and x's top bit chooses between them. Combining by
// XOR rather than by byte blends keeps the two execution ports that do shuffles (and blends) free for the
// shuffles.
template <int M>
class VectorByteTables {
public:
    explicit VectorByteTables(const std::array<const Byte*, M>& tables) {
        for (int k = 0; k < 16; ++k)
            for (int m = 0; m < M; ++m)
                for (int i = 0; i < 32; ++i) {
                    const int row = 16 * k, next = k % 8 == 7 ? -1 : 16 * (k + 1);
                    const Byte* table = tables[size_t(m)];
                    parts_[k][m][i] = Byte(table[row + i % 16] ^ (next < 0 ? 0 : table[next + i % 16]));
                }
    }

    // out[n][m] = table m at each byte of x[n]. Several vectors at once let their steps overlap.
    template <int N>
    PIXEL_V3 void Apply(const __m256i (&x)[N], __m256i (&out)[N][M]) const {
        __m256i index[N], lower[N][M], upper[N][M];
        for (int n = 0; n < N; ++n) {
            index[n] = _mm256_add_epi8(_mm256_and_si256(x[n], _mm256_set1_epi8(0x7F)), _mm256_set1_epi8(0x70));
            for (int m = 0; m < M; ++m) lower[n][m] = upper[n][m] = _mm256_setzero_si256();
        }
        for (int k = 0; k < 8; ++k) {
            if (k > 0)
                for (int n = 0; n < N; ++n) index[n] = _mm256_sub_epi8(index[n], _mm256_set1_epi8(16));
            for (int m = 0; m < M; ++m) {
                const __m256i lowerPart = Load(parts_[k][m]), upperPart = Load(parts_[8 + k][m]);
                for (int n = 0; n < N; ++n) {
                    lower[n][m] = _mm256_xor_si256(lower[n][m], _mm256_shuffle_epi8(lowerPart, index[n]));
                    upper[n][m] = _mm256_xor_si256(upper[n][m], _mm256_shuffle_epi8(upperPart, index[n]));
                    KeepInOrder(lower[n][m]);
                    KeepInOrder(upper[n][m]);
                }
            }
        }
        for (int n = 0; n < N; ++n)
            for (int m = 0; m < M; ++m) out[n][m] = _mm256_blendv_epi8(lower[n][m], upper[n][m], x[n]);
    }

private:
    PIXEL_V3 static __m256i Load(const Byte* part) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(part)); }

    alignas(32) Byte parts_[16][M][32];
};

template <class PixelFn>
concept HasPlanarForm = requires(const PixelFn fn, Planes& planes, const Byte* in) { fn.Planar(planes, in); };

template <class PixelFn>
PIXEL_V3 void PlanarRow(const Byte* in, Byte* out, int width, const PixelFn& fn) {
    int x = 0;
    for (; x + kPlanarPixels <= width; x += kPlanarPixels) {
        Planes planes = Split(in + 3 * x);
        fn.Planar(planes, in + 3 * x);
        Join(out + 3 * x, planes);
    }
    for (; x < width; ++x) fn(in + 3 * x, out + 3 * x);
}

// ---- 64-pixel vector forms for AVX-512 with VBMI ----
//
// The same planar scheme on 64 pixels: a byte permutation over two registers picks any of 128 bytes, so each
// plane of the 192 bytes takes one over the first two registers and one masked over the third, and the
// reverse for joining. A pixel function with this form has a member Planar64(Planes64&, const Byte* in).

struct Planes64 {
    __m512i b, g, r;  // byte i of each is pixel i's channel
};

constexpr int kPlanar64Pixels = 64;

struct Planar64Indices {
    alignas(64) Byte split[3][64];  // [channel]: byte 3 i + c of the 192, modulo 128 (the third: modulo 64)
    alignas(64) Byte join[3][64];   // [third]: plane byte as an index into blue, green (0..127) or red (0..63)
    std::uint64_t splitFromThird[3];  // [channel]: the bytes that come from the third register
    std::uint64_t joinFromRed[3];     // [third]: the bytes that come from the red plane
    constexpr Planar64Indices() : split{}, join{}, splitFromThird{}, joinFromRed{} {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 64; ++i) {
                const int from = 3 * i + c;
                split[c][i] = Byte(from % 128);
                if (from >= 128) splitFromThird[c] |= std::uint64_t(1) << i;
            }
        for (int t = 0; t < 3; ++t)
            for (int k = 0; k < 64; ++k) {
                const int out = 64 * t + k, pixel = out / 3, channel = out % 3;
                join[t][k] = Byte(channel == 2 ? pixel : 64 * channel + pixel);
                if (channel == 2) joinFromRed[t] |= std::uint64_t(1) << k;
            }
    }
};
constexpr Planar64Indices kPlanar64Indices;

PIXEL_VBMI inline __m512i Load64(const Byte* p) { return _mm512_loadu_si512(p); }

PIXEL_VBMI inline Planes64 Split64(const Byte* p) {
    const __m512i v0 = Load64(p), v1 = Load64(p + 64), v2 = Load64(p + 128);
    __m512i plane[3];
    for (int c = 0; c < 3; ++c) {
        const __m512i index = Load64(kPlanar64Indices.split[c]);
        plane[c] = _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(v0, index, v1),
                                                kPlanar64Indices.splitFromThird[c], index, v2);
    }
    return {plane[0], plane[1], plane[2]};
}

PIXEL_VBMI inline void Join64(Byte* p, const Planes64& planes) {
    for (int t = 0; t < 3; ++t) {
        const __m512i index = Load64(kPlanar64Indices.join[t]);
        _mm512_storeu_si512(p + 64 * t,
                            _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(planes.b, index, planes.g),
                                                         kPlanar64Indices.joinFromRed[t], index, planes.r));
    }
}

PIXEL_VBMI inline __m512i HalfSum64(__m512i a, __m512i b) {
    return _mm512_sub_epi8(_mm512_avg_epu8(a, b), _mm512_and_si512(_mm512_xor_si512(a, b), _mm512_set1_epi8(1)));
}

// A table of 256 bytes in four registers, looked up by 64 bytes at once: the low seven bits of a byte pick
// from either half, its top bit picks the half.
struct ByteTable64 {
    __m512i part[4];
    PIXEL_VBMI explicit ByteTable64(const Byte* values)
        : part{Load64(values), Load64(values + 64), Load64(values + 128), Load64(values + 192)} {}
    PIXEL_VBMI __m512i operator()(__m512i x) const {
        return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), _mm512_permutex2var_epi8(part[0], x, part[1]),
                                      _mm512_permutex2var_epi8(part[2], x, part[3]));
    }
};

template <class PixelFn>
concept HasPlanar64Form = requires(const PixelFn fn, Planes64& planes, const Byte* in) { fn.Planar64(planes, in); };

// 64 pixels at a time; the rest of the row, fewer than 64, by the x86-64-v3 form.
template <class PixelFn>
PIXEL_VBMI void Planar64Row(const Byte* in, Byte* out, int width, const PixelFn& fn) {
    int x = 0;
    for (; x + kPlanar64Pixels <= width; x += kPlanar64Pixels) {
        Planes64 planes = Split64(in + 3 * x);
        fn.Planar64(planes, in + 3 * x);
        Join64(out + 3 * x, planes);
    }
    PlanarRow(in + 3 * x, out + 3 * x, width - x, fn);
}

// A byte table on n bytes, 256 at a time, the last fewer than 64 by masked loads and stores.
PIXEL_VBMI inline void TableRow64(Byte* row, int n, const Byte* values) {
    const ByteTable64 table(values);
    int i = 0;
    for (; i + 256 <= n; i += 256) {
        __m512i bytes[4];
        for (int v = 0; v < 4; ++v) bytes[v] = Load64(row + i + 64 * v);
        for (int v = 0; v < 4; ++v) _mm512_storeu_si512(row + i + 64 * v, table(bytes[v]));
    }
    for (; i < n; i += 64) {
        const __mmask64 mask = n - i >= 64 ? ~__mmask64(0) : (__mmask64(1) << (n - i)) - 1;
        _mm512_mask_storeu_epi8(row + i, mask, table(_mm512_maskz_loadu_epi8(mask, row + i)));
    }
}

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

template <class RowFn>
PIXEL_LOOP_VBMI void RowLoopVbmi(TBitmap& picture, int first, int last, TProgressSink& progress, RowFn rowFn) {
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
    if constexpr (HasPlanar64Form<PixelFn>)
        if (UseVbmi()) {
            RowLoopVbmi(picture, 0, picture.Height() - 1, progress, [pixelFn](int, Byte* row, int width) {
                Planar64Row(row, row, width, pixelFn);
            });
            return;
        }
    if constexpr (HasPlanarForm<PixelFn>)
        if (UseV3()) {
            ForRows(picture, 0, picture.Height() - 1, progress, [pixelFn](int, Byte* row, int width) {
                PlanarRow(row, row, width, pixelFn);
            });
            return;
        }
    ForRows(picture, 0, picture.Height() - 1, progress, [pixelFn](int, Byte* row, int width) {
        const PixelFn fn = pixelFn;
        for (int x = 0; x < width; ++x) fn(row + 3 * x, row + 3 * x);
    });
}

// Vector forms of byte functions take this many 32-byte vectors at a time.
constexpr int kChannelVectors = 4;

template <class ByteFn>
concept HasVectorForm = requires(const ByteFn fn, __m256i (&bytes)[kChannelVectors]) { fn.Vector(bytes); };

// 128 bytes at a time by the function's vector form, the rest of the row byte by byte.
template <class ByteFn>
PIXEL_V3 void VectorChannelRow(Byte* row, int n, const ByteFn& fn) {
    int i = 0;
    for (; i + 32 * kChannelVectors <= n; i += 32 * kChannelVectors) {
        __m256i bytes[kChannelVectors];
        for (int v = 0; v < kChannelVectors; ++v)
            bytes[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i + 32 * v));
        fn.Vector(bytes);
        for (int v = 0; v < kChannelVectors; ++v)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i + 32 * v), bytes[v]);
    }
    for (; i < n; ++i) row[i] = Byte(fn(row[i]));
}

// Every channel byte of every pixel (the padding at the end of a row is left alone).
template <class ByteFn>
void ForChannels(TBitmap& picture, TProgressSink& progress, ByteFn byteFn) {
    if constexpr (HasVectorForm<ByteFn>)
        if (UseV3()) {
            ForRows(picture, 0, picture.Height() - 1, progress, [byteFn](int, Byte* row, int width) {
                VectorChannelRow(row, 3 * width, byteFn);
            });
            return;
        }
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
    if constexpr (HasPlanarForm<PixelFn>)
        if (UseV3()) {
            const int width = IntMin(source.Width(), destination.Width());
            const int height = IntMin(source.Height(), destination.Height());
            for (int y = 0; y < height; ++y) PlanarRow(source.ScanLine(y), destination.ScanLine(y), width, pixelFn);
            return;
        }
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
// Used by the baseline loops, and for amounts outside 0..511 (which the track bar never gives).
class SaturationTablePixel {
public:
    explicit SaturationTablePixel(int amount) {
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

// The same results computed in 16-bit lanes, for amounts 0..511 (the track bar's range): with
// amount = 256 h + l, (c * amount) >> 8 = h c + (c * 256 l) >> 16, the high half of a 16-bit product.
class SaturationPixel {
public:
    explicit SaturationPixel(int amount)
        : highMask_(amount >= 256 ? 0xFFFF : 0), low_(std::uint16_t((amount & 255) << 8)) {}
    static bool Handles(int amount) { return amount >= 0 && amount < 512; }
    PIXEL_V3 void Planar(Planes& p, const Byte*) const {
        const Wide b = Widen(p.b), g = Widen(p.g), r = Widen(p.r);
        const Wide grey = ThirdOfSum(b, g, r);
        const __m256i mask = _mm256_set1_epi16(short(highMask_)), low = _mm256_set1_epi16(short(low_));
        const auto scale = [&](__m256i c) PIXEL_V3 {
            return _mm256_add_epi16(_mm256_and_si256(c, mask), _mm256_mulhi_epu16(c, low));
        };
        const __m256i qLow = _mm256_sub_epi16(grey.low, scale(grey.low));
        const __m256i qHigh = _mm256_sub_epi16(grey.high, scale(grey.high));
        // Narrow clamps the signed sums to 0..255.
        const auto channel = [&](const Wide& c) PIXEL_V3 {
            return Narrow({_mm256_add_epi16(qLow, scale(c.low)), _mm256_add_epi16(qHigh, scale(c.high))});
        };
        p.b = channel(b);
        p.g = channel(g);
        p.r = channel(r);
    }
    void operator()(const Byte* in, Byte* out) const {
        const std::uint16_t r = in[kRed], g = in[kGreen], b = in[kBlue];
        const std::uint16_t grey = std::uint16_t(std::uint16_t(r + g + b) / 3);
        const std::int16_t q = std::int16_t(grey - Scale(grey));
        out[kRed] = Clamp16(std::int16_t(q + Scale(r)));
        out[kGreen] = Clamp16(std::int16_t(q + Scale(g)));
        out[kBlue] = Clamp16(std::int16_t(q + Scale(b)));
    }

private:
    static std::uint16_t HighHalf(std::uint16_t a, std::uint16_t b) {
        return std::uint16_t((std::uint32_t(a) * b) >> 16);
    }
    std::uint16_t Scale(std::uint16_t c) const { return std::uint16_t((c & highMask_) + HighHalf(c, low_)); }

    std::uint16_t highMask_;
    std::uint16_t low_;
};

}  // namespace

TPixelCode PixelCode() { return ChosenPixelCode(); }

void SetPixelCode(TPixelCode code) { ChosenPixelCode() = ProcessorRuns(code) ? code : TPixelCode::Baseline; }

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

// Without the x86-64-v3 vector form the tables are the faster way.
void SaturationChange(TBitmap& picture, int amount, TProgressSink& progress) {
    progress.SetPosition(0);
    if (UseV3() && SaturationPixel::Handles(amount))
        ForPixels(picture, progress, SaturationPixel(amount));
    else
        ForPixels(picture, progress, SaturationTablePixel(amount));
}

void SaturationChangePreview(const TBitmap& source, TBitmap& destination, int amount) {
    if (UseV3() && SaturationPixel::Handles(amount))
        ForPreviewPixels(source, destination, SaturationPixel(amount));
    else
        ForPreviewPixels(source, destination, SaturationTablePixel(amount));
}

namespace {

struct AveragePixel {
    void operator()(const Byte* in, Byte* out) const {
        const Byte g = Byte((in[kRed] + in[kGreen] + in[kBlue]) / 3);
        out[kRed] = out[kGreen] = out[kBlue] = g;
    }
    PIXEL_V3 void Planar(Planes& p, const Byte*) const {
        p.b = p.g = p.r = Narrow(ThirdOfSum(Widen(p.b), Widen(p.g), Widen(p.r)));
    }
};

}  // namespace

void GrayAverage(TBitmap& picture, TProgressSink& progress) { ForPixels(picture, progress, AveragePixel{}); }

namespace {

// R x 0.31 + G x 0.59 + B x 0.11 in extended precision, truncated. Where 31R + 59G + 11B is not a multiple
// of 100 the sum lies at least 0.01 from an integer, far beyond the extended rounding error, so the integer
// quotient is the same; only exact multiples depend on how the extended factors round.
int ExtendedWeightedGrey(int r, int g, int b) {
    const long double v = (r * 0.31L + g * 0.59L) + b * 0.11L;
    return static_cast<int>(v);
}

inline int WeightedGrey(int r, int g, int b) {
    const int hundredths = 31 * r + 59 * g + 11 * b;
    if (hundredths % 100 != 0) return hundredths / 100;
    return ExtendedWeightedGrey(r, g, b);
}

// Weighted sums (at most 25755) divided by 100: the high half of sum * 41944, shifted right by 6.
constexpr unsigned kHundredthFactor = 41944;
constexpr bool HundredthIsExact() {
    for (unsigned h = 0; h <= 101 * 255; ++h)
        if (((h * kHundredthFactor) >> 22) != h / 100) return false;
    return true;
}
static_assert(HundredthIsExact());

struct WeightedPixel {
    // The weights add up to 1.01: the brightest pixels stay white instead of wrapping to black.
    void operator()(const Byte* in, Byte* out) const {
        const Byte g = Byte(IntMin(255, WeightedGrey(in[kRed], in[kGreen], in[kBlue])));
        out[kRed] = out[kGreen] = out[kBlue] = g;
    }
    // The integer quotient for all 32 pixels; the few whose sum is an exact multiple of 100 are then
    // recomputed one by one in extended precision from their bytes in the row.
    PIXEL_V3 void Planar(Planes& p, const Byte* in) const {
        const Wide b = Widen(p.b), g = Widen(p.g), r = Widen(p.r);
        __m256i exactLow, exactHigh;
        const __m256i qLow = Quotient(b.low, g.low, r.low, exactLow);
        const __m256i qHigh = Quotient(b.high, g.high, r.high, exactHigh);
        __m256i grey = Narrow({qLow, qHigh});  // clamps 256 and 257 to 255
        auto exact = unsigned(_mm256_movemask_epi8(_mm256_packs_epi16(exactLow, exactHigh)));
        if (exact != 0) {
            alignas(32) Byte values[kPlanarPixels];
            _mm256_store_si256(reinterpret_cast<__m256i*>(values), grey);
            for (; exact != 0; exact &= exact - 1) {
                const int x = __builtin_ctz(exact);
                const Byte* pixel = in + 3 * x;
                values[x] = Byte(IntMin(255, ExtendedWeightedGrey(pixel[kRed], pixel[kGreen], pixel[kBlue])));
            }
            grey = _mm256_load_si256(reinterpret_cast<const __m256i*>(values));
        }
        p.b = p.g = p.r = grey;
    }

    // The quotients of 64 pixels as bytes (clamped to 255), and which pixels' sums are exact multiples of 100.
    PIXEL_VBMI static __m512i Quotients64(const Planes64& p, __mmask64& exact) {
        const __m512i zero = _mm512_setzero_si512();
        const __m512i weight = _mm512_set1_epi16((59 << 8) | 31);  // byte pairs (red, green)
        const auto quotient = [&](__m512i rg, __m512i b16, __mmask32& exactHalf) PIXEL_VBMI {
            // Each pixel's red and green bytes times their weights, summed in one step (at most 22950).
            const __m512i h = _mm512_add_epi16(_mm512_maddubs_epi16(rg, weight),
                                               _mm512_mullo_epi16(b16, _mm512_set1_epi16(11)));
            const __m512i q =
                _mm512_srli_epi16(_mm512_mulhi_epu16(h, _mm512_set1_epi16(short(kHundredthFactor))), 6);
            exactHalf = _mm512_cmpeq_epi16_mask(_mm512_mullo_epi16(q, _mm512_set1_epi16(100)), h);
            return q;
        };
        __mmask32 exactLow, exactHigh;
        const __m512i qLow = quotient(_mm512_unpacklo_epi8(p.r, p.g), _mm512_unpacklo_epi8(p.b, zero), exactLow);
        const __m512i qHigh = quotient(_mm512_unpackhi_epi8(p.r, p.g), _mm512_unpackhi_epi8(p.b, zero), exactHigh);
        // The halves hold the pixels in Widen's order; packing them restores it, for the flags too.
        exact = _mm512_movepi8_mask(_mm512_packs_epi16(_mm512_movm_epi16(exactLow), _mm512_movm_epi16(exactHigh)));
        return _mm512_packus_epi16(qLow, qHigh);
    }

private:
    // (31 r + 59 g + 11 b) div 100 in 16-bit lanes, and which lanes divide exactly.
    PIXEL_V3 static __m256i Quotient(__m256i b16, __m256i g16, __m256i r16, __m256i& exact) {
        const __m256i h = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(r16, _mm256_set1_epi16(31)),
                                                            _mm256_mullo_epi16(g16, _mm256_set1_epi16(59))),
                                           _mm256_mullo_epi16(b16, _mm256_set1_epi16(11)));
        const __m256i q =
            _mm256_srli_epi16(_mm256_mulhi_epu16(h, _mm256_set1_epi16(short(kHundredthFactor))), 6);
        exact = _mm256_cmpeq_epi16(_mm256_mullo_epi16(q, _mm256_set1_epi16(100)), h);
        return q;
    }
};

}  // namespace

namespace {

// The pixels of a row whose sums are exact multiples of 100, with their channels as they were.
struct ExactPixels {
    std::vector<std::uint32_t> x;
    std::vector<Byte> r, g, b;
    explicit ExactPixels(int width)  // each 64-pixel block may write 64 entries past the ones it adds
        : x(size_t(width) + 64), r(size_t(width) + 64), g(size_t(width) + 64), b(size_t(width) + 64) {}
};

// The weighted grey of a row on 64 pixels at a time. About one pixel in a hundred has an exact multiple of 100
// for its sum; rather than branch on every block that has one, which the processor mispredicts about every
// other block, the blocks list them without branches and they are recomputed when the row is done.
PIXEL_VBMI void WeightedRow64(Byte* row, int width, ExactPixels& exact) {
    int count = 0, x = 0;
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (; x + kPlanar64Pixels <= width; x += kPlanar64Pixels) {
        const Planes64 p = Split64(row + 3 * x);
        __mmask64 flags;
        const __m512i grey = WeightedPixel::Quotients64(p, flags);
        _mm512_storeu_si512(exact.r.data() + count, _mm512_maskz_compress_epi8(flags, p.r));
        _mm512_storeu_si512(exact.g.data() + count, _mm512_maskz_compress_epi8(flags, p.g));
        _mm512_storeu_si512(exact.b.data() + count, _mm512_maskz_compress_epi8(flags, p.b));
        int listed = count;
        for (int quarter = 0; quarter < 4; ++quarter) {
            const auto part = __mmask16(flags >> (16 * quarter));
            const __m512i positions = _mm512_add_epi32(lanes, _mm512_set1_epi32(x + 16 * quarter));
            _mm512_storeu_si512(exact.x.data() + listed, _mm512_maskz_compress_epi32(part, positions));
            listed += __builtin_popcount(part);
        }
        count = listed;
        Join64(row + 3 * x, {grey, grey, grey});
    }
    for (int i = 0; i < count; ++i) {
        const Byte grey = Byte(IntMin(255, ExtendedWeightedGrey(exact.r[size_t(i)], exact.g[size_t(i)],
                                                                exact.b[size_t(i)])));
        Byte* pixel = row + 3 * exact.x[size_t(i)];
        pixel[0] = pixel[1] = pixel[2] = grey;
    }
    PlanarRow(row + 3 * x, row + 3 * x, width - x, WeightedPixel{});
}

}  // namespace

void GrayWeightAverage(TBitmap& picture, TProgressSink& progress) {
    if (UseVbmi()) {
        ExactPixels exact(picture.Width());
        RowLoopVbmi(picture, 0, picture.Height() - 1, progress,
                    [&exact](int, Byte* row, int width) { WeightedRow64(row, width, exact); });
    } else
        ForPixels(picture, progress, WeightedPixel{});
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

namespace {

// Blur, in place, left to right and top down: the row above and the left neighbour already hold their
// blurred values when a pixel is summed. Of the nine values only the left neighbour changes while a row
// is worked on, so the other eight are summed for the whole row first (vector code), and a serial pass
// adds the left neighbour's new value and divides by 9. That pass is a chain of dependent steps; it keeps
// the three channels of a pixel in one vector register (four 16-bit lanes, the fourth unused) and writes
// 16-bit results, which a last vector loop narrows into the row. Several rows are blurred side by side,
// each a column behind the one above it, so that their chains run at once: a pixel needs the new values
// of the row above only up to one column to its right.
class BlurPass {
public:
    static constexpr int kRowsAtOnce = 4;

    BlurPass(TBitmap& picture, TProgressSink& progress) : picture_(picture), progress_(progress) {
        for (int r = 0; r < kRowsAtOnce; ++r) {
            sums_[r].resize(size_t(3 * picture.Width() + 1));
            out_[r].resize(size_t(3 * picture.Width() + 1));
        }
    }

    void Run() {
        const int last = picture_.Height() - 2;
        progress_.SetMax(IntMax(0, last));
        for (int y = 1; y <= last;) {
            const int rows = IntMin(kRowsAtOnce, last - y + 1);
            RowsUpTo<kRowsAtOnce>(rows, y);
            for (int r = 0; r < rows; ++r) progress_.SetPosition(y + r);
            y += rows;
        }
    }

private:
    template <int N>
    void RowsUpTo(int rows, int y) {
        if constexpr (N > 1)
            if (rows < N) return RowsUpTo<N - 1>(rows, y);
        Rows<N>(y);
    }

    static __m128i LoadPixel(const std::uint16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static void StorePixel(std::uint16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
    static __m128i BytePixel(const Byte* p) { return _mm_setr_epi16(p[0], p[1], p[2], 0, 0, 0, 0, 0); }
    // Sums of nine values (0..2295) divided by 9 as the high half of sum * 7282; the spare lane holds
    // whatever it holds. The chain's own term is added with a different (saturating) addition, which keeps
    // the compiler from putting it first in the sum and so lengthening the chain; real sums never saturate.
    static __m128i Ninth(__m128i left, __m128i others) {
        return _mm_mulhi_epu16(_mm_adds_epu16(left, others), _mm_set1_epi16(short(kDivide9Factor)));
    }

    // Rows y .. y + N - 1 (N at most kRowsAtOnce).
    template <int N>
    void Rows(int y) {
        const int width = picture_.Width();
        if (width < 3) return;
        const int end = 3 * (width - 1);  // one past the last blurred channel: columns 1 .. W-2
        Byte* row[N + 2];                  // the row above the group, the group, the row below it
        for (int r = 0; r < N + 2; ++r) row[r] = picture_.ScanLine(y - 1 + r);

        // The first row's eight values that do not change while it is blurred; the other rows' five from
        // themselves and the row below (the three from the row above are its new values, added later).
        {
            const Byte* above = row[0];
            const Byte* own = row[1];
            const Byte* below = row[2];
            std::uint16_t* sums = sums_[0].data();
            for (int i = 3; i < end; ++i)
                sums[i] = std::uint16_t(above[i - 3] + above[i] + above[i + 3] + own[i] + own[i + 3] +
                                        below[i - 3] + below[i] + below[i + 3]);
        }
        for (int r = 1; r < N; ++r) {
            const Byte* own = row[r + 1];
            const Byte* below = row[r + 2];
            std::uint16_t* sums = sums_[r].data();
            for (int i = 3; i < end; ++i)
                sums[i] = std::uint16_t(own[i] + own[i + 3] + below[i - 3] + below[i] + below[i + 3]);
        }

        // Plain pointers, which the compiler keeps in registers (the vectors' own might change, for all it
        // knows, when the loop stores).
        const std::uint16_t* sums[N];
        std::uint16_t* out[N];
        for (int r = 0; r < N; ++r) sums[r] = sums_[r].data(), out[r] = out_[r].data();
        // Per row: its newest value (one column left of the next one to blur) and the one before it.
        __m128i current[N], before[N];
        for (int r = 0; r < N; ++r) current[r] = before[r] = BytePixel(row[r + 1]);
        const int lastColumn = width - 2;
        // Column c of the first row, c - 1 of the second, and so on. Near the ends of the rows some rows
        // have not started yet or are done; a row that is done gives its right column to the row below.
        const auto step = [&](int c, auto checked) {
            __m128i aboveBefore = _mm_setzero_si128(), aboveCurrent = aboveBefore, aboveNew = aboveBefore;
            for (int r = 0; r < N; ++r) {
                const int column = c - r;
                __m128i value;
                if (checked && column < 1) break;
                if (checked && column > lastColumn) {
                    if (column > lastColumn + 1) continue;
                    value = BytePixel(row[r + 1] + 3 * column);
                } else {
                    __m128i others = LoadPixel(sums[r] + 3 * column);
                    if (r > 0)
                        others = _mm_add_epi16(others,
                                               _mm_add_epi16(_mm_add_epi16(aboveBefore, aboveCurrent), aboveNew));
                    value = Ninth(current[r], others);
                    StorePixel(out[r] + 3 * column, value);
                }
                aboveBefore = before[r];
                aboveCurrent = current[r];
                aboveNew = value;
                before[r] = current[r];
                current[r] = value;
            }
        };
        const int lastStep = lastColumn + N - 1;
        int c = 1;
        for (; c <= IntMin(N - 1, lastStep); ++c) step(c, std::true_type());
        for (; c <= lastColumn; ++c) step(c, std::false_type());
        for (; c <= lastStep; ++c) step(c, std::true_type());

        for (int r = 0; r < N; ++r) {
            Byte* own = row[r + 1];
            const std::uint16_t* values = out[r];
            for (int i = 3; i < end; ++i) own[i] = Byte(values[i]);
        }
    }

    TBitmap& picture_;
    TProgressSink& progress_;
    std::vector<std::uint16_t> sums_[kRowsAtOnce], out_[kRowsAtOnce];
};

PIXEL_LOOP_BASELINE void BlurBaseline(BlurPass& pass) { pass.Run(); }
PIXEL_LOOP_V3 void BlurV3(BlurPass& pass) { pass.Run(); }

}  // namespace

void EffectBlur(TBitmap& picture, TProgressSink& progress) {
    BlurPass pass(picture, progress);
    if (UseV3())
        BlurV3(pass);
    else
        BlurBaseline(pass);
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

namespace {

struct PurplePixel {
    void operator()(const Byte* in, Byte* out) const {
        const int r = in[kRed], g = in[kGreen], b = in[kBlue];
        const int newRed = (r + g) / 2;
        out[kRed] = Byte(newRed);
        out[kGreen] = Byte((g + b) / 2);
        out[kBlue] = Byte((newRed + b) / 2);
    }
    PIXEL_V3 void Planar(Planes& p, const Byte*) const {
        const __m256i newRed = HalfSum(p.r, p.g);
        p.g = HalfSum(p.g, p.b);
        p.b = HalfSum(newRed, p.b);
        p.r = newRed;
    }
};

struct GhostPixel {
    void operator()(const Byte* in, Byte* out) const {
        const int r = in[kRed], g = in[kGreen], b = in[kBlue];
        out[kGreen] = Byte((r + g) / 2);
        out[kBlue] = Byte((r + b) / 2);
    }
    PIXEL_V3 void Planar(Planes& p, const Byte*) const {
        p.g = HalfSum(p.r, p.g);
        p.b = HalfSum(p.r, p.b);
    }
};

}  // namespace

void EffectPurple(TBitmap& picture, TProgressSink& progress) { ForPixels(picture, progress, PurplePixel{}); }

void EffectGhost(TBitmap& picture, TProgressSink& progress) { ForPixels(picture, progress, GhostPixel{}); }

// ---- Numbered effects ----

namespace {

// A channel-value table: effects 6 and 10 replace every channel by its entry.
struct ChannelTable {
    Byte values[256];
    VectorByteTables<1> vector;
    template <class Fn>
    explicit ChannelTable(Fn fn) : values{}, vector((Fill(values, fn), std::array<const Byte*, 1>{values})) {}
    template <class Fn>
    static void Fill(Byte* values, Fn fn) {
        for (int v = 0; v < 256; ++v) values[v] = fn(static_cast<long double>(v));
    }
};

// The table applied to every byte of a row, 128 bytes at a time on x86-64-v3.
struct ChannelLookup {
    const ChannelTable* table;
    Byte operator()(Byte c) const { return table->values[c]; }
    PIXEL_V3 void Vector(__m256i (&bytes)[kChannelVectors]) const {
        __m256i looked[kChannelVectors][1];
        table->vector.Apply(bytes, looked);
        for (int v = 0; v < kChannelVectors; ++v) bytes[v] = looked[v][0];
    }
};

// The table applied pixel by pixel, which the baseline loops do faster than byte by byte.
struct ChannelLookupPixel {
    const Byte* values;
    void operator()(const Byte* in, Byte* out) const {
        out[kBlue] = values[in[kBlue]];
        out[kGreen] = values[in[kGreen]];
        out[kRed] = values[in[kRed]];
    }
};

// The tables are built once per process, on first use, and never changed.
const ChannelTable& SineScaled() {  // T(sin(v) * v)
    static const ChannelTable table([](long double v) { return TruncByte(sinl(v) * v); });
    return table;
}

const ChannelTable& SineShifted() {  // (v + T(|sin(v) * 64|)) mod 256
    static const ChannelTable table([](long double v) { return Byte(int(v) + TruncByte(fabsl(sinl(v) * 64))); });
    return table;
}

// T(2 * arctan(a) * c) for channel values a and c, for the effects that scale one channel by another's
// arctan. The products are below 800, and for each a there is an integer factor F with
// (F * c) >> 16 = floor(2 * arctan(a) * c) for every c: the slopes F / 2^16 that give these floors fill the
// gap between two neighbouring fractions p / q with q <= 255, which is at least 1 / (255 * 254) wide, more
// than 2^-16. F is the smallest factor whose products reach every floor; it never passes the next one. The
// vector form finds F by byte shuffles, where a table of all 65,536 products would need gathers, which are
// slow on some processors.
class ArctanProducts {
public:
    ArctanProducts() : factor_{}, low_{}, high_{}, lastBelow_{}, vector_(Fill(factor_, low_, high_)) {
        // The factors grow with a, so a's factor reaches j * 2^16 exactly when a is above lastBelow_[j - 1].
        for (int j = 1; j <= 3; ++j) {
            int last = 255;
            while (last >= 0 && (factor_[last] >> 16) >= std::uint32_t(j)) --last;
            std::fill(std::begin(lastBelow_[j - 1]), std::end(lastBelow_[j - 1]), Byte(last));
        }
    }

    Byte operator()(unsigned a, unsigned c) const { return Byte((factor_[a] * c) >> 16); }

    // The same for 32 pairs: the factor's upper part (0..3) times c, plus the high half of the 16-bit
    // product of its lower 16 bits and c, all modulo 256.
    PIXEL_V3 __m256i Vector(__m256i a, __m256i c) const {
        const __m256i in[1] = {a};
        __m256i parts[1][2];
        vector_.Apply(in, parts);
        // The 16-bit factors and channels in Widen's order; each high half is below c, so it fits in a byte.
        const Wide channel = Widen(c);
        __m256i product = Narrow({_mm256_mulhi_epu16(_mm256_unpacklo_epi8(parts[0][0], parts[0][1]), channel.low),
                                  _mm256_mulhi_epu16(_mm256_unpackhi_epi8(parts[0][0], parts[0][1]), channel.high)});
        for (int j = 0; j < 3; ++j) {
            const __m256i limit = _mm256_load_si256(reinterpret_cast<const __m256i*>(lastBelow_[j]));
            const __m256i below = _mm256_cmpeq_epi8(_mm256_min_epu8(a, limit), a);
            product = _mm256_add_epi8(product, _mm256_andnot_si256(below, c));
        }
        return product;
    }

    // 64 pairs: both bytes of the factor's lower 16 bits by table lookups, the rest as in Vector.
    PIXEL_VBMI __m512i Vector64(__m512i a, __m512i c) const {
        const __m512i low = ByteTable64(low_)(a), high = ByteTable64(high_)(a);
        const __m512i zero = _mm512_setzero_si512();
        __m512i product =
            _mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_unpacklo_epi8(low, high), _mm512_unpacklo_epi8(c, zero)),
                                _mm512_mulhi_epu16(_mm512_unpackhi_epi8(low, high), _mm512_unpackhi_epi8(c, zero)));
        for (int j = 0; j < 3; ++j) {
            const __mmask64 reached = _mm512_cmpgt_epu8_mask(a, _mm512_set1_epi8(char(lastBelow_[j][0])));
            product = _mm512_mask_add_epi8(product, reached, product, c);
        }
        return product;
    }

private:
    static std::array<const Byte*, 2> Fill(std::uint32_t* factor, Byte* low, Byte* high) {
        for (int a = 0; a < 256; ++a) {
            const long double slope = 2 * atanl(static_cast<long double>(a));
            std::uint32_t f = 0;
            for (std::uint32_t c = 1; c < 256; ++c) {
                const auto floor = static_cast<std::uint32_t>(slope * c);
                f = std::max(f, ((floor << 16) + c - 1) / c);
            }
            factor[a] = f;
            low[a] = Byte(f);
            high[a] = Byte(f >> 8);
        }
        return {low, high};
    }

    std::uint32_t factor_[256];
    Byte low_[256], high_[256];  // bits 0..7 and 8..15 of each factor
    alignas(32) Byte lastBelow_[3][32];  // each repeated for the vector form
    VectorByteTables<2> vector_;
};

const ArctanProducts& Arctans() {  // built once per process, on first use
    static const ArctanProducts products;
    return products;
}

// One numbered effect on one pixel. Each step stores at once, so later steps read the new values: the
// steps work on the pixel's three values in registers, and all three are stored at the end (a channel that
// no step changes is stored as it was, which lets the vector loops write whole pixels).
template <unsigned Index>
struct NumberedPixel {
    const ArctanProducts* arctan;  // for effects 0, 4 and 5

    PIXEL_VBMI void Planar64(Planes64& p, const Byte*) const
        requires(Index == 0 || Index == 4 || Index == 5)
    {
        if constexpr (Index == 0) {
            p.g = p.r = HalfSum64(p.r, p.g);
            p.b = arctan->Vector64(p.g, p.b);
        } else if constexpr (Index == 4) {
            p.g = p.b = HalfSum64(p.g, p.b);
            p.r = arctan->Vector64(p.g, p.r);
        } else {
            p.b = p.r = HalfSum64(p.b, p.r);
            p.g = arctan->Vector64(p.r, p.g);
        }
    }

    PIXEL_V3 void Planar(Planes& p, const Byte*) const {
        __m256i& R = p.r;
        __m256i& G = p.g;
        __m256i& B = p.b;
        if constexpr (Index == 0) {
            G = HalfSum(R, G);
            R = G;
            B = arctan->Vector(G, B);
        } else if constexpr (Index == 1) {
            G = HalfSum(R, G);
            R = G;
        } else if constexpr (Index == 2) {
            R = HalfSum(R, B);
            B = R;
        } else if constexpr (Index == 3) {
            G = HalfSum(G, B);
            B = G;
        } else if constexpr (Index == 4) {
            G = HalfSum(G, B);
            B = G;
            R = arctan->Vector(G, R);
        } else if constexpr (Index == 5) {
            B = HalfSum(B, R);
            R = B;
            G = arctan->Vector(R, G);
        } else if constexpr (Index == 7) {
            // s + 1 (at most 64) as bytes; the byte additions wrap at 256.
            const Wide s = ThirdOfSum(Widen(B), Widen(G), Widen(R));
            const __m256i one = _mm256_set1_epi16(1);
            const __m256i step = Narrow({_mm256_add_epi16(_mm256_srli_epi16(s.low, 2), one),
                                         _mm256_add_epi16(_mm256_srli_epi16(s.high, 2), one)});
            B = _mm256_add_epi8(G, step);
            R = _mm256_add_epi8(B, step);
            G = _mm256_add_epi8(R, step);
        } else if constexpr (Index == 8) {
            R = HalveBytes(R);
            B = HalveBytes(G);
            G = R;
        } else if constexpr (Index == 9) {
            B = HalveBytes(G);
            G = HalveBytes(R);
        } else if constexpr (Index == 11) {
            B = G;
            G = R;
        } else if constexpr (Index == 12) {
            R = G;
            G = B;
        } else if constexpr (Index == 13) {
            G = R;
            R = B;
        } else if constexpr (Index == 14 || Index == 15) {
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

    void operator()(const Byte* in, Byte* out) const {
        unsigned R = in[kRed], G = in[kGreen], B = in[kBlue];
        if constexpr (Index == 0) {
            G = (R + G) / 2;
            R = G;
            B = (*arctan)(G, B);
        } else if constexpr (Index == 1) {
            G = (R + G) / 2;
            R = G;
        } else if constexpr (Index == 2) {
            R = (R + B) / 2;
            B = R;
        } else if constexpr (Index == 3) {
            G = (G + B) / 2;
            B = G;
        } else if constexpr (Index == 4) {
            G = (G + B) / 2;
            B = G;
            R = (*arctan)(G, R);
        } else if constexpr (Index == 5) {
            B = (B + R) / 2;
            R = B;
            G = (*arctan)(R, G);
        } else if constexpr (Index == 7) {
            const unsigned s = (R + G + B) / 12;
            B = (G + s + 1) & 0xFF;
            R = (B + s + 1) & 0xFF;
            G = (R + s + 1) & 0xFF;
        } else if constexpr (Index == 8) {
            R = R / 2;
            B = G / 2;
            G = R;
        } else if constexpr (Index == 9) {
            B = G / 2;
            G = R / 2;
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
        out[kRed] = Byte(R);
        out[kGreen] = Byte(G);
        out[kBlue] = Byte(B);
    }
};

constexpr unsigned kNumberedEffects = 21;

template <unsigned Index>
bool RunNumbered(unsigned index, TBitmap& picture, TProgressSink& progress) {
    if constexpr (Index < kNumberedEffects) {
        if (index != Index) return RunNumbered<Index + 1>(index, picture, progress);
        // Effects 6 and 10 change each channel by a table of its own value only, so the order of the
        // channels within a pixel does not matter and the table is applied to every byte of the row.
        if constexpr (Index == 6 || Index == 10) {
            const ChannelTable& table = Index == 6 ? SineScaled() : SineShifted();
            if (UseVbmi())
                RowLoopVbmi(picture, 0, picture.Height() - 1, progress,
                            [values = table.values](int, Byte* row, int width) { TableRow64(row, 3 * width, values); });
            else if (UseV3())
                ForChannels(picture, progress, ChannelLookup{&table});
            else
                ForPixels(picture, progress, ChannelLookupPixel{table.values});
        } else
            ForPixels(picture, progress,
                      NumberedPixel<Index>{Index == 0 || Index == 4 || Index == 5 ? &Arctans() : nullptr});
        return true;
    } else {
        return false;
    }
}

}  // namespace

void OtherEffect(TBitmap& picture, std::uint32_t index, TProgressSink& progress) {
    if (!RunNumbered<0>(index, picture, progress))
        ForRows(picture, 0, picture.Height() - 1, progress, [](int, Byte*, int) {});
}
