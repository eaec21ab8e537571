/*
 * Builds the install options page and, on its button, makes the links and the install record for
 * the folder the copy page filled in. Button1Click reads FormStep1->InstallDir, so the copy page
 * must have copied first. It makes the program group and its three links, then the desktop and
 * Start Menu links as ticked, writes the record and opens the finish page modally.
 */
#include "Unit1.h"

#include "Application.h"
#include "InstallLayout.h"
#include "Registry.h"
#include "ShellLink.h"
#include "UnitStep1.h"
#include "UnitStep3.h"

#include <QDir>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TSetupPage(QStringLiteral("Form1"), QString(), 700, 500, 13, parent) {
    GroupBox2 = new QGroupBox(QStringLiteral("安装选项"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(24, 16, 657, 441);
    GroupBox1 = new QGroupBox(GroupBox2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 24, 625, 81);
    Image1 = install::MakePicture(GroupBox1, "Image1", install::ProductLogo(), 16, 16, 81, 57);

    // Every box starts ticked at x 24; adjustSize comes after the caption is set, so each box is
    // as wide as its text.
    const auto makeBox = [this](const char* name, const QString& caption, int top) {
        auto* box = new QCheckBox(caption, GroupBox2);
        box->setObjectName(QString::fromLatin1(name));
        box->move(24, top);
        box->setChecked(true);
        box->adjustSize();
        return box;
    };
    CheckBox1 = makeBox("CheckBox1", QStringLiteral("程序"), 128);
    // Ticked and disabled, so the program group branch in Button1Click runs on every click.
    CheckBox1->setEnabled(false);
    CheckBox2 = makeBox("CheckBox2", QStringLiteral("桌面快捷方式  "), 168);
    CheckBox3 = makeBox("CheckBox3", QStringLiteral("Start Menu"), 208);

    Button1 = new QPushButton(QStringLiteral("下一步"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(352, 376, 75, 25);
    platform::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm1::Button1Click() {
    // InstallDir ends in "/", so dir + kProgramFile is the full path, as in "/opt/Lumora/" +
    // "Lumora.exe".
    const QString dir = FormStep1->InstallDir;
    if (CheckBox1->isChecked()) {
        CreateProgramGroup();
        CreateGroupShortcut(dir + install::kProgramFile, QString(), install::kGroupProgramLink);
        CreateGroupShortcut(dir + install::kReadmeFile, QString(), install::kGroupReadmeLink);
        CreateGroupShortcut(dir + install::kUninstallFile, QString(), install::kGroupUninstallLink);
    }
    // Kind 2 reads the Desktop folder and 3 the Start Menu folder; both links take the name
    // kFolderLink, so each folder gets "Lumora.lnk".
    if (CheckBox2->isChecked()) CreateFolderShortcut(2, dir + install::kProgramFile, QString(), install::kFolderLink);
    if (CheckBox3->isChecked()) CreateFolderShortcut(3, dir + install::kProgramFile, QString(), install::kFolderLink);
    // The record comes last, so that it names an install whose links exist.
    WriteInstallKey();
    FormStep3->ShowModal();
}

void CreateProgramGroup() { QDir().mkpath(install::ReadShellFolder(install::kProgramsFolder) + QLatin1Char('/') + install::kProductFolder); }

namespace {

// Saves one link; whether it could be written is not looked at, as a missing folder only means a missing link.
void SaveLink(const QString& target, const QString& arguments, const QString& linkPath) {
    platform::TShellLink link;
    link.SetArguments(arguments);
    link.SetPath(target);
    // The working directory is the target up to and including its last "/":
    // "/opt/Lumora/Lumora.exe" gives "/opt/Lumora/"; a target with no "/" gives "", as lastIndexOf
    // returns -1 and -1 + 1 is 0.
    link.SetWorkingDirectory(target.left(target.lastIndexOf(QLatin1Char('/')) + 1));
    link.Save(linkPath);
}

}  // namespace

void CreateGroupShortcut(const QString& target, const QString& arguments, const QString& name) {
    // The shell folder is read again on each call, so the group path is built the same way
    // CreateProgramGroup built it.
    const QString group = install::ReadShellFolder(install::kProgramsFolder) + QLatin1Char('/') + install::kProductFolder;
    SaveLink(target, arguments, group + QLatin1Char('/') + name + install::kLinkExtension);
}

void CreateFolderShortcut(int kind, const QString& target, const QString& arguments, const QString& name) {
    // Any kind but 2 reads the Start Menu folder.
    const QString folder = install::ReadShellFolder(kind == 2 ? install::kDesktopFolder : install::kStartMenuFolder);
    // A fresh account may have no desktop folder yet; the shell folders the record names are taken to exist.
    if (!folder.isEmpty()) QDir().mkpath(folder);
    SaveLink(target, arguments, folder + QLatin1Char('/') + name + install::kLinkExtension);
}

void WriteInstallKey() {
    platform::TRegistry registry(platform::HKEY_LOCAL_MACHINE);
    // A key that cannot be opened ends the write with no record and no error shown.
    if (!registry.OpenKey(install::kSoftwareKey, true)) return;
    // The product key is made under SOFTWARE first, then opened by its full path to hold the
    // value.
    registry.CreateKey(install::kProductFolder);
    registry.CloseKey();
    if (!registry.OpenKey(install::kRecordKey, true)) return;
    registry.WriteString(install::kRecordValue, FormStep1->InstallDir);
    registry.CloseKey();
}
