// A program that starts as the four programs do (platform::GuardedApplication, first thing in main), then
// writes bytes of its own to a new file: StartUp_test starts it with a small file-size limit and SIGXFSZ at
// its default. Usage: platform_start_up_child FILE BYTES. Prints "written" or the error the write raised
// ("File too large: FILE"), then exits 0.
#include "Application.h"
#include "Exceptions.h"
#include "FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE BYTES\n", argv[0]);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QByteArray bytes(QByteArray(argv[2]).toInt(), 'x');
    try {
        platform::TFileDescriptor file(::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!file.Valid()) platform::RaiseInOut(path, errno);
        // In blocks, as the setup copies: the block that crosses the limit is cut short, the next one fails.
        for (qsizetype at = 0; at < bytes.size(); at += 2048)
            if (!platform::WriteAll(file.Get(), bytes.constData() + at, std::min<qsizetype>(2048, bytes.size() - at)))
                platform::RaiseInOut(path, errno);
        if (!file.Close()) platform::RaiseInOut(path, errno);
        std::printf("written\n");
    } catch (const platform::Exception& e) {
        std::printf("%s\n", e.Message().toLocal8Bit().constData());
    }
    return 0;
}
