// Writes small valid pictures into <folder>/jpeg and <folder>/bmp as a starting corpus for the fuzz targets.
#include "Graphics.h"
#include "Jpeg.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + "/jpeg");
    QDir().mkpath(root + "/bmp");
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
    return 0;
}
