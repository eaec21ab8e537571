#pragma once
// The class library's image list: equal-sized images kept by index, as list views and tool bars show them.
#include "Graphics.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <vector>

namespace platform {

class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width = 16, int height = 16, QObject* parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size empties the list, as the class library does.
    void SetSize(int width, int height);
    int Count() const { return int(images_.size()); }

    // Adds a copy of image; it must have the list's size. Returns the new index.
    int Add(const TBitmap& image);
    int AddPixmap(const QPixmap& pixmap);
    void Clear();

    // The image at index; raises EInvalidGraphicOperation outside 0..Count-1.
    const QPixmap& Pixmap(int index) const;
    QIcon Icon(int index) const;

signals:
    void Changed();

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
    std::vector<QIcon> icons_;  // share the pixmaps' data
};

}  // namespace platform
