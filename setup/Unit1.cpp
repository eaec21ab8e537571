#include "Unit1.h"

#include "UnitStep3.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TSetupPage(QStringLiteral("Form1"), QString(), 700, 500, 13, parent) {
    GroupBox2 = new QGroupBox(QStringLiteral("安装选项"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(24, 16, 657, 441);
    GroupBox1 = new QGroupBox(GroupBox2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 24, 625, 81);
    Image1 = install::MakePicture(GroupBox1, "Image1", install::ProductLogo(), 16, 16, 81, 57);

    const auto makeBox = [this](const char* name, const QString& caption, int top) {
        auto* box = new QCheckBox(caption, GroupBox2);
        box->setObjectName(QString::fromLatin1(name));
        box->move(24, top);
        box->setChecked(true);
        box->adjustSize();
        return box;
    };
    CheckBox1 = makeBox("CheckBox1", QStringLiteral("程序"), 128);
    CheckBox1->setEnabled(false);
    CheckBox2 = makeBox("CheckBox2", QStringLiteral("桌面快捷方式  "), 168);
    CheckBox3 = makeBox("CheckBox3", QStringLiteral("Start Menu"), 208);

    Button1 = new QPushButton(QStringLiteral("下一步"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(352, 376, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm1::Button1Click() { FormStep3->ShowModal(); }
