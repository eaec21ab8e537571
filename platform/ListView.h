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

    // Redrawing and item layout suspended between the two calls; nests. The items are laid out once, at
    // the last EndUpdate, so that adding n items costs the same per item whatever n is.
    void BeginUpdate();
    void EndUpdate();
    // Re-arranges the icons from the left edge into the current width.
    void Arrange();

    void doItemsLayout() override;

    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index);

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Item;

    QPointer<TImageList> images_;
    int updating_ = 0;
    bool layoutPending_ = false;
};

// Suspends a list view's redrawing and layout for a scope.
class TListViewUpdate {
public:
    explicit TListViewUpdate(TListView& view) : view_(view) { view_.BeginUpdate(); }
    ~TListViewUpdate() { view_.EndUpdate(); }
    TListViewUpdate(const TListViewUpdate&) = delete;
    TListViewUpdate& operator=(const TListViewUpdate&) = delete;

private:
    TListView& view_;
};

}  // namespace platform
