#include "UnitStep1.h"

#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileDescriptor.h"
#include "FileSystem.h"
#include "InstallLayout.h"
#include "Unit1.h"
#include "copy1.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFormStep1* FormStep1 = nullptr;

TFormStep1::TFormStep1(const QString& setupDir, QWidget* parent)
    : TSetupPage(QStringLiteral("FormStep1"), QString(), 700, 500, 11, parent), setupDir_(setupDir) {
    GroupBox1 = new QGroupBox(QStringLiteral("复制文件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 665, 425);

    GroupBox3 = new QGroupBox(GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(16, 24, 625, 81);
    Image1 = install::MakePicture(GroupBox3, "Image1", install::ProductLogo(), 16, 16, 81, 57);

    GroupBox2 = new QGroupBox(QStringLiteral("选择安装路径"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 280, 617, 49);
    Label1 = install::MakeLabel(GroupBox2, "Label1", QString(), 0, 24, 24);
    Label1->resize(480, Label1->height());
    Button3 = new QPushButton(QStringLiteral("选择"), GroupBox2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(520, 16, 75, 25);
    platform::Connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    Button2 = new QPushButton(QStringLiteral("下一步"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(320, 368, 75, 25);
    platform::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Button4 = new QPushButton(QStringLiteral("取消"), GroupBox1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(456, 368, 75, 25);
    platform::Connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

void TFormStep1::Button3Click() {
    FormPath->show();
    FormPath->raise();
}

void TFormStep1::Button2Click() {
    if (Label1->text().isEmpty()) {
        platform::MessageBox(this, QStringLiteral("选择安装路径!"), platform::Application().Title(), platform::MB_OK);
        return;
    }
    const QString chosen = Label1->text();
    const QString installBase = chosen + install::kProductFolder;
    const QString setupDir = setupDir_;
    QString refusal;
    // Folders this run makes go again if it is refused, or fails before the install folder is judged (on the
    // way out of an exception, before its box shows); once files are copied, a failure keeps what is there.
    TMadeFolders made;
    const platform::TFileDescriptor installFolder = OpenInstallFolder(chosen, &refusal, &made);
    if (!refusal.isEmpty()) {
        made.RemoveEmpty();
        platform::MessageBox(this, refusal, platform::Application().Title(), platform::MB_OK);
        return;
    }
    // The links and the record name the folder the files really go into, every link on the way resolved:
    // Uninstall refuses a recorded path that passes through a link, and the install would then stay for good.
    // Without /proc, the path the folder was opened by is resolved instead, where it still leads to it.
    const QString installReal = platform::RealPathOf(installFolder, installBase);
    if (installReal.isEmpty()) platform::RaiseInOut(installBase, errno);
    InstallDir = installReal + QLatin1Char('/');
    made.Keep();
    // Every file goes into the folder opened and judged above, whatever later happens to its name.
    for (const QString& name : install::kInstallFiles) CopyInstallFile(setupDir, installFolder.Get(), installBase, name);
    Form1->ShowModal();
}

void TFormStep1::Button4Click() {
    if (QWidget* main = platform::Application().MainForm()) main->close();
}

QString GetSetupDir() { return QFileInfo(QCoreApplication::applicationFilePath()).path() + QLatin1Char('/'); }

void TMadeFolders::Add(int parent, const QByteArray& name) {
    Made made;
    if (parent != AT_FDCWD) {
        made.parent.Reset(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
        if (!made.parent.Valid()) return;
    }
    made.name = name;
    // Known by its device and inode, so that only this very folder is ever removed.
    if (::fstatat(parent, name.constData(), &made.status, AT_SYMLINK_NOFOLLOW) != 0) return;
    made_.push_back(std::move(made));
}

void TMadeFolders::RemoveEmpty() {
    const int savedErrno = errno;
    while (!made_.empty()) {
        const Made& made = made_.back();
        const int parent = made.parent.Valid() ? made.parent.Get() : AT_FDCWD;
        struct stat now {};
        if (::fstatat(parent, made.name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(now.st_mode) ||
            !platform::SameFile(now, made.status))
            break;
        // Removes only an empty folder: one with anything in it stays, and so do the folders above it.
        if (::unlinkat(parent, made.name.constData(), AT_REMOVEDIR) != 0) break;
        made_.pop_back();
    }
    made_.clear();
    errno = savedErrno;
}

namespace {

// Makes the folder path and, first, the folders above it that are missing, as QDir::mkpath does, noting in
// *made each folder made. What cannot be made is left to the open that follows, which names the reason.
void MakeFolderPath(QByteArray path, TMadeFolders* made) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    if (::mkdir(path.constData(), 0777) == 0) {
        made->Add(AT_FDCWD, path);
        return;
    }
    if (errno != ENOENT) return;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0) return;
    MakeFolderPath(path.left(slash), made);
    if (::mkdir(path.constData(), 0777) == 0) made->Add(AT_FDCWD, path);
}

}  // namespace

platform::TFileDescriptor OpenInstallFolder(const QString& chosenFolder, QString* refusal, TMadeFolders* made) {
    refusal->clear();
    const QString installBase = chosenFolder + install::kProductFolder;
    // The chosen folder is taken as the user named it, links and all; a folder that cannot be made fails
    // the copy with the system's reason.
    MakeFolderPath(QFile::encodeName(chosenFolder), made);
    const platform::TFileDescriptor chosen(::open(QFile::encodeName(chosenFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!chosen.Valid()) platform::RaiseInOut(installBase, errno);
    const QByteArray name = QFile::encodeName(install::kProductFolder);
    const int madeError = ::mkdirat(chosen.Get(), name.constData(), 0777) == 0 ? 0 : errno;
    if (madeError == 0) made->Add(chosen.Get(), name);
    // The install folder itself must be a real folder: through a link, the files would land wherever the
    // link points, and the record would name a folder that Uninstall rightly refuses to delete.
    platform::TFileDescriptor folder = platform::OpenFolderAt(chosen.Get(), name.constData(), platform::FolderUse::PassThrough);
    if (folder.Valid()) return folder;
    const int openError = errno;
    if (openError == ELOOP) {
        *refusal = QStringLiteral("不能安装到 %1: 它是一个符号链接,不是文件夹!").arg(installBase);
        return {};
    }
    if (openError == ENOTDIR) {
        *refusal = QStringLiteral("不能安装到 %1: 它不是文件夹!").arg(installBase);
        return {};
    }
    platform::RaiseInOut(installBase, openError == ENOENT && madeError != 0 ? madeError : openError);
}

void CopyInstallFile(const QString& sourceDir, int targetFolder, const QString& targetDir, const QString& fileName) {
    const QString sourcePath = sourceDir + QLatin1Char('/') + fileName;
    const QString targetPath = targetDir + QLatin1Char('/') + fileName;
    // The source is opened for reading only, so a read-only installation medium still works, and without
    // waiting, so that a FIFO in its place is turned away instead of blocking the setup.
    struct stat sourceStat {};
    platform::TFileDescriptor source = platform::OpenRegularFile(sourcePath, O_RDONLY, &sourceStat);
    if (!source.Valid()) platform::RaiseInOut(sourcePath, errno);
    // The setup's own folder as the install folder makes the target the source itself: that file is already
    // in place. The name is looked at without following it, so only the file itself (or a hard link to it)
    // counts, never a link that merely points at it.
    const QByteArray name = QFile::encodeName(fileName);
    struct stat targetStat {};
    if (::fstatat(targetFolder, name.constData(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0 && platform::SameFile(sourceStat, targetStat)) return;
    // The copy keeps the source's permission bits, so the programs stay executable.
    const mode_t mode = sourceStat.st_mode & 0777;
    // The target is always a new file: whatever stood under its name (an earlier file, a link, a FIFO, a hard
    // link to someone else's file) is removed, never opened or written through; a folder there fails.
    platform::TFileDescriptor target = platform::CreateNewFile(targetFolder, name, mode);
    if (!target.Valid()) platform::RaiseInOut(targetPath, errno);
    ::fchmod(target.Get(), mode);  // past the umask, as the source has them
    char buffer[2048];
    for (;;) {
        ssize_t numRead;
        do numRead = ::read(source.Get(), buffer, sizeof buffer);
        while (numRead < 0 && errno == EINTR);
        if (numRead < 0) platform::RaiseInOut(sourcePath, errno);
        // A write cut short (a full disk) would leave a cut-off program file behind as if installed.
        if (!platform::WriteAll(target.Get(), buffer, numRead)) platform::RaiseInOut(targetPath, errno);
        if (numRead == 0) break;
    }
    if (!source.Close()) platform::RaiseInOut(sourcePath, errno);
    if (!target.Close()) platform::RaiseInOut(targetPath, errno);
}

void CopyInstallFile(const QString& sourceDir, const QString& targetDir, const QString& fileName) {
    const platform::TFileDescriptor folder(::open(QFile::encodeName(targetDir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) platform::RaiseInOut(targetDir + QLatin1Char('/') + fileName, errno);
    CopyInstallFile(sourceDir, folder.Get(), targetDir, fileName);
}
