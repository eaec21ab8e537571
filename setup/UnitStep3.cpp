/*
 * Builds the finish page and, on "完成", opens what its two ticked boxes ask for, then closes the
 * main window. Both boxes start ticked. Each file path is FormStep1->InstallDir joined with a file
 * name, so the copy page must have set InstallDir, which ends in "/".
 */
#include "UnitStep3.h"

#include "Application.h"
#include "InstallLayout.h"
#include "Shell.h"
#include "UnitStep1.h"

TFormStep3* FormStep3 = nullptr;

TFormStep3::TFormStep3(QWidget* parent) : TSetupPage(QStringLiteral("FormStep3"), QString(), 700, 500, 11, parent) {
    GroupBox1 = new QGroupBox(QStringLiteral("完成"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(24, 16, 641, 441);
    GroupBox2 = new QGroupBox(GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 32, 609, 97);
    Image1 = install::MakePicture(GroupBox2, "Image1", install::ProductLogo(), 16, 24, 65, 49);
    Label1 = install::MakeLabel(GroupBox2, "Label1", QStringLiteral("Lumora(璐摩拉)已经安装成功,谢谢使用!"), 21, 96, 24);
    // Font and background are set before adjustSize, so the label is sized for its new font.
    install::SetFontPixels(Label1, 16, true);
    install::SetLightBackground(Label1);
    Label1->adjustSize();
    // Label2 shows the version text kept in InstallLayout.h.
    Label2 = install::MakeLabel(GroupBox2, "Label2", install::kVersionText, 32, 104, 72);

    CheckBox1 = new QCheckBox(QStringLiteral("打开程序"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->move(80, 192);
    CheckBox1->setChecked(true);
    CheckBox1->adjustSize();
    CheckBox2 = new QCheckBox(QStringLiteral("查看帮助"), GroupBox1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->move(80, 240);
    CheckBox2->setChecked(true);
    CheckBox2->adjustSize();

    Button1 = new QPushButton(QStringLiteral("完成"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(296, 384, 75, 25);
    platform::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFormStep3::ExeFile(const QString& fileName) {
    platform::ShellExecute(this, QStringLiteral("open"), fileName, QString(), QString(), platform::SW_SHOWNORMAL);
}

void TFormStep3::Button1Click() {
    // The program starts before the read-me opens, and both happen before the main window is
    // closed; with no main window, nothing closes.
    if (CheckBox1->isChecked()) ExeFile(FormStep1->InstallDir + install::kProgramFile);
    if (CheckBox2->isChecked()) ExeFile(FormStep1->InstallDir + install::kReadmeFile);
    if (QWidget* main = platform::Application().MainForm()) main->close();
}
