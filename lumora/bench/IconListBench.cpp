// Icon extractor speed, run by hand (not a test):
//   icon_list_bench [icons]
// Writes a library with that many icons and with an eighth of them, lists each in the icon extractor's window
// (shown offscreen) and prints the time per icon of both. Listing must cost the same per icon for a long file as
// for a short one, so the ratio of the two should stay near 1.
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
#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

double SecondsPerIcon(TFormExtractIco& form, const QString& file, int icons) {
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
    const int refused = ReadBenchArguments(
        argc, argv, "icon_list_bench",
        {{"icons", &icons, 8, 65535, "icons in the larger library; the smaller one has an eighth of them"}},
        "Lists both libraries in the icon extractor's window (offscreen) and prints the time per icon of each.\n"
        "per icon, many / few: the larger list's time per icon over the smaller one's; near 1 means the cost\n"
        "per icon does not grow with the count, larger is worse.\n");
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
    const double few = SecondsPerIcon(form, small, icons / 8);
    const double many = SecondsPerIcon(form, large, icons);
    std::printf("%6d icons: %.3f ms per icon\n", icons / 8, 1000 * few);
    std::printf("%6d icons: %.3f ms per icon (%.1f s in all)\n", icons, 1000 * many, many * icons);
    std::printf("per icon, many / few: %.2f\n", many / few);
    return 0;
}
