#include "UnitMain.h"

#include "Application.h"
#include "Batch.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "InstallLayout.h"
#include "Registry.h"
#include "ShellLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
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
    bool recordIsText = true;
    const QString installDir = ReadInstallDir(&recordIsText);
    // Bytes that are not text would decode into another name, and so into another folder.
    if (recordIsText) RemoveFolder(installDir);
    else platform::MessageBox(nullptr, QStringLiteral("Will not delete the install folder: the install record is not text!"), platform::Application().Title(), platform::MB_OK);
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
    // The window has no close box, so "完成" must end the program even when the batch file cannot be written;
    // the failure is still reported first.
    if (UninstallState == QStringLiteral("YES")) platform::Guarded([] { SelfDelete(); });
    close();
}

QString ReadInstallDir(bool* isText) {
    if (isText) *isText = true;
    platform::TRegistry registry(platform::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(install::kRecordKey, true)) return {};
    const std::optional<QString> folder = registry.ReadText(install::kRecordValue);
    if (!folder && isText) *isText = false;
    return folder.value_or(QString());
}

namespace {

// The real path of an existing path: every link and ".." resolved; "" when it cannot be resolved.
QString RealPath(const QString& path) {
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!real) return {};
    const QString resolved = QFile::decodeName(real);
    std::free(real);
    return resolved;
}

