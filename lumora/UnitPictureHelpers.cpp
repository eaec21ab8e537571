/*
 * Loads picture files into bitmaps and paints 80 x 80 thumbnail tiles for them. LoadPictureFile
 * picks the way to read a file by its name: a JPEG goes through the caller's decoder into the
 * caller's decode bitmap, and any other file goes into a bitmap of its own. On every way out,
 * including an error, ReleaseAfterLargePicture lets the kept decoder and bitmap give back a large
 * picture's memory. ThumbTileGeometry places a picture inside the tile, and PaintThumbTile then
 * draws the tile with it, calling DrawThumbFrame twice.
 */
#include "UnitPictureHelpers.h"

#include "Exceptions.h"
#include "FileSystem.h"

using namespace platform;

void DrawThumbFrame(TCanvas& canvas, int X, int Y, int W, int H, int Style) {
    const TColor first = Style == 1 ? clWhite : clGray;
    const TColor second = Style == 1 ? clGray : clWhite;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = first;
    // Starts at the top-right corner, so the first colour draws the top and left edges and the
    // second colour draws the bottom and right edges.
    canvas.MoveTo(X + W, Y);
    canvas.LineTo(X, Y);
    canvas.LineTo(X, Y + H);
    canvas.Pen.Color = second;
    canvas.LineTo(X + W, Y + H);
    canvas.LineTo(X + W, Y);
}

bool IsJpegFile(const QString& fileName) {
    const QString ext = LowerExtension(fileName);
    return ext == QStringLiteral(".jpg") || ext == QStringLiteral(".jpeg");
}

void LoadJpegAsBitmap(const QString& fileName, TJPEGImage& jpeg, TBitmap& bitmap) {
    jpeg.LoadFromFile(fileName);
    jpeg.AssignTo(bitmap);
}

void ReleaseAfterLargePicture(TJPEGImage& jpeg, TBitmap& bitmap) {
    // The size is read before ReleaseIfLarge runs, so the choice about jpeg rests on the picture
    // just decoded.
    const bool large = qint64(bitmap.Image().sizeInBytes()) > kMaxReusedBitmapBytes;
    bitmap.ReleaseIfLarge();
    // The file's bytes of such a picture, or of a large file whatever its picture, go with the decoder.
    if (large || jpeg.Data().size() > kMaxReusedBitmapBytes) jpeg = TJPEGImage();
}

void LoadPictureFile(const QString& fileName, TJPEGImage& jpeg, TBitmap& decoded,
                     const std::function<void(const TBitmap&)>& use) {
    // The release runs on the way out by an error too, so that a damaged large file's bytes do not stay.
    struct ReleaseOnExit {
        TJPEGImage& jpeg;
        TBitmap& decoded;
        ~ReleaseOnExit() { ReleaseAfterLargePicture(jpeg, decoded); }
    };
    const ReleaseOnExit release{jpeg, decoded};
    if (IsJpegFile(fileName)) {
        LoadJpegAsBitmap(fileName, jpeg, decoded);
        use(decoded);
    } else {
        // The bitmap reader makes a new picture whatever it reads into, so decoded is left to the decoder.
        TBitmap picture;
        picture.LoadFromFile(fileName);
        use(picture);
    }
}

std::optional<ThumbGeometry> ThumbTileGeometry(int W, int H) {
    if (W <= 0 || H <= 0) return std::nullopt;
    ThumbGeometry g;
    if (H < W) {
        // The qint64 product keeps H * 64 from overflowing for very tall sizes. Example: 200 x 100
        // gives s = 6400 / 200 = 32 and d = 16, so the frame is (7, 23, 64, 33) and the picture
        // runs from (8, 24) to (71, 56).
        g.s = int(qint64(H) * 64 / W);
        g.d = (64 - g.s) / 2;
        g.frame = QRect(7, g.d + 7, 64, g.s + 1);
        g.left = 8;
        g.top = g.d + 8;
        g.right = 71;
        g.bottom = g.d + 8 + g.s;
    } else {
        g.s = int(qint64(W) * 64 / H);
        g.d = (64 - g.s) / 2;
        g.frame = QRect(g.d + 7, 7, g.s + 1, 64);
        g.left = g.d + 8;
        g.top = 8;
        g.right = g.d + 8 + g.s;
        g.bottom = 71;
    }
    return g;
}

void PaintThumbTile(TBitmap& tile, const TBitmap& picture) {
    const std::optional<ThumbGeometry> g = picture.Empty() ? std::nullopt : ThumbTileGeometry(picture.Width(), picture.Height());
    if (!g) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    // A tile that is already 80 x 80 keeps its bitmap and is simply painted over.
    if (tile.Width() != kThumbSize || tile.Height() != kThumbSize) tile.SetSize(kThumbSize, kThumbSize);
    TCanvas& canvas = tile.Canvas();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(QRect(0, 0, kThumbSize, kThumbSize));
    // A span of 79 puts the outer frame's right and bottom edges on pixel 79, the last one inside
    // the tile.
    DrawThumbFrame(canvas, 0, 0, kThumbSize - 1, kThumbSize - 1, 1);
    DrawThumbFrame(canvas, g->frame.x(), g->frame.y(), g->frame.width(), g->frame.height(), 2);
    canvas.StretchDraw(g->left, g->top, g->right, g->bottom, picture);
}
