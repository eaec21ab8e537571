#pragma once
// LumoraSetup's copy page: the chosen folder, "选择" for the folder chooser, and "下一步", which copies the
// program files into the install folder.
#include "FileDescriptor.h"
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

    // The install folder ending in "/": the real path of the folder "Lumora" that the copy opened inside the
    // chosen folder, every link on the way resolved; empty until the copy first opened one.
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

// Makes the folder "Lumora" inside chosenFolder (and chosenFolder with the folders above it, when missing) and
// opens it. The chosen folder may be reached through links; "Lumora" must be a real folder: where it is a link
// or not a folder, *refusal says so and the descriptor is invalid. Raises EInOutError, naming the system's
// reason, when the folder cannot be made or opened.
platform::TFileDescriptor OpenInstallFolder(const QString& chosenFolder, QString* refusal);

// Copies fileName from sourceDir into the folder open as targetFolder (named targetDir in messages) in blocks
// of 2048 bytes. The target is always a new regular file: whatever stands under its name is removed, never
// written through, unless it is the source file itself, which then stays as it is. Raises EInOutError, naming
// the system's reason, when a file cannot be opened, read, written or closed, when the source is not a
// regular file, or when a folder stands under the target's name.
void CopyInstallFile(const QString& sourceDir, int targetFolder, const QString& targetDir, const QString& fileName);
// The same into the folder targetDir names.
void CopyInstallFile(const QString& sourceDir, const QString& targetDir, const QString& fileName);