// True when the open folder is the root of a mount, a bind mount of the same file system included.
bool IsMountRoot(int fd) {
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) != 0) return false;
    return (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Whether the open folder is the home folder or one above it, by identity: a bind mount or another path to
// the same folder has other text but the same device and inode.
bool IsHomeOrAbove(const struct stat& folder) {
    platform::TFileDescriptor walk(::open(QFile::encodeName(QDir::homePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat previous {};
    for (int depth = 0; walk.Valid() && depth < 4096; ++depth) {
        struct stat st {};
        if (fstat(walk.Get(), &st) != 0) return false;
        if (platform::SameFile(st, folder)) return true;
        if (depth > 0 && platform::SameFile(st, previous)) return false;  // "/" is its own parent
        previous = st;
        walk.Reset(::openat(walk.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return false;
}

}  // namespace

QString UnsafeFolderReason(const QString& folder, platform::OpenedFolder* opened) {
    if (!QDir::isAbsolutePath(folder)) return QStringLiteral("not an absolute path");
    // The rules judge the folder the path really reaches, since that is what a deletion would empty.
    const QString real = RealPath(folder);
    if (real.isEmpty()) return QString::fromLocal8Bit(std::strerror(errno));
    if (real == QStringLiteral("/")) return QStringLiteral("the root folder");
    const QString homeReal = RealPath(QDir::homePath());
    for (const QString& home : {QDir::cleanPath(QDir::homePath()), homeReal}) {
        if (home.isEmpty()) continue;
        if (real == home || home.startsWith(real + QLatin1Char('/'))) return QStringLiteral("the home folder or a folder above it");
    }
    // Setup records a plain path; "..", or a link on the way, makes the text name one folder and reach another.
    if (folder.split(QLatin1Char('/')).contains(QStringLiteral(".."))) return QStringLiteral("a path through \"..\"");
    platform::OpenedFolder open;
    if (!platform::OpenFolderWithoutLinks(folder, &open)) {
        if (errno == ELOOP) return QStringLiteral("a symbolic link");
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    struct stat self {}, parent {};
    if (fstat(open.self.Get(), &self) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (IsHomeOrAbove(self)) return QStringLiteral("the home folder or a folder above it");
    // A volume or a bind mount on the install folder's place holds files the setup never put there.
    if (!open.parent.Valid() || fstat(open.parent.Get(), &parent) != 0 || parent.st_dev != self.st_dev || IsMountRoot(open.self.Get()))
        return QStringLiteral("a mount point");
    // Setup only ever makes folders of this name; a record naming any other folder was not written by it.
    if (platform::ExtractFileName(real) != install::kProductFolder) return QStringLiteral("not a folder named %1").arg(install::kProductFolder);
    if (opened) *opened = std::move(open);
    return {};
}

void RemoveFolder(const QString& folder) {
    if (!platform::DirectoryExists(folder)) {
        platform::MessageBox(nullptr, QStringLiteral("Cannot find specified directory!"), platform::Application().Title(), platform::MB_OK);
        return;
    }
    // The folder comes from the registry, which anyone with access may have changed. It is deleted through
    // the descriptor that was judged, so no later change of the path can redirect the deletion.
    platform::OpenedFolder opened;
    const QString reason = UnsafeFolderReason(folder, &opened);
    if (!reason.isEmpty()) {
        platform::MessageBox(nullptr, QStringLiteral("Will not delete %1: %2!").arg(folder, reason), platform::Application().Title(), platform::MB_OK);
        return;
    }
    DeleteTree(opened);
}

namespace {

struct Identity {
    struct stat st {};
    bool valid = false;
    bool Is(const struct stat& other) const { return valid && platform::SameFile(st, other); }
};

Identity IdentityOf(const QString& path) {
    Identity identity;
    identity.valid = !path.isEmpty() && stat(QFile::encodeName(path).constData(), &identity.st) == 0;
    return identity;
}

struct InUse {
    Identity program, currentDir;
};

constexpr int kMaxDepth = 256;

// Empties the folder open as dirFd; entries are looked at without following links, and a link is deleted as
// the link it is. A folder on another file system, or a mount point, is another volume's and stays whole.
void EmptyFolder(platform::TFileDescriptor dirFd, dev_t device, const InUse& inUse, int depth) {
    DIR* dir = fdopendir(dirFd.Get());
    if (!dir) return;
    dirFd.Release();  // the listing owns it now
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
            if (depth >= kMaxDepth || st.st_dev != device) continue;
            platform::TFileDescriptor child = platform::OpenFolderAt(fd, name.c_str(), platform::FolderUse::List);
            if (!child.Valid() || IsMountRoot(child.Get())) continue;
            EmptyFolder(std::move(child), device, inUse, depth + 1);
            if (!inUse.currentDir.Is(st)) unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else if (!inUse.program.Is(st)) {
            unlinkat(fd, name.c_str(), 0);
        }
    }
    closedir(dir);
}

}  // namespace

bool DeleteTree(platform::OpenedFolder& folder) {
    struct stat self {};
    if (!folder.self.Valid() || fstat(folder.self.Get(), &self) != 0) return false;
    const InUse inUse{IdentityOf(FormMain ? FormMain->ProgramFile() : QString()), IdentityOf(QDir::currentPath())};
    EmptyFolder(std::move(folder.self), self.st_dev, inUse, 0);
    if (inUse.currentDir.Is(self) || !folder.parent.Valid()) return false;
    return unlinkat(folder.parent.Get(), folder.name.c_str(), AT_REMOVEDIR) == 0;
}

bool DeleteTree(const QString& folder) {
    platform::OpenedFolder opened;
    return platform::OpenFolderWithoutLinks(folder, &opened) && DeleteTree(opened);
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

bool CanNameInBatch(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    // A quote or a line break in the path would end the quoted name early and run the rest as commands.
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20; });
}

QByteArray SelfDeleteBatchText(const QString& programFile) {
    if (!CanNameInBatch(programFile)) throw platform::EInOutError(QStringLiteral("Cannot name %1 in a batch file").arg(programFile));
    const QByteArray program = QFile::encodeName(programFile);
    QByteArray text;
    text += "@echo off\r\n";
    text += ":loop\r\n";
    text += "del \"" + program + "\"\r\n";
    text += "if exist \"" + program + "\" goto loop\r\n";
    text += "del ./delme.bat\r\n";
    return text;
}

namespace {

// Writes the batch file as a new file: whatever stood under its name (a file, or a link that would carry the
// text into its target) is removed first, and a folder of that name makes the creation fail.
void WriteNewBatchFile(const QString& path, const QByteArray& text) {
    platform::TFileDescriptor file = platform::CreateNewFile(AT_FDCWD, QFile::encodeName(path), 0666);
    if (!file.Valid()) platform::RaiseInOut(path, errno);
    if (!platform::WriteAll(file.Get(), text.constData(), text.size())) platform::RaiseInOut(path, errno);
    if (!file.Close()) platform::RaiseInOut(path, errno);
}

}  // namespace

void SelfDelete() {
    const QString program = FormMain->ProgramFile();
    // This system can delete a running program's file, so where no batch can name the file it goes at once.
    if (!CanNameInBatch(program)) {
        ::unlink(QFile::encodeName(program).constData());
        return;
    }
    const QString batch = QStringLiteral("./delme.bat");
    try {
        WriteNewBatchFile(batch, SelfDeleteBatchText(program));
    } catch (const platform::EInOutError&) {
        ::unlink(QFile::encodeName(program).constData());
        throw;
    }
    platform::WinExec(batch, platform::SW_HIDE);
}
