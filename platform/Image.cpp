#include "Image.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const TBitmap& bitmap) {
    picture_ = bitmap;
    ApplyAutoSize();
    update();
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    ApplyAutoSize();
}

void TImage::SetStretch(bool stretch) {
    if (stretch == stretch_) return;
    stretch_ = stretch;
    update();
}

void TImage::ApplyAutoSize() {
    if (autoSize_ && !picture_.Empty()) resize(picture_.Width(), picture_.Height());
}

void TImage::paintEvent(QPaintEvent* event) {
    if (picture_.Empty()) return;
    QPainter painter(this);
    // At one pixel per picture pixel the stretch is the picture itself.
    if (!stretch_ || (width() == picture_.Width() && height() == picture_.Height())) {
        painter.drawImage(event->rect(), picture_.Image(), event->rect());
        return;
    }
    if (width() <= 0 || height() <= 0) return;
    // A picture zoomed far beyond the screen is stretched only where it is exposed: a stretched copy of the
    // whole of it could exceed memory.
    constexpr qint64 kMaxStretchedBytes = qint64(64) << 20;
    if (qint64(width()) * height() * 3 > kMaxStretchedBytes) {
        const QRect r = event->rect() & rect();
        if (r.isEmpty()) return;
        TBitmap part(r.width(), r.height());
        part.Canvas().StretchDraw(-r.left(), -r.top(), width() - r.left(), height() - r.top(), picture_);
        painter.drawImage(r.topLeft(), part.Image());
        return;
    }
    // The image's cache key changes with every write access to its pixels, so in-place edits show.
    const qint64 key = picture_.Image().cacheKey();
    if (key != stretchedKey_ || stretched_.Width() != width() || stretched_.Height() != height()) {
        stretched_.SetSize(width(), height());
        stretched_.Canvas().StretchDraw(0, 0, width(), height(), picture_);
        stretchedKey_ = picture_.Image().cacheKey();
    }
    painter.drawImage(event->rect(), stretched_.Image(), event->rect());
}

}  // namespace platform
