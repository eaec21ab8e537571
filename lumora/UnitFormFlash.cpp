/*
 * Builds the frameless splash window. A drawn 403 x 269 picture fills a panel, with a stock
 * desktop icon, a version label and a contact link on top of it. Releasing the left button on the
 * picture closes the window. The link is made by FormCreate at the end of the constructor. It
 * turns blue and underlined under the mouse and opens a mailto address when clicked. The link's
 * global pointer is set when the link is made and cleared by the destructor, because the panel
 * deletes the link together with the window.
 */
#include "UnitFormFlash.h"

#include "Application.h"
#include "BuildConstants.h"
#include "Graphics.h"
#include "Shell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

using namespace platform;

TFormFlash* FormFlash = nullptr;
TLinkLabel* LinkLabel = nullptr;

// Blue text, an underline and a hand cursor mark the hover, and HandleMouseLeave sets each of
// these back.
void TLinkLabel::HandleMouseEnter() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ToQColor(clBlue));
    setPalette(pal);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::HandleMouseLeave() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ToQColor(clBlack));
    setPalette(pal);
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    unsetCursor();
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    HandleMouseEnter();
}

void TLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    HandleMouseLeave();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A click counts only when the left button is released inside the label, so a press dragged
    // off before release does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

void TFlashImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

// Drawn without any file: a vertical gradient, three tilted white-framed squares and two title
// lines.
QPixmap SplashPicture() {
    QPixmap pm(403, 269);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 269);
    sky.setColorAt(0, QColor(26, 54, 104));
    sky.setColorAt(1, QColor(120, 170, 220));
    p.fillRect(pm.rect(), sky);
    // A few framed "photos", the program's subject.
    const QColor photos[] = {QColor(230, 120, 60), QColor(90, 170, 90), QColor(240, 200, 80)};
    for (int i = 0; i < 3; ++i) {
        // save and restore keep each frame's translate and rotate from adding up into the next
        // frame.
        p.save();
        // Each frame sits 38 further right and 22 further down and turns 10 degrees more: (250,40)
        // at -12, (288,62) at -2, (326,84) at 8.
        p.translate(250 + i * 38, 40 + i * 22);
        p.rotate(-12 + i * 10);
        p.fillRect(QRect(0, 0, 90, 66), Qt::white);
        p.fillRect(QRect(5, 5, 80, 56), photos[i]);
        p.restore();
    }
    QFont title = QApplication::font();
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 40, 240, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumora"));
    QFont name = title;
    name.setPixelSize(26);
    p.setFont(name);
    p.drawText(QRect(26, 100, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("璐摩拉 1.0"));
    return pm;
}

TFormFlash::TFormFlash(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormFlash"));
    // A top-level window with no frame, fixed to the picture's size.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(403, 269);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 403, 269);
    Panel1->setAutoFillBackground(true);
    Image1 = new TFlashImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(SplashPicture());
    Image1->setGeometry(0, 0, 403, 269);
    Image2 = new QLabel(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(24, 224, 65, 49);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
    Label5 = new QLabel(QStringLiteral("--1--001--20030711    "), Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont versionFont = Label5->font();
    versionFont.setPixelSize(19);
    versionFont.setBold(true);
    Label5->setFont(versionFont);
    Label5->setAutoFillBackground(true);  // not transparent: the panel colour behind the text
    Label5->move(224, 192);
    Label5->adjustSize();
    Connect(Image1, &TFlashImage::Click, this, [this] { Image1Click(); });

    // The offset is the screen's centre minus the window's own centre. On a 1920 x 1080 screen
    // that is (959,539) - (201,134), which puts the top-left corner at (758,405).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate();
}

TFormFlash::~TFormFlash() {
    // FormDestroy: the link goes with the window.
    LinkLabel = nullptr;
}

void TFormFlash::FormCreate() {
    auto* link = new TLinkLabel(Panel1);  // owned by the panel, freed with the window
    link->setObjectName(QStringLiteral("LinkLabel"));
    // Translucent so the picture shows around the link's text.
    link->setAttribute(Qt::WA_TranslucentBackground);
    link->move(100, 230);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    link->setFont(f);
    // Called once so the link starts in its black, plain look before any mouse event arrives.
    link->HandleMouseLeave();
    link->setText(QStringLiteral("Author:") + QString::fromUtf8(kAuthorName) + QStringLiteral("  E-mail:") +
                  QString::fromUtf8(ContactMailAddress) + QStringLiteral("   "));
    link->adjustSize();
    link->show();
    Connect(link, &TLinkLabel::Click, this, [this] { LinkLabelClick(); });
    // The global is set only after the link is fully built and connected.
    LinkLabel = link;
}

void TFormFlash::Image1Click() { close(); }

void TFormFlash::LinkLabelClick() {
    // The mail address becomes a mailto URL handed to the shell, which starts the program
    // registered for it.
    ShellExecute(this, QString(), QStringLiteral("mailto:") + QString::fromUtf8(ContactMailAddress), QString(), QString(),
                 SW_SHOWNORMAL);
}
