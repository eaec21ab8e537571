#include "ListView.h"

#include <QResizeEvent>

namespace platform {

namespace {
constexpr int kImageIndexRole = Qt::UserRole + 1;
}

TListView::TListView(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setTextElideMode(Qt::ElideMiddle);
}

void TListView::SetLargeImages(TImageList* images) {
    if (images_) disconnect(images_, nullptr, this, nullptr);
    images_ = images;
    if (images_) {
        setIconSize(QSize(images_->Width(), images_->Height()));
        connect(images_, &TImageList::Changed, this, [this] {
            if (!updating_) RefreshIcons();
        });
    }
    RefreshIcons();
}

void TListView::SetIconSpacing(int cx, int cy) { setGridSize(QSize(cx, cy)); }

QListWidgetItem* TListView::AddItem(const QString& caption, int imageIndex) {
    auto* item = new QListWidgetItem(caption, this);  // owned by the list
    item->setData(kImageIndexRole, imageIndex);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (images_) item->setIcon(images_->Icon(imageIndex));
    return item;
}

int TListView::ImageIndex(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->data(kImageIndexRole).toInt() : -1;
}

QString TListView::Caption(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TListView::BeginUpdate() {
    if (updating_++ == 0) setUpdatesEnabled(false);
}

void TListView::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0) {
        RefreshIcons();
        setUpdatesEnabled(true);
    }
}

void TListView::Arrange() { doItemsLayout(); }

void TListView::SetItemIndex(int index) {
    setCurrentRow(index);
    if (QListWidgetItem* it = item(index)) scrollToItem(it);
}

void TListView::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    emit Resized();
}

void TListView::RefreshIcons() {
    if (!images_) return;
    for (int i = 0; i < count(); ++i) item(i)->setIcon(images_->Icon(item(i)->data(kImageIndexRole).toInt()));
}

}  // namespace platform
