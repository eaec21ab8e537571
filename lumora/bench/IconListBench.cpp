// Icon extractor speed, run by hand (not a test):
//   icon_list_bench [icons [rounds]]
// Writes a library with that many icons and with an eighth of them, lists each in the icon extractor's window
// (shown offscreen, the list emptied first) once to warm up and then in turn for some rounds, and prints the best
// time per icon of both. Listing costs the same per icon for a long file as for a short one, so the ratio of the
// two stays near 1, below it where what a listing pays once weighs on the short file.
#include "Application.h"
#include "BenchArguments.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "PeBuilder.h"
#include "Progress.h"
#include "UnitFormExtractIco.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

double SecondsPerIcon(TFormExtractIco& form, const QString& file, int icons) {
    // Each listing first empties the list that the other library left, at a cost that grows with that list's
    // length and would weigh eight times as much on each icon of the smaller library: it is done untimed.
    form.ListView1->Clear();
    form.ImageList1->Clear();
    QCoreApplication::processEvents();
    TNullProgress bar;
    QElapsedTimer t;
    t.start();
    form.LoadIcons(file, bar);
    QCoreApplication::processEvents();  // the layout and the painting that follow
    const double seconds = t.nsecsElapsed() / 1e9;
    if (form.ListView1->Count() != icons) {
        std::fprintf(stderr, "listed %d icons of %d\n", form.ListView1->Count(), icons);
        std::exit(1);
    }
    return seconds / icons;
}

}  // namespace

int main(int argc, char** argv) {
    int icons = 8000;
    int rounds = 7;
    const int refused = ReadBenchArguments(
        argc, argv, "icon_list_bench",
        {{"icons", &icons, 8, 65535, "icons in the larger library; the smaller one has an eighth of them"},
         {"rounds", &rounds, 1, 1000, "listings of each library, in turn, after one warm-up listing of each"}},
        "Lists both libraries in the icon extractor's window (offscreen), each into an emptied list (emptying\n"
        "the other library's list is not timed), and prints the best time per icon of each.\n"
        "per icon, many / few: the larger list's time per icon over the smaller one's. Near 1 means the cost per\n"
        "icon does not grow with the count; one run moves by up to 0.1 on a busy machine. Below 1 where what each\n"
        "listing pays once (opening the file, painting the window) weighs on a small library's few icons.\n"
        "Somewhat above 1 where the larger file no longer fits the processor's cache while its icons are\n"
        "decoded (about 0.3 us per icon with a 32 MB cache). The window reads each file into the memory it read\n"
        "the last one into: the warm-up listing of the larger file pays for taking that memory from the system.\n");
    if (refused >= 0) return refused;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv(kPlatformRootVariable, QFile::encodeName(root.path() + "/platform"));
    GuardedApplication app(argc, argv);

    const auto write = [&](int n) {
        PeBuilder pe;
        for (int i = 0; i < n; ++i) pe.Icon({PeBuilder::Solid(32, 32, qRgb(i * 7 % 256, i % 256, 128))});
        const QString path = root.filePath(QStringLiteral("icons%1.dll").arg(n));
        WriteFileBytes(path, pe.Build(true));
        return path;
    };
    const QString small = write(icons / 8), large = write(icons);

    TFormExtractIco form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    // The first listing of each also pays for what the process does once (the window's first layout, the
    // style's caches, the memory the file and the tiles take); the best of several in turn is what a listing
    // costs.
    SecondsPerIcon(form, small, icons / 8);
    SecondsPerIcon(form, large, icons);
    double few = 1e9, many = 1e9;
    for (int i = 0; i < rounds; ++i) {
        few = std::min(few, SecondsPerIcon(form, small, icons / 8));
        many = std::min(many, SecondsPerIcon(form, large, icons));
    }
    std::printf("best of %d listings each, after one warm-up listing of each\n", rounds);
    std::printf("%6d icons: %.3f ms per icon\n", icons / 8, 1000 * few);
    std::printf("%6d icons: %.3f ms per icon (%.2f s in all)\n", icons, 1000 * many, many * icons);
    std::printf("per icon, many / few: %.2f\n", many / few);
    return 0;
}
