#include "UnitFormExtractIco.h"

TFormExtractIco* FormExtractIco = nullptr;

TFormExtractIco::TFormExtractIco(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormExtractIco"));
    SetCaption(QStringLiteral("取出应用程序的图标"));
    resize(544, 375);
}
