#include "FileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Moves from onto to; with noReplace the move fails when to exists, checked by the kernel in the same step.
bool MoveIntoPlace(const QString& from, const QString& to, bool noReplace) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (!noReplace) return ::rename(f.constData(), t.constData()) == 0;
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without renameat2: a hard link also fails on an existing name.
    if (::link(f.constData(), t.constData()) != 0) return false;
    ::unlink(f.constData());
    return true;
}

// A name that exists, also as a link that points nowhere.
bool NameExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

bool CopyFile(const QString& existingFileName, const QString& newFileName, bool failIfExists) {
    if (existingFileName.isEmpty() || newFileName.isEmpty()) return false;
    if (failIfExists && NameExists(newFileName)) return false;
    QFile source(existingFileName);
    if (!QFileInfo(existingFileName).isFile() || !source.open(QIODevice::ReadOnly)) return false;

    QTemporaryFile temp(newFileName + QStringLiteral(".XXXXXX"));
    if (!temp.open()) return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        if (temp.write(buffer, n) != n) return false;
    }
    if (!temp.flush()) return false;
    temp.setPermissions(source.permissions());
    temp.setFileTime(source.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    temp.close();
    if (!MoveIntoPlace(temp.fileName(), newFileName, failIfExists)) return false;
    // The temporary now has the target's name; nothing is left to remove.
    temp.setAutoRemove(false);
    return true;
}

}  // namespace platform
