#include "UnitFormFlash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TFormFlash* FormFlash = nullptr;

TFormFlash::TFormFlash(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormFlash"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(403, 269);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(40, 70, 120));
    setPalette(pal);
    auto* title = new QLabel(QStringLiteral("Lumora 1.0"), this);
    title->setGeometry(0, 80, 403, 60);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 36px; font-weight: bold;"));
    auto* version = new QLabel(QStringLiteral("--1--001--20030711"), this);
    version->setObjectName(QStringLiteral("Label5"));
    version->move(224, 192);
    version->setStyleSheet(QStringLiteral("color: white; font-size: 19px; font-weight: bold;"));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
