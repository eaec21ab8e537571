// The programs' start-up and the file-size limit ("ulimit -f"): a write past the limit makes the system send
// SIGXFSZ, which at its default disposition ends the program at once. Every program starts through
// GuardedApplication, which keeps the signal from ending it, so that the write fails with EFBIG and is reported
// like a full disk. Each test starts a child with the signal at its default, as a shell gives it.
#include "FileSizeLimit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A started child: its process and the reading end of the pipe that takes its output (stdout and stderr).
struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Starts program with arguments in folder, SIGXFSZ at its default disposition and not blocked, and its files
// limited to limitBytes; returns once the program runs (exec done). An invalid child, with errno set, when it
// cannot be started.
Child Start(const QByteArray& program, const std::vector<QByteArray>& arguments, const QByteArray& folder, rlim_t limitBytes) {
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : arguments) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limitBytes;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    // Closed by the exec: until then the child is a copy of this process, with its signal handlers.
    int execed[2];
    if (::pipe2(execed, O_CLOEXEC) != 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe in the child of a process with threads, until exec.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(SIGXFSZ, &byDefault, nullptr);
        sigset_t unblocked;
        sigemptyset(&unblocked);
        sigaddset(&unblocked, SIGXFSZ);
        sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
        setrlimit(RLIMIT_FSIZE, &limit);
        dup2(pipe[1], 1);
        dup2(pipe[1], 2);
        if (chdir(folder.constData()) != 0) _exit(126);
        execv(argv[0], argv.data());
        const int error = errno;
        (void)!::write(execed[1], &error, sizeof error);
        _exit(127);
    }
    ::close(pipe[1]);
    ::close(execed[1]);
    int error = 0;
    ssize_t n;
    do n = pid < 0 ? 0 : ::read(execed[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    ::close(execed[0]);
    if (pid < 0 || n > 0) {
        ::close(pipe[0]);
        if (pid >= 0) ::waitpid(pid, nullptr, 0);
        errno = pid < 0 ? errno : error;
        return {};
    }
    return {pid, pipe[0]};
}

QByteArray ReadToEnd(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bytes.append(buffer, n);
    }
    return bytes;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

QString HowItEnded(int status) {
    if (WIFSIGNALED(status)) return QStringLiteral("ended by signal %1 (%2)").arg(WTERMSIG(status)).arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    if (WIFEXITED(status)) return QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
    return QStringLiteral("status %1").arg(status);
}

// The line of the process's status file (/proc/PID/status) that starts with key, without the key.
QByteArray StatusLine(pid_t pid, const QByteArray& key) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed();
    return {};
}

bool HasSignal(const QByteArray& hexMask, int signal) {
    bool ok = false;
    const qulonglong mask = hexMask.toULongLong(&ok, 16);
    return ok && (mask >> (signal - 1) & 1) != 0;
}

}  // namespace

TEST(StartUp, AWritePastTheFileSizeLimitFailsWithFileTooLargeInsteadOfEndingTheProgram) {
    const platform_test::Deadline deadline(120);
    QTemporaryDir dir;
    const QString file = dir.filePath("written.bin");
    // 5000 bytes in blocks of 2048 under a limit of 3072: the second block is cut short, the rest fails.
    const Child child = Start(PLATFORM_START_UP_CHILD, {QFile::encodeName(file), "5000"}, QFile::encodeName(dir.path()), 3072);
    ASSERT_GE(child.pid, 0) << std::strerror(errno);
    const QByteArray output = ReadToEnd(child.output);
    ::close(child.output);
    const int status = WaitFor(child.pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << HowItEnded(status).toStdString() << "\n" << output.toStdString();
    EXPECT_TRUE(output.split('\n').contains(QFile::encodeName("File too large: " + file))) << output.toStdString();
    EXPECT_EQ(QFileInfo(file).size(), 3072);
}

TEST(StartUp, EveryProgramStartsWithTheFileSizeLimitsSignalKeptFromEndingIt) {
    // The four programs themselves, started as from a shell after "ulimit -f 489": each must have taken the
    // signal over from its default by the time it runs.
    const platform_test::Deadline deadline(300);
    QTemporaryDir dir;
    for (const char* name : {"Lumora.exe", "Tintwork.exe", "LumoraSetup.exe", "Uninstall.exe"}) {
        SCOPED_TRACE(name);
        const QByteArray program = QByteArray(LUMORA_PROGRAM_FOLDER "/") + name;
        const Child child = Start(program, {}, QFile::encodeName(dir.path()), 489 * 512);
        ASSERT_GE(child.pid, 0) << std::strerror(errno);
        bool taken = false;
        QByteArray state;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            state = StatusLine(child.pid, "State:");
            if (state.isEmpty() || state.startsWith('Z')) break;  // ended already
            taken = HasSignal(StatusLine(child.pid, "SigCgt:"), SIGXFSZ) || HasSignal(StatusLine(child.pid, "SigIgn:"), SIGXFSZ);
            if (taken) break;
            QThread::msleep(10);
        }
        ::kill(child.pid, SIGKILL);
        const int status = WaitFor(child.pid);
        // Whatever it printed; a process it started may still hold the pipe, so only what is there now.
        ::fcntl(child.output, F_SETFL, O_NONBLOCK);
        const QByteArray output = ReadToEnd(child.output);
        ::close(child.output);
        EXPECT_TRUE(taken) << "SIGXFSZ left at its default (state \"" << state.toStdString() << "\", "
                           << HowItEnded(status).toStdString() << ")\n"
                           << output.toStdString();
    }
}
