#include "UnitFormPassWord.h"

TFormPassword* FormPassword = nullptr;

TFormPassword::TFormPassword(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormPassword"));
    SetCaption(QStringLiteral("Password Dialog"));
    setFixedSize(233, 93);
}
