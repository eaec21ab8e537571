#pragma once
// The class library's status bar (panels of fixed width, or one simple panel) and progress bar (a maximum
// of 0 shows an empty bar rather than a busy indicator).
#include "Progress.h"

#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <vector>

namespace platform {

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    struct TStatusPanel {
        int Width = 50;
        Qt::Alignment Alignment = Qt::AlignLeft;
        QString Text;
    };
    // Adds a panel; the last panel reaches the right edge.
    void AddPanel(int width, Qt::Alignment alignment = Qt::AlignLeft);
    int PanelCount() const { return int(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;
    // A width of 0 hides the panel.
    void SetPanelWidth(int index, int width);

    bool SimplePanel = false;
    QString SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The bar paints its panels itself, so screen readers learn their texts from an accessible object per
    // panel that this gives them.
    friend class TStatusBarAccessible;
    // What shows: the simple text as one panel, or every panel.
    bool ShowsSimpleText() const { return SimplePanel || panels_.empty(); }
    int ShownPanelCount() const { return ShowsSimpleText() ? 1 : PanelCount(); }
    QString ShownPanelText(int index) const { return ShowsSimpleText() ? simpleText_ : PanelText(index); }
    // The sunken frame of a shown panel in the bar's coordinates; empty for a hidden panel.
    QRect ShownPanelRect(int index) const;
    // Tells screen readers that a shown panel's text changed.
    void NotifyTextChanged(int index);

    std::vector<TStatusPanel> panels_;
    QString simpleText_;
};

class TProgressBar : public QProgressBar, public TProgressSink {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetPosition(int value) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    int Min() const override { return min_; }
    int Max() const override { return max_; }
    int Position() const override { return position_; }
    bool Visible() const override { return isVisibleTo(parentWidget()) && !isHidden(); }

private:
    void Update();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace platform
