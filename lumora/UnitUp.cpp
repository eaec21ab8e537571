#include "UnitUp.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("版本修改信息"));
    setGeometry(192, 107, 696, 480);
}
