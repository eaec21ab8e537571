#pragma once
// BMP files: a probe of the headers (the file's own depth, which a bitmap loaded at 24 bits no longer shows),
// reading through Qt's reader, and our own writer of 24-bit files.
#include "Graphics.h"

#include <QByteArray>
#include <QString>

namespace platform {

struct BmpInfo {
    int headerSize = 0;   // 12 for OS/2 1.x, 40 and up for the Windows headers
    int width = 0;
    int height = 0;       // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    int compression = 0;  // BI_RGB 0, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3
};

// Reads the file and info headers of a BMP file's bytes. Raises EInvalidGraphic when they are not those of a
// BMP file that can be read, or when the pixel data of an uncompressed file is cut short.
BmpInfo ProbeBmp(const QByteArray& bytes);
// The same judgement from the first bytes of a file of fileSize bytes (kBmpHeadersBytes of them are enough);
// needed receives how many of the file's bytes the picture may use: those an uncompressed picture's rows
// take, and for a run-length picture, whose stream ends only where its own codes say, the file up to an
// allowance of four bytes for each pixel and each row past the stream's start.
BmpInfo ProbeBmp(const QByteArray& head, qint64 fileSize, qint64* needed);
constexpr qint64 kBmpHeadersBytes = 14 + 124 + 12;  // file header, the largest info header, colour masks

// The bit count that the file's header gives (1, 4, 8, 16, 24 or 32). Raises EFOpenError or EInvalidGraphic.
int BmpBitCount(const QString& fileName);

// The pixel format a bitmap reports for a file with this header.
TPixelFormat BmpPixelFormat(const BmpInfo& info);

// A 24-bit BMP file of the bitmap: 14-byte file header, 40-byte info header, rows bottom-up.
QByteArray EncodeBmp24(const TBitmap& bitmap);

}  // namespace platform
