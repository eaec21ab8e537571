#pragma once
// Test helpers for files under stress: a file-size limit that makes writes fail part-way as a full disk
// does, a small disk to fill, a folder closed to this process, and a deadline that turns a hang into a failure.
#include <QDir>
#include <QString>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform_test {

// While it lives, no file of this process grows past bytes: a write across the limit stops short and the
// next one fails with EFBIG. The signal the system sends with that failure (SIGXFSZ) is left as the test
// program's start-up set it, which is the programs' own (platform::GuardedApplication, in TestMain): were
// that start-up to leave it at its default, the signal would end the test program, as it would a program.
// Keep it around the one call under test: the test's own output is a file too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// A small file system of its own (a tmpfs) mounted over folder while it lives; what the folder held is hidden
// meanwhile.
class SmallDisk {
public:
    // inodes, where given, bounds the files and folders it holds, its own top folder among them.
    SmallDisk(const QString& folder, int kib, int inodes = 0) : folder_(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        QByteArray options = "size=" + QByteArray::number(kib) + "k";
        if (inodes > 0) options += ",nr_inodes=" + QByteArray::number(inodes);
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }

    // Fills the disk with a file of its own but for free bytes (rounded up to whole pages).
    void Fill(qint64 free) {
        const QByteArray name = folder_ + "/filler";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> page(4096, 'f');
        qint64 size = 0;
        for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;) size += n;
        EXPECT_EQ(errno, ENOSPC);
        const qint64 left = (free + 4095) / 4096 * 4096;
        EXPECT_EQ(::ftruncate(fd, off_t(size - size % 4096 - left)), 0);
        ::close(fd);
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// While it lives, folder takes no new names from this thread (its files stay writable when their own
// permissions allow). Root passes every permission check, so as root the thread's file-system identity
// becomes an ordinary user's for the time being.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& folder) : path_(QFile::encodeName(folder)) {
        EXPECT_EQ(chmod(path_.constData(), 0555), 0);
        if (geteuid() == 0) {
            setfsgid(65534);
            setfsuid(65534);
        }
    }
    ~ClosedFolder() {
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
        chmod(path_.constData(), 0700);
    }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

private:
    QByteArray path_;
};

// Ends the test process if it is still in the scope after seconds, so that a read waiting on a FIFO fails
// the test instead of hanging it.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

}  // namespace platform_test
