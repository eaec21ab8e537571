/*
 * Copies a file by opening the source once, taking its status from that same descriptor and
 * streaming its bytes into ReplaceFileContents, which writes the target whole or not at all. The
 * source's permission bits and modification time go along as replace options.
 */
#include "FileCopy.h"

#include "FileBytes.h"
#include "FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool CopyFile(const QString& existingFileName, const QString& newFileName, bool failIfExists) {
    if (existingFileName.isEmpty() || newFileName.isEmpty()) return false;
    // A link that points nowhere is a name that exists as well.
    if (failIfExists && (QFileInfo::exists(newFileName) || QFileInfo(newFileName).isSymLink())) return false;
    struct stat st {};
    const TFileDescriptor opened = OpenRegularFile(existingFileName, O_RDONLY, &st);
    if (!opened.Valid()) return false;
    const int source = opened.Get();

    // Reads straight from the descriptor. A read cut short by a signal is retried, end of file
    // answers 0 and any other error answers -1.
    const ContentSource read = [source](char* buffer, qint64 capacity) -> qint64 {
        for (;;) {
            const ssize_t n = ::read(source, buffer, size_t(capacity));
            if (n >= 0) return n;
            if (errno != EINTR) return -1;
        }
    };
    ReplaceOptions options;
    // Windows copies into place or not at all.
    options.writeInPlaceWhenFolderIsClosed = false;
    options.failIfExists = failIfExists;
    // Keeps only the nine read, write and execute bits: 04755 becomes 0755, so set-user-id,
    // set-group-id and sticky bits are not copied.
    options.permissions = st.st_mode & 0777;
    options.modificationTime = st.st_mtim;
    return ReplaceFileContents(newFileName, qint64(st.st_size), read, options) == ReplaceResult::Replaced;
}

}  // namespace platform
