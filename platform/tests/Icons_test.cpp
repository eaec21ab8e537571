// Icons of PE files, drawn on a white tile, and ".ico" files; fixtures come from PeBuilder.
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "Icons.h"
#include "PeBuilder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace platform;

namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// A 32 x 32 white tile with the icon drawn at (0, 0), as the icon extractor paints it.
TBitmap Tile(const TIcon& icon) {
    TBitmap tile(32, 32);
    tile.Canvas().Brush.Color = clWhite;
    tile.Canvas().FillRect(QRect(0, 0, 32, 32));
    DrawIcon(tile, 0, 0, icon);
    return tile;
}

TIcon IconOf(const QByteArray& pe, int index) {
    return TPeIconReader(reinterpret_cast<const uchar*>(pe.constData()), pe.size()).Icon(index);
}
int CountOf(const QByteArray& pe) {
    return TPeIconReader(reinterpret_cast<const uchar*>(pe.constData()), pe.size()).Count();
}

}  // namespace

TEST(PeIcons, IconsInResourceOrderDrawnOverWhiteWhereTransparent) {
    PeBuilder pe;
    // Each icon is transparent (mask set, colour black) on its left half.
    const auto leftHalf = [](int x, int) { return x < 16; };
    const auto colour = [](QRgb c) { return [c](int x, int) { return x < 16 ? (c & 0xFF000000u) : c; }; };
    pe.Icon({PeBuilder::Dib(32, 32, 24, colour(kRed), leftHalf)});
    pe.Icon({PeBuilder::Dib(32, 32, 4, [](int x, int y) { return x < 16 ? 0xFF000000u : y < 10 ? kGreen : kBlue; },
                            leftHalf)});
    pe.Icon({PeBuilder::Dib(32, 32, 32, colour(kBlue & 0x00FFFFFF), leftHalf)});  // alpha 0 everywhere
    QTemporaryDir dir;
    const QString path = dir.filePath("three.dll");
    WriteFileBytes(path, pe.Build(true));

    ASSERT_EQ(ExtractIconCount(path), 3);
    TBitmap red = Tile(ExtractIcon(path, 0));
    EXPECT_EQ(red.Canvas().Pixel(20, 5), clRed);
    EXPECT_EQ(red.Canvas().Pixel(3, 5), clWhite);
    TBitmap second = Tile(ExtractIcon(path, 1));
    EXPECT_EQ(second.Canvas().Pixel(20, 5), clLime);
    EXPECT_EQ(second.Canvas().Pixel(20, 31), clBlue);
    EXPECT_EQ(second.Canvas().Pixel(0, 31), clWhite);
    // Alpha values all zero: the mask decides, as for icons without alpha.
    TBitmap third = Tile(ExtractIcon(path, 2));
    EXPECT_EQ(third.Canvas().Pixel(31, 0), clBlue);
    EXPECT_EQ(third.Canvas().Pixel(0, 0), clWhite);

    EXPECT_TRUE(ExtractIcon(path, 3).Empty());
    EXPECT_TRUE(ExtractIcon(path, -1).Empty());
}

TEST(PeIcons, BestImageForTheIconSizeScaledTo32) {
    PeBuilder pe;
    pe.Icon({PeBuilder::Solid(16, 16, kRed), PeBuilder::Solid(32, 32, kGreen, 4), PeBuilder::Solid(32, 32, kBlue),
             PeBuilder::Solid(48, 48, kRed)});
    pe.Icon({PeBuilder::Solid(48, 48, kGreen)});
    QImage big(256, 256, QImage::Format_ARGB32);
    big.fill(qRgba(255, 0, 0, 128));
    pe.Icon({PeBuilder::Png(big)});
    const QByteArray file = pe.Build();

    const TIcon blue = IconOf(file, 0);
    ASSERT_FALSE(blue.Empty());
    EXPECT_EQ(blue.Colour.size(), QSize(32, 32));
    EXPECT_EQ(Tile(blue).Canvas().Pixel(31, 31), clBlue) << "same size: the deeper image wins";
    const TIcon scaled = IconOf(file, 1);
    EXPECT_EQ(scaled.Colour.size(), QSize(32, 32));
    EXPECT_EQ(Tile(scaled).Canvas().Pixel(31, 31), clLime);
    // Half-transparent red over white.
    const TIcon png = IconOf(file, 2);
    ASSERT_FALSE(png.Empty());
    EXPECT_EQ(png.Colour.size(), QSize(32, 32));
    EXPECT_EQ(Tile(png).Canvas().Pixel(10, 10), RGB(255, 127, 127));
}

