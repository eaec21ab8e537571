#pragma once
// LumoraSetup's copy page: the chosen folder, "选择" for the folder chooser, and "下一步", which copies the
// program files into the install folder.
#include "SetupPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class TFormStep1 : public install::TSetupPage {
    Q_OBJECT
public:
    // setupDir is the folder the files are copied from, ending in "/" (GetSetupDir for the program).
    explicit TFormStep1(const QString& setupDir, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox3;
    QLabel* Image1;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QPushButton* Button3;
    QPushButton* Button2;
    QPushButton* Button4;

    // The install folder ending in "/": the chosen folder, "Lumora" and "/"; empty until the copy first ran.
    QString InstallDir;

    void Button3Click();
    // Copies the six files; a failure raises EInOutError and the options page is not shown.
    void Button2Click();
    void Button4Click();

private:
    QString setupDir_;
};

extern TFormStep1* FormStep1;

// The running program's folder, ending in "/".
QString GetSetupDir();

// Copies fileName from sourceDir into targetDir in blocks of 2048 bytes, replacing a file of that name.
// Raises EInOutError, naming the system's reason, when a file cannot be opened, read, written or closed.
void CopyInstallFile(const QString& sourceDir, const QString& targetDir, const QString& fileName);
