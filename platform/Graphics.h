#pragma once
// The class library's bitmap and canvas as the programs use them: a 24-bit bitmap with scan-line access
// (blue, green, red; rows top-down, padded to 4 bytes) and a canvas with the platform's drawing rules.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

// Class-library colours are 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
// The system button-face colour, resolved to the desktop's default.
constexpr TColor clBtnFace = 0xF0F0F0;

constexpr TColor RGB(int r, int g, int b) {
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int GetRValue(TColor c) { return int(c & 0xFF); }
constexpr int GetGValue(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((c >> 16) & 0xFF); }
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// The depth a bitmap reports. Pixels are always kept at 24 bits; the format tells what a file held
// or what the program asked for.
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// The largest picture the programs take, in bytes of 24-bit pixels (about 358 million pixels): a larger one is
// refused as unreadable before anything is allocated, so a hostile header cannot exhaust memory.
constexpr qint64 kMaxBitmapBytes = qint64(1) << 30;
// Raises EOutOfResources when a width x height bitmap of 24 bits would exceed kMaxBitmapBytes.
void CheckBitmapSize(qint64 width, qint64 height);
// Buffers kept only to be decoded into again are kept up to an ordinary photo's size: 24 million pixels at 24
// bits, a 6000 x 4000 camera picture. Reusing one spares first-touching it for every picture, which costs more
// than decoding an ordinary photo; a larger picture is rare, and one of them must not hold its memory for the
// rest of the run.
constexpr qint64 kMaxReusedBitmapBytes = qint64(6000) * 4000 * 3;

class TBitmap;

// Drawing on a bitmap. Lines follow the platform's rule: the end point is not drawn.
class TCanvas {
public:
    explicit TCanvas(TBitmap& owner) : bitmap_(owner) {}

    struct TPen {
        TColor Color = clBlack;
        int Width = 1;
    } Pen;
    struct TBrush {
        TColor Color = clWhite;
    } Brush;

    void MoveTo(int x, int y) { penX_ = x; penY_ = y; }
    void LineTo(int x, int y);
    QPoint PenPos() const { return {penX_, penY_}; }
    // Fills left..right-1, top..bottom-1 with the brush colour.
    void FillRect(const QRect& r);
    // Plain stretch: each target pixel takes the source pixel it falls on (pixels dropped or repeated).
    // Rect as left, top, right, bottom with right and bottom exclusive; an empty rect draws nothing.
    void StretchDraw(int left, int top, int right, int bottom, const TBitmap& source);
    void Draw(int x, int y, const TBitmap& source);
    // Copies the rectangle r of source to the same place on this bitmap (the plain copy raster operation);
    // whatever lies outside either bitmap is left out.
    void CopySameRect(const QRect& r, const TBitmap& source);
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor c);

private:
    TBitmap& bitmap_;
    int penX_ = 0;
    int penY_ = 0;
};

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Empty() const { return image_.isNull() || Width() == 0 || Height() == 0; }
    // Keeps the overlapping pixels; new pixels are white.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }

    // The first byte of row y (0 = top). Out-of-range rows raise EInvalidGraphicOperation.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    int BytesPerLine() const { return int(image_.bytesPerLine()); }

    void Assign(const TBitmap& other) { *this = other; }
    // Takes a decoded picture; converts it to 24 bits.
    void AssignImage(const QImage& image, TPixelFormat format = TPixelFormat::pf24bit);
    // Exchanges contents without copying pixels (decoders build into a temporary, then swap).
    void Swap(TBitmap& other) noexcept;
    // Makes the bitmap width x height with unspecified pixels that the caller overwrites; keeps the current
    // buffer when it already has that size and is not shared, since touching a fresh buffer costs more than
    // decoding into it.
    void Reallocate(int width, int height);
    // Empties a bitmap kept for reuse whose pixels take more than kMaxReusedBitmapBytes.
    void ReleaseIfLarge();

    // BMP files of every depth (RLE, OS/2 and V4/V5 headers, top-down rows); PixelFormat then tells the
    // file's own depth. Raises EFOpenError or EInvalidGraphic and leaves the bitmap unchanged on failure.
    void LoadFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& bytes);
    // Writes a 24-bit BMP file; raises EFCreateError or EWriteError.
    void SaveToFile(const QString& fileName) const;
    QByteArray SaveToBytes() const;

    const QImage& Image() const { return image_; }
    TCanvas& Canvas() { return *canvas_; }

private:
    QImage image_;  // QImage::Format_BGR888
    TPixelFormat pixelFormat_ = TPixelFormat::pf24bit;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace platform
