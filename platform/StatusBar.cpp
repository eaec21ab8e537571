/*
 * Paints a status bar's panels by hand. Painted text has no widgets behind it, so each shown panel
 * is also offered to accessibility as a PanelAccessible, made on demand by TStatusBarAccessible. A
 * factory installed on first construction supplies that object. ShownPanelRect holds the panel
 * layout; painting and the accessible objects both read it, so the reported places match what is
 * drawn. TProgressBar maps the class library's range onto QProgressBar.
 */
#include "StatusBar.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace platform {

// The bar as a status bar whose children are its shown panels, then its child widgets (the progress bar).
class TStatusBarAccessible : public QAccessibleWidget {
public:
    explicit TStatusBarAccessible(TStatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    ~TStatusBarAccessible() override {
        // Panel interfaces are held in the QAccessible registry, so they are removed from it here.
        for (QAccessible::Id id : panels_) QAccessible::deleteAccessibleInterface(id);
    }

    // Panels come first, then child widgets, so an index at or above the shown count refers to a
    // widget.
    int childCount() const override { return Bar()->ShownPanelCount() + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int shown = Bar()->ShownPanelCount();
        for (int i = 0; i < shown && i < int(panels_.size()); ++i)
            if (QAccessible::accessibleInterface(panels_[size_t(i)]) == child) return i;
        // A widget's index is shifted past the panels: with three shown panels, widget 0 is child
        // 3.
        const int widget = QAccessibleWidget::indexOfChild(child);
        return widget < 0 ? -1 : shown + widget;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Child widgets such as a progress bar lie over the panels, so they are hit-tested first;
        // x and y are screen coordinates.
        if (QAccessibleInterface* widget = QAccessibleWidget::childAt(x, y)) return widget;
        const QPoint at = Bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < Bar()->ShownPanelCount(); ++i)
            if (Bar()->ShownPanelRect(i).contains(at)) return child(i);
        return nullptr;
    }

    // What a panel object reads of its bar.
    static bool Shows(const TStatusBar& bar, int index) { return index >= 0 && index < bar.ShownPanelCount(); }
    // The index check keeps a panel object from reading past the panels after the bar loses panels
    // or switches to simple text.
    static QString Text(const TStatusBar& bar, int index) { return Shows(bar, index) ? bar.ShownPanelText(index) : QString(); }
    static QRect Rect(const TStatusBar& bar, int index) { return Shows(bar, index) ? bar.ShownPanelRect(index) : QRect(); }

private:
    TStatusBar* Bar() const { return static_cast<TStatusBar*>(widget()); }
    mutable std::vector<QAccessible::Id> panels_;  // made when first asked for, deleted with this object
};

namespace {

// One panel's text as a screen reader reads a label's.
class PanelAccessible : public QAccessibleInterface {
public:
    PanelAccessible(TStatusBar* bar, int index) : bar_(bar), index_(index) {}

    // A panel object stays registered while the bar changes, so it becomes invalid whenever its
    // index is no longer shown.
    bool isValid() const override { return bar_ && TStatusBarAccessible::Shows(*bar_, index_); }
    // A panel has no QObject of its own.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return bar_ ? QAccessible::queryAccessibleInterface(bar_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && bar_ ? TStatusBarAccessible::Text(*bar_, index_) : QString();
    }
    QRect rect() const override {
        const QRect r = bar_ ? TStatusBarAccessible::Rect(*bar_, index_) : QRect();
        // The rectangle is kept in bar coordinates and reported in screen coordinates; a hidden
        // panel reports an empty one.
        return r.isEmpty() ? QRect() : QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        // The panel is invisible when the bar is hidden or the panel has zero width.
        s.invisible = !bar_ || !bar_->isVisible() || TStatusBarAccessible::Rect(*bar_, index_).isEmpty();
        return s;
    }

private:
    // QPointer turns null when the bar is destroyed, so a panel object that outlives the bar
    // answers with empty values.
    QPointer<TStatusBar> bar_;
    int index_;
};

QAccessibleInterface* StatusBarAccessibleFactory(const QString&, QObject* object) {
    // Answers only for status bars and returns null for any other class.
    if (auto* bar = qobject_cast<TStatusBar*>(object)) return new TStatusBarAccessible(bar);
    return nullptr;
}

}  // namespace

