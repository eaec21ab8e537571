/*
 * Keeps images of the list's one size in a vector, with a QIcon for each at the same index in a
 * second vector; every add, clear or resize emits Changed. Add refuses a TBitmap of another size,
 * while AddPixmap scales a wrong-sized pixmap to fit, keeping its aspect ratio, so one side may
 * come out shorter than the list's.
 */
#include "ImageList.h"

#include "Exceptions.h"

namespace platform {

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent), width_(width), height_(height) {}

void TImageList::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    Clear();
}

int TImageList::Add(const TBitmap& image) {
    if (image.Width() != width_ || image.Height() != height_)
        throw EInvalidGraphicOperation(QStringLiteral("Invalid image size"));
    return AddPixmap(QPixmap::fromImage(image.Image()));
}

int TImageList::AddPixmap(const QPixmap& pixmap) {
    if (pixmap.width() != width_ || pixmap.height() != height_)
        images_.push_back(pixmap.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        images_.push_back(pixmap);
    // Pushed right after its pixmap so both vectors keep one entry per index.
    icons_.emplace_back(images_.back());
    emit Changed();
    return Count() - 1;
}

void TImageList::Clear() {
    images_.clear();
    icons_.clear();
    emit Changed();
}

const QPixmap& TImageList::Pixmap(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidGraphicOperation(QStringLiteral("Image list index out of bounds"));
    return images_[size_t(index)];
}

QIcon TImageList::Icon(int index) const {
    if (index < 0 || index >= Count()) return {};
    return icons_[size_t(index)];
}

}  // namespace platform
