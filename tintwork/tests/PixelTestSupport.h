#pragma once
// Small pictures for the pixel-routine tests: pixels by (R, G, B), a marker in every row's padding to
// catch writes past the last pixel, and a progress sink that records what a routine did to it.
#include "Graphics.h"
#include "Progress.h"
#include "Unit3.h"

#include <QString>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tintwork_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

constexpr std::uint8_t kPaddingMarker = 0xA5;

// Every loop build of the pixel routines, with the name a failure shows; a test runs those the processor has.
inline constexpr std::pair<TPixelCode, const char*> kPixelCodes[] = {
    {TPixelCode::Baseline, "baseline"},
    {TPixelCode::X86_64_V3, "x86-64-v3"},
    {TPixelCode::Avx512Vbmi, "AVX-512 VBMI"},
};

inline Rgb GetPixel(const platform::TBitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

inline void SetPixel(platform::TBitmap& bitmap, int x, int y, Rgb c) {
    std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    p[0] = std::uint8_t(c.b);
    p[1] = std::uint8_t(c.g);
    p[2] = std::uint8_t(c.r);
}

// A picture filled with one colour, its row padding set to kPaddingMarker.
inline platform::TBitmap MakePicture(int width, int height, Rgb fill = {}) {
    platform::TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int i = 3 * width; i < bitmap.BytesPerLine(); ++i) row[i] = kPaddingMarker;
        for (int x = 0; x < width; ++x) SetPixel(bitmap, x, y, fill);
    }
    return bitmap;
}

// Rows given top-down as lists of pixels.
inline platform::TBitmap MakePicture(const std::vector<std::vector<Rgb>>& rows) {
    platform::TBitmap bitmap = MakePicture(int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x) SetPixel(bitmap, x, y, rows[y][x]);
    return bitmap;
}

// Every channel of every pixel differs from its neighbours', so a shifted row or channel shows.
inline platform::TBitmap MakeVariedPicture(int width, int height, unsigned seed = 1) {
    platform::TBitmap bitmap = MakePicture(width, height);
    unsigned state = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c;
            for (int* ch : {&c.r, &c.g, &c.b}) {
                state = state * 1664525u + 1013904223u;
                *ch = int(state >> 24);
            }
            SetPixel(bitmap, x, y, c);
        }
    return bitmap;
}

inline std::vector<std::vector<Rgb>> Pixels(const platform::TBitmap& bitmap) {
    std::vector<std::vector<Rgb>> rows(size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) rows[size_t(y)].push_back(GetPixel(bitmap, x, y));
    return rows;
}

inline bool PaddingIntact(const platform::TBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int i = 3 * bitmap.Width(); i < bitmap.BytesPerLine(); ++i)
            if (row[i] != kPaddingMarker) return false;
    }
    return true;
}

// Lays the cases' inputs across the channels of a three-row picture (each row shifted by one, so every
// case meets every channel; the width is never a multiple of 4), runs the routine and lists every byte
// whose result differs from its case's expectation.
struct ChannelCase {
    int in;
    int out;
};

template <class Routine>
std::vector<std::string> ChannelMapFailures(const std::vector<ChannelCase>& cases, Routine routine) {
    const int n = int(cases.size());
    const int width = n % 4 == 3 ? n + 2 : n + 1;
    platform::TBitmap bitmap = MakePicture(width, 3);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 3 * width; ++i) bitmap.ScanLine(y)[i] = std::uint8_t(cases[size_t((i + y) % n)].in);
    routine(bitmap);
    std::vector<std::string> failures;
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 3 * width; ++i) {
            const ChannelCase& c = cases[size_t((i + y) % n)];
            const int got = bitmap.ScanLine(y)[i];
            if (got != c.out)
                failures.push_back(std::to_string(c.in) + " -> " + std::to_string(got) + ", expected " +
                                   std::to_string(c.out) + " (row " + std::to_string(y) + ", byte " +
                                   std::to_string(i) + ")");
        }
    if (!PaddingIntact(bitmap)) failures.push_back("row padding was written");
    return failures;
}

// Records every call as "min 0", "max 4", "pos 2", "visible 1", keeping the values a bar would hold.
class RecordingProgress : public platform::TProgressSink {
public:
    std::vector<std::string> calls;

    void SetMin(int value) override { min_ = value; calls.push_back("min " + std::to_string(value)); }
    void SetMax(int value) override { max_ = value; calls.push_back("max " + std::to_string(value)); }
    void SetPosition(int value) override { position_ = value; calls.push_back("pos " + std::to_string(value)); }
    void SetVisible(bool visible) override {
        visible_ = visible;
        calls.push_back(std::string("visible ") + (visible ? "1" : "0"));
    }
    int Min() const override { return min_; }
    int Max() const override { return max_; }
    int Position() const override { return position_; }
    bool Visible() const override { return visible_; }

private:
    int min_ = 0, max_ = 100, position_ = 0;
    bool visible_ = false;
};

}  // namespace tintwork_test
