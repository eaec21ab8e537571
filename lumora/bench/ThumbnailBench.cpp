// Thumbnail build speed, run by hand (not a test):
//   thumbnail_bench [pictures [width [height [rounds]]]]   (positional; defaults 20 4000 3000 3)
// Writes that many photo-like JPEG files into a temporary folder, opens it in the browse window (offscreen)
// and times the build; then times a bare libjpeg-turbo full-size decode of the same files, read into memory
// first, with the same decoder settings into one reused buffer. The ratio of the two is the builder's
// overhead over decoding; absolute times on shared machines move too much to mean anything alone. Many tiny
// pictures (thumbnail_bench 500 8 8 1, then 4000 8 8 1) measure the list instead: the time per picture should not
// grow with the count.
#include "Application.h"
#include "BenchArguments.h"
#include "Dialogs.h"
#include "FileSystem.h"
#include "Jpeg.h"
#include "UnitFormBrowse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

using namespace platform;

namespace {

// Smooth shading with fine grain, which compresses about as a photograph does.
TBitmap PhotoLike(int width, int height, int seed) {
    TBitmap b(width, height);
    unsigned state = 2166136261u ^ unsigned(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28) - 8;
            const double fx = double(x) / width, fy = double(y) / height;
            p[0] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(6.0 * fx + seed) * fy) + grain, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(128 + 90 * std::cos(9.0 * fy - seed) * fx) + grain, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(60 + 150 * fx * fy) + grain, 0, 255));
        }
    }
    return b;
}

// The decoder as the picture class runs it, without anything around it.
void BareDecode(const QByteArray& data, std::vector<unsigned char>& buffer) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.do_block_smoothing = TRUE;
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&cinfo);
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) & ~size_t(3);
    buffer.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = buffer.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20, width = 4000, height = 3000, rounds = 3;
    const int refused = ReadBenchArguments(
        argc, argv, "thumbnail_bench",
        {{"pictures", &count, 1, 10000, "JPEG files written and opened as one folder"},
         {"width", &width, 8, 20000, "width of each picture in pixels"},
         {"height", &height, 8, 20000, "height of each picture in pixels"},
         {"rounds", &rounds, 1, 1000, "times both are measured; the best time of each is shown"}},
        "Times the browse window's thumbnail build of the folder (offscreen) and, as the baseline, a bare\n"
        "libjpeg-turbo full-size decode of the same files from memory. pictures/s: higher is faster.\n"
        "build / decode: the build's time over the bare decode's; 1.00 means the build costs no more than\n"
        "decoding, larger is slower.\n");
    if (refused >= 0) return refused;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv(kPlatformRootVariable, QFile::encodeName(root.path() + "/platform"));
    GuardedApplication app(argc, argv);
    ScriptedMessages messages;  // a box would mean a picture failed; it is counted, never shown

    std::printf("writing %d JPEG files of %d x %d ...\n", count, width, height);
    const QString folder = root.path() + "/pictures";
    QDir().mkpath(folder);
    std::vector<QByteArray> files;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        TJPEGImage jpeg;
        jpeg.Assign(PhotoLike(width, height, i));
        const QString path = folder + QString::asprintf("/p%04d.jpg", i);
        jpeg.SaveToFile(path);
        files.push_back(jpeg.Data());
        bytes += jpeg.Data().size();
    }
    std::printf("average file %.1f KB\n", double(bytes) / count / 1024.0);

    TFormBrowse form;
    FormBrowse = &form;
    // Shown as the program shows it: a list that is on screen is laid out, a hidden one is not.
    form.showMaximized();
    QCoreApplication::processEvents();
    double bestBuild = 1e300, bestDecode = 1e300;
    std::vector<unsigned char> buffer;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        form.OpenFolder(folder);
        bestBuild = std::min(bestBuild, t.nsecsElapsed() / 1e9);
        if (form.ImageList1->Count() != count || !messages.Shown().empty()) {
            std::fprintf(stderr, "the build made %d tiles and showed %zu boxes\n", form.ImageList1->Count(),
                         messages.Shown().size());
            return 1;
        }
        t.restart();
        for (const QByteArray& f : files) BareDecode(f, buffer);
        bestDecode = std::min(bestDecode, t.nsecsElapsed() / 1e9);
    }

    std::printf("thumbnail build: %.1f pictures/s (%.1f ms per picture)\n", count / bestBuild, 1000 * bestBuild / count);
    std::printf("bare decode:     %.1f pictures/s (%.1f ms per picture)\n", count / bestDecode, 1000 * bestDecode / count);
    std::printf("build / decode:  %.2f  (best of %d rounds; the build's time over the bare decode's, larger is slower)\n",
                bestBuild / bestDecode, rounds);
    return 0;
}
