#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::vector<DirEntry> ListDirectory(const QString& folder) {
    std::vector<DirEntry> entries;
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = opendir(native.constData());
    if (!dir) return entries;
    const bool atRoot = QDir::cleanPath(folder) == QStringLiteral("/");
    while (const dirent* d = readdir(dir)) {
        const QString name = QFile::decodeName(d->d_name);
        if (atRoot && name == QStringLiteral("..")) continue;
        DirEntry e;
        e.name = name;
        QByteArray full = native;
        if (!full.endsWith('/')) full += '/';
        full += d->d_name;
        struct stat st {};
        if (stat(full.constData(), &st) == 0) {
            e.isDirectory = S_ISDIR(st.st_mode);
            e.isRegularFile = S_ISREG(st.st_mode);
            e.readOnly = access(full.constData(), W_OK) != 0;
        }
        e.hidden = name.startsWith(QLatin1Char('.')) && name != QStringLiteral(".") && name != QStringLiteral("..");
        entries.push_back(std::move(e));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

QString LowerExtension(const QString& fileName) {
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char(':')) break;
        if (c == QLatin1Char('.')) {
            QString ext = fileName.mid(i);
            // ASCII letters only, as the class library lowers them.
            for (QChar& ch : ext)
                if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ch = QChar(ch.unicode() + 32);
            return ext;
        }
    }
    return {};
}

QString ExtractFileName(const QString& path) {
    qsizetype i = path.size() - 1;
    while (i >= 0 && path.at(i) != QLatin1Char('/') && path.at(i) != QLatin1Char(':')) --i;
    return path.mid(i + 1);
}

bool DirectoryExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool FileExists(const QString& path) {
    // Only a regular file counts: opening a FIFO or a device to read it as a file would wait or never end.
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString ResolvePathIgnoringCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        QString found;
        if (QFileInfo::exists(base + (base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part)) {
            found = part;
        } else {
            for (const DirEntry& e : ListDirectory(base)) {
                if (QString::compare(e.name, part, Qt::CaseInsensitive) == 0) {
                    found = e.name;
                    break;
                }
            }
        }
        if (found.isEmpty()) return path;
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
        current += found;
    }
    if (path.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/'))) current += QLatin1Char('/');
    return current;
}

TFileDescriptor OpenFolderAt(int parent, const char* name, FolderUse use) {
    const int access = use == FolderUse::List ? O_RDONLY : O_PATH;
    TFileDescriptor folder(::openat(parent, name, access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Valid()) return folder;
    // O_PATH with O_NOFOLLOW reports a link as "not a folder"; name it as the link it is.
    const int error = errno;
    struct stat st {};
    const bool link = ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    errno = link ? ELOOP : error;
    return {};
}

bool OpenFolderWithoutLinks(const QString& path, OpenedFolder* folder) {
    if (!path.startsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return false;
    }
    std::vector<std::string> names;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".")) continue;
        if (part == QStringLiteral("..")) {
            errno = EINVAL;
            return false;
        }
        names.push_back(QFile::encodeName(part).toStdString());
    }
    // The folders on the way are only passed through, so one that may be searched but not listed is no
    // obstacle; the last one is opened for reading, so that it can be listed.
    const auto use = [&](size_t index) { return index == names.size() ? FolderUse::List : FolderUse::PassThrough; };
    OpenedFolder opened;
    opened.self = OpenFolderAt(AT_FDCWD, "/", use(0));
    if (!opened.self.Valid()) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        TFileDescriptor next = OpenFolderAt(opened.self.Get(), names[i].c_str(), use(i + 1));
        if (!next.Valid()) return false;
        opened.parent = std::move(opened.self);
        opened.self = std::move(next);
        opened.name = names[i];
    }
    *folder = std::move(opened);
    return true;
}

namespace {

// Whether path (absolute, free of links) names the file opened: errno ENOENT when it names another one.
bool Reaches(const QByteArray& path, const struct stat& opened) {
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0) return false;
    if (!SameFile(named, opened)) {
        errno = ENOENT;
        return false;
    }
    return true;
}

// The system's name for the open descriptor fd, from the folder of such names: "" with errno set where there
// is none (no such folder, no /proc mounted) or it is no path from "/".
QByteArray SystemNameOf(int fd, const QString& descriptorNames) {
    char buffer[PATH_MAX + 1];
    const QByteArray link = QFile::encodeName(descriptorNames) + '/' + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n < 0) return {};
    if (size_t(n) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return {};
    }
    // The system names a removed file "/… (deleted)" and one outside the root without a leading "/".
    if (buffer[0] != '/') {
        errno = ENOENT;
        return {};
    }
    return QByteArray(buffer, n);
}

}  // namespace

QString RealPathOf(const TFileDescriptor& file, const QString& openedAs, const QString& descriptorNames) {
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0) return {};
    // Only a path that still reaches this very file is its path: the system's name for it ("(deleted)" names
    // another file, if any), else the path it was opened by with every link resolved.
    const QByteArray named = SystemNameOf(file.Get(), descriptorNames);
    if (!named.isEmpty() && Reaches(named, opened)) return QFile::decodeName(named);
    if (openedAs.isEmpty()) return {};
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(openedAs).constData(), resolved)) return {};
    if (!Reaches(QByteArray(resolved), opened)) return {};
    return QFile::decodeName(QByteArray(resolved));
}

QString PlatformRoot() {
    const QByteArray fromEnv = qgetenv(kPlatformRootVariable);
    QString root = fromEnv.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lumora-platform")
                       : QFile::decodeName(fromEnv);
    QDir().mkpath(root);
    return root;
}

}  // namespace platform
