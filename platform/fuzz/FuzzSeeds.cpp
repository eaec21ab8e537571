// Writes small valid pictures into <folder>/jpeg and <folder>/bmp, and programs with icons into <folder>/pe, as
// a starting corpus for the fuzz targets.
#include "BmpFiles.h"
#include "FileBytes.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "PeBuilder.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // The folder argument is decoded with the local 8-bit encoding, in which command-line bytes
    // arrive.
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + "/jpeg");
    QDir().mkpath(root + "/bmp");
    // Besides 1x1, the sizes include widths and heights that are not multiples of 8, so the seeds
    // cover more than the plain case.
    const int sizes[][2] = {{1, 1}, {8, 8}, {17, 9}, {33, 64}};
    for (const auto& s : sizes) {
        platform::TBitmap b(s[0], s[1]);
        for (int y = 0; y < s[1]; ++y)
            for (int x = 0; x < s[0]; ++x) b.Canvas().SetPixel(x, y, platform::RGB(x * 40, y * 20, (x + y) * 8));
        const QString name = QString("%1x%2").arg(s[0]).arg(s[1]);
        b.SaveToFile(root + "/bmp/" + name + ".bmp");
        platform::TJPEGImage jpeg;
        jpeg.SetCompressionQuality(75);
        jpeg.Assign(b);
        jpeg.SaveToFile(root + "/jpeg/" + name + ".jpg");
    }
    // Run-length pictures: streams that step over pixels, and careless or hostile ones of every kind of code.
    for (const Recipe recipe : {Recipe::RunThenStep, Recipe::AbsoluteThenStep, Recipe::EmptyStepsFirst}) {
        for (const int bits : {4, 8}) {
            // At 4 bits the palette is extended by 12 zeroed entries of 4 bytes each.
            const QByteArray palette = bits == 8 ? kPalette : kPalette + QByteArray(12 * 4, '\0');
            // One file is written for each recipe and depth, named rle<bits>-<recipe number>.bmp.
            platform::WriteFileBytes(root + QString("/bmp/rle%1-%2.bmp").arg(bits).arg(int(recipe)),
                                     MakeBmp(40, 12, 5, bits, bits == 8 ? 1 : 2, palette, SteppingStream(recipe, bits, 12, 5)));
        }
    }
    // The fixed seed 1 makes every run write the same eight random files.
    QRandomGenerator random(1);
    for (int i = 0; i < 8; ++i)
        platform::WriteFileBytes(root + QString("/bmp/rle-random%1.bmp").arg(i), RandomRunLengthFile(random));
    QDir().mkpath(root + "/pe");
    PeBuilder pe;
    // This program gets two icon groups: the first holds solid 16- and 32-pixel images, and the
    // second holds a DIB whose red, green and alpha come from the position (alpha is x*8).
    pe.Icon({PeBuilder::Solid(16, 16, 0xFFFF0000), PeBuilder::Solid(32, 32, 0xFF00FF00, 4)});
    pe.Icon({PeBuilder::Dib(32, 32, 32, [](int x, int y) { return qRgba(x * 8, y * 8, 0, x * 8); })});
    platform::WriteFileBytes(root + "/pe/two.exe", pe.Build());
    // A 48x48 picture, all blue at alpha 200, becomes a PNG icon in a second file.
    QImage png(48, 48, QImage::Format_ARGB32);
    png.fill(qRgba(0, 0, 255, 200));
    PeBuilder withPng;
    withPng.Icon({PeBuilder::Png(png)});
    platform::WriteFileBytes(root + "/pe/png.dll", withPng.Build(true));
    return 0;
}
