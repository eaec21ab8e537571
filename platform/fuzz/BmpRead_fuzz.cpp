// BMP data from outside: the header probe and Qt's reader must end in a platform exception or a picture, and a
// file must give the same picture, or the same error, as its bytes held in memory.
#include "Bmp.h"
#include "BmpFiles.h"
#include "Exceptions.h"
#include "Graphics.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

namespace {

// The file each input is written to: an anonymous memory file, open for the life of the process, which leaves
// nothing behind however the run ends.
QString InputFile() {
    const int fd = memfd_create("BmpRead_fuzz-input.bmp", MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("BmpRead_fuzz: memfd_create");
        std::exit(1);
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = InputFile();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::BmpInfo info;
    try {
        info = platform::ProbeBmp(bytes);
        // Pictures larger than this only cost time here; their size checks have tests of their own.
        if (qint64(info.width) * info.height > 4096 * 4096) return 0;
    } catch (const platform::Exception&) {
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return 0;
    }
    platform::TBitmap fromMemory, fromFile;
    const QString held = LoadOutcome([&](platform::TBitmap& b) { b.LoadFromBytes(bytes); }, fromMemory);
    const QString read = LoadOutcome([&](platform::TBitmap& b) { b.LoadFromFile(path); }, fromFile);
    if (held != read || fromMemory.Image() != fromFile.Image()) __builtin_trap();
    if (!fromMemory.Empty() && (fromMemory.Width() != info.width || fromMemory.Height() != info.height)) __builtin_trap();
    return 0;
}