TEST(PeIcons, MaskBitWithColourInvertsTheBackground) {
    PeBuilder pe;
    pe.Icon({PeBuilder::Dib(32, 32, 24, [](int, int) { return kRed; }, [](int, int) { return true; })});
    EXPECT_EQ(Tile(IconOf(pe.Build(), 0)).Canvas().Pixel(4, 4), RGB(0, 255, 255));
}

TEST(PeIcons, DamagedFilesGiveFewerOrEmptyIconsNeverACrash) {
    PeBuilder good;
    good.Icon({PeBuilder::Solid(32, 32, kRed)}).Icon({PeBuilder::Solid(32, 32, kGreen)});
    const QByteArray whole = good.Build();
    ASSERT_EQ(CountOf(whole), 2);

    auto patched = [](int offset, QByteArray bytes) {
        PeBuilder pe;
        pe.Icon({PeBuilder::Solid(32, 32, kRed)}).Icon({PeBuilder::Solid(32, 32, kGreen)});
        pe.patch = [=](QByteArray& rs) { rs.replace(offset, bytes.size(), bytes); };
        return pe.Build();
    };
    auto put32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // Resource section layout of PeBuilder with two one-image icons: root at 0, RT_ICON directory at 32,
    // RT_GROUP_ICON directory at 64, language directories from 96, data entries from 192 (images, then groups),
    // the two images' data from 256, then the groups' data.
    const int group1 = 256 + 2 * (40 + 32 * 96 + 32 * 4);
    struct Case {
        const char* what;
        QByteArray file;
        int count;
        bool firstEmpty;
    } cases[] = {
        {"not a program", QByteArray("just some text, not MZ"), 0, true},
        {"empty", QByteArray(), 0, true},
        {"cut inside the headers", whole.left(0x100), 0, true},
        {"cut inside the icon data", whole.left(0x200 + 300), 2, true},
        {"PE header offset past the end", QByteArray(whole).replace(0x3C, 4, put32(0x7FFFFFF0)), 0, true},
        {"resource table outside every section", QByteArray(whole).replace(0x44 + 20 + 96 + 16, 4, put32(0x9000)), 0, true},
        {"root directory claiming 65535 entries", patched(14, QByteArray("\xFF\xFF", 2)), 0, true},
        {"group data entry pointing far away", patched(192 + 16 * 2, put32(0xFFFFFFF0)), 2, true},
        {"image data size beyond the section", patched(192 + 4, put32(0x7FFFFFFF)), 2, true},
        {"language directory looping to the root", patched(64 + 16 + 4, put32(0x80000000u)), 2, true},
        {"group that is no group", patched(group1 + 2, QByteArray("\x02\x00", 2)), 2, true},
        {"group naming a missing image", patched(group1 + 6 + 12, QByteArray("\x09\x00", 2)), 2, true},
        {"image width of a million pixels", patched(256 + 4, put32(1000000)), 2, true},
        {"group claiming 65535 images", patched(group1 + 4, QByteArray("\xFF\xFF", 2)), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountOf(c.file), c.count);
        EXPECT_EQ(IconOf(c.file, 0).Empty(), c.firstEmpty);
        IconOf(c.file, 1);
    }
    EXPECT_FALSE(IconOf(patched(256 + 4, put32(1000000)), 1).Empty()) << "one damaged icon spoils only itself";
}

TEST(PeIcons, RepeatedIconGroupTypesCountOnceAndGroupsStopAt65535) {
    struct Case {
        int typeRepeats, nameRepeats, count;
    } cases[] = {{64, 1, 2}, {64, 64, 128}, {1, 40000, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typeRepeats << " type entries x " << c.nameRepeats);
        PeBuilder pe;
        pe.Icon({PeBuilder::Solid(32, 32, kRed)}).Icon({PeBuilder::Solid(32, 32, kGreen)});
        pe.groupTypeRepeats = c.typeRepeats;
        pe.groupNameRepeats = c.nameRepeats;
        const QByteArray file = pe.Build(true);
        ASSERT_EQ(CountOf(file), c.count);
        // Copies of a name lead to the same group: red, green, red, ...
        EXPECT_EQ(Tile(IconOf(file, c.count - 1)).Canvas().Pixel(5, 5), (c.count - 1) % 2 ? clLime : clRed);
    }
}

namespace {

bool SameIcon(const TIcon& a, const TIcon& b) { return a.Colour == b.Colour && a.Mask == b.Mask && a.Alpha == b.Alpha; }

// The icons read from the file alone against those read into a buffer that earlier files were read into.
void ExpectSameIconsThroughTheBuffer(const QString& path, QByteArray& buffer) {
    const TIconFile alone(path);
    const TIconFile shared(path, buffer);
    ASSERT_EQ(shared.Count(), alone.Count());
    for (int i = -1; i <= alone.Count(); ++i) EXPECT_TRUE(SameIcon(shared.Icon(i), alone.Icon(i))) << "icon " << i;
}

}  // namespace

