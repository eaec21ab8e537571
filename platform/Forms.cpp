/*
 * A form disables itself by installing its own InputBlocker as an application-wide event filter
 * and removes it again when enabled, so the filter runs only while the form is disabled. Closing
 * asks CloseQuery only when the form is enabled. The screen's cursor state lives in one static
 * TScreen.
 */
#include "Forms.h"

#include "AlignLayout.h"
#include "Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace platform {

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window), layout_(new TAlignLayout(this)) {}

TForm::~TForm() {
    // A form destroyed while disabled still has its blocker installed on the application, so it is
    // taken off here.
    if (!enabled_) qApp->removeEventFilter(&blocker_);
}

void TForm::setVisible(bool visible) {
    const bool wasVisible = isVisible();
    QWidget::setVisible(visible);
    // Only a repeated show raises the window; a first show is left to Qt.
    if (visible && wasVisible) {
        raise();
        activateWindow();
    }
}

void TForm::SetMenu(QMenuBar* menu) { layout_->setMenuBar(menu); }

void TForm::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled)
        qApp->removeEventFilter(&blocker_);
    else
        qApp->installEventFilter(&blocker_);
}

bool TForm::InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (form_.enabled_ || !watched->isWidgetType()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* widget = static_cast<QWidget*>(watched);
        // Only input bound for a widget in this very window is swallowed; other windows keep
        // working.
        if (widget->window() == &form_) return true;
        break;
    }
    default:
        break;
    }
    return false;
}

void TForm::closeEvent(QCloseEvent* event) {
    // A query that fails keeps the window open, as a refusal does.
    bool allowed = false;
    // A disabled form never runs CloseQuery and always stays open.
    if (enabled_) Guarded([&] { allowed = CloseQuery(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    if (Application().MainForm() == this) Application().Terminate();
}

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

void TScreen::SetCursor(TCursor cursor) {
    // Acting only on a change keeps each setOverrideCursor matched by exactly one
    // restoreOverrideCursor.
    if (cursor == cursor_) return;
    cursor_ = cursor;
    if (cursor == TCursor::crDefault)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

int TScreen::Width() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

}  // namespace platform
