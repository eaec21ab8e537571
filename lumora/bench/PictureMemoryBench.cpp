// Memory and time of pictures that lie about their size, run by hand (not a test):
//   picture_memory_bench
// Opens, one at a time, folders holding a file that claims far more than it holds (a JPEG of a few hundred
// bytes declaring 18000 x 18000, baseline and progressive; 2 GiB of nothing named .bmp; 1 GiB of nothing
// named .jpg), run-length pictures of 1 x 1 pixel padded to 512 MiB and 2 GiB with steps that move nothing,
// then a real 48-megapixel picture followed by an ordinary one, in the browse window (offscreen). For each it
// prints the build's time, the peak resident memory during it and the resident memory afterwards, each
// against the resident memory before. Every hostile file should cost well under 0.2 s and 300 MB at its
// peak; after the large picture memory should come back to within 100 MB.
#include "Application.h"
#include "BenchArguments.h"
#include "BmpFiles.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "Jpeg.h"
#include "LibjpegWriter.h"
#include "UnitFormBrowse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>


using namespace platform;

namespace {

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 StatusBytes(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current resident size.
void ResetPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A small real JPEG whose frame header then declares width x height.
QByteArray Declaring(int width, int height, bool progressive) {
    const auto black = [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 0; };
    return WithDeclaredSize(WriteWithLibjpeg(16, 16, 3, JCS_RGB, JCS_YCbCr, false, black, progressive), width, height);
}

// A run-length picture of 1 x 1 pixel, its one pixel then steps that move nothing ("00 02 00 00") up to size
// bytes: a valid stream that no writer needs.
void WriteStepPaddedPicture(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(MakeBmp(40, 1, 1, 8, 1, kPalette, Bytes({1, 1})));
    const QByteArray steps = QByteArray("\x00\x02\x00\x00", 4).repeated(1 << 18);
    while (file.size() + steps.size() <= size) file.write(steps);
}

// The legend, in the usage text and above the table of a run.
constexpr char kColumns[] =
    "Columns: time (s) = opening the folder in the browse window, its thumbnails included; peak (MB) = the\n"
    "highest resident memory while it opens, after (MB) = the resident memory once it is open, both against\n"
    "the resident memory before; boxes = the error boxes (\"读取文件：…时发生错误！\") it showed, one for each\n"
    "picture refused. Each lying file should take well under 0.2 s and 300 MB at its peak and show one box, but\n"
    "for the padded run-length pictures, which are read only as far as their one pixel needs and show none;\n"
    "the real pictures show none, and after them memory should come back to within 100 MB.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string about =
        std::string("Opens folders of pictures that lie about their size, and one large real picture, in the browse\n"
                    "window (offscreen); prints time, peak and remaining resident memory against the memory before.\n") +
        kColumns;
    const int refused = ReadBenchArguments(argc, argv, "picture_memory_bench", {}, about.c_str());
    if (refused >= 0) return refused;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv(kPlatformRootVariable, QFile::encodeName(root.path() + "/platform"));
    GuardedApplication app(argc, argv);
    ScriptedMessages messages;  // the refusals' boxes are answered at once

    const qint64 GiB = qint64(1) << 30;
    const auto folder = [&](const QString& name) {
        const QString path = root.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    };
    const auto sparse = [](const QString& path, const QByteArray& head, qint64 size) {
        WriteFileBytes(path, head);
        QFile::resize(path, size);
    };
    struct Case {
        const char* name;
        QString folder;
    };
    std::vector<Case> cases;
    {
        const QByteArray baseline = Declaring(18000, 18000, false), progressive = Declaring(18000, 18000, true);
        const QString a = folder("a"), b = folder("b"), c = folder("c"), d = folder("d"), e = folder("e");
        const QString f = folder("f"), g = folder("g");
        WriteStepPaddedPicture(f + "/steps.bmp", GiB / 2);
        WriteStepPaddedPicture(g + "/steps.bmp", 2 * GiB);
        WriteFileBytes(a + "/huge.jpg", baseline);
        WriteFileBytes(b + "/huge.jpg", progressive);
        sparse(c + "/hole.bmp", {}, 2 * GiB);
        sparse(d + "/hole.jpg", {}, GiB);
        TJPEGImage big;
        big.Assign(TBitmap(8000, 6000));
        big.SaveToFile(e + "/big.jpg");
        TJPEGImage ordinary;
        ordinary.Assign(TBitmap(1600, 1200));
        ordinary.SaveToFile(e + "/small.jpg");
        std::printf("JPEG declaring 18000 x 18000: %lld bytes; progressive: %lld bytes\n", qint64(baseline.size()),
                    qint64(progressive.size()));
        cases = {{"18000 x 18000 JPEG", a}, {"18000 x 18000 progressive JPEG", b}, {"2 GiB of nothing, .bmp", c},
                 {"1 GiB of nothing, .jpg", d}, {"1 x 1 RLE8, 512 MiB of steps, .bmp", f},
                 {"1 x 1 RLE8, 2 GiB of steps, .bmp", g}, {"48 MP picture, then a 2 MP one", e}};
    }

    TFormBrowse form;
    FormBrowse = &form;
    form.show();
    QCoreApplication::processEvents();
    std::printf("%s%-34s %10s %12s %12s %6s\n", kColumns, "folder", "time (s)", "peak (MB)", "after (MB)", "boxes");
    for (const Case& c : cases) {
        const size_t boxes = messages.Shown().size();
        const qint64 before = StatusBytes("VmRSS:");
        ResetPeak();
        QElapsedTimer t;
        t.start();
        form.OpenFolder(c.folder);
        const double seconds = t.nsecsElapsed() / 1e9;
        const qint64 peak = StatusBytes("VmHWM:");
        const qint64 after = StatusBytes("VmRSS:");
        std::printf("%-34s %10.3f %+12.1f %+12.1f %6zu\n", c.name, seconds, (peak - before) / 1048576.0,
                    (after - before) / 1048576.0, messages.Shown().size() - boxes);
    }
    return 0;
}