// One buffer read into again and again holds each file as it is, whatever the files before it held: generated
// programs whole, cut short (after the whole file, so that its bytes are still in the buffer) and with bytes
// overwritten, then files that cannot be read at all.
TEST(PeIcons, FilesReadIntoOneBufferGiveTheIconsOfEachAlone) {
    QTemporaryDir dir;
    quint32 seed = 12345;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const auto image = [&]() -> PeBuilder::Image {
        const QRgb colour = qRgba(int(next(256)), int(next(256)), int(next(256)), int(next(256)));
        const int side = int(8 + next(57));
        switch (next(4)) {
        case 0: return PeBuilder::Solid(side, side, colour);
        case 1: return PeBuilder::Dib(side, side, 4, [=](int x, int y) { return (x + y) % 3 ? colour : kBlue; });
        case 2: return PeBuilder::Dib(side, side, 32, [=](int x, int) { return x % 2 ? colour : 0u; },
                                      [](int, int y) { return y < 4; });
        default: {
            QImage picture(side, side, QImage::Format_ARGB32);
            picture.fill(colour);
            return PeBuilder::Png(picture);
        }
        }
    };
    QByteArray buffer;
    int listed = 0;
    for (int program = 0; program < 60; ++program) {
        PeBuilder pe;
        for (int group = 0, groups = int(next(7)); group < groups; ++group) {
            std::vector<PeBuilder::Image> images;
            for (int i = 0, n = int(1 + next(3)); i < n; ++i) images.push_back(image());
            pe.Icon(images);
        }
        const QByteArray whole = pe.Build(next(2) == 1);
        QByteArray overwritten = whole;
        for (int i = 0, n = int(1 + next(8)); i < n; ++i) overwritten[qsizetype(next(quint32(whole.size())))] = char(next(256));
        for (const QByteArray& bytes : {whole, whole.left(qsizetype(next(quint32(whole.size())))), overwritten}) {
            const QString path = dir.filePath(QStringLiteral("p%1.dll").arg(listed++));
            WriteFileBytes(path, bytes);
            SCOPED_TRACE(path.toStdString());
            ExpectSameIconsThroughTheBuffer(path, buffer);
        }
    }

    // A program too large to be read, though its first bytes are whole (a hole takes no disk), a FIFO that
    // must not be waited on, a folder, a missing file: no icons either way, and a file after them still reads.
    PeBuilder pe;
    pe.Icon({PeBuilder::Solid(32, 32, kRed)}).Icon({PeBuilder::Solid(32, 32, kGreen)});
    const QString tooLarge = dir.filePath("large.dll"), fifo = dir.filePath("pipe.dll"), last = dir.filePath("last.dll");
    WriteFileBytes(tooLarge, pe.Build(true));
    ASSERT_TRUE(QFile::resize(tooLarge, TIconFile::kMaxFileBytes + 1));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    WriteFileBytes(last, pe.Build(true));
    const platform_test::Deadline deadline(20);
    for (const QString& path : {last, tooLarge, fifo, dir.path(), dir.filePath("missing.dll"), last}) {
        SCOPED_TRACE(path.toStdString());
        ExpectSameIconsThroughTheBuffer(path, buffer);
        EXPECT_EQ(TIconFile(path, buffer).Count(), path == last ? 2 : 0);
    }
}

TEST(PeIcons, MissingFilesAndFoldersHaveNoIcons) {
    QTemporaryDir dir;
    EXPECT_EQ(ExtractIconCount(dir.filePath("missing.exe")), 0);
    EXPECT_EQ(ExtractIconCount(dir.path()), 0);
    EXPECT_TRUE(ExtractIcon(dir.path(), 0).Empty());
}

TEST(IcoFile, OpaqueTwentyFourBitIconThatReadsBack) {
    TBitmap tile(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tile.Canvas().SetPixel(x, y, RGB(x * 8, y * 8, 100));
    const QByteArray bytes = IconFileBytes(tile);
    EXPECT_EQ(bytes.left(8), QByteArray("\0\0\1\0\1\0\x20\x20", 8));
    EXPECT_EQ(bytes.size(), 22 + 40 + 32 * 96 + 32 * 4);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "ICO"));
    ASSERT_EQ(back.size(), QSize(32, 32));
    EXPECT_EQ(back.pixel(5, 9), qRgb(40, 72, 100));
    EXPECT_EQ(qAlpha(back.pixel(0, 0)), 255);

    EXPECT_THROW(IconFileBytes(TBitmap(257, 4)), EInvalidGraphic);
    QTemporaryDir dir;
    EXPECT_THROW(SaveIconToFile(tile, dir.filePath("no/such/folder/a.ico")), EFCreateError);
}
