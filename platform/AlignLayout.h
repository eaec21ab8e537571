#pragma once
// The class library's Align property: controls stacked along the edges of their parent in the order
// top, bottom, left, right, then one control filling the rest. Unlike a Qt layout it re-aligns at once
// when a control is shown, hidden or resized, so code can read the new sizes on the next line.
#include <QLayout>
#include <QWidget>
#include <vector>

namespace platform {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent);
    ~TAlignLayout() override;

    // Adds w with its alignment; controls of the same alignment stack in the order they were added, the
    // first one nearest the edge.
    void AddControl(QWidget* w, TAlign align);
    TAlign AlignOf(const QWidget* w) const;
    // Changes the alignment of a control added before and re-aligns; alNone leaves it where code puts it.
    void SetAlign(QWidget* w, TAlign align);
    // Aligns the controls in the parent's current client area now.
    void Realign();

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    QSize sizeHint() const override { return {200, 150}; }
    QSize minimumSize() const override { return {0, 0}; }
    void setGeometry(const QRect& rect) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QLayoutItem* item;
        TAlign align;
    };
    QRect ClientRect() const;
    std::vector<Entry> items_;
    bool aligning_ = false;
};

// The class library's splitter: a thin bar aligned like a control; dragging it resizes the control it
// touches on the side of its alignment.
class TSplitter : public QWidget {
    Q_OBJECT
public:
    TSplitter(QWidget* parent, TAlign align, int thickness = 3);
    TAlign Align() const { return align_; }
    // The smallest size the resized control is given (the class library's MinSize).
    int MinSize = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* ControlToResize() const;
    TAlign align_;
    QWidget* target_ = nullptr;
    int startPos_ = 0;
    int startSize_ = 0;
};

}  // namespace platform
