#pragma once
// Test helper for read errors: a regular file whose first bytes read as usual and whose later bytes fail with
// EIO, as a disk with a bad sector does. It is the one file of a tiny FUSE file system that the test process
// serves itself, on a thread of its own; a test target that includes this links PkgConfig::FUSE3.
#ifndef FUSE_USE_VERSION
#define FUSE_USE_VERSION 35
#endif
#include "FileDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform_test {

// While it lives, Path() is a file holding bytes whose reads from offset readable on fail with EIO; a read
// across that offset stops short of it. The file is opened with direct I/O, so that every read reaches the
// server with the offset and size the program asked for, never served from or widened by the page cache.
// Where the machine cannot mount a FUSE file system (no /dev/fuse, no right to mount), Unavailable() says
// why and the test skips:
//     const UnreadableFile file(bytes, 100);
//     if (!file.Unavailable().isEmpty()) GTEST_SKIP() << file.Unavailable().toStdString();
class UnreadableFile {
public:
    UnreadableFile(QByteArray bytes, qint64 readable) : served_{std::move(bytes), std::max<qint64>(readable, 0)} {
        if (!folder_.isValid()) {
            unavailable_ = QStringLiteral("no temporary folder to mount on");
            return;
        }
        // Tried first, so that the reason given names the missing device rather than libfuse's later failure.
        if (const platform::TFileDescriptor device(::open("/dev/fuse", O_RDWR | O_CLOEXEC)); !device.Valid()) {
            unavailable_ = QStringLiteral("/dev/fuse cannot be opened (%1), so no FUSE file system can be mounted here")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        stop_.Reset(::eventfd(0, EFD_CLOEXEC));
        fuse_lowlevel_ops operations{};
        operations.lookup = Lookup;
        operations.getattr = GetAttributes;
        operations.open = Open;
        operations.read = Read;
        char program[] = "UnreadableFile";
        char* argv[] = {program};
        fuse_args args = FUSE_ARGS_INIT(1, argv);
        session_.reset(fuse_session_new(&args, &operations, sizeof operations, &served_));
        fuse_opt_free_args(&args);
        if (!stop_.Valid() || !session_) {
            unavailable_ = QStringLiteral("libfuse could not start a session");
            return;
        }
        if (fuse_session_mount(session_.get(), QFile::encodeName(folder_.path()).constData()) != 0) {
            unavailable_ = QStringLiteral("mounting a FUSE file system failed: it takes the right to mount (root), "
                                          "or fusermount3 of the fuse3 package");
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { Serve(); });
    }

    ~UnreadableFile() {
        if (server_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t told = ::write(stop_.Get(), &one, sizeof one);
            server_.join();
        }
        // Unmounted only once the server has stopped: the unmount closes the session's descriptor first.
        if (mounted_) fuse_session_unmount(session_.get());
    }

    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // Why no file could be made; empty when Path() is there to read.
    const QString& Unavailable() const { return unavailable_; }
    QString Path() const { return folder_.filePath(QString::fromLatin1(kName)); }

private:
    static constexpr char kName[] = "unreadable";
    static constexpr fuse_ino_t kFile = FUSE_ROOT_ID + 1;

    // What the server's callbacks see, through the session's user data.
    struct Served {
        QByteArray bytes;
        qint64 readable = 0;
    };

    static const Served& ServedBy(fuse_req_t request) { return *static_cast<const Served*>(fuse_req_userdata(request)); }

    static bool Describe(const Served& served, fuse_ino_t inode, struct stat& status) {
        status = {};
        status.st_ino = inode;
        if (inode == FUSE_ROOT_ID) {
            status.st_mode = S_IFDIR | 0755;
            status.st_nlink = 2;
        } else if (inode == kFile) {
            status.st_mode = S_IFREG | 0444;
            status.st_nlink = 1;
            status.st_size = served.bytes.size();
        } else {
            return false;
        }
        return true;
    }

    static void Lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
        if (parent != FUSE_ROOT_ID || std::strcmp(name, kName) != 0) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        fuse_entry_param entry{};
        Describe(ServedBy(request), kFile, entry.attr);
        entry.ino = kFile;
        entry.attr_timeout = entry.entry_timeout = 60;
        fuse_reply_entry(request, &entry);
    }

    static void GetAttributes(fuse_req_t request, fuse_ino_t inode, fuse_file_info*) {
        struct stat status {};
        if (!Describe(ServedBy(request), inode, status)) fuse_reply_err(request, ENOENT);
        else fuse_reply_attr(request, &status, 60);
    }

    static void Open(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
        if (inode != kFile) fuse_reply_err(request, EISDIR);
        else if ((info->flags & O_ACCMODE) != O_RDONLY) fuse_reply_err(request, EACCES);
        else {
            info->direct_io = 1;
            fuse_reply_open(request, info);
        }
    }

    static void Read(fuse_req_t request, fuse_ino_t, size_t size, off_t offset, fuse_file_info*) {
        const Served& served = ServedBy(request);
        // Past the end there is nothing to read, and so nothing to fail, as on a disk.
        if (offset >= served.bytes.size()) {
            fuse_reply_buf(request, nullptr, 0);
        } else if (offset >= served.readable) {
            fuse_reply_err(request, EIO);
        } else {
            const qint64 end = std::min({qint64(offset) + qint64(size), served.readable, qint64(served.bytes.size())});
            fuse_reply_buf(request, served.bytes.constData() + offset, size_t(end - offset));
        }
    }

    // Answers the kernel's requests until the destructor says stop or the connection ends.
    void Serve() {
        fuse_session* session = session_.get();
        fuse_buf buffer{};
        pollfd waits[] = {{fuse_session_fd(session), POLLIN, 0}, {stop_.Get(), POLLIN, 0}};
        while (!fuse_session_exited(session)) {
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (waits[1].revents != 0) break;
            if (waits[0].revents == 0) continue;
            const int received = fuse_session_receive_buf(session, &buffer);
            if (received == -EINTR) continue;
            if (received <= 0) break;
            fuse_session_process_buf(session, &buffer);
        }
        std::free(buffer.mem);
    }

    QTemporaryDir folder_;  // the mount point; removed only once the file system is unmounted
    Served served_;
    platform::TFileDescriptor stop_;
    struct SessionDeleter {
        void operator()(fuse_session* session) const { fuse_session_destroy(session); }
    };
    std::unique_ptr<fuse_session, SessionDeleter> session_;
    bool mounted_ = false;
    std::thread server_;
    QString unavailable_;
};

}  // namespace platform_test
