#pragma once
// The splash window, shown while Lumora starts and again as the About window: the splash picture, the
// version text and a contact link that starts the mail program.
#include "Forms.h"

#include <QLabel>
#include <QPointer>

// A label that looks like a web link while the mouse is over it.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    void HandleMouseEnter();
    void HandleMouseLeave();

signals:
    void Click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture control that reports clicks.
class TFlashImage : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFormFlash : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormFlash(QWidget* parent = nullptr);
    ~TFormFlash() override;

    QWidget* Panel1;
    TFlashImage* Image1;
    QLabel* Image2;
    QLabel* Label5;

    void FormCreate();
    void Image1Click();
    void LinkLabelClick();
};

extern TFormFlash* FormFlash;
// The one contact link, made by the splash window's create handler.
extern TLinkLabel* LinkLabel;

// The splash picture (403 x 269), drawn once when the window is made.
QPixmap SplashPicture();
