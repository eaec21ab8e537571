/*
 * Sizes a plain client widget inside the scroll area to cover the viewport and every shown child,
 * so the scroll bars reach controls placed past the right or bottom edge. Any change to a child's
 * place, size or visibility, and any resize of the box, leads to UpdateRange.
 */
#include "ScrollBox.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace platform {

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), client_(new QWidget) {
    // The client keeps the size UpdateRange gives it; a resizable widget would be stretched to fit
    // the viewport, and the scroll bars would never grow.
    setWidgetResizable(false);
    setWidget(client_);
    client_->installEventFilter(this);
    UpdateRange();
}

void TScrollBox::Scroll(Qt::Orientation orientation, QAbstractSlider::SliderAction action) {
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // A bar with no range is not needed, so the action is skipped.
    if (bar->maximum() > bar->minimum()) bar->triggerAction(action);
}

void TScrollBox::ScrollToOrigin() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TScrollBox::UpdateRange() {
    // The client covers the visible area and every shown control, so nothing placed on it is cut off.
    int w = viewport()->width();
    int h = viewport()->height();
    for (QObject* child : client_->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isHidden()) continue;
        // QRect::right() is inclusive: a child at x 10 that is 50 wide has a right of 59, so it
        // needs a client 60 wide.
        w = std::max(w, widget->geometry().right() + 1);
        h = std::max(h, widget->geometry().bottom() + 1);
    }
    if (client_->size() != QSize(w, h)) client_->resize(w, h);
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_) {
        if (event->type() == QEvent::ChildAdded) {
            // Each new widget child gets this filter, so its moves, resizes, shows and hides reach
            // the branch below.
            if (auto* widget = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                widget->installEventFilter(this);
        } else if (event->type() == QEvent::ChildRemoved) {
            UpdateRange();
        }
    } else if (watched->isWidgetType() && watched->parent() == client_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            UpdateRange();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TScrollBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    UpdateRange();
}

}  // namespace platform
