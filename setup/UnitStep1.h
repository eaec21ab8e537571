#pragma once
// LumoraSetup's copy page: the chosen folder, "选择" for the folder chooser, and "下一步", which copies the
// program files into the install folder.
#include "FileDescriptor.h"
#include "SetupPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>
#include <vector>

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
    // Copies the six files; a failure raises EInOutError and the options page is not shown. The folders this
    // run made for the install go again when it is refused or fails before the install folder is judged
    // (TMadeFolders); a failed copy keeps the install folder and what was copied into it.
    void Button2Click();
    void Button4Click();

private:
    QString setupDir_;
};

extern TFormStep1* FormStep1;

// The running program's folder, ending in "/".
QString GetSetupDir();

// The folders that one run of the copy step made for the install. When the run ends before the install folder
// is taken (refused, or failed while making or judging it), they go again: innermost first, each that is still
// the very folder made (the same device and inode) and empty, up to the first that cannot go. Nothing that
// was there before the run is touched, and a folder with anything in it stays.
class TMadeFolders {
public:
    TMadeFolders() = default;
    TMadeFolders(const TMadeFolders&) = delete;
    TMadeFolders& operator=(const TMadeFolders&) = delete;
    ~TMadeFolders() { RemoveEmpty(); }

    // Notes that the run has just made the folder name in the open folder parent (AT_FDCWD: name is a path).
    void Add(int parent, const QByteArray& name);
    // The run is done: what it made stays.
    void Keep() { made_.clear(); }
    // Removes what it made as said above; the destructor does this for a run that ends without Keep.
    void RemoveEmpty();

private:
    struct Made {
        platform::TFileDescriptor parent;  // invalid: name is a path
        QByteArray name;
        struct stat status {};
    };
    std::vector<Made> made_;
};

// Makes the folder "Lumora" inside chosenFolder (and chosenFolder with the folders above it, when missing) and
// opens it, noting in *made each folder it made. The chosen folder may be reached through links; "Lumora" must
// be a real folder: where it is a link or not a folder, *refusal says so and the descriptor is invalid. Raises
// EInOutError, naming the system's reason, when the folder cannot be made or opened.
platform::TFileDescriptor OpenInstallFolder(const QString& chosenFolder, QString* refusal, TMadeFolders* made);

// Copies fileName from sourceDir into the folder open as targetFolder (named targetDir in messages) in blocks
// of 2048 bytes. The target is always a new regular file: whatever stands under its name is removed, never
// written through, unless it is the source file itself, which then stays as it is. Raises EInOutError, naming
// the system's reason, when a file cannot be opened, read, written or closed, when the source is not a
// regular file, or when a folder stands under the target's name.
void CopyInstallFile(const QString& sourceDir, int targetFolder, const QString& targetDir, const QString& fileName);
// The same into the folder targetDir names.
void CopyInstallFile(const QString& sourceDir, const QString& targetDir, const QString& fileName);
