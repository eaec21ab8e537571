#include "ListView.h"

#include <QResizeEvent>
#include <memory>

namespace platform {

namespace {
constexpr int kImageIndexRole = Qt::UserRole + 1;
}

// An item's picture is looked up in the view's image list whenever it is drawn, so that a change of the image
// list costs nothing per item.
class TListView::Item : public QListWidgetItem {
public:
    explicit Item(const QString& caption) : QListWidgetItem(caption, nullptr, QListWidgetItem::UserType) {}

    QVariant data(int role) const override {
        if (role == Qt::DecorationRole) {
            const auto* view = static_cast<const TListView*>(listWidget());
            if (view && view->images_) return view->images_->Icon(QListWidgetItem::data(kImageIndexRole).toInt());
            return {};
        }
        return QListWidgetItem::data(role);
    }
};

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
            if (!updating_) viewport()->update();
        });
    }
    viewport()->update();
}

void TListView::SetIconSpacing(int cx, int cy) { setGridSize(QSize(cx, cy)); }

QListWidgetItem* TListView::AddItem(const QString& caption, int imageIndex) {
    // The item is finished before it joins the list. Made with the view, Qt sets its caption while it names the
    // view but is not yet in it, and looks it up by scanning every item already there: n items cost n^2 / 2.
    // Set afterwards, each value would also tell the view of a changed item.
    auto item = std::make_unique<Item>(caption);
    item->setData(kImageIndexRole, imageIndex);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    addItem(item.get());
    return item.release();  // owned by the list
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
        if (layoutPending_) {
            layoutPending_ = false;
            doItemsLayout();
        }
        setUpdatesEnabled(true);
    }
}

void TListView::doItemsLayout() {
    if (updating_) {
        // Qt lays out every item again after each added one as soon as events run; while updates are
        // suspended the layout is only noted. Running the posted layout here stops Qt's timer for it: that
        // call comes back to this function with nothing posted.
        layoutPending_ = true;
        executeDelayedItemsLayout();
        return;
    }
    QListWidget::doItemsLayout();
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

}  // namespace platform
