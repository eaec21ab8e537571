#pragma once
// The Uninstall window: on "卸载" it removes the install folder, the desktop and Start Menu links, the install
// record and the program group, ticking a check mark after each part; "完成" then leaves a batch file behind
// that deletes the uninstaller's own program file once it has ended.
#include "FileSystem.h"
#include "SetupPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class TFormMain : public install::TSetupPage {
    Q_OBJECT
public:
    // programFile: the running uninstaller's own file, which the batch file deletes.
    explicit TFormMain(const QString& programFile, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image2;
    QLabel* Label3;
    QLabel* Image3;
    QLabel* Label4;
    QLabel* Image4;
    QLabel* Label6;
    QPushButton* Button1;
    QPushButton* Button2;

    void FormCreate();
    void Button1Click();
    void Button2Click();

    QString ProgramFile() const { return programFile_; }

private:
    QString programFile_;
};

extern TFormMain* FormMain;

// "No" until the uninstall steps ran, then "YES".
extern QString UninstallState;

// The install folder named by the install record; "" when there is none, and also when the record's bytes
// are not text, which *isText then tells.
QString ReadInstallDir(bool* isText = nullptr);
// Deletes the folder's tree when it exists and is safe to delete; otherwise shows why.
void RemoveFolder(const QString& folder);
// Deletes everything below the opened folder and then the folder, through descriptors and never following a
// symbolic link nor entering another mount; the running program's file and the current directory stay, as
// the system keeps files and folders in use. True when the folder itself went.
bool DeleteTree(platform::OpenedFolder& folder);
// The same for a folder path, opened without following any link on the way.
bool DeleteTree(const QString& folder);
// Kind 1: the desktop's "Lumora" link; any other kind: the Start Menu's.
void DeleteShortcut(int kind);
void DeleteRegistryKey();
void DeleteProgramGroup();
// Writes "./delme.bat" into the current directory and starts it hidden, to delete the program file once the
// program has ended. Where no batch line can name the program file, that file is deleted at once instead and
// no batch is written. Raises EInOutError when the batch file cannot be written; the program file is then
// deleted at once too.
void SelfDelete();

// Whether a quoted batch argument can carry path: no double quote and no control character.
bool CanNameInBatch(const QString& path);
// The batch file's five lines for programFile, each ended by CR LF; raises EInOutError for a path that
// CanNameInBatch refuses.
QByteArray SelfDeleteBatchText(const QString& programFile);

// Why folder must not be deleted as a whole ("" when it may), judged by the folder its path really reaches:
// no absolute path, the root, the home folder or one above it (by text or by device and inode), a path
// through "..", a symbolic link on the way, a mount point, or a folder not named "Lumora". When it may be deleted and opened is given, *opened is the folder
// judged, open for deletion.
QString UnsafeFolderReason(const QString& folder, platform::OpenedFolder* opened = nullptr);
