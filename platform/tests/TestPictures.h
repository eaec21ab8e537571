#pragma once
// Test helper: pictures in one colour, as bitmaps and as BMP or JPEG file bytes.
#include "Graphics.h"
#include "Jpeg.h"

#include <QByteArray>
#include <QRect>

inline platform::TBitmap SolidBitmap(int w, int h, platform::TColor colour) {
    platform::TBitmap bitmap(w, h);
    bitmap.Canvas().Brush.Color = colour;
    bitmap.Canvas().FillRect(QRect(0, 0, w, h));
    return bitmap;
}

inline QByteArray SolidBmp(int w, int h, platform::TColor colour) { return SolidBitmap(w, h, colour).SaveToBytes(); }

inline QByteArray JpegBytes(const platform::TBitmap& picture) {
    platform::TJPEGImage jpeg;
    jpeg.Assign(picture);
    jpeg.Compress();
    return jpeg.Data();
}

inline QByteArray SolidJpeg(int w, int h, platform::TColor colour) { return JpegBytes(SolidBitmap(w, h, colour)); }