QAccessibleInterface* TStatusBarAccessible::child(int index) const {
    const int shown = Bar()->ShownPanelCount();
    if (index < 0) return nullptr;
    if (index >= shown) return QAccessibleWidget::child(index - shown);
    // Panel objects are made in index order up to the one asked for. Asking for child 2 first
    // registers objects for panels 0, 1 and 2, each keeping its own index.
    while (int(panels_.size()) <= index)
        panels_.push_back(QAccessible::registerAccessibleInterface(new PanelAccessible(Bar(), int(panels_.size()))));
    return QAccessible::accessibleInterface(panels_[size_t(index)]);
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    // The static initializer runs once per process, so the factory is installed once however many
    // bars are made.
    static const bool factoryInstalled = (QAccessible::installFactory(StatusBarAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    resize(100, 19);
    setAutoFillBackground(true);
}

void TStatusBar::NotifyTextChanged(int index) {
    // Without an active accessibility client, no interface is built and no event is sent.
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(this);
    if (!bar) return;
    // The index counts shown panels, so 0 means the simple panel while simple text shows.
    if (QAccessibleInterface* panel = bar->child(index)) {
        QAccessibleEvent event(panel, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QRect TStatusBar::ShownPanelRect(int index) const {
    // Simple text fills the bar, less 2 pixels at the top and 1 at the right and bottom; only
    // index 0 exists.
    if (ShowsSimpleText()) return index == 0 ? rect().adjusted(0, 2, -1, -1) : QRect();
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        const bool last = i + 1 == PanelCount();
        // The last panel stretches to the right edge but never shrinks below its own width. For
        // example, on a 300-wide bar with widths 100, 0 and 50, panel 1 is hidden and panel 2
        // starts at x 100 with width max(50, 200) = 200.
        const int w = last ? std::max(panels_[size_t(i)].Width, width() - x) : panels_[size_t(i)].Width;
        if (w <= 0) {
            if (i == index) return {};
            continue;
        }
        // Each frame is 2 pixels narrower than its slot, which leaves a gap before the next panel.
        if (i == index) return QRect(x, 2, w - 2, height() - 3);
        x += w;
    }
    return {};
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment) {
    panels_.push_back({width, alignment, {}});
    update();
}

QString TStatusBar::PanelText(int index) const {
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)].Text : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[size_t(index)].Text = text;
    // Uses repaint rather than update, so the new text shows even if control does not go back to
    // the event loop first.
    repaint();
    // While simple text shows, a change to a panel's text changes nothing on screen, so no event
    // is sent.
    if (!ShowsSimpleText()) NotifyTextChanged(index);
}

int TStatusBar::PanelWidth(int index) const {
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)].Width : 0;
}

void TStatusBar::SetPanelWidth(int index, int width) {
    if (index < 0 || index >= PanelCount()) return;
    // A negative width is stored as 0, which hides the panel.
    panels_[size_t(index)].Width = std::max(0, width);
    update();
}

void TStatusBar::SetSimpleText(const QString& text) {
    simpleText_ = text;
    repaint();
    // A change to the simple text is announced, as panel 0, only while the simple text is what
    // shows.
    if (ShowsSimpleText()) NotifyTextChanged(0);
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    // Draws a 1-pixel sunken edge: dark at the top and left, light at the bottom and right.
    auto sunken = [&](const QRect& r) {
        painter.setPen(shadow);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < ShownPanelCount(); ++i) {
        const QRect r = ShownPanelRect(i);
        if (r.isEmpty()) continue;
        sunken(r);
        painter.setPen(palette().color(QPalette::WindowText));
        // The simple panel is always left-aligned; otherwise each panel uses its own alignment.
        const Qt::Alignment alignment = ShowsSimpleText() ? Qt::AlignLeft : panels_[size_t(i)].Alignment;
        painter.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | alignment, ShownPanelText(i));
    }
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    Update();
}

void TProgressBar::SetMin(int value) {
    min_ = value;
    Update();
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    Update();
}

void TProgressBar::SetPosition(int value) {
    position_ = value;
    Update();
}

void TProgressBar::Update() {
    // Qt shows a busy indicator when minimum equals maximum; the class library shows an empty bar.
    const int hi = std::max(max_, min_ + 1);
    const auto filled = [&] { return qint64(width()) * (value() - minimum()) / std::max(1, maximum() - minimum()); };
    // For example, on a 200-pixel bar from 0 to 1000, position 4 fills 0 pixels and position 5
    // fills 1, so only the step to 5 repaints.
    const qint64 before = filled();
    setRange(min_, hi);
    // The position is clamped into the range given to Qt, since QProgressBar ignores a value
    // outside its range.
    setValue(std::clamp(position_, min_, hi));
    // Painted at once, as a loop that never returns to the event loop still shows its progress; but only
    // when the bar grows by a pixel, so a routine reporting every row of a large picture stays cheap.
    if (isVisible() && filled() != before) repaint();
}

}  // namespace platform
