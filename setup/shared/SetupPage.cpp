/*
 * Gives every setup page the same window: the constructor sets name, caption, caption-only flags,
 * size, pixel font, button-face background and the painted logo as icon. ShowModal and showEvent
 * make each showing application-modal and centred. The free functions paint pixmaps and place
 * pictures and labels at fixed coordinates, and MakeProductHeader puts them together into a first
 * page's header.
 */
#include "SetupPage.h"

#include "InstallLayout.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace install {

TSetupPage::TSetupPage(const QString& name, const QString& caption, int width, int height, int fontPixels, QWidget* parent)
    : TForm(parent) {
    setObjectName(name);
    SetCaption(caption);
    // A caption bar without system menu, minimise, maximise or close button; the border stays sizeable.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(width, height);
    SetFontPixels(this, fontPixels);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setWindowIcon(QIcon(ProductLogo()));
}

void TSetupPage::ShowModal() {
    // Qt ignores a modality change on a window that is already visible, so a page shown non-modal
    // is hidden first and the show below brings it back application-modal.
    if (isVisible() && windowModality() != Qt::ApplicationModal) hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TSetupPage::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres on the available area: a 700 x 500 page on a 1920 x 1040 area at the origin has
        // centre (960, 520) and moves to (610, 270). Without a primary screen the page keeps its
        // position.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    TForm::showEvent(event);
}

// Painted anew on each call, so every caller gets a fresh 32 x 32 pixmap.
QPixmap ProductLogo() {
    QPixmap logo(32, 32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setBrush(QColor(255, 255, 0));
    p.drawEllipse(QPointF(22, 10), 4, 4);
    p.setBrush(QColor(0, 128, 0));
    QPainterPath hills;
    hills.moveTo(3, 28);
    hills.lineTo(12, 14);
    hills.lineTo(18, 22);
    hills.lineTo(22, 18);
    hills.lineTo(29, 28);
    hills.closeSubpath();
    p.drawPath(hills);
    return logo;
}

QPixmap CheckMark() {
    QPixmap mark(20, 20);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 160, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(8, 16), QPointF(17, 4)}));
    return mark;
}

QLabel* MakePicture(QWidget* parent, const char* name, const QPixmap& pixmap, int left, int top, int width, int height) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(pixmap);
    picture->setGeometry(left, top, width, height);
    return picture;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int blanks, int left, int top) {
    // The trailing blanks widen the label beyond its text, since adjustSize fits the caption with
    // them; the header title gets 19, so its light background runs on past the words.
    auto* label = new QLabel(caption + QString(blanks, QLatin1Char(' ')), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

void SetFontPixels(QWidget* control, int pixels, bool bold) {
    QFont font = control->font();
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    control->setFont(font);
}

void SetLightBackground(QWidget* control) {
    control->setAutoFillBackground(true);
    control->setBackgroundRole(QPalette::Light);
}

TProductHeader MakeProductHeader(QWidget* page, const QString& frameCaption, const QString& title) {
    TProductHeader h{};
    h.GroupBox1 = new QGroupBox(frameCaption, page);
    h.GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    h.GroupBox1->setGeometry(8, 16, 665, 441);
    h.GroupBox2 = new QGroupBox(h.GroupBox1);
    h.GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    h.GroupBox2->setGeometry(16, 16, 625, 97);
    h.Image1 = MakePicture(h.GroupBox2, "Image1", ProductLogo(), 24, 24, 49, 49);
    h.Label1 = MakeLabel(h.GroupBox2, "Label1", title, 19, 136, 24);
    SetFontPixels(h.Label1, 19);
    SetLightBackground(h.Label1);
    // Label1 was sized at the inherited font, so after the 19-pixel font it is sized again to hold
    // the larger text.
    h.Label1->adjustSize();
    h.Label2 = MakeLabel(h.GroupBox2, "Label2", kVersionText, 32, 136, 64);
    return h;
}

}  // namespace install
