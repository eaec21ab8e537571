/*
 * Checks TJPEGImage against generated pictures. A bitmap from TwoColours or Noise goes through
 * Encode, or a file is written by WriteWithLibjpeg. The bytes come back through LoadFromBytes or
 * LoadFromFile and AssignTo into a TBitmap, whose size, format and sampled colours are compared
 * with Near. Damaged or crafted files are made by cutting, repeating or patching the bytes of good
 * ones. Each must raise an EInvalidGraphic, EOutOfResources or file error whose text names the
 * cause, and must leave the target bitmap or the stored bytes as they were.
 */
#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "LibjpegWriter.h"
#include "UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include <jpeglib.h>

using namespace platform;

namespace {

// Left half red, right half blue.
TBitmap TwoColours(int width, int height) {
    TBitmap b(width, height);
    b.Canvas().Brush.Color = clRed;
    b.Canvas().FillRect(QRect(0, 0, width / 2, height));
    b.Canvas().Brush.Color = clBlue;
    // Starting at width / 2 with width - width / 2 columns covers odd widths fully: for 17, red
    // takes columns 0 to 7 and blue takes 8 to 16.
    b.Canvas().FillRect(QRect(width / 2, 0, width - width / 2, height));
    return b;
}

// Fine detail all over, so that every part of the file carries data.
TBitmap Noise(int width, int height) {
    TBitmap b(width, height);
    // A fixed seed gives the same bytes on every run, so file sizes and decoded pictures compare
    // the same way each time.
    unsigned state = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < 3 * width; ++x) {
            state = state * 1103515245u + 12345u;
            // Taking the top byte of each new state gives every byte of the row a varied value, so
            // the picture compresses poorly and every block carries data.
            p[x] = std::uint8_t(state >> 24);
        }
    }
    return b;
}

// Encoding happens in Compress, after Assign has taken the bitmap; Data then returns the finished
// file bytes.
QByteArray Encode(const TBitmap& b, int quality = 90) {
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(quality);
    jpeg.Assign(b);
    jpeg.Compress();
    return jpeg.Data();
}

::testing::AssertionResult Near(TColor actual, TColor expected, int tolerance = 12) {
    // Each of the three channels must lie within tolerance of the expected one: with the default
    // 12, RGB(110, 95, 100) passes for RGB(100, 100, 100) (differences 10, 5, 0) but RGB(113, 100,
    // 100) fails.
    if (std::abs(GetRValue(actual) - GetRValue(expected)) <= tolerance &&
        std::abs(GetGValue(actual) - GetGValue(expected)) <= tolerance &&
        std::abs(GetBValue(actual) - GetBValue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    // Both colours are printed in hex so a failing check shows which channel is off.
    return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
}

TColor At(TBitmap& b, int x, int y) { return b.Canvas().Pixel(x, y); }

// A bitmap with recognisable content, to see that a failed decode leaves it alone.
TBitmap Marked() {
    TBitmap b(5, 3);
    // One lime pixel in a 5 x 3 bitmap gives both a size and a pixel that any write into the
    // bitmap would disturb.
    b.Canvas().SetPixel(2, 1, clLime);
    return b;
}

}  // namespace

TEST(JpegDecode, SizesAndColoursOfSmallPictures) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 2}, {17, 9}, {9, 17}, {64, 48}, {301, 7}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(Encode(TwoColours(s.width, s.height)));
        // Width and Height are known from the loaded header before any AssignTo.
        EXPECT_EQ(jpeg.Width(), s.width);
        EXPECT_EQ(jpeg.Height(), s.height);
        TBitmap b;
        // The bitmap is set to 8 bits first, to show that AssignTo replaces the format with 24
        // bits rather than keeping the caller's.
        b.SetPixelFormat(TPixelFormat::pf8bit);
        jpeg.AssignTo(b);
        ASSERT_EQ(b.Width(), s.width);
        ASSERT_EQ(b.Height(), s.height);
        EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(b.Image().format(), QImage::Format_BGR888);
        // Away from the edge between the halves, where the colours blur into each other.
        if (s.width >= 16) {
            EXPECT_TRUE(Near(At(b, 0, s.height / 2), clRed, 40));
            EXPECT_TRUE(Near(At(b, s.width - 1, s.height / 2), clBlue, 40));
        } else if (s.width == 1) {
            // With width 1 the red rectangle has zero width, so the only column is blue.
            EXPECT_TRUE(Near(At(b, 0, 0), clBlue, 40));
        }
    }
}

