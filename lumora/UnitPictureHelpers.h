#pragma once
// Picture helpers shared by Lumora's windows and by Tintwork: the thumbnail frames and tile, the JPEG test by
// file name and the loading of a JPEG file into a bitmap.
#include "Graphics.h"
#include "Jpeg.h"

#include <QRect>
#include <QString>
#include <functional>
#include <optional>

// Paints the one-pixel frame of the (W + 1) x (H + 1) rectangle from (X, Y) to (X + W, Y + H): style 1 raised
// (white top and left, grey bottom and right), any other style sunken (the colours swapped). The pen is left
// with width 1 and the second colour.
void DrawThumbFrame(platform::TCanvas& canvas, int X, int Y, int W, int H, int Style);

// True when the file name's extension, in lower case, is ".jpg" or ".jpeg"; only the name is examined.
bool IsJpegFile(const QString& fileName);

// Loads the file into jpeg (which keeps its bytes) and decodes it into bitmap. Raises the picture classes'
// errors; bitmap is unchanged after a failure.
void LoadJpegAsBitmap(const QString& fileName, platform::TJPEGImage& jpeg, platform::TBitmap& bitmap);

// A decoder and a bitmap kept only to be used again for the next picture give their memory back after a
// picture larger than an ordinary photo (kMaxReusedBitmapBytes); a control showing the picture keeps its own
// reference to the pixels.
void ReleaseAfterLargePicture(platform::TJPEGImage& jpeg, platform::TBitmap& bitmap);

// Reads a picture file for a window that keeps a decoder and a decode bitmap for the next picture: a JPEG (by
// its name) is decoded through jpeg into decoded, any other file is read as a bitmap of its own, and use is
// given the picture. Afterwards, also when the read or use raised, jpeg and decoded give back the memory of a
// large picture (ReleaseAfterLargePicture). Raises the picture classes' errors; after a failed read use is not
// called and decoded is as it was.
void LoadPictureFile(const QString& fileName, platform::TJPEGImage& jpeg, platform::TBitmap& decoded,
                     const std::function<void(const platform::TBitmap&)>& use);

// Where a W x H picture goes on an 80 x 80 thumbnail tile: the long side gets 63 pixels, the short side
// s = short * 64 / long, centred by d = (64 - s) / 2 inside the 64-pixel box at (7, 7).
struct ThumbGeometry {
    int s = 0;
    int d = 0;
    QRect frame;    // the sunken frame as X, Y, W, H for DrawThumbFrame (x, y, width, height of the QRect)
    int left = 0;   // the picture's rectangle; right and bottom exclusive
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr int kThumbSize = 80;

// The tile geometry of a W x H picture; none for a picture without pixels, which has no proportion.
std::optional<ThumbGeometry> ThumbTileGeometry(int W, int H);

// Paints the thumbnail tile of picture on tile (made 80 x 80 if it is not): the button-face background, the
// raised tile frame, the sunken picture frame and the picture stretched into its rectangle. Raises
// EInvalidGraphic for a picture without pixels.
void PaintThumbTile(platform::TBitmap& tile, const platform::TBitmap& picture);
