/*
 * Builds the folder chooser: the drive list resets the folder list, and every change in the folder
 * list writes that folder, with "/" added, into a disabled box. "确定" hides the chooser, brings the
 * copy page forward and puts the box's text into its Label1, which the copy page uses as the
 * chosen folder.
 */
#include "copy1.h"

#include "Application.h"
#include "UnitStep1.h"

#include <QDir>

TFormPath* FormPath = nullptr;

TFormPath::TFormPath(QWidget* parent) : TSetupPage(QStringLiteral("FormPath"), QString(), 422, 346, 11, parent) {
    Label2 = install::MakeLabel(this, "Label2", QStringLiteral("双击文件夹选择路径"), 14, 16, 24);
    DriveComboBox1 = new platform::TDriveComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(208, 16, 169, 19);
    DirectoryListBox1 = new platform::TDirectoryListBox(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(208, 48, 169, 121);
    DirectoryListBox1->SetDirectory(QDir::currentPath());
    Label1 = install::MakeLabel(this, "Label1", QStringLiteral("安装文件路径："), 5, 24, 200);
    edtSFile = new QLineEdit(this);
    edtSFile->setObjectName(QStringLiteral("edtSFile"));
    edtSFile->setGeometry(136, 192, 241, 21);
    edtSFile->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 256, 75, 25);

    platform::Connect(DriveComboBox1, &platform::TDriveComboBox::Change, this, [this] { SlectChange(); });
    platform::Connect(DirectoryListBox1, &platform::TDirectoryListBox::Change, this, [this] { DirChange(); });
    platform::Connect(DirectoryListBox1, &platform::TDirectoryListBox::DblClick, this, [this] { DirectoryListBox1DblClick(); });
    platform::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFormPath::SlectChange() { DirectoryListBox1->SetDirectory(DriveComboBox1->Drive()); }

// The added "/" lets the copy page append "Lumora" directly: "/home/u" gives "/home/u/", then
// "/home/u/Lumora".
void TFormPath::DirChange() { edtSFile->setText(DirectoryListBox1->Directory() + QLatin1Char('/')); }

void TFormPath::DirectoryListBox1DblClick() { DirChange(); }

void TFormPath::Button1Click() {
    hide();
    FormStep1->show();
    FormStep1->raise();
    // The box is empty until the folder list first changes, and the copy page then asks for a
    // path.
    FormStep1->Label1->setText(edtSFile->text());
}
