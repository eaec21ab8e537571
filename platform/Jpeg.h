#pragma once
// The class library's JPEG picture: keeps a JPEG file's bytes, decodes them into a 24-bit bitmap (full size,
// block smoothing, floating-point inverse DCT; grey pictures to 24 bits, CMYK and YCCK to RGB) and encodes a
// bitmap at a given quality. Damaged data raises EInvalidGraphic; nothing here ever ends the program.
#include "Graphics.h"

#include <QByteArray>
#include <QString>

namespace platform {

class TJPEGImage {
public:
    TJPEGImage() = default;

    // Keeps the file's bytes; the picture is decoded when it is assigned to a bitmap. Raises EFOpenError
    // (or EReadError) and leaves the object unchanged when the file cannot be read. The headers are judged
    // from the file's first bytes: a file that is no JPEG or whose data cannot hold its picture raises
    // EInvalidGraphic, a picture too large to hold EOutOfResources, before the rest is read.
    void LoadFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& bytes);
    // The JPEG data: what was loaded, or what Compress made.
    const QByteArray& Data() const { return data_; }
    bool Empty() const { return data_.isEmpty() && picture_.Empty(); }

    // The picture's size from the JPEG header (0 when there is no picture); raises EInvalidGraphic when the
    // header is damaged.
    int Width() const;
    int Height() const;

    // Decodes the data into bitmap (24 bits); an assigned bitmap not yet compressed is copied as it is. The
    // bitmap changes only when the whole picture decoded; no data, or a
    // damaged or cut-short file raises EInvalidGraphic (also one whose data is too short to hold the size
    // its header declares, before any pixel memory is taken), a picture too large to hold raises EOutOfResources.
    // Corrupt data that the decoder can step over only warns, and what is there is decoded.
    void AssignTo(TBitmap& bitmap);

    // Quality 1..100 for Compress; 90 by default.
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int quality);
    // Takes a copy of the bitmap as the picture to encode; the data is made anew by Compress.
    void Assign(const TBitmap& bitmap);
    // Encodes the assigned bitmap at CompressionQuality into Data().
    void Compress();
    // Writes Data(), compressing first when a bitmap was assigned since; raises EFCreateError or EWriteError.
    void SaveToFile(const QString& fileName);

private:
    void ReadHeader() const;

    QByteArray data_;
    TBitmap picture_;  // the bitmap to encode
    TBitmap spare_;    // decode target, swapped with the caller's bitmap so both buffers are reused (up to
                       // kMaxReusedBitmapBytes)
    int quality_ = 90;
    mutable int width_ = -1;  // -1 until the header has been read
    mutable int height_ = -1;
};

}  // namespace platform