TEST(JpegDecode, GreyPictureBecomesTwentyFourBits) {
    // One component, grey in and grey stored: columns 0 to 7 are 40 and 8 to 15 are 200, each half
    // filling whole 8-pixel blocks.
    const QByteArray file = WriteWithLibjpeg(16, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false,
                                             [](int x, int, unsigned char* p) { *p = x < 8 ? 40 : 200; });
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(file);
    TBitmap b;
    jpeg.AssignTo(b);
    ASSERT_EQ(b.Width(), 16);
    EXPECT_EQ(b.Image().format(), QImage::Format_BGR888);
    EXPECT_TRUE(Near(At(b, 1, 5), RGB(40, 40, 40), 6));
    EXPECT_TRUE(Near(At(b, 14, 5), RGB(200, 200, 200), 6));
    const std::uint8_t* p = b.ScanLine(5);
    // A grey source is spread into three equal bytes per pixel.
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
}

TEST(JpegDecode, CmykAndYcckPicturesShowInRgb) {
    // Red is no cyan, full magenta and yellow, no black. Adobe's files store every value inverted.
    const auto invertedRed = [](int, int, unsigned char* p) { p[0] = 255; p[1] = 0; p[2] = 0; p[3] = 255; };
    // Without the Adobe marker the values are read as written: full cyan and magenta with no
    // yellow or black, which is blue.
    const auto plainBlue = [](int, int, unsigned char* p) { p[0] = 255; p[1] = 255; p[2] = 0; p[3] = 0; };
    // After inversion there is no cyan, magenta or yellow, and black is 255 - 128 = 127, so the
    // expected colour is a mid grey.
    const auto invertedGreyish = [](int, int, unsigned char* p) { p[0] = 255; p[1] = 255; p[2] = 255; p[3] = 128; };
    const struct {
        const char* name;
        QByteArray file;
        TColor expected;
    } cases[] = {
        {"Adobe CMYK", WriteWithLibjpeg(16, 16, 4, JCS_CMYK, JCS_CMYK, true, invertedRed), clRed},
        {"Adobe YCCK", WriteWithLibjpeg(16, 16, 4, JCS_CMYK, JCS_YCCK, true, invertedRed), clRed},
        {"CMYK without Adobe marker", WriteWithLibjpeg(16, 16, 4, JCS_CMYK, JCS_CMYK, false, plainBlue), clBlue},
        {"Adobe CMYK half black", WriteWithLibjpeg(16, 16, 4, JCS_CMYK, JCS_CMYK, true, invertedGreyish), RGB(128, 128, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(c.file);
        TBitmap b;
        // Four-component files must be converted, not refused.
        ASSERT_NO_THROW(jpeg.AssignTo(b));
        ASSERT_EQ(b.Width(), 16);
        EXPECT_EQ(b.Image().format(), QImage::Format_BGR888);
        // The centre pixel lies inside a single-colour picture, so only the colour conversion
        // decides the result.
        EXPECT_TRUE(Near(At(b, 8, 8), c.expected, 8));
    }
}

TEST(JpegDecode, DamagedDataRaisesAndLeavesTheBitmapUnchanged) {
    const QByteArray good = Encode(Noise(64, 64));
    // The pattern varies in every pixel and channel so that the later scans carry data; the final
    // true makes the file progressive.
    const QByteArray progressive = WriteWithLibjpeg(64, 64, 3, JCS_RGB, JCS_YCbCr, false,
        [](int x, int y, unsigned char* p) { p[0] = std::uint8_t(x * 7 + y); p[1] = std::uint8_t(x ^ y); p[2] = std::uint8_t(y * 13); },
        true);
    // Starts like a BMP file; the expected text names its first two bytes in hex instead of a
    // generic error.
    QByteArray bmp = QByteArray("BM") + QByteArray(60, '\0');
    // Keeps only the two-byte start marker of a real file, followed by filler with no frame
    // header.
    QByteArray noFrame = good.left(2) + QByteArray(200, '\x55');
    const struct {
        const char* name;
        QByteArray data;
        const char* text;  // part of the error's text
    } cases[] = {
        {"a BMP file", bmp, "Not a JPEG file: starts with 0x42 0x4d"},
        {"empty", QByteArray(), "JPEG error"},
        {"header cut short", good.left(100), "JPEG error"},
        {"data cut off in the middle", good.left(good.size() / 2), "Premature end of JPEG file"},
        {"progressive data cut off in a scan", progressive.left(progressive.size() * 3 / 4), "Premature end of JPEG file"},
        {"garbage after the start marker", noFrame, "JPEG error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(c.data);
        TBitmap b = Marked();
        // copy() takes a deep copy, so the comparison below cannot pass merely because both images
        // share pixels.
        const QImage before = b.Image().copy();
        try {
            jpeg.AssignTo(b);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().contains(c.text)) << e.Message().toStdString();
        }
        // Checked whether or not an error was raised, so a decode that writes part of the bitmap
        // before failing is caught.
        EXPECT_EQ(b.Image(), before);
    }
}

TEST(JpegDecode, CorruptDataWarningsStillDecodeWhatIsThere) {
    const TBitmap picture = TwoColours(32, 32);
    const QByteArray good = Encode(picture);
    // The encoder's file ends with the FF D9 end marker; both cases below are built by splitting
    // or cutting the file there.
    ASSERT_EQ(good.right(2), QByteArray("\xFF\xD9"));
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        // libjpeg warns "extraneous bytes before marker" and goes on.
        {"junk before the end marker", good.left(good.size() - 2) + QByteArray("junk") + good.right(2)},
        // All rows are there; only the end marker is missing.
        {"no end marker", good.left(good.size() - 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(c.data);
        TBitmap b;
        // These are warnings, not errors, so AssignTo must not throw.
        ASSERT_NO_THROW(jpeg.AssignTo(b));
        EXPECT_EQ(b.Width(), 32);
        // Pixel (2, 30) lies in the red half near the bottom, so it shows that the rows before the
        // damage were all decoded.
        EXPECT_TRUE(Near(At(b, 2, 30), clRed, 40));
    }
}

TEST(JpegDecode, ProgressiveFileWithEndlessScansIsRefused) {
    // Each scan makes the decoder go over the whole picture again; a crafted file repeats one scan.
    const QByteArray file = WriteWithLibjpeg(16, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false,
                                             [](int x, int, unsigned char* p) { *p = std::uint8_t(x * 16); }, true);
    // FF C4 starts a Huffman table and FF DA starts a scan.
    const QByteArray dht("\xFF\xC4", 2), sos("\xFF\xDA", 2);
    const qsizetype first = file.indexOf(sos);
    ASSERT_GT(first, 0);
    // The first scan ends where the next table or scan begins.
    const qsizetype nextTable = file.indexOf(dht, first + 2), nextScan = file.indexOf(sos, first + 2);
    // When no table follows, indexOf gives -1 and the next scan marks the end.
    const qsizetype next = nextTable > 0 ? std::min(nextTable, nextScan) : nextScan;
    ASSERT_GT(next, first);
    const QByteArray scan = file.mid(first, next - first);
    QByteArray bomb = file.left(next);
    // Six hundred copies of the first scan would make the decoder pass over the picture hundreds
    // of times; it must stop with "Too many scans" instead.
    for (int i = 0; i < 600; ++i) bomb += scan;
    bomb += file.mid(next);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bomb);
    TBitmap b;
    try {
        jpeg.AssignTo(b);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_TRUE(e.Message().contains("Too many scans")) << e.Message().toStdString();
    }
}

TEST(JpegDecode, PictureTooLargeToHoldRaisesWithoutAllocating) {
    QByteArray file = Encode(TwoColours(8, 8));
    // Height and width of the frame header follow its marker FF C0, length (2) and precision (1).
    const qsizetype sof = file.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // The 2-byte marker, 2-byte length and 1-byte precision put the big-endian height at sof + 5
    // and 6 and the width at sof + 7 and 8, so both become 65000.
    file[sof + 5] = char(0xFD);  // 65000
    file[sof + 6] = char(0xE8);
    file[sof + 7] = char(0xFD);
    file[sof + 8] = char(0xE8);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(file);
    // The header is read without a size check; only decoding must refuse the picture.
    EXPECT_EQ(jpeg.Width(), 65000);
    TBitmap b = Marked();
    // At three bytes a pixel, 65000 x 65000 would need about 12.7 GB.
    EXPECT_THROW(jpeg.AssignTo(b), EOutOfResources);
    EXPECT_EQ(b.Width(), 5);
}

TEST(JpegDecode, DataThatCannotHoldTheDeclaredSizeIsRefusedAndFlatPicturesStillDecode) {
    const auto flat = [](int, int, unsigned char* p) { p[0] = 250; };
    const auto flatColour = [](int, int, unsigned char* p) { p[0] = 250; p[1] = 250; p[2] = 250; };
    const QByteArray small = Encode(TwoColours(16, 16));
    const QByteArray progressive = WriteWithLibjpeg(16, 16, 3, JCS_RGB, JCS_YCbCr, false, flatColour, true);
    // A flat 16 x 16 grey file is tiny, so even a declared 300 x 300 is more than its data can
    // cover.
    const QByteArray grey = WriteWithLibjpeg(16, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, flat);
    // Without its first scan, a progressive file starts with an AC scan, which needs no bit per block.
    const QByteArray greyProgressive = WriteWithLibjpeg(16, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, flat, true);
    const qsizetype firstScan = greyProgressive.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype secondScan = greyProgressive.indexOf(QByteArray("\xFF\xDA", 2), firstScan + 2);
    const qsizetype tableBetween = greyProgressive.indexOf(QByteArray("\xFF\xC4", 2), firstScan + 2);
    // The first scan ends at a table between the two scans if there is one, otherwise at the
    // second scan.
    const qsizetype firstScanEnd = tableBetween > 0 && tableBetween < secondScan ? tableBetween : secondScan;
    ASSERT_GT(firstScanEnd, firstScan);
    // Everything before the first scan and everything from its end on is kept, so the tables and
    // the frame header stay intact.
    const QByteArray acFirst = greyProgressive.left(firstScan) + greyProgressive.mid(firstScanEnd);
    for (const QByteArray* file : {&small, &progressive, &grey})
        EXPECT_NE(WithDeclaredSize(*file, 300, 300), *file) << "no frame header to patch";
    const struct {
        const char* name;
        QByteArray data;
        const char* text;
    } refused[] = {
        {"baseline colour declaring 18000 x 18000", WithDeclaredSize(small, 18000, 18000), "cannot hold a 18000 x 18000 picture"},
        {"progressive declaring 18000 x 18000", WithDeclaredSize(progressive, 18000, 18000), "cannot hold a 18000 x 18000"},
        {"grey declaring 300 x 300", WithDeclaredSize(grey, 300, 300), "cannot hold a 300 x 300 picture"},
        {"progressive starting with an AC scan", acFirst, "not a DC scan"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(c.data);
        TBitmap b = Marked();
        try {
            jpeg.AssignTo(b);
            ADD_FAILURE() << "decoded as " << b.Width() << " x " << b.Height();
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().contains(c.text)) << e.Message().toStdString();
        }
        // A refused file leaves the marked bitmap at its width of 5.
        EXPECT_EQ(b.Width(), 5);
    }

    // The cheapest real files: one flat colour, a code or two for every block; the first scan of the progressive
    // one, with tables made for the picture, spends exactly one bit on each.
    const struct {
        const char* name;
        QByteArray data;
    } decoded[] = {
        {"grey", grey},
        {"one colour, 4000 x 3000", WriteWithLibjpeg(4000, 3000, 3, JCS_RGB, JCS_YCbCr, false, flatColour)},
        {"grey progressive, 4000 x 3000", WriteWithLibjpeg(4000, 3000, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, flat, true)},
    };
    for (const auto& c : decoded) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(c.data);
        TBitmap b;
        ASSERT_NO_THROW(jpeg.AssignTo(b));
        EXPECT_EQ(b.Width(), jpeg.Width());
        // The bottom-right pixel is in the last block decoded, so it shows the whole picture was
        // read.
        EXPECT_TRUE(Near(At(b, b.Width() - 1, b.Height() - 1), RGB(250, 250, 250), 4));
    }
}

TEST(JpegDecode, DecodingAgainNeverWritesIntoAnEarlierCopy) {
    // The decoder reuses the buffer of the bitmap it last replaced; a copy that still shares that buffer
    // must keep its pixels.
    TJPEGImage jpeg;
    TBitmap first, second;
    jpeg.LoadFromBytes(Encode(TwoColours(32, 32)));
    jpeg.AssignTo(first);
    // The copy shares its pixel buffer with first, and the next AssignTo into first replaces that
    // buffer.
    const TBitmap copy = first;
    jpeg.LoadFromBytes(Encode(Noise(32, 32)));
    jpeg.AssignTo(first);   // the old buffer of first (shared with copy) goes to the decoder
    jpeg.AssignTo(second);  // and must not be decoded into now
    // At takes a TBitmap&, so the const copy is cast only to read its pixels.
    EXPECT_TRUE(Near(At(const_cast<TBitmap&>(copy), 0, 16), clRed, 40));
    EXPECT_TRUE(Near(At(const_cast<TBitmap&>(copy), 31, 16), clBlue, 40));
    // The same data decoded into both bitmaps must give equal pictures.
    EXPECT_EQ(first.Image(), second.Image());
}

TEST(JpegFile, LoadKeepsTheBytesAndReportsFileErrors) {
    QTemporaryDir dir;
    const QByteArray bytes = Encode(TwoColours(20, 10));
    const QString path = dir.filePath("a.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    // LoadFromFile keeps the file's bytes, so Data returns exactly what was written.
    EXPECT_EQ(jpeg.Data(), bytes);

    try {
        jpeg.LoadFromFile(dir.filePath("missing.jpg"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + dir.filePath("missing.jpg"));
    }
    QDir(dir.path()).mkdir("folder.jpg");
    // A folder with a .jpg name cannot be opened as a file and raises the same open error.
    EXPECT_THROW(jpeg.LoadFromFile(dir.filePath("folder.jpg")), EFOpenError);
    EXPECT_EQ(jpeg.Data(), bytes);  // unchanged by the failed loads

    // A read that fails once the headers have been judged, in the scans past the first 64 KiB.
    const QByteArray large = Encode(Noise(400, 400));
    // The file must reach past 100000 bytes so that the failing read lies inside its data.
    ASSERT_GT(large.size(), 100000);
    const platform_test::Deadline deadline(60);
    const platform_test::UnreadableFile unreadable(large, 100000);
    // Where the system cannot make a file that fails on reading, the helper says why and the rest
    // of the test is skipped.
    if (!unreadable.Unavailable().isEmpty()) GTEST_SKIP() << unreadable.Unavailable().toStdString();
    try {
        jpeg.LoadFromFile(unreadable.Path());
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        // A read failure is an EReadError with a fixed message that does not name the path.
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    // The bytes from the first load survive the failed read as well.
    EXPECT_EQ(jpeg.Data(), bytes);
}

TEST(JpegEncode, QualityChangesTheFileAndTheColoursSurvive) {
    const TBitmap picture = Noise(64, 64);
    const QByteArray q50 = Encode(picture, 50);
    const QByteArray q90 = Encode(picture, 90);
    // Noise compresses poorly, so quality 50 discards more of it and gives the smaller file.
    EXPECT_LT(q50.size(), q90.size());

    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(50);
    jpeg.Assign(TwoColours(40, 30));
    QTemporaryDir dir;
    const QString path = dir.filePath("out.jpg");
    jpeg.SaveToFile(path);  // compresses first
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file holds exactly the bytes that Data returns.
    EXPECT_EQ(f.readAll(), jpeg.Data());

    TJPEGImage back;
    back.LoadFromFile(path);
    TBitmap b;
    back.AssignTo(b);
    EXPECT_EQ(b.Width(), 40);
    EXPECT_EQ(b.Height(), 30);
    EXPECT_TRUE(Near(At(b, 3, 15), clRed, 40));
    EXPECT_TRUE(Near(At(b, 36, 15), clBlue, 40));

    // A path into a folder that does not exist cannot be created and raises EFCreateError.
    EXPECT_THROW(jpeg.SaveToFile(dir.filePath("no/such/folder/x.jpg")), EFCreateError);
}

TEST(JpegEncode, EmptyPictureRaises) {
    TJPEGImage jpeg;
    jpeg.Assign(TBitmap());
    // Compress refuses a bitmap with no pixels.
    EXPECT_THROW(jpeg.Compress(), EInvalidGraphic);
}
