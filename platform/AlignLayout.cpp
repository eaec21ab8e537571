/*
 * Places the parent's child widgets along its edges, the way the class library's Align property
 * does, and provides a splitter bar that resizes a neighbouring aligned control when dragged. The
 * layout keeps each widget item together with its alignment. setGeometry lays widgets out in
 * passes, and each placed control shrinks the remaining client rectangle. An event filter on every
 * control added through AddControl re-aligns at once when that control is shown, hidden or
 * resized. The aligning_ flag keeps the layout's own moves from starting a nested pass. A splitter
 * drag only resizes its target, and the resulting Resize event re-aligns everything, the splitter
 * included.
 */
#include "AlignLayout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidgetItem>
#include <algorithm>

namespace platform {

// No margins or spacing, so controls touch the parent's client edges and each other.
// SetNoConstraint keeps the layout from imposing minimum or maximum sizes on the parent.
TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

// The layout owns every item still in items_; an item returned by takeAt belongs to its caller.
TAlignLayout::~TAlignLayout() {
    for (Entry& e : items_) delete e.item;
}

// The filter is installed before the first Realign, so later show, hide and resize events of w
// re-align the layout. Calling Realign applies the geometry now instead of on Qt's next layout
// pass.
void TAlignLayout::AddControl(QWidget* w, TAlign align) {
    addChildWidget(w);
    items_.push_back({new QWidgetItem(w), align});
    w->installEventFilter(this);
    invalidate();
    Realign();
}

// Uses the first matching entry; a widget that was never added answers alNone.
TAlign TAlignLayout::AlignOf(const QWidget* w) const {
    for (const Entry& e : items_)
        if (e.item->widget() == w) return e.align;
    return TAlign::alNone;
}

// Changes every entry of w. An unknown widget changes nothing but still causes a re-align.
void TAlignLayout::SetAlign(QWidget* w, TAlign align) {
    for (Entry& e : items_)
        if (e.item->widget() == w) e.align = align;
    Realign();
}

// Items added through Qt's own calls get alNone and no event filter, so passes never move them.
void TAlignLayout::addItem(QLayoutItem* item) { items_.push_back({item, TAlign::alNone}); }

QLayoutItem* TAlignLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[size_t(index)].item : nullptr;
}

// Removes the filter so a widget taken out no longer triggers re-aligns.
QLayoutItem* TAlignLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[size_t(index)].item;
    if (item->widget()) item->widget()->removeEventFilter(this);
    items_.erase(items_.begin() + index);
    return item;
}

QRect TAlignLayout::ClientRect() const {
    QWidget* parent = parentWidget();
    if (!parent) return geometry();
    QRect r = parent->contentsRect();
    // A visible menu bar's hinted height is taken off the top, so aligned controls start beneath
    // it.
    if (QWidget* menu = menuBar(); menu && !menu->isHidden()) r.setTop(r.top() + menu->sizeHint().height());
    return r;
}

void TAlignLayout::Realign() { setGeometry(ClientRect()); }

// The flag makes nested calls and the filter ignore the Resize events sent while this pass moves
// children. Hidden controls and those without a widget take no space.
void TAlignLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (aligning_) return;
    aligning_ = true;
    QRect client = rect;
    // Top and bottom controls come first and span the full width, left and right controls fit
    // between them, and alClient controls take what is left.
    static const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
    for (TAlign pass : order) {
        for (const Entry& e : items_) {
            QWidget* w = e.item->widget();
            if (e.align != pass || !w || w->isHidden()) continue;
            switch (pass) {
            case TAlign::alTop: {
                // Keeps the control's own height and imposes only position and width. Example:
                // with the client area starting at y 0, a 50-high control covers y 0 to 49 and the
                // client top moves to 50.
                const int h = w->height();
                w->setGeometry(client.left(), client.top(), client.width(), h);
                client.setTop(client.top() + h);
                break;
            }
            case TAlign::alBottom: {
                const int h = w->height();
                // A QRect's bottom is top plus height minus 1, hence the +1. Example: with the
                // client bottom at 599 and h = 30, the control covers rows 570 to 599 and the new
                // bottom is 569.
                w->setGeometry(client.left(), client.bottom() + 1 - h, client.width(), h);
                client.setBottom(client.bottom() - h);
                break;
            }
            case TAlign::alLeft: {
                const int wd = w->width();
                w->setGeometry(client.left(), client.top(), wd, client.height());
                client.setLeft(client.left() + wd);
                break;
            }
            case TAlign::alRight: {
                const int wd = w->width();
                w->setGeometry(client.right() + 1 - wd, client.top(), wd, client.height());
                client.setRight(client.right() - wd);
                break;
            }
            case TAlign::alClient:
                // Edge controls larger than the parent can make the remainder negative, so it is
                // clamped to 0. Several alClient controls all get the same rectangle.
                w->setGeometry(client.left(), client.top(), std::max(0, client.width()), std::max(0, client.height()));
                break;
            case TAlign::alNone:
                break;
            }
        }
    }
    aligning_ = false;
}

