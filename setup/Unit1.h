#pragma once
// LumoraSetup's install options page: the program group (always), the desktop and Start Menu links.
#include "SetupPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class TForm1 : public install::TSetupPage {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QGroupBox* GroupBox1;
    QLabel* Image1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QPushButton* Button1;

    void Button1Click();
};

extern TForm1* Form1;

// Creates the program group folder "Lumora" in the Programs folder, with the folders above it.
void CreateProgramGroup();
// Writes the link name + ".lnk" in the program group.
void CreateGroupShortcut(const QString& target, const QString& arguments, const QString& name);
// Writes the link name + ".lnk" in the Desktop folder (kind 2) or the Start Menu folder (kind 3).
void CreateFolderShortcut(int kind, const QString& target, const QString& arguments, const QString& name);
// Writes the install record: the copy page's InstallDir as "Install" under HKEY_LOCAL_MACHINE "SOFTWARE\Lumora".
void WriteInstallKey();
