#include "FileBytes.h"

#include "Exceptions.h"
#include "FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The file a name stands for after following its links, as far as they lead; the name itself when they
// go round in a circle.
QString FinalTarget(const QString& fileName) {
    QFileInfo info(fileName);
    for (int depth = 0; depth < 40; ++depth) {
        if (!info.isSymLink()) return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return fileName;
}

// A new file beside target with a name of its own, created with the usual permissions of a new file.
TFileDescriptor CreateTemporary(const QString& target, QByteArray& name, int& error) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QByteArray base = QFile::encodeName(target) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base;
        for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        TFileDescriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Valid()) return fd;
        error = errno;
        if (error != EEXIST) break;
    }
    return TFileDescriptor();
}

bool MoveIntoPlace(const QByteArray& from, const QByteArray& to, bool noReplace, bool& existed) {
    existed = false;
    if (!noReplace) return ::rename(from.constData(), to.constData()) == 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        existed = errno == EEXIST;
        return false;
    }
    // File systems without renameat2: a hard link also fails on an existing name.
    if (::link(from.constData(), to.constData()) != 0) {
        existed = errno == EEXIST;
        return false;
    }
    ::unlink(from.constData());
    return true;
}

// Makes the rename itself durable; a file system that cannot sync a folder has nothing more to do.
bool SyncFolderOf(const QString& target) {
    TFileDescriptor folder(::open(QFile::encodeName(QFileInfo(target).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return true;
    return ::fsync(folder.Get()) == 0 || errno == EINVAL;
}

// Copies everything source gives to fd, from its start; counts the bytes written.
bool CopyFromSource(int fd, const ContentSource& source, bool positioned, qint64& written) {
    std::vector<char> buffer(64 * 1024);
    written = 0;
    for (;;) {
        const qint64 n = source(buffer.data(), qint64(buffer.size()));
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(fd, buffer.data(), n, positioned ? written : -1)) return false;
        written += n;
    }
}

// Overwrites a regular file that cannot be replaced. The new size is reserved before anything is written, so
// that a full disk fails while the old contents are still whole; the file is cut to size only at the end.
ReplaceResult WriteInPlace(const QString& target, qint64 size, const ContentSource& source) {
    struct stat st {};
    TFileDescriptor fd = OpenRegularFile(target, O_WRONLY, &st);
    if (!fd.Valid()) return ReplaceResult::CannotCreate;
    const off_t oldSize = st.st_size;
    // Whatever the reservation may have added goes again while none of the new bytes are in.
    const auto restore = [&] {
        struct stat now {};
        if (::fstat(fd.Get(), &now) == 0 && now.st_size != oldSize) (void)::ftruncate(fd.Get(), oldSize);
        return ReplaceResult::WriteFailed;
    };
    if (size > 0 && ::posix_fallocate(fd.Get(), 0, off_t(size)) != 0) return restore();
    qint64 written = 0;
    const bool copied = CopyFromSource(fd.Get(), source, true, written);
    if (!copied && written == 0) return restore();
    if (!copied || written != size || ::ftruncate(fd.Get(), off_t(size)) != 0 || ::fsync(fd.Get()) != 0 || !fd.Close())
        return ReplaceResult::WriteFailed;
    return ReplaceResult::Replaced;
}

}  // namespace

TFileDescriptor OpenRegularFile(const QString& path, int access, struct stat* status) {
    // Not blocking, so that a FIFO is refused at once instead of waiting for a writer or a reader.
    TFileDescriptor fd(::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) return {};
    int error = 0;
    if (::fstat(fd.Get(), status) != 0) error = errno;
    else if (!S_ISREG(status->st_mode)) error = S_ISDIR(status->st_mode) ? EISDIR : EINVAL;
    if (error == 0) return fd;
    fd.Reset();
    errno = error;
    return {};
}

bool WriteAll(int fd, const char* data, qint64 n, qint64 offset) {
    while (n > 0) {
        const ssize_t w = offset < 0 ? ::write(fd, data, size_t(n)) : ::pwrite(fd, data, size_t(n), off_t(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        data += w;
        n -= w;
        if (offset >= 0) offset += w;
    }
    return true;
}

TFileDescriptor CreateNewFile(int folder, const QByteArray& name, mode_t mode) {
    if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT) return {};
    // O_EXCL with O_NOFOLLOW: a link or anything else put under the name meanwhile makes it fail.
    return TFileDescriptor(::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

namespace {
EOutOfResources FileTooLarge() { return EOutOfResources(QStringLiteral("Not enough storage is available to process this command")); }
}  // namespace

TFileBytesReader::TFileBytesReader(const QString& fileName, qint64 maxBytes, QByteArray storage) {
    if (fileName.isEmpty()) throw CannotOpenFile(fileName);
    struct stat st {};
    fd_ = OpenRegularFile(fileName, O_RDONLY, &st);
    if (!fd_.Valid()) throw CannotOpenFile(fileName);
    maxBytes_ = std::max<qint64>(maxBytes, 0);
    if (st.st_size > maxBytes_) throw FileTooLarge();
    size_ = st.st_size;
    // The size is only a hint (files under /proc claim 0, a file may grow while it is read): one byte past
    // the limit is read at most, enough to tell that the file is too large.
    limit_ = std::min<qint64>(maxBytes_, std::numeric_limits<qsizetype>::max() - 1) + 1;
    // Emptied by truncating, which keeps the memory: Head() then resizes within it.
    bytes_ = std::move(storage);
    bytes_.truncate(0);
}

const QByteArray& TFileBytesReader::Head(qint64 count) {
    const qint64 target = std::min(count, limit_);
    qint64 got = bytes_.size();
    while (!ended_ && got < target) {
        // The buffer grows with what the file holds: to its claimed size at first, then in doubling steps
        // should it grow, never to a count that the file doesn't reach.
        const qint64 step = std::min(target, std::max({size_ + 1, 2 * got, qint64(64 * 1024)}));
        bytes_.resize(qsizetype(step));
        while (got < step) {
            const ssize_t n = ::read(fd_.Get(), bytes_.data() + got, size_t(step - got));
            if (n < 0) {
                if (errno == EINTR) continue;
                bytes_.truncate(qsizetype(got));
                throw StreamReadError();
            }
            if (n == 0) {
                ended_ = true;
                break;
            }
            got += n;
        }
        bytes_.truncate(qsizetype(got));
    }
    return bytes_;
}

QByteArray TFileBytesReader::ReadAll() {
    // The claimed size and one byte more are asked for first, so that a file that keeps its size is read
    // into one buffer; one that grows meanwhile is read on in doubling steps up to the limit.
    while (!ended_ && bytes_.size() < limit_) {
        const qint64 got = bytes_.size();
        Head(std::max({size_ + 1, got * 2, qint64(4096)}));
    }
    if (bytes_.size() > maxBytes_) throw FileTooLarge();
    return std::move(bytes_);
}

QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes, QByteArray storage) {
    return TFileBytesReader(fileName, maxBytes, std::move(storage)).ReadAll();
}

ReplaceResult ReplaceFileContents(const QString& fileName, qint64 size, const ContentSource& source,
                                  const ReplaceOptions& options) {
    if (fileName.isEmpty()) return ReplaceResult::CannotCreate;
    // A name that must not exist yet is taken as it is: a link there, even one that points nowhere, is in the way.
    const QString target = options.failIfExists ? fileName : FinalTarget(fileName);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return ReplaceResult::CannotCreate;

    QByteArray tempName;
    int error = 0;
    TFileDescriptor fd = CreateTemporary(target, tempName, error);
    if (!fd.Valid()) {
        const bool folderClosed = error == EACCES || error == EPERM;
        if (folderClosed && exists && options.writeInPlaceWhenFolderIsClosed && !options.failIfExists)
            return WriteInPlace(target, size, source);
        return ReplaceResult::CannotCreate;
    }
    // The temporary file is removed on every way out but the move into place.
    struct Remove {
        const QByteArray& name;
        bool keep = false;
        ~Remove() {
            if (!keep) ::unlink(name.constData());
        }
    } remove{tempName};

    if (options.permissions) (void)::fchmod(fd.Get(), *options.permissions & 0777);
    else if (exists) (void)::fchmod(fd.Get(), old.st_mode & 0777);
    qint64 written = 0;
    if (!CopyFromSource(fd.Get(), source, false, written) || ::fsync(fd.Get()) != 0) return ReplaceResult::WriteFailed;
    if (options.modificationTime) {
        const timespec times[2] = {{0, UTIME_OMIT}, *options.modificationTime};
        if (::futimens(fd.Get(), times) != 0) return ReplaceResult::WriteFailed;
    }
    if (!fd.Close()) return ReplaceResult::WriteFailed;
    bool existed = false;
    if (!MoveIntoPlace(tempName, targetName, options.failIfExists, existed))
        return existed ? ReplaceResult::TargetExists : ReplaceResult::WriteFailed;
    remove.keep = true;
    return SyncFolderOf(target) ? ReplaceResult::Replaced : ReplaceResult::WriteFailed;
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes) {
    qint64 offset = 0;
    const ContentSource source = [&](char* buffer, qint64 capacity) {
        const qint64 n = std::min<qint64>(capacity, bytes.size() - offset);
        std::copy_n(bytes.constData() + offset, n, buffer);
        offset += n;
        return n;
    };
    switch (ReplaceFileContents(fileName, bytes.size(), source)) {
    case ReplaceResult::Replaced: return;
    case ReplaceResult::CannotCreate: throw CannotCreateFile(fileName);
    case ReplaceResult::WriteFailed:
    case ReplaceResult::TargetExists: break;
    }
    throw StreamWriteError();
}

}  // namespace platform
