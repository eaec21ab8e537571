#include "StatusBar.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace platform {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    resize(100, 19);
    setAutoFillBackground(true);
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
    repaint();
}

int TStatusBar::PanelWidth(int index) const {
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)].Width : 0;
}

void TStatusBar::SetPanelWidth(int index, int width) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[size_t(index)].Width = std::max(0, width);
    update();
}

void TStatusBar::SetSimpleText(const QString& text) {
    simpleText_ = text;
    repaint();
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    auto sunken = [&](const QRect& r) {
        painter.setPen(shadow);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    painter.setPen(palette().color(QPalette::WindowText));
    if (SimplePanel || panels_.empty()) {
        const QRect r = rect().adjusted(0, 2, -1, -1);
        sunken(r);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, simpleText_);
        return;
    }
    int x = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        const int w = last ? std::max(panels_[i].Width, width() - x) : panels_[i].Width;
        if (w <= 0) continue;
        const QRect r(x, 2, w - 2, height() - 3);
        sunken(r);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | panels_[i].Alignment, panels_[i].Text);
        x += w;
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
    const qint64 before = filled();
    setRange(min_, hi);
    setValue(std::clamp(position_, min_, hi));
    // Painted at once, as a loop that never returns to the event loop still shows its progress; but only
    // when the bar grows by a pixel, so a routine reporting every row of a large picture stays cheap.
    if (isVisible() && filled() != before) repaint();
}

}  // namespace platform
