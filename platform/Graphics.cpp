/*
 * Bitmaps keep their pixels in a QImage of three bytes per pixel, in blue, green, red order. Each
 * bitmap owns a canvas bound to it for its whole life, so copies and swaps move pixels but never
 * canvases. Sizes are checked against kMaxBitmapBytes before any allocation, and failures raise
 * the class library's errors. Canvas drawing writes those bytes directly through ScanLine,
 * clipping every operation to the bitmap.
 */
#include "Graphics.h"

#include "Exceptions.h"

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

void CheckBitmapSize(qint64 width, qint64 height) {
    // Rows are padded to a multiple of four bytes: width 5 takes 15 bytes, rounded up to 16.
    // Negative sizes count as zero.
    const qint64 stride = (3 * std::max<qint64>(0, width) + 3) & ~qint64(3);
    if (width > kMaxBitmapBytes || height > kMaxBitmapBytes || stride * std::max<qint64>(0, height) > kMaxBitmapBytes)
        throw EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
}

// ---- TBitmap ----

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(*this)) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap& other)
    : image_(other.image_), pixelFormat_(other.pixelFormat_), canvas_(std::make_unique<TCanvas>(*this)) {}

// The canvas is not copied; it keeps drawing on this bitmap.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        image_ = other.image_;
        pixelFormat_ = other.pixelFormat_;
    }
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height() && !image_.isNull()) return;
    QImage next;
    if (width > 0 && height > 0) {
        CheckBitmapSize(width, height);
        next = QImage(width, height, QImage::Format_BGR888);
        if (next.isNull()) throw EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
        next.fill(Qt::white);
        // Old pixels survive in the overlap and the rest is white: 4x3 resized to 2x5 copies 3
        // rows of 6 bytes.
        const int rows = std::min(height, Height());
        const int bytes = 3 * std::min(width, Width());
        for (int y = 0; y < rows; ++y) std::memcpy(next.scanLine(y), image_.constScanLine(y), size_t(bytes));
    }
    image_ = std::move(next);
}

std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= Height()) throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return image_.scanLine(y);
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= Height()) throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return image_.constScanLine(y);
}

void TBitmap::AssignImage(const QImage& image, TPixelFormat format) {
    // Any source format is converted to the bitmap's own. A null image empties the bitmap, while a
    // failed conversion of a real image raises.
    image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_BGR888);
    if (!image.isNull() && image_.isNull())
        throw EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
    pixelFormat_ = format;
}

// Canvases are not exchanged, so each one still draws on its own object.
void TBitmap::Swap(TBitmap& other) noexcept {
    image_.swap(other.image_);
    std::swap(pixelFormat_, other.pixelFormat_);
}

// Unlike SetSize, the old contents are not kept and the new pixels are not filled.
void TBitmap::Reallocate(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == 0 || height == 0) {
        image_ = QImage();
        return;
    }
    // A picture still shared with another bitmap is not reused, so writes to it cannot show in the
    // other.
    if (width == Width() && height == Height() && image_.isDetached()) return;
    CheckBitmapSize(width, height);
    image_ = QImage();  // the old buffer goes before the new one comes
    QImage next(width, height, QImage::Format_BGR888);
    if (next.isNull()) throw EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
    image_ = std::move(next);
}

// Anything over kMaxReusedBitmapBytes is dropped, leaving an empty bitmap.
void TBitmap::ReleaseIfLarge() {
    if (qint64(image_.sizeInBytes()) > kMaxReusedBitmapBytes) image_ = QImage();
}

// ---- TCanvas ----

TColor TCanvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return 0xFFFFFFFF;  // CLR_INVALID
    // Through the const scan line: a read must not detach a picture shared with another bitmap.
    const std::uint8_t* p = std::as_const(bitmap_).ScanLine(y) + 3 * x;
    // Bytes are stored blue first, so red comes from p[2].
    return RGB(p[2], p[1], p[0]);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return;
    std::uint8_t* p = bitmap_.ScanLine(y) + 3 * x;
    p[0] = std::uint8_t(GetBValue(c));
    p[1] = std::uint8_t(GetGValue(c));
    p[2] = std::uint8_t(GetRValue(c));
}

