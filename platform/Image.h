#pragma once
// The class library's image control: holds a bitmap picture and shows it at the control's top left or, with
// Stretch, scaled into the whole control with the plain stretch (nearest pixels). AutoSize makes the control
// the picture's size whenever a picture is given to it.
#include "Graphics.h"

#include <QWidget>

namespace platform {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // The picture; code may change its pixels in place and then call Repaint.
    TBitmap& Picture() { return picture_; }
    const TBitmap& Picture() const { return picture_; }
    // Gives the control a copy of bitmap (pixels shared until either side changes them).
    void SetPicture(const TBitmap& bitmap);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

    // Draws now, from the picture's current pixels.
    void Repaint() { repaint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyAutoSize();

    TBitmap picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    // The stretched picture last drawn, kept while neither the pixels nor the control's size change.
    TBitmap stretched_;
    qint64 stretchedKey_ = 0;
};

}  // namespace platform
