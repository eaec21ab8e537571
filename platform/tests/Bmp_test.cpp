#include "Bmp.h"
#include "BmpFiles.h"
#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "Graphics.h"
#include "UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using namespace platform_test;

namespace {

TColor At(TBitmap& b, int x, int y) { return b.Canvas().Pixel(x, y); }

::testing::AssertionResult Near(TColor actual, TColor expected, int tolerance) {
    if (std::abs(GetRValue(actual) - GetRValue(expected)) <= tolerance &&
        std::abs(GetGValue(actual) - GetGValue(expected)) <= tolerance &&
        std::abs(GetBValue(actual) - GetBValue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QString::number(actual, 16).toStdString() << " is not "
                                         << QString::number(expected, 16).toStdString();
}

}  // namespace

// Every depth and header kind, each a 2 x 2 picture: top row red, green; bottom row blue, white.
TEST(BmpRead, ReadsEveryDepthAndHeaderAsTwentyFourBits) {
    struct Case {
        const char* name;
        QByteArray file;
        int bits;
        TPixelFormat format;
        int tolerance = 0;  // 5-bit channels come out shifted, as the platform shows them (31 -> 248)
    };
    const QByteArray bgr24 = Bytes({255, 0, 0, 255, 255, 255, 0, 0,  // bottom row: blue, white, padding
                                    0, 0, 255, 0, 255, 0, 0, 0});    // top row: red, green, padding
    const QByteArray bgr24TopDown = bgr24.mid(8) + bgr24.left(8);
    const QByteArray bgrx32 = Bytes({255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0});
    const QByteArray bgra32 = Bytes({255, 0, 0, 9, 255, 255, 255, 9, 0, 0, 255, 9, 0, 255, 0, 9});
    // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, white 0x7FFF.
    const QByteArray rgb555 = Bytes({0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03});
    // 5-6-5 with masks: red 0xF800, green 0x07E0, blue 0x001F, white 0xFFFF.
    const QByteArray rgb565 = Bytes({0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07});
    QByteArray masks565;
    Put32(masks565, 0xF800);
    Put32(masks565, 0x07E0);
    Put32(masks565, 0x001F);
    const QByteArray pal8 = Bytes({2, 3, 0, 0, 0, 1, 0, 0});  // indices per row, padded to 4
    const QByteArray pal4 = Bytes({0x23, 0, 0, 0, 0x01, 0, 0, 0});
    const QByteArray rle8 = Bytes({1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1});  // runs of one, row by row, then the end
    const QByteArray rle4 = Bytes({1, 0x20, 1, 0x30, 0, 0, 1, 0x00, 1, 0x10, 0, 1});
    QByteArray os2Palette(256 * 3, '\0');  // OS/2 files hold every colour of their depth, 3 bytes each
    for (int i = 0; i < 4; ++i) os2Palette.replace(3 * i, 3, kPalette.mid(4 * i, 3));

    const Case cases[] = {
        {"24-bit", MakeBmp(40, 2, 2, 24, 0, {}, bgr24), 24, TPixelFormat::pf24bit},
        {"24-bit top-down", MakeBmp(40, 2, -2, 24, 0, {}, bgr24TopDown), 24, TPixelFormat::pf24bit},
        {"32-bit", MakeBmp(40, 2, 2, 32, 0, {}, bgrx32), 32, TPixelFormat::pf32bit},
        {"16-bit 5-5-5", MakeBmp(40, 2, 2, 16, 0, {}, rgb555), 16, TPixelFormat::pf15bit, 7},
        {"16-bit 5-6-5 bit fields", MakeBmp(40, 2, 2, 16, 3, masks565, rgb565), 16, TPixelFormat::pf16bit, 7},
        {"8-bit", MakeBmp(40, 2, 2, 8, 0, kPalette, pal8), 8, TPixelFormat::pf8bit},
        {"4-bit", MakeBmp(40, 2, 2, 4, 0, kPalette, pal4), 4, TPixelFormat::pf4bit},
        {"RLE8", MakeBmp(40, 2, 2, 8, 1, kPalette, rle8), 8, TPixelFormat::pf8bit},
        {"RLE4", MakeBmp(40, 2, 2, 4, 2, kPalette, rle4), 4, TPixelFormat::pf4bit},
        {"OS/2 24-bit", MakeBmp(12, 2, 2, 24, 0, {}, bgr24), 24, TPixelFormat::pf24bit},
        {"OS/2 8-bit", MakeBmp(12, 2, 2, 8, 0, os2Palette, pal8), 8, TPixelFormat::pf8bit},
        {"V4 32-bit with alpha", MakeBmp(108, 2, 2, 32, 3, {}, bgra32, 0xFF000000u), 32, TPixelFormat::pf32bit},
        {"V5 24-bit", MakeBmp(124, 2, 2, 24, 0, {}, bgr24), 24, TPixelFormat::pf24bit},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b;
        ASSERT_NO_THROW(b.LoadFromBytes(c.file));
        ASSERT_EQ(b.Width(), 2);
        ASSERT_EQ(b.Height(), 2);
        EXPECT_EQ(b.Image().format(), QImage::Format_BGR888);
        EXPECT_EQ(b.PixelFormat(), c.format);
        EXPECT_TRUE(Near(At(b, 0, 0), clRed, c.tolerance));
        EXPECT_TRUE(Near(At(b, 1, 0), clLime, c.tolerance));
        EXPECT_TRUE(Near(At(b, 0, 1), clBlue, c.tolerance));
        EXPECT_TRUE(Near(At(b, 1, 1), clWhite, c.tolerance));

        const QString path = dir.filePath("p.bmp");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        f.close();
        EXPECT_EQ(BmpBitCount(path), c.bits);
        TBitmap fromFile;
        fromFile.LoadFromFile(path);
        EXPECT_EQ(fromFile.Image(), b.Image());
    }
}

TEST(BmpRead, OneBitPicture) {
    // 1-bit rows are padded to 4 bytes; pixel bits from the top bit. Palette: black, white.
    const QByteArray pixels = Bytes({0x40, 0, 0, 0, 0x80, 0, 0, 0});  // bottom row: white, black; top: black, white
    TBitmap b;
    b.LoadFromBytes(MakeBmp(40, 2, 2, 1, 0, Bytes({0, 0, 0, 0, 255, 255, 255, 0}), pixels));
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(At(b, 0, 0), clWhite);
    EXPECT_EQ(At(b, 1, 0), clBlack);
    EXPECT_EQ(At(b, 0, 1), clBlack);
    EXPECT_EQ(At(b, 1, 1), clWhite);
}

TEST(BmpRead, PixelsThatAnRleFileSkipsArePaletteColourZero) {
    // 4 x 4, only two pixels of the bottom row set, then end of bitmap: the rest must not be stale memory.
    TBitmap b;
    b.LoadFromBytes(MakeBmp(40, 4, 4, 8, 1, kPalette, Bytes({2, 3, 0, 1})));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(b, x, y), (y == 3 && x < 2) ? clWhite : clRed) << x << "," << y;
}

namespace {

// What the stream means, pixel by pixel: the palette colour each pixel should show.
TColor ExpectedAt(Recipe recipe, int x, int y) {
    static const TColor palette[] = {clRed, clLime, clBlue, clWhite};
    const bool skipped = recipe == Recipe::AbsoluteThenStep ? x % 4 == 3 : x % 2 == 1;
    return palette[skipped ? 0 : IndexAt(x, y)];
}

}  // namespace

// Steps cost four bytes and can move as little as nothing, so a valid stream has no length its header could
// bound: read from its file, such a picture shows every pixel as the whole file read into memory shows it.
TEST(BmpRead, RunLengthPicturesWithStepsReadFromTheirFileAsAWhole) {
    const struct {
        const char* name;
        Recipe recipe;
        int bits, width, height;
    } cases[] = {
        {"RLE8 640 x 480, a run of one then a step", Recipe::RunThenStep, 8, 640, 480},
        {"RLE4 640 x 480, a run of one then a step", Recipe::RunThenStep, 4, 640, 480},
        {"RLE8 100 x 3, three absolute pixels then a step", Recipe::AbsoluteThenStep, 8, 100, 3},
        {"RLE4 100 x 3, three absolute pixels then a step", Recipe::AbsoluteThenStep, 4, 100, 3},
        {"RLE8 640 x 480, three absolute pixels then a step", Recipe::AbsoluteThenStep, 8, 640, 480},
        {"RLE8 64 x 64, rows led by empty steps", Recipe::EmptyStepsFirst, 8, 64, 64},
        {"RLE4 64 x 64, rows led by empty steps", Recipe::EmptyStepsFirst, 4, 64, 64},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray palette = c.bits == 8 ? kPalette : kPalette + QByteArray(12 * 4, '\0');
        const QByteArray file =
            MakeBmp(40, c.width, c.height, c.bits, c.bits == 8 ? 1 : 2, palette, SteppingStream(c.recipe, c.bits, c.width, c.height));
        const QString path = dir.filePath("stepping.bmp");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(file), file.size());
        out.close();

        TBitmap fromFile, whole;
        ASSERT_NO_THROW(fromFile.LoadFromFile(path));
        ASSERT_NO_THROW(whole.LoadFromBytes(file));
        EXPECT_EQ(fromFile.Image(), whole.Image());
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) wrong += At(fromFile, x, y) != ExpectedAt(c.recipe, x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// The file is read through its own device, the bytes in memory through a buffer: every run-length file must
// give the same picture, or the same error, both ways.
TEST(BmpRead, RunLengthFilesReadFromTheirFileAsFromMemory) {
    QTemporaryDir dir;
    const QString path = dir.filePath("random.bmp");
    QRandomGenerator random(20261217);
    int pictures = 0;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray file = RandomRunLengthFile(random);
        // A new file each time: writing over an emptied one makes the file system flush it at every close.
        QFile::remove(path);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(file), file.size());
        out.close();
        TBitmap fromFile, fromMemory;
        const QString read = LoadOutcome([&](platform::TBitmap& b) { b.LoadFromFile(path); }, fromFile);
        const QString held = LoadOutcome([&](platform::TBitmap& b) { b.LoadFromBytes(file); }, fromMemory);
        ASSERT_EQ(read.toStdString(), held.toStdString()) << "file " << i << ": " << file.toHex().left(200).toStdString();
        if (read.contains("digest")) {
            ASSERT_EQ(fromFile.Image(), fromMemory.Image()) << "file " << i;
            ++pictures;
        }
    }
    // Most of them are pictures, so the comparison is of pixels rather than of errors.
    EXPECT_GT(pictures, 2000);
}