void TCanvas::LineTo(int x1, int y1) {
    // Bresenham from the pen position, stopping before the end point.
    int x = penX_, y = penY_;
    // dy is kept negative, as the error term needs; err tracks how far the drawn point strays from
    // the true line.
    const int dx = std::abs(x1 - x), sx = x < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y), sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    while (x != x1 || y != y1) {
        // Width 3 paints offsets -1, 0 and 1 around the line, and width 4 paints -1 to 2. Width 0
        // still paints one pixel.
        for (int w = 0; w < std::max(1, Pen.Width); ++w) {
            // Wide pens thicken across the line's minor direction.
            if (dx >= -dy) SetPixel(x, y + w - (Pen.Width - 1) / 2, Pen.Color);
            else SetPixel(x + w - (Pen.Width - 1) / 2, y, Pen.Color);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
    // The pen ends on the end point even though that point was not painted, so the next LineTo
    // starts there.
    penX_ = x1;
    penY_ = y1;
}

void TCanvas::FillRect(const QRect& r) {
    const int left = std::max(0, r.left()), top = std::max(0, r.top());
    // Right and bottom are exclusive and come from the unclipped rectangle: left -2 with width 5
    // fills x 0 to 2.
    const int right = std::min(bitmap_.Width(), r.left() + r.width());
    const int bottom = std::min(bitmap_.Height(), r.top() + r.height());
    const std::uint8_t b = std::uint8_t(GetBValue(Brush.Color)), g = std::uint8_t(GetGValue(Brush.Color)),
                       rr = std::uint8_t(GetRValue(Brush.Color));
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* p = bitmap_.ScanLine(y) + 3 * left;
        for (int x = left; x < right; ++x, p += 3) { p[0] = b; p[1] = g; p[2] = rr; }
    }
}

void TCanvas::StretchDraw(int left, int top, int right, int bottom, const TBitmap& source) {
    const int dw = right - left, dh = bottom - top;
    if (dw <= 0 || dh <= 0 || source.Empty()) return;
    const int sw = source.Width(), sh = source.Height();
    for (int y = std::max(0, top); y < std::min(bottom, bitmap_.Height()); ++y) {
        // Nearest-neighbour scaling in 64 bits, so large products do not overflow. A 2-pixel
        // source spread over 4 pixels maps columns 0, 1, 2, 3 to 0, 0, 1, 1.
        const int sy = int(std::int64_t(y - top) * sh / dh);
        const std::uint8_t* src = source.ScanLine(sy);
        std::uint8_t* dst = bitmap_.ScanLine(y);
        for (int x = std::max(0, left); x < std::min(right, bitmap_.Width()); ++x) {
            const int sx = int(std::int64_t(x - left) * sw / dw);
            std::memcpy(dst + 3 * x, src + 3 * sx, 3);
        }
    }
}

void TCanvas::CopySameRect(const QRect& r, const TBitmap& source) {
    const int left = std::max(0, r.left()), top = std::max(0, r.top());
    // The rectangle is clipped to both bitmaps, and the same coordinates are read and written.
    const int right = std::min({bitmap_.Width(), source.Width(), r.left() + r.width()});
    const int bottom = std::min({bitmap_.Height(), source.Height(), r.top() + r.height()});
    if (right <= left) return;
    for (int y = top; y < bottom; ++y)
        std::memcpy(bitmap_.ScanLine(y) + 3 * left, source.ScanLine(y) + 3 * left, size_t(3 * (right - left)));
}

void TCanvas::Draw(int x, int y, const TBitmap& source) {
    // A 1:1 stretch, where the mapping picks each source pixel once.
    StretchDraw(x, y, x + source.Width(), y + source.Height(), source);
}

}  // namespace platform
