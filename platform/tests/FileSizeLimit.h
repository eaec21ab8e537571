#pragma once
// Test helpers for files under stress: a file-size limit that makes writes fail part-way as a full disk
// does, a folder closed to this process, and a deadline that turns a hang into a failure.
#include <QString>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform_test {

// While it lives, no file of this process grows past bytes: a write across the limit stops short and the
// next one fails (SIGXFSZ is ignored meanwhile, so the process lives on). Keep it around the one call under
// test: the test's own output is a file too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*handler_)(int) = SIG_DFL;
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
