#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <dirent.h>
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

QString PlatformRoot() {
    const QByteArray fromEnv = qgetenv(kPlatformRootVariable);
    QString root = fromEnv.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lumora-platform")
                       : QFile::decodeName(fromEnv);
    QDir().mkpath(root);
    return root;
}

}  // namespace platform
