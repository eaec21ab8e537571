/*
 * Checks the thumbnail helpers: the JPEG-by-name check, the two-colour frame, the tile geometry,
 * the painted 80-pixel tile, and the JPEG and picture loaders with their failure cases. Filled
 * makes solid bitmaps, and FrameMap turns pixels into text rows, so frame drawings compare as
 * strings. kMarker fills the background, so pixels the helpers did not draw show as '.'.
 */
#include "FileBytes.h"
#include "UnitPictureHelpers.h"

#include "Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

namespace {

// A colour that none of the helpers draw, marking pixels left untouched.
constexpr TColor kMarker = RGB(1, 2, 3);

// The colour of every pixel, row by row, as 'W' (white), 'G' (grey) or '.' (untouched).
std::vector<std::string> FrameMap(TBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = b.Canvas().Pixel(x, y);
            // Any other colour becomes '?', so a stray colour shows up in the map.
            row += c == clWhite ? 'W' : c == clGray ? 'G' : c == kMarker ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TBitmap Filled(int w, int h, TColor colour) {
    TBitmap b(w, h);
    b.Canvas().Brush.Color = colour;
    b.Canvas().FillRect(QRect(0, 0, w, h));
    return b;
}

}  // namespace

// Only the part after the name's last dot counts, with any case; a directory named .jpg does not,
// ".jpe" does not, and ".jpg" alone does.
TEST(IsJpegFile, DecidesByTheLowerCaseExtensionOfTheNameAlone) {
    const struct {
        const char* name;
        bool jpeg;
    } cases[] = {
        {"a.jpg", true},           {"A.JPG", true},
        {"photo.Jpeg", true},      {"/pictures/sea.jpeg", true},
        {"/pictures/sea.JPG", true}, {"a.jpg.bak", false},
        {"a.jpe", false},          {"noextension", false},
        {"/folder.jpg/file", false}, {"/pictures/folder.jpg", true},
        {"", false},               {".jpg", true},
        {"a.bmp", false},          {"/照片/海.JPG", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsJpegFile(QString::fromUtf8(c.name)), c.jpeg) << c.name;
}

TEST(DrawThumbFrame, RaisedFrameOfAnEightyPixelTileIsExact) {
    TBitmap b = Filled(80, 80, kMarker);
    // The arguments are left, top, width and height, and the frame covers x to x + width
    // inclusive: (0, 0, 79, 79) covers the whole 80-pixel tile. Style 1 is raised: the top row and
    // left column are white, and the right column and bottom row are grey, with the corners
    // following those rows.
    DrawThumbFrame(b.Canvas(), 0, 0, 79, 79, 1);
    const auto map = FrameMap(b);
    EXPECT_EQ(map[0], std::string(80, 'W'));
    for (int y = 1; y <= 78; ++y) EXPECT_EQ(map[size_t(y)], "W" + std::string(78, '.') + "G") << y;
    EXPECT_EQ(map[79], std::string(80, 'G'));
    // The pen keeps the last colour drawn, grey for a raised frame.
    EXPECT_EQ(b.Canvas().Pen.Width, 1);
    EXPECT_EQ(b.Canvas().Pen.Color, clGray);
}

TEST(DrawThumbFrame, SunkenSwapsTheColoursAndFlatFramesHaveTwoRows) {
    TBitmap b = Filled(6, 5, kMarker);
    // Style 2 is sunken: the top and left are grey, and the bottom and right are white. (1, 1, 3,
    // 2) covers x 1..4 and y 1..3.
    DrawThumbFrame(b.Canvas(), 1, 1, 3, 2, 2);
    EXPECT_EQ(FrameMap(b), (std::vector<std::string>{
                               "......",
                               ".GGGG.",
                               ".G..W.",
                               ".WWWW.",
                               "......",
                           }));
    EXPECT_EQ(b.Canvas().Pen.Color, clWhite);

    TBitmap flat = Filled(5, 4, kMarker);
    // A height of 1 gives two rows, the top colour and then the bottom one, with nothing between.
    DrawThumbFrame(flat.Canvas(), 0, 1, 4, 1, 1);
    EXPECT_EQ(FrameMap(flat), (std::vector<std::string>{
                                  ".....",
                                  "WWWWW",
                                  "GGGGG",
                                  ".....",
                              }));
}

// In every row, s = short side × 64 / long side rounded down, and d = (64 − s) / 2. For 200×100, s
// = 32 and d = 16, so the frame starts at y = 7 + 16 and is s + 1 = 33 high, and the picture spans
// top 24 to bottom 56. Small pictures such as 40×20 are scaled up the same way. A square such as
// 300×300 takes the same form as a tall picture: the frame is 65 wide, right is 72 and bottom is
// 71.
TEST(ThumbTileGeometry, Table) {
    const struct {
        int w, h;
        int s, d;
        QRect frame;
        int left, top, right, bottom;
    } cases[] = {
        {200, 100, 32, 16, QRect(7, 23, 64, 33), 8, 24, 71, 56},
        {100, 200, 32, 16, QRect(23, 7, 33, 64), 24, 8, 56, 71},
        {300, 300, 64, 0, QRect(7, 7, 65, 64), 8, 8, 72, 71},
        {40, 20, 32, 16, QRect(7, 23, 64, 33), 8, 24, 71, 56},
        {1000, 1, 0, 32, QRect(7, 39, 64, 1), 8, 40, 71, 40},
        {1, 1000, 0, 32, QRect(39, 7, 1, 64), 40, 8, 40, 71},
        {4000, 3000, 48, 8, QRect(7, 15, 64, 49), 8, 16, 71, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const auto g = ThumbTileGeometry(c.w, c.h);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->s, c.s);
        EXPECT_EQ(g->d, c.d);
        EXPECT_EQ(g->frame, c.frame);
        EXPECT_EQ(g->left, c.left);
        EXPECT_EQ(g->top, c.top);
        EXPECT_EQ(g->right, c.right);
        EXPECT_EQ(g->bottom, c.bottom);
    }
    // A picture with no pixels has no geometry.
    EXPECT_FALSE(ThumbTileGeometry(0, 0).has_value());
}

TEST(PaintThumbTile, SolidPictureInItsFramesOnTheButtonFace) {
    const TColor red = RGB(200, 30, 40);
    TBitmap tile(80, 80);
    // A 200×100 picture uses the table's first row: the sunken frame is (7, 23, 64, 33) and the
    // picture area begins at (8, 24).
    PaintThumbTile(tile, Filled(200, 100, red));
    TCanvas& c = tile.Canvas();
    // Tile frame.
    EXPECT_EQ(c.Pixel(0, 0), clWhite);
    EXPECT_EQ(c.Pixel(40, 0), clWhite);
    EXPECT_EQ(c.Pixel(0, 78), clWhite);
    EXPECT_EQ(c.Pixel(79, 1), clGray);
    EXPECT_EQ(c.Pixel(40, 79), clGray);
    // Button face between the frames, above and below the wide picture.
    for (int y : {1, 10, 22, 57, 70, 78}) EXPECT_EQ(c.Pixel(40, y), clBtnFace) << y;
    EXPECT_EQ(c.Pixel(3, 40), clBtnFace);
    EXPECT_EQ(c.Pixel(75, 40), clBtnFace);
    // Sunken frame (7, 23, 64, 33): grey top and left, white bottom and right.
    EXPECT_EQ(c.Pixel(40, 23), clGray);
    EXPECT_EQ(c.Pixel(7, 40), clGray);
    EXPECT_EQ(c.Pixel(40, 56), clWhite);
    EXPECT_EQ(c.Pixel(71, 40), clWhite);
    // The picture fills (8, 24)-(71, 56).
    for (int y = 24; y < 56; ++y)
        for (int x = 8; x < 71; ++x) ASSERT_EQ(c.Pixel(x, y), red) << x << "," << y;
}

TEST(PaintThumbTile, TileIsMadeEightyPixelsAndPictureWithoutPixelsIsUnreadable) {
    TBitmap tile;
    // An empty tile is resized to 80×80 before painting.
    PaintThumbTile(tile, Filled(1000, 1, clBlue));
    EXPECT_EQ(tile.Width(), 80);
    EXPECT_EQ(tile.Height(), 80);
    // s = 0: the sunken frame is two rows, nothing of the picture shows.
    EXPECT_EQ(tile.Canvas().Pixel(40, 39), clGray);
    EXPECT_EQ(tile.Canvas().Pixel(40, 40), clWhite);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_NE(tile.Canvas().Pixel(x, y), clBlue);

    const TBitmap before = tile;
    // Painting an empty picture throws before anything is drawn, so the tile keeps its earlier
    // image.
    EXPECT_THROW(PaintThumbTile(tile, TBitmap()), EInvalidGraphic);
    EXPECT_EQ(tile.Image(), before.Image());
}

TEST(LoadJpegAsBitmap, DecodesAndKeepsTheFileBytes) {
    QTemporaryDir dir;
    TJPEGImage writer;
    writer.Assign(Filled(30, 20, RGB(0, 0, 255)));
    writer.Compress();
    const QString path = dir.filePath("a.jpg");
    platform::WriteFileBytes(path, writer.Data());

    TJPEGImage jpeg;
    TBitmap bitmap;
    LoadJpegAsBitmap(path, jpeg, bitmap);
    EXPECT_EQ(bitmap.Width(), 30);
    EXPECT_EQ(bitmap.Height(), 20);
    const TColor c = bitmap.Canvas().Pixel(15, 10);
    // JPEG is lossy, so the colour is checked within 6 levels.
    EXPECT_NEAR(GetRValue(c), 0, 6);
    EXPECT_NEAR(GetBValue(c), 255, 6);
    // The decoder keeps the file's bytes exactly as written.
    EXPECT_EQ(jpeg.Data(), writer.Data());
}

TEST(LoadJpegAsBitmap, BmpNamedJpgFailsInTheDecoderAndLeavesTheBitmapUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("fake.jpg");
    // BMP bytes under a .jpg name go to the JPEG decoder, which rejects them.
    platform::WriteFileBytes(path, Filled(4, 4, clRed).SaveToBytes());
    TJPEGImage jpeg;
    TBitmap bitmap = Filled(7, 3, clLime);
    // copy() takes a separate snapshot for the comparisons that follow.
    const QImage before = bitmap.Image().copy();
    EXPECT_THROW(LoadJpegAsBitmap(path, jpeg, bitmap), EInvalidGraphic);
    EXPECT_EQ(bitmap.Image(), before);
    // A missing file raises the file-open error instead, and again the bitmap is unchanged.
    EXPECT_THROW(LoadJpegAsBitmap(dir.filePath("missing.jpg"), jpeg, bitmap), EFOpenError);
    EXPECT_EQ(bitmap.Image(), before);
}

namespace {
void WriteJpeg(const TBitmap& picture, const QString& path) {
    TJPEGImage writer;
    writer.Assign(picture);
    writer.Compress();
    platform::WriteFileBytes(path, writer.Data());
}
}  // namespace

// A picture that cannot be read reaches no window: the window's use is not called, the error is the picture
// classes' own, and the kept decode bitmap is as it was.
TEST(LoadPictureFile, AFailedReadRaisesBeforeUseAndLeavesTheDecodeBitmap) {
    QTemporaryDir dir;
    TJPEGImage cut;
    cut.Assign(Filled(64, 64, clLime));
    cut.Compress();
    // Half of a valid JPEG, cut off partway through.
    platform::WriteFileBytes(dir.filePath("cut.jpg"), cut.Data().left(cut.Data().size() / 2));
    platform::WriteFileBytes(dir.filePath("fake.jpg"), Filled(4, 4, clRed).SaveToBytes());
    platform::WriteFileBytes(dir.filePath("junk.bmp"), QByteArrayLiteral("not a picture at all"));
    // JPEG bytes under a .bmp name also fail, so the reader is chosen by the name, as for
    // fake.jpg.
    WriteJpeg(Filled(8, 8, clRed), dir.filePath("photo.bmp"));
    const struct {
        const char* name;
        bool missing;
    } cases[] = {{"cut.jpg", false}, {"fake.jpg", false}, {"junk.bmp", false}, {"photo.bmp", false},
                 {"missing.jpg", true}, {"missing.bmp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage jpeg;
        TBitmap decoded = Filled(7, 3, clBlue);
        const QImage before = decoded.Image().copy();
        int used = 0;
        // used counts calls to the window's use, which must stay 0 whenever the read fails.
        const auto load = [&] { LoadPictureFile(dir.filePath(c.name), jpeg, decoded, [&](const TBitmap&) { ++used; }); };
        if (c.missing)
            EXPECT_THROW(load(), EFOpenError);
        else
            EXPECT_THROW(load(), EInvalidGraphic);
        EXPECT_EQ(used, 0);
        EXPECT_EQ(decoded.Image(), before);
    }
}

// The window's use sees the whole picture; only afterwards, and also when use raises, do the decoder and the
// decode bitmap give back a picture larger than a photo. An ordinary JPEG stays in them for the next picture,
// and a BMP never goes through them.
TEST(LoadPictureFile, UseSeesThePictureBeforeALargeOneIsGivenBack) {
    QTemporaryDir dir;
    WriteJpeg(Filled(30, 20, clRed), dir.filePath("photo.jpg"));
    // 6001 pixels wide is more than the loader keeps in its decoder and decode bitmap after use.
    WriteJpeg(Filled(6001, 4000, clWhite), dir.filePath("large.jpg"));
    Filled(12, 5, clRed).SaveToFile(dir.filePath("plain.bmp"));
    const struct {
        const char* name;
        bool useRaises;
        int width;         // what use is given
        int decodedAfter;  // the decode bitmap's width afterwards, 0 for none
        bool jpegKept;
    } cases[] = {
        {"photo.jpg", false, 30, 30, true},  {"large.jpg", false, 6001, 0, false},
        {"large.jpg", true, 6001, 0, false}, {"plain.bmp", false, 12, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.useRaises ? ", use raises" : ""));
        TJPEGImage jpeg;
        TBitmap decoded = Filled(7, 3, clBlue);
        // Starts at -1, so a use that is never called shows as a mismatch.
        int seen = -1;
        const auto load = [&] {
            LoadPictureFile(dir.filePath(c.name), jpeg, decoded, [&](const TBitmap& picture) {
                seen = picture.Width();
                if (c.useRaises) throw std::runtime_error("use failed");
            });
        };
        if (c.useRaises)
            EXPECT_THROW(load(), std::runtime_error);
        else
            EXPECT_NO_THROW(load());
        EXPECT_EQ(seen, c.width);
        // An emptied decode bitmap counts as width 0.
        EXPECT_EQ(decoded.Empty() ? 0 : decoded.Width(), c.decodedAfter);
        EXPECT_EQ(!jpeg.Empty(), c.jpegKept);
    }
}
