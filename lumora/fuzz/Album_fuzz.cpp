// Fuzz target of the album reader: every input is written to an album file, then read as Lumora reads it
// (password record, thumbnails, every full picture). Errors are expected; crashes, leaks and undefined
// behaviour are not.
//
// An empty or missing corpus folder given as the first argument is first filled with a few valid albums,
// so that the fuzzer starts from the compound-file structure instead of guessing it; a file given there is
// replayed as it is (album_fuzz crash-file).
#include "AlbumBuilder.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Image.h"
#include "ImageList.h"
#include "Jpeg.h"
#include "ListView.h"
#include "UnitStructureStorageFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <memory>
#include <sys/mman.h>

namespace {

struct Harness {
    std::unique_ptr<QApplication> app;
    // The path of the album file: an anonymous memory file reached through /proc, never a file in a folder,
    // since libFuzzer ends the process without destroying this harness (and a crash without running anything),
    // which would leave such a file behind.
    QString album;
    std::unique_ptr<platform::TImageList> images;
    std::unique_ptr<platform::TListView> view;
    std::unique_ptr<platform::TImage> image;
};

Harness* harness = nullptr;

QByteArray Bmp(int w, int h, platform::TColor colour) {
    platform::TBitmap bitmap(w, h);
    bitmap.Canvas().Brush.Color = colour;
    bitmap.Canvas().FillRect(QRect(0, 0, w, h));
    return bitmap.SaveToBytes();
}

QByteArray Jpeg(int w, int h, platform::TColor colour) {
    platform::TBitmap bitmap(w, h);
    bitmap.Canvas().Brush.Color = colour;
    bitmap.Canvas().FillRect(QRect(0, 0, w, h));
    platform::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.Compress();
    return jpeg.Data();
}

void WriteSeeds(const QString& folder) {
    QDir().mkpath(folder);
    if (!QDir(folder).isEmpty()) return;
    AlbumBuilder open;
    open.Picture(QStringLiteral("a.bmp"), Bmp(80, 80, platform::clRed), Bmp(12, 9, platform::clBlue));
    open.Picture(QStringLiteral("风景.JPG"), Bmp(80, 80, platform::clLime), Jpeg(16, 16, platform::clRed));
    open.Save(folder + QStringLiteral("/open.ssp"));

    AlbumBuilder locked(QByteArrayLiteral("Secret  "));
    locked.Picture(QStringLiteral("b.jpeg"), Bmp(100, 80, platform::clBlue), Jpeg(8, 24, platform::clBlue));
    locked.Picture(QStringLiteral("c.gif"), Bmp(80, 80, platform::clWhite), "GIF89a");
    locked.Storage({"SmallImage", "sub"});
    locked.Save(folder + QStringLiteral("/locked.ssp"));

    // Large enough for the big-block chains of the format.
    AlbumBuilder big;
    big.Picture(QStringLiteral("big.bmp"), Bmp(80, 80, platform::clSilver), Bmp(64, 64, platform::clSilver));
    big.Save(folder + QStringLiteral("/big.ssp"));
}

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
void QuietQt(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char name[] = "album_fuzz";
    static char* qtArgv[] = {name, nullptr};
    harness = new Harness;  // lives as long as the process
    harness->app = std::make_unique<QApplication>(qtArgc, qtArgv);
    // Its descriptor stays open for the life of the process, as the harness does; the kernel closes it.
    const int album = memfd_create("album_fuzz-input.ssp", MFD_CLOEXEC);
    if (album < 0) {
        std::perror("album_fuzz: memfd_create");
        std::exit(1);
    }
    harness->album = QStringLiteral("/proc/self/fd/%1").arg(album);
    harness->images = std::make_unique<platform::TImageList>(80, 80);
    harness->view = std::make_unique<platform::TListView>();
    harness->view->SetLargeImages(harness->images.get());
    harness->image = std::make_unique<platform::TImage>();

    for (int i = 1; i < *argc; ++i) {
        if ((*argv)[i][0] == '-') continue;
        // A file given instead of a folder is one input to replay, as with the other targets: it gets no seeds.
        const QString corpus = QString::fromLocal8Bit((*argv)[i]);
        if (!QFileInfo(corpus).isFile()) WriteSeeds(corpus);
        break;
    }
    // libgsf reports damaged files on the log as well as through its results.
    g_log_set_default_handler(Quiet, nullptr);
    qInstallMessageHandler(QuietQt);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        QFile file(harness->album);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString& album = harness->album;
    try {
        SSPHasPassword(album);
        SSPCheckPassword(album, QStringLiteral("Secret"));
    } catch (const platform::Exception&) {
    }
    try {
        SSPReadSmallImages(album, *harness->images, *harness->view);
    } catch (const platform::Exception&) {
    }
    const TSSPImageFileList& list = SSPImageFileList();
    for (int i = 0; i < list.Count(); ++i) {
        try {
            SSPReadLargeImage(album, list.Get(i), *harness->image);
        } catch (const platform::Exception&) {
        }
    }
    return 0;
}