TEST(BmpRead, DamagedFilesRaiseAndLeaveTheBitmapUnchanged) {
    const QByteArray good = MakeBmp(40, 2, 2, 24, 0, {}, QByteArray(16, '\x40'));
    QByteArray wrongPlanes = good;
    wrongPlanes[26] = 2;
    QByteArray badHeaderSize = good;
    badHeaderSize[14] = 41;
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a BMP", QByteArray("GIF89a-------------------------------------------------------")},
        {"header only", good.left(30)},
        {"rows cut short", good.left(good.size() - 1)},
        {"palette cut short", MakeBmp(40, 2, 2, 8, 0, kPalette.left(8), QByteArray())},
        {"two planes", wrongPlanes},
        {"unknown header size", badHeaderSize},
        {"RLE8 on a 24-bit picture", MakeBmp(40, 2, 2, 24, 1, {}, QByteArray(16, '\0'))},
        {"zero width", MakeBmp(40, 0, 2, 24, 0, {}, QByteArray(16, '\0'))},
        {"zero height", MakeBmp(40, 2, 0, 24, 0, {}, QByteArray(16, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b(3, 1);
        b.Canvas().SetPixel(1, 0, clRed);
        const QImage before = b.Image().copy();
        EXPECT_THROW(b.LoadFromBytes(c.file), EInvalidGraphic);
        EXPECT_EQ(b.Image(), before);
    }
}

TEST(BmpRead, PictureTooLargeToHoldIsRefusedBeforeAllocating) {
    // An RLE header claiming 60000 x 60000 pixels (10 GB at 24 bits) in a few bytes.
    TBitmap b(1, 1);
    EXPECT_THROW(b.LoadFromBytes(MakeBmp(40, 60000, 60000, 8, 1, kPalette, Bytes({0, 1}))), EOutOfResources);
    EXPECT_EQ(b.Width(), 1);
}

TEST(BmpRead, LargePictureBeyondQtsOwnReaderLimitLoads) {
    // 6000 x 6000 needs 144 MB in the reader's 32-bit format, more than Qt's default limit of 128 MB.
    TBitmap big(6000, 6000);
    big.Canvas().SetPixel(5999, 0, clBlue);
    TBitmap b;
    ASSERT_NO_THROW(b.LoadFromBytes(big.SaveToBytes()));
    EXPECT_EQ(b.Width(), 6000);
    EXPECT_EQ(At(b, 5999, 0), clBlue);
    EXPECT_EQ(At(b, 0, 5999), clWhite);
}

TEST(BmpRead, FileErrors) {
    QTemporaryDir dir;
    TBitmap b;
    try {
        b.LoadFromFile(dir.filePath("missing.bmp"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + dir.filePath("missing.bmp"));
    }
    QDir(dir.path()).mkdir("folder.bmp");
    EXPECT_THROW(b.LoadFromFile(dir.filePath("folder.bmp")), EFOpenError);
    EXPECT_THROW(BmpBitCount(dir.filePath("missing.bmp")), EFOpenError);
}

namespace {

// An RLE8 picture of 700 rows in 258 bytes each, after a palette of 256 greys: absolute runs of 254 pixels
// (so that one of them lies across the stream's first 64 KiB), or runs of two pixels, 128 to a row.
QByteArray LongRle8(bool absolute) {
    QByteArray palette;
    for (int i = 0; i < 256; ++i) palette += Bytes({i, i, i, 0});
    QByteArray stream;
    for (int row = 0; row < 700; ++row) {
        if (absolute) {
            stream += Bytes({0, 254});
            for (int x = 0; x < 254; ++x) stream += char(x + row);
        } else {
            for (int x = 0; x < 256; x += 2) stream += Bytes({2, (x + row) & 0xFF});
        }
        stream += Bytes({0, 0});
    }
    stream += Bytes({0, 1});
    return MakeBmp(40, absolute ? 254 : 256, 700, 8, 1, palette, stream);
}

}  // namespace

// A file whose reads fail part-way is a read error wherever the failure falls, never a picture that is not
// valid, however Qt's reader takes the short data.
TEST(BmpRead, ReadErrorsRaiseStreamReadErrorAndLeaveTheBitmapUnchanged) {
    const QByteArray absolute = LongRle8(true), runs = LongRle8(false);
    const qint64 pixels = 14 + 40 + 256 * 4;
    // The row whose absolute run holds bytes 65536 to 65540 of the file.
    const qint64 straddling = pixels + (65536 - pixels) / 258 * 258;
    ASSERT_LT(straddling + 2, 65536);
    ASSERT_GT(straddling + 2 + 254, 65540);
    QByteArray rows24;
    for (int i = 0; i < 100 * 100 * 3; ++i) rows24 += char(i * 7);
    const QByteArray direct = MakeBmp(40, 100, 100, 24, 0, {}, rows24);

    // Read whole through the same kind of file, the long pictures load as from memory.
    for (const QByteArray* file : {&absolute, &runs}) {
        const Deadline deadline(60);
        const UnreadableFile whole(*file, file->size());
        if (!whole.Unavailable().isEmpty()) GTEST_SKIP() << whole.Unavailable().toStdString();
        TBitmap fromFile, fromMemory;
        ASSERT_NO_THROW(fromFile.LoadFromFile(whole.Path()));
        ASSERT_NO_THROW(fromMemory.LoadFromBytes(*file));
        EXPECT_EQ(fromFile.Image(), fromMemory.Image());
    }

    const struct {
        const char* name;
        const QByteArray& file;
        qint64 readable;  // the bytes that read before the failure
    } cases[] = {
        {"RLE8, right after the headers and palette", runs, pixels},
        {"RLE8, inside the first 64 KiB", runs, pixels + 20000},
        {"RLE8, inside an absolute run", absolute, 65540},
        {"RLE8, further on in a long stream", runs, 150000},
        {"24-bit, inside the rows", direct, 54 + 50 * 300 + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.readable, c.file.size());
        const Deadline deadline(60);
        const UnreadableFile file(c.file, c.readable);
        if (!file.Unavailable().isEmpty()) GTEST_SKIP() << file.Unavailable().toStdString();
        TBitmap b(3, 1);
        b.Canvas().SetPixel(1, 0, clRed);
        const QImage before = b.Image().copy();
        try {
            b.LoadFromFile(file.Path());
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        EXPECT_EQ(b.Image(), before);
    }
}

TEST(BmpWrite, TwentyFourBitFileHasExactHeaderAndBottomUpPaddedRows) {
    TBitmap b(3, 2);
    TCanvas& c = b.Canvas();
    c.SetPixel(0, 0, RGB(1, 2, 3));
    c.SetPixel(1, 0, RGB(4, 5, 6));
    c.SetPixel(2, 0, RGB(7, 8, 9));
    c.SetPixel(0, 1, RGB(10, 11, 12));
    c.SetPixel(1, 1, RGB(13, 14, 15));
    c.SetPixel(2, 1, RGB(16, 17, 18));
    const QByteArray expected = Bytes({
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,         // file header: size 78, data at 54
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,        // info header: 3 x 2, 1 plane, 24 bits
        0, 0, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,         // BI_RGB, 24 bytes of rows, no resolution
        0, 0, 0, 0, 0, 0, 0, 0,                                  // no palette colours
        12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,             // bottom row first, blue green red, padding 0
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0,
    });
    EXPECT_EQ(b.SaveToBytes(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.bmp");
    b.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_EQ(BmpBitCount(path), 24);
    TBitmap back;
    back.SetPixelFormat(TPixelFormat::pf8bit);
    back.LoadFromFile(path);
    EXPECT_EQ(back.Image(), b.Image());
    EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
}

TEST(BmpWrite, UnwritablePlaceRaisesCreateError) {
    QTemporaryDir dir;
    TBitmap b(2, 2);
    EXPECT_THROW(b.SaveToFile(dir.filePath("no/such/folder/x.bmp")), EFCreateError);
}
