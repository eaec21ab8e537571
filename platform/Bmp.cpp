#include "Bmp.h"

#include "Exceptions.h"
#include "FileBytes.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace platform {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kCoreHeaderSize = 12;
constexpr int kV4HeaderSize = 108;
constexpr int kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
// The run-length stream read at most: four bytes for each pixel and each row, and a margin for small pictures.
constexpr qint64 kRleStepBytes = 4;
constexpr qint64 kRleSlackBytes = 64 * 1024;

EInvalidGraphic InvalidBitmap() { return EInvalidGraphic(QStringLiteral("Bitmap image is not valid")); }

quint32 U32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 U16(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// The alpha mask of a V4 or V5 header, 0 for the others.
quint32 AlphaMask(const QByteArray& bytes, const BmpInfo& info) {
    return info.headerSize >= kV4HeaderSize ? U32(bytes, kFileHeaderSize + 52) : 0;
}

// The format Qt's reader decodes this file into, so that the picture can be handed to it allocated and
// cleared: the reader then reuses it (no allocation limit of its own, and pixels that an RLE file skips or
// that a short file lacks are 0 rather than stale memory).
QImage::Format ReaderFormat(const QByteArray& bytes, const BmpInfo& info) {
    if (info.bitCount == 1) return QImage::Format_Mono;
    if (info.bitCount <= 8) return QImage::Format_Indexed8;
    const quint32 alpha = AlphaMask(bytes, info);
    const bool transparent = alpha != 0 && (info.compression == kBiBitfields ||
                                            (info.compression == kBiRgb && info.bitCount == 32 && alpha == 0xFF000000u));
    return transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The first size bytes of a file for Qt's reader, read from the file only as far as the reader asks: a
// run-length picture is read to the end of its stream and no further. It behaves as an in-memory buffer of
// those bytes would, so that a picture reads the same from its file and from memory: a seek past the end
// fails (the reader then reads on from where it is) instead of reaching a place the file doesn't have.
class TFileBytesDevice : public QIODevice {
public:
    TFileBytesDevice(TFileBytesReader& reader, qint64 size) : reader_(reader), size_(size) {
        // Unbuffered, so that pos() is the place readData serves from.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override { return pos <= size_ && QIODevice::seek(pos); }
    // The read error the file gave, kept here since no exception may pass through Qt's reader.
    const std::optional<EReadError>& Failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        if (failure_) return -1;
        const qint64 end = std::min(size_, at + maxSize);
        try {
            // Read on in doubling steps: a long stream then costs a few larger reads, not one per request.
            const QByteArray& bytes =
                reader_.Head(end > read_ ? std::min(size_, std::max({end, 2 * read_, qint64(64 * 1024)})) : 0);
            read_ = bytes.size();
            const qint64 n = std::min(end, read_) - at;
            if (n <= 0) return 0;
            std::memcpy(data, bytes.constData() + at, size_t(n));
            return n;
        } catch (const EReadError& e) {
            failure_ = e;
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    TFileBytesReader& reader_;
    qint64 size_ = 0;
    qint64 read_ = 0;
    std::optional<EReadError> failure_;
};

// The picture Qt's reader makes of device, whose headers are in head; nothing when the reader refuses it.
std::optional<QImage> DecodeBmp(QIODevice& device, const QByteArray& head, const BmpInfo& info) {
    QImage image(info.width, info.height, ReaderFormat(head, info));
    if (image.isNull()) throw EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
    image.fill(0);
    QImageReader reader(&device, "bmp");
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

// Replaces the bitmap's picture only once the new one is whole, so a failure leaves it as it was.
void TakePicture(TBitmap& bitmap, const QImage& image, const BmpInfo& info) {
    TBitmap next;
    next.AssignImage(image, BmpPixelFormat(info));
    bitmap.Swap(next);
}

void PutU16(char*& p, quint16 v) {
    *p++ = char(v & 0xFF);
    *p++ = char(v >> 8);
}
void PutU32(char*& p, quint32 v) {
    for (int i = 0; i < 4; ++i) *p++ = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

BmpInfo ProbeBmp(const QByteArray& bytes) {
    qint64 needed = 0;
    return ProbeBmp(bytes, bytes.size(), &needed);
}

BmpInfo ProbeBmp(const QByteArray& bytes, qint64 fileSize, qint64* needed) {
    const qint64 size = std::min<qint64>(bytes.size(), fileSize);
    if (size < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') throw InvalidBitmap();
    const quint32 dataOffset = U32(bytes, 10);
    BmpInfo info;
    const quint32 headerSize = U32(bytes, kFileHeaderSize);
    // The header sizes Qt's reader understands: OS/2 1.x, Windows 3, OS/2 2.x, V4 and V5.
    if (headerSize != 12 && headerSize != 40 && headerSize != 64 && headerSize != 108 && headerSize != 124)
        throw InvalidBitmap();
    info.headerSize = int(headerSize);
    if (size < kFileHeaderSize + qint64(headerSize)) throw InvalidBitmap();
    int planes = 0;
    qint64 height = 0;
    if (headerSize == kCoreHeaderSize) {
        info.width = qint16(U16(bytes, 18));
        height = qint16(U16(bytes, 20));
        planes = U16(bytes, 22);
        info.bitCount = U16(bytes, 24);
    } else {
        info.width = qint32(U32(bytes, 18));
        height = qint32(U32(bytes, 22));
        planes = U16(bytes, 26);
        info.bitCount = U16(bytes, 28);
        info.compression = int(U32(bytes, 30));
    }
    const int bits = info.bitCount, comp = info.compression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) throw InvalidBitmap();
    if (planes != 1) throw InvalidBitmap();
    if (!(comp == kBiRgb || (comp == kBiRle4 && bits == 4) || (comp == kBiRle8 && bits == 8) ||
          (comp == kBiBitfields && (bits == 16 || bits == 32))))
        throw InvalidBitmap();
    if (info.width <= 0 || height == 0 || height == qint64(INT32_MIN)) throw InvalidBitmap();
    info.topDown = height < 0;
    info.height = int(height < 0 ? -height : height);
    CheckBitmapSize(info.width, info.height);

    qint64 tableEnd = kFileHeaderSize + qint64(headerSize);
    if (comp == kBiBitfields && headerSize < kV4HeaderSize) tableEnd += 12;
    if (bits <= 8) {
        const quint32 used = headerSize == kCoreHeaderSize ? 0 : U32(bytes, 46);
        const qint64 colours = used ? qint64(used) : (qint64(1) << bits);
        if (colours > 256) throw InvalidBitmap();
        tableEnd += colours * (headerSize == kCoreHeaderSize ? 3 : 4);
    }
    const qint64 pixelsStart = std::max<qint64>(dataOffset, tableEnd);
    if (comp == kBiRgb || comp == kBiBitfields) {
        // Rows that are not in the file would come out as whatever memory held: a short file is damaged.
        const qint64 rowBytes = (qint64(info.width) * bits + 31) / 32 * 4;
        *needed = pixelsStart + rowBytes * info.height;
        if (*needed > fileSize) throw InvalidBitmap();
    } else {
        // A run-length stream ends where its own codes say, but no writer needs more than a step (four bytes)
        // for each pixel and each row: what lies past that allowance, steps that move nothing among it, is not
        // read, so that such a file costs what its picture costs however long it is. The stream starts at the
        // pixel offset where the file reaches it and the reader's seek there succeeds, else after the palette.
        const qint32 offset = qint32(dataOffset);
        const qint64 streamStart = offset > tableEnd && offset <= fileSize ? offset : tableEnd;
        *needed = std::min(fileSize, streamStart + kRleStepBytes * (qint64(info.width) + 1) * info.height + kRleSlackBytes);
    }
    return info;
}

int BmpBitCount(const QString& fileName) {
    // The headers are all that is needed; the largest is 138 bytes.
    TFileBytesReader reader(fileName, std::numeric_limits<qint64>::max() - 1);
    const QByteArray& head = reader.Head(kFileHeaderSize + 124);
    if (head.size() < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') throw InvalidBitmap();
    const quint32 headerSize = U32(head, kFileHeaderSize);
    if (headerSize == kCoreHeaderSize && head.size() >= 26) return U16(head, 24);
    if (headerSize >= kInfoHeaderSize && head.size() >= 30) return U16(head, 28);
    throw InvalidBitmap();
}

TPixelFormat BmpPixelFormat(const BmpInfo& info) {
    switch (info.bitCount) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 16: return info.compression == kBiBitfields ? TPixelFormat::pf16bit : TPixelFormat::pf15bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfCustom;
    }
}

QByteArray EncodeBmp24(const TBitmap& bitmap) {
    const int width = bitmap.Empty() ? 0 : bitmap.Width();
    const int height = bitmap.Empty() ? 0 : bitmap.Height();
    const qint64 stride = (qint64(width) * 3 + 3) & ~qint64(3);
    const qint64 imageSize = stride * height;
    const qint64 offset = kFileHeaderSize + kInfoHeaderSize;
    QByteArray out(offset + imageSize, '\0');
    char* p = out.data();
    *p++ = 'B';
    *p++ = 'M';
    PutU32(p, quint32(offset + imageSize));  // bfSize
    PutU16(p, 0);                            // bfReserved1
    PutU16(p, 0);                            // bfReserved2
    PutU32(p, quint32(offset));              // bfOffBits
    PutU32(p, kInfoHeaderSize);              // biSize
    PutU32(p, quint32(width));
    PutU32(p, quint32(height));              // positive: rows bottom-up
    PutU16(p, 1);                            // biPlanes
    PutU16(p, 24);                           // biBitCount
    PutU32(p, kBiRgb);                       // biCompression
    PutU32(p, quint32(imageSize));           // biSizeImage
    // No resolution: nothing here knows one, and readers take 0 as "unspecified".
    PutU32(p, 0);                            // biXPelsPerMeter
    PutU32(p, 0);                            // biYPelsPerMeter
    PutU32(p, 0);                            // biClrUsed
    PutU32(p, 0);                            // biClrImportant
    // Row padding stays 0, whatever the bitmap's own padding bytes hold.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + offset + stride * (height - 1 - y), bitmap.ScanLine(y), size_t(width) * 3);
    return out;
}

// ---- the bitmap's file methods ----

void TBitmap::LoadFromFile(const QString& fileName) {
    TFileBytesReader reader(fileName, 2 * kMaxBitmapBytes);
    // The headers are judged against the file's size before any pixel is read, and only the bytes the
    // picture may use are read.
    qint64 needed = 0;
    const QByteArray head = reader.Head(kBmpHeadersBytes);
    const BmpInfo info = ProbeBmp(head, reader.Size(), &needed);
    if (info.compression == kBiRle8 || info.compression == kBiRle4) {
        TFileBytesDevice device(reader, needed);
        const std::optional<QImage> image = DecodeBmp(device, head, info);
        if (device.Failure()) throw *device.Failure();
        if (!image) throw InvalidBitmap();
        TakePicture(*this, *image, info);
        return;
    }
    // Rows are judged again once they are in, should the file have shrunk meanwhile.
    LoadFromBytes(reader.Head(needed).left(qsizetype(needed)));
}

void TBitmap::LoadFromBytes(const QByteArray& bytes) {
    qint64 needed = 0;
    const BmpInfo info = ProbeBmp(bytes, bytes.size(), &needed);
    // The reader gets the same bytes as from the file: a run-length stream no further than its allowance.
    QBuffer buffer;
    buffer.setData(bytes.left(qsizetype(needed)));
    buffer.open(QIODevice::ReadOnly);
    const std::optional<QImage> image = DecodeBmp(buffer, bytes, info);
    if (!image) throw InvalidBitmap();
    TakePicture(*this, *image, info);
}

QByteArray TBitmap::SaveToBytes() const { return EncodeBmp24(*this); }

void TBitmap::SaveToFile(const QString& fileName) const { WriteFileBytes(fileName, SaveToBytes()); }

}  // namespace platform
