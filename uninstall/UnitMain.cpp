#include "UnitMain.h"

#include "Application.h"
#include "Batch.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "InstallLayout.h"
#include "Registry.h"
#include "ShellLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFormMain* FormMain = nullptr;
QString UninstallState;

namespace {

QLabel* MakeCheckMark(QWidget* parent, const char* name, int top) {
    QLabel* mark = install::MakePicture(parent, name, install::CheckMark(), 88, top, 25, 25);
    mark->hide();
    return mark;
}

QLabel* MakeStepLabel(QWidget* parent, const char* name, const QString& caption, int blanks, int top) {
    QLabel* label = install::MakeLabel(parent, name, caption, blanks, 128, top);
    install::SetFontPixels(label, 16);
    label->adjustSize();
    return label;
}

}  // namespace

TFormMain::TFormMain(const QString& programFile, QWidget* parent)
    : TSetupPage(QStringLiteral("FormMain"), QStringLiteral("卸载程序"), 700, 500, 11, parent), programFile_(programFile) {
    const install::TProductHeader header = install::MakeProductHeader(this, QStringLiteral("说明"), QStringLiteral("Lumora(璐摩拉)卸载程序"));
    GroupBox1 = header.GroupBox1;
    GroupBox2 = header.GroupBox2;
    Image1 = header.Image1;
    Label1 = header.Label1;
    Label2 = header.Label2;

    Image2 = MakeCheckMark(GroupBox1, "Image2", 152);
    Label3 = MakeStepLabel(GroupBox1, "Label3", QStringLiteral("删除程序文件"), 12, 152);
    Image3 = MakeCheckMark(GroupBox1, "Image3", 208);
    Label4 = MakeStepLabel(GroupBox1, "Label4", QStringLiteral("清除注册信息"), 8, 208);
    Image4 = MakeCheckMark(GroupBox1, "Image4", 272);
    Label6 = MakeStepLabel(GroupBox1, "Label6", QStringLiteral("删除其他信息"), 12, 272);

    Button1 = new QPushButton(QStringLiteral("取消"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(208, 392, 75, 25);
    platform::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("卸载"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(368, 392, 75, 25);
    platform::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    FormCreate();
}

void TFormMain::FormCreate() { UninstallState = QStringLiteral("No"); }

void TFormMain::Button2Click() {
    RemoveFolder(ReadInstallDir());
    DeleteShortcut(1);
    DeleteShortcut(2);
    Image2->show();
    DeleteRegistryKey();
    Image3->show();
    DeleteProgramGroup();
    Image4->show();
    Button1->setText(QStringLiteral("完成"));
    Button2->hide();
    UninstallState = QStringLiteral("YES");
}

void TFormMain::Button1Click() {
    if (UninstallState == QStringLiteral("YES")) SelfDelete();
    close();
}

QString ReadInstallDir() {
    platform::TRegistry registry(platform::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(install::kRecordKey, true)) return {};
    return registry.ReadString(install::kRecordValue);
}

QString UnsafeFolderReason(const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) return QStringLiteral("not an absolute path");
    const QString clean = QDir::cleanPath(folder);
    if (clean == QStringLiteral("/")) return QStringLiteral("the root folder");
    const QString home = QDir::cleanPath(QDir::homePath());
    if (clean == home || home.startsWith(clean + QLatin1Char('/'))) return QStringLiteral("the home folder or a folder above it");
    // Setup only ever makes folders of this name; a record naming any other folder was not written by it.
    if (QFileInfo(clean).fileName() != install::kProductFolder) return QStringLiteral("not a folder named %1").arg(install::kProductFolder);
    struct stat st {};
    if (lstat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISLNK(st.st_mode)) return QStringLiteral("a symbolic link");
    return {};
}

void RemoveFolder(const QString& folder) {
    if (!platform::DirectoryExists(folder)) {
        platform::MessageBox(nullptr, QStringLiteral("Cannot find specified directory!"), platform::Application().Title(), platform::MB_OK);
        return;
    }
    // The folder comes from the registry, which anyone with access may have changed.
    const QString reason = UnsafeFolderReason(folder);
    if (!reason.isEmpty()) {
        platform::MessageBox(nullptr, QStringLiteral("Will not delete %1: %2!").arg(folder, reason), platform::Application().Title(), platform::MB_OK);
        return;
    }
    DeleteTree(folder);
}

namespace {

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;
    bool Is(const struct stat& st) const { return valid && st.st_dev == dev && st.st_ino == ino; }
};

Identity IdentityOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

struct InUse {
    Identity program, currentDir;
};

constexpr int kMaxDepth = 256;

// Empties the folder open as dirFd; entries are looked at without following links, and a link is deleted as
// the link it is.
void EmptyFolder(int dirFd, const InUse& inUse, int depth) {
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int fd = dirfd(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxDepth) continue;
            const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            EmptyFolder(child, inUse, depth + 1);
            if (!inUse.currentDir.Is(st)) unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else if (!inUse.program.Is(st)) {
            unlinkat(fd, name.c_str(), 0);
        }
    }
    closedir(dir);
}

}  // namespace

bool DeleteTree(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat self {};
    fstat(fd, &self);
    const InUse inUse{IdentityOf(FormMain ? FormMain->ProgramFile() : QString()), IdentityOf(QDir::currentPath())};
    EmptyFolder(fd, inUse, 0);
    if (inUse.currentDir.Is(self)) return false;
    return rmdir(path.constData()) == 0;
}

void DeleteShortcut(int kind) {
    const QString folder = install::ReadShellFolder(kind == 1 ? install::kDesktopFolder : install::kStartMenuFolder);
    QFile::remove(platform::ShellLinkFile(folder + QLatin1Char('/') + install::kFolderLink + install::kLinkExtension));
}

void DeleteRegistryKey() {
    platform::TRegistry registry(platform::HKEY_LOCAL_MACHINE);
    if (registry.OpenKey(install::kSoftwareKey, true)) registry.DeleteKey(install::kProductFolder);
}

void DeleteProgramGroup() {
    RemoveFolder(install::ReadShellFolder(install::kProgramsFolder) + QLatin1Char('/') + install::kProductFolder);
}

QByteArray SelfDeleteBatchText(const QString& programFile) {
    const QByteArray program = QFile::encodeName(programFile);
    // A quote or a line break in the path would end the quoted name early and run the rest as commands.
    if (std::any_of(program.begin(), program.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20; }))
        throw platform::EInOutError(QStringLiteral("Cannot name %1 in a batch file").arg(programFile));
    QByteArray text;
    text += "@echo off\r\n";
    text += ":loop\r\n";
    text += "del \"" + program + "\"\r\n";
    text += "if exist \"" + program + "\" goto loop\r\n";
    text += "del ./delme.bat\r\n";
    return text;
}

void SelfDelete() {
    const QString batch = QStringLiteral("./delme.bat");
    const QByteArray text = SelfDeleteBatchText(FormMain->ProgramFile());
    QFile file(batch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw platform::EInOutError(file.errorString());
    if (file.write(text) != text.size() || !file.flush()) throw platform::EInOutError(file.errorString());
    file.close();
    platform::WinExec(batch, platform::SW_HIDE);
}
