#pragma once
// The class library's scroll box: controls are placed on it by position, and its scroll bars reach whatever
// part of them lies beyond its right or bottom edge. Its size is the outer size, border and bars included.
#include <QAbstractSlider>
#include <QScrollArea>

namespace platform {

class TScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);

    // The surface that controls placed on the scroll box are children of.
    QWidget* Client() const { return client_; }
    // Scrolls as a click on the scroll bar would (line or page steps); a bar that is not shown does nothing.
    void Scroll(Qt::Orientation orientation, QAbstractSlider::SliderAction action);
    void ScrollToOrigin();
    // Brings the scroll range up to date with the controls' current places at once.
    void UpdateRange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* client_;
};

}  // namespace platform
