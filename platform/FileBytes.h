#pragma once
// Bounded file reads, and the one way the programs replace a file's contents.
#include "FileDescriptor.h"

#include <QByteArray>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Opens path, a regular file or a link to one, with access O_RDONLY or O_WRONLY and without waiting: a FIFO or
// a device is turned away at once instead of blocking until the other end opens. *status receives the file's
// status. Answers an invalid descriptor with errno set: the system's reason, EISDIR for a folder, EINVAL for
// anything else that is no regular file.
TFileDescriptor OpenRegularFile(const QString& path, int access, struct stat* status);

// Writes all n bytes at offset (or at the file position when offset is negative), going on after a short
// write. Answers false with errno set when a write fails (EFBIG past the file-size limit, which a short write
// reached), ENOSPC when one stores nothing.
bool WriteAll(int fd, const char* data, qint64 n, qint64 offset = -1);

// Makes name in the open folder (AT_FDCWD: the current folder) a new, empty file, open for writing, with mode
// less the umask. Whatever stood under the name (a file, a link, a FIFO, a hard link to another's file) is
// removed first and never opened, so nothing is written through it; a folder there stays and makes it fail.
// Answers an invalid descriptor with errno set: why the old name could not be removed, or why the new file
// could not be made.
TFileDescriptor CreateNewFile(int folder, const QByteArray& name, mode_t mode);

// The file's bytes. Only a regular file (or a link to one) is read: anything else, a folder, a FIFO or a
// device, raises EFOpenError like a file that cannot be opened, without waiting for a writer. Raises EReadError
// when it cannot be read, and EOutOfResources when it holds more than maxBytes; never reads more than one byte
// past maxBytes, whatever size the file claims. The bytes go into storage's memory, its contents dropped, when
// it is large enough and not shared: a caller that reads file after file can hand back the last one's bytes
// instead of taking fresh memory from the system for each.
QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes, QByteArray storage = {});

// A file opened for bounded reads, so that its first bytes are judged before the rest is read. It opens as
// ReadFileBytes does and raises the same errors: only a regular file, never waiting for a writer, and
// EOutOfResources at once when the file claims more than maxBytes. It reads into storage's memory as
// ReadFileBytes does.
class TFileBytesReader {
public:
    TFileBytesReader(const QString& fileName, qint64 maxBytes, QByteArray storage = {});

    // The size the file had when it was opened.
    qint64 Size() const { return size_; }
    // The bytes read so far, read on until there are at least count of them or the file has ended (and never
    // more than one byte past maxBytes). Raises EReadError.
    const QByteArray& Head(qint64 count);
    // The whole file, as ReadFileBytes gives it; the reader is used up.
    QByteArray ReadAll();

private:
    TFileDescriptor fd_;
    qint64 size_ = 0;
    qint64 maxBytes_ = 0;
    qint64 limit_ = 0;  // one byte past maxBytes: enough to tell that the file is too large
    bool ended_ = false;
    QByteArray bytes_;
};

// Gives the next bytes of new contents into buffer (at most capacity of them): the count, 0 at the end, or
// -1 when the source fails.
using ContentSource = std::function<qint64(char* buffer, qint64 capacity)>;

struct ReplaceOptions {
    // A file in a folder that does not let a temporary file be made beside it is written in place, as the
    // class library would; the new size is reserved before the first byte is written.
    bool writeInPlaceWhenFolderIsClosed = true;
    // The replacement fails when the target exists (a link that points nowhere counts), checked by the
    // kernel in the same step as the move.
    bool failIfExists = false;
    // The new file's permission bits; otherwise the old file's, or the defaults for a new file.
    std::optional<mode_t> permissions;
    std::optional<timespec> modificationTime;
};

enum class ReplaceResult { Replaced, CannotCreate, WriteFailed, TargetExists };

// Replaces fileName's contents with size bytes from source. The new contents are written to a temporary file
// beside the target (beside the file a link points to, so the link stays), every write checked, synced, and
// moved over the target; then the folder is synced. On any failure the old file stays as it was and the
// temporary file is removed. Written in place, the old file is untouched by any failure before the first byte
// is written.
ReplaceResult ReplaceFileContents(const QString& fileName, qint64 size, const ContentSource& source,
                                  const ReplaceOptions& options = {});

// Replaces the file's content with bytes through ReplaceFileContents. Raises EFCreateError when the file
// cannot be created and EWriteError when the write fails.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);

}  // namespace platform
