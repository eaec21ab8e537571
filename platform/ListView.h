#pragma once
// The class library's list view in icon view: items with a caption and an image index into a large-image list.
#include "ImageList.h"

#include <QListWidget>
#include <QPointer>

namespace platform {

class TListView : public QListWidget {
    Q_OBJECT
public:
    explicit TListView(QWidget* parent = nullptr);

    void SetLargeImages(TImageList* images);
    TImageList* LargeImages() const { return images_; }
    // Spacing between icon cells, across and down.
    void SetIconSpacing(int cx, int cy);

    // Appends an item; the icon follows the image list's image at imageIndex.
    QListWidgetItem* AddItem(const QString& caption, int imageIndex);
    int ImageIndex(int item) const;
    QString Caption(int item) const;
    int Count() const { return count(); }
    void Clear() { clear(); }

    // Redrawing suspended between the two calls; nests.
    void BeginUpdate();
    void EndUpdate();
    // Re-arranges the icons from the left edge into the current width.
    void Arrange();

    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefreshIcons();

    QPointer<TImageList> images_;
    int updating_ = 0;
};

}  // namespace platform
