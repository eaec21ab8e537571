#pragma once
// Test helper: BMP files as other programs write them, run-length streams that step, careless or hostile
// run-length files, and what loading a picture gave, for the tests and the fuzz target's seeds.
#include "Exceptions.h"
#include "Graphics.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <typeinfo>

inline void Put16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

// A BMP file as other programs write them: headerSize 12 (OS/2), 40, 108 (V4) or 124 (V5); table is the
// palette or the masks that follow the header; pixels are the rows as stored.
inline QByteArray MakeBmp(int headerSize, int width, int height, int bits, int compression, const QByteArray& table,
                          const QByteArray& pixels, quint32 alphaMask = 0) {
    QByteArray header;
    Put32(header, quint32(headerSize));
    if (headerSize == 12) {
        Put16(header, width);
        Put16(header, height);
        Put16(header, 1);
        Put16(header, bits);
    } else {
        Put32(header, quint32(width));
        Put32(header, quint32(height));
        Put16(header, 1);
        Put16(header, bits);
        Put32(header, quint32(compression));
        Put32(header, quint32(pixels.size()));
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, bits <= 8 ? quint32(table.size() / 4) : 0);  // colours used
        Put32(header, 0);
        if (headerSize >= 108) {
            const bool masks = compression == 3;
            Put32(header, masks ? 0x00FF0000u : 0);
            Put32(header, masks ? 0x0000FF00u : 0);
            Put32(header, masks ? 0x000000FFu : 0);
            Put32(header, alphaMask);
            Put32(header, 0x73524742u);  // 'sRGB'
            header.append(QByteArray(36 + 12, '\0'));
            if (headerSize == 124) header.append(QByteArray(16, '\0'));
        }
    }
    QByteArray file("BM");
    Put32(file, quint32(14 + header.size() + table.size() + pixels.size()));
    Put32(file, 0);
    Put32(file, quint32(14 + header.size() + table.size()));
    return file + header + table + pixels;
}

// Palette entries blue, green, red, 0.
inline const QByteArray kPalette = Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});  // red green blue white

// Run-length streams that move with steps ("00 02 dx dy"), which may make a stream longer than any bound its
// header implies. Palette indices come from (x + y) % 3 + 1, so the pixels a step skips (index 0) stand out.
enum class Recipe {
    RunThenStep,        // "01 v" then a step of one pixel, all along each row
    AbsoluteThenStep,   // an absolute run of three pixels, then a step of one pixel
    EmptyStepsFirst,    // RunThenStep, each row led by 100 steps that move nothing
};

inline int IndexAt(int x, int y) { return (x + y) % 3 + 1; }

// The stream, bottom row first as the file holds it; y in IndexAt counts rows from the top.
inline QByteArray SteppingStream(Recipe recipe, int bits, int width, int height) {
    QByteArray s;
    const auto put = [&s](std::initializer_list<int> values) {
        for (int v : values) s.append(char(v));
    };
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        if (recipe == Recipe::EmptyStepsFirst)
            for (int i = 0; i < 100; ++i) put({0, 2, 0, 0});
        if (recipe == Recipe::AbsoluteThenStep) {
            for (int x = 0; x + 3 < width + 1; x += 4) {
                const int a = IndexAt(x, y), b = IndexAt(x + 1, y), c = IndexAt(x + 2, y);
                if (bits == 8) put({0, 3, a, b, c, 0});  // padded to a whole word
                else put({0, 3, a << 4 | b, c << 4});
                put({0, 2, 1, 0});
            }
        } else {
            for (int x = 0; x < width; x += 2) {
                put({1, bits == 8 ? IndexAt(x, y) : IndexAt(x, y) << 4});
                put({0, 2, 1, 0});
            }
        }
        put({0, 0});
    }
    put({0, 1});
    return s;
}

// A run-length file as a careless or hostile writer might make it: any header kind and palette size, a stream
// of every code (runs past the row, steps past the picture, absolute runs with and without their padding,
// stray ends), sometimes cut short, led by thousands of steps that move nothing, or followed by junk, and a
// pixel offset that may lie before the palette's end, past the file's end or beyond 2 GiB.
inline QByteArray RandomRunLengthFile(QRandomGenerator& random) {
    const auto below = [&random](int n) { return int(random.bounded(n)); };
    const int bits = below(2) ? 8 : 4;
    const int width = 1 + below(24), height = 1 + below(12);
    const int headerSizes[] = {40, 40, 108, 124};
    const int colours = below(4) == 0 ? 1 + below(bits == 8 ? 256 : 16) : (bits == 8 ? 8 : 16);
    QByteArray palette;
    for (int i = 0; i < colours; ++i) palette += Bytes({i * 7 & 0xFF, i * 13 & 0xFF, i * 29 & 0xFF, 0});

    QByteArray stream;
    const auto put = [&stream](std::initializer_list<int> values) {
        for (int v : values) stream.append(char(v));
    };
    if (below(20) == 0)
        for (int i = 0; i < 20000; ++i) put({0, 2, 0, 0});
    const int codes = below(40);
    for (int i = 0; i < codes; ++i) {
        switch (below(9)) {
        case 0: case 1: case 2: put({1 + below(width + 4), below(256)}); break;
        case 3: put({0, 0}); break;
        case 4: put({0, 1}); break;
        case 5: put({0, 2, below(4) ? below(3) : below(256), below(4) ? below(2) : below(256)}); break;
        case 6: {
            const int n = 3 + below(width + 2);
            put({0, n});
            const int bytes = bits == 8 ? n : (n + 1) / 2;
            for (int b = 0; b < bytes; ++b) put({below(256)});
            if (bytes % 2 && below(4)) put({0});
            break;
        }
        case 7: put({below(256)}); break;
        default: put({1 + below(255), below(16)}); break;
        }
    }
    if (below(4) == 0) stream.chop(below(int(std::min<qsizetype>(stream.size(), 3)) + 1));
    if (below(8) == 0)
        for (int i = 0; i < 40; ++i) put({below(256)});

    QByteArray file = MakeBmp(headerSizes[below(4)], width, below(5) ? height : -height, bits, bits == 8 ? 1 : 2,
                              palette, stream);
    const quint32 tableEnd = quint32(file.size() - stream.size());
    quint32 offset = tableEnd;
    switch (below(8)) {
    case 0: offset = tableEnd + quint32(below(8)); break;                   // a gap, maybe past the end
    case 1: offset = quint32(file.size()) + quint32(below(3)); break;       // at the end or just past it
    case 2: offset = quint32(below(int(tableEnd))); break;                  // inside the headers
    case 3: offset = 2147483000u; break;                                    // far past the end
    case 4: offset = 0x80000000u + quint32(below(1000)); break;             // negative as a signed offset
    default: break;
    }
    for (int i = 0; i < 4; ++i) file[10 + i] = char(offset >> (8 * i) & 0xFF);
    return file;
}

// What loading gave: the picture with its depth, or the error's kind and text.
inline QString LoadOutcome(const std::function<void(platform::TBitmap&)>& load, platform::TBitmap& bitmap) {
    try {
        load(bitmap);
        const QImage& image = bitmap.Image();
        return QString("%1x%2 depth %3 digest %4")
            .arg(image.width())
            .arg(image.height())
            .arg(int(bitmap.PixelFormat()))
            .arg(qHash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())));
    } catch (const platform::Exception& e) {
        return QString::fromLatin1(typeid(e).name()) + ": " + e.Message();
    }
}