bool TAlignLayout::eventFilter(QObject* watched, QEvent* event) {
    // Events caused by a pass are skipped so a re-align never starts inside one.
    if (!aligning_) {
        switch (event->type()) {
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::Resize:
            Realign();
            break;
        default:
            break;
        }
    }
    // Never consumes the event; it is passed on after re-aligning.
    return QLayout::eventFilter(watched, event);
}

// ---- TSplitter ----

TSplitter::TSplitter(QWidget* parent, TAlign align, int thickness) : QWidget(parent), align_(align) {
    const bool horizontal = align == TAlign::alTop || align == TAlign::alBottom;
    // The 100 is only a starting length, because the layout stretches the bar across the parent.
    // The thickness is its size along the alignment axis.
    resize(horizontal ? 100 : thickness, horizontal ? thickness : 100);
    setCursor(horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
}

// Finds the visible control with the same alignment whose inner edge touches this bar on the edge
// side. For alTop, this is the control just above it. Answers null outside a TAlignLayout or when
// no control touches.
QWidget* TSplitter::ControlToResize() const {
    auto* layout = qobject_cast<TAlignLayout*>(parentWidget() ? parentWidget()->layout() : nullptr);
    if (!layout) return nullptr;
    const QRect me = geometry();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        if (!w || w == this || w->isHidden() || layout->AlignOf(w) != align_) continue;
        const QRect g = w->geometry();
        if ((align_ == TAlign::alTop && g.bottom() + 1 == me.top()) ||
            (align_ == TAlign::alBottom && g.top() == me.bottom() + 1) ||
            (align_ == TAlign::alLeft && g.right() + 1 == me.left()) ||
            (align_ == TAlign::alRight && g.left() == me.right() + 1))
            return w;
    }
    return nullptr;
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    target_ = ControlToResize();
    const bool horizontal = align_ == TAlign::alTop || align_ == TAlign::alBottom;
    startPos_ = horizontal ? int(event->globalPosition().y()) : int(event->globalPosition().x());
    // Records the starting global coordinate and the target's size. With no target, later moves do
    // nothing.
    startSize_ = target_ ? (horizontal ? target_->height() : target_->width()) : 0;
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!target_ || !(event->buttons() & Qt::LeftButton)) return;
    const bool horizontal = align_ == TAlign::alTop || align_ == TAlign::alBottom;
    const int pos = horizontal ? int(event->globalPosition().y()) : int(event->globalPosition().x());
    // Example: an alLeft bar pressed at x 200 with the target 150 wide and dragged to x 230 gives
    // 180. For alRight the sign flips, so the same drag gives 120. MinSize is the only bound.
    int delta = pos - startPos_;
    if (align_ == TAlign::alBottom || align_ == TAlign::alRight) delta = -delta;
    const int size = std::max(MinSize, startSize_ + delta);
    // The resize reaches the layout's event filter, which re-aligns and moves this bar along with
    // the control's new edge.
    if (horizontal)
        target_->resize(target_->width(), size);
    else
        target_->resize(size, target_->height());
}

// Ends the drag, so moves without a new press change nothing.
void TSplitter::mouseReleaseEvent(QMouseEvent*) { target_ = nullptr; }

}  // namespace platform
