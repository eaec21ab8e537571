/*
 * Reads the icons of PE programs and libraries from a byte block held in memory, draws them onto
 * 24-bit bitmaps, and writes single-image ".ico" files. Every read goes through Bytes::At or
 * TPeIconReader::Data, which reject any range outside the file. The reader walks the headers, the
 * section table and the resource directory to fill groups_ and images_, then sorts images_ by id.
 * Icon(index) then picks a group's best-fitting entry, looks its image up by id, decodes it as PNG
 * or DIB and scales it to kIconSize. Malformed never leaves this file: the constructor and Icon
 * catch it and yield no icons or an empty one.
 */
#include "Icons.h"

#include "Exceptions.h"
#include "FileBytes.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// Thrown inside the reader only: the structure being read does not fit the file.
struct Malformed {};

// Resource type numbers: icon groups (14) list their images by number, and the images themselves
// are type 3 resources.
constexpr quint32 kRtIcon = 3;
constexpr quint32 kRtGroupIcon = 14;
// Larger icon images than this are not icons anyone draws; refusing them bounds the memory a file can ask for.
constexpr int kMaxIconImage = 1024;
// Icon groups are counted and numbered with 16 bits.
constexpr size_t kMaxGroups = 0xFFFF;

// Little-endian reads. Callers must already have checked that the bytes lie in the block, which At
// does.
quint16 U16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 U32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
// Reinterprets the bits as two's complement, so the bytes FF FF FF FF give -1.
qint32 I32(const uchar* p) { return qint32(U32(p)); }

// A bounds-checked view of a block of bytes.
struct Bytes {
    const uchar* data;
    qint64 size;
    const uchar* At(qint64 offset, qint64 length) const {
        // Written as length > size - offset so that offset + length cannot overflow. For example,
        // size 10, offset 8 and length 4 throws because 4 > 2. An offset equal to size with length
        // 0 is allowed.
        if (offset < 0 || length < 0 || offset > size || length > size - offset) throw Malformed{};
        return data + offset;
    }
    quint16 Word(qint64 offset) const { return U16(At(offset, 2)); }
    quint32 Dword(qint64 offset) const { return U32(At(offset, 4)); }
};

// The image of the group entry that best fits the icon size: nearest in size, then the most colours.
int BestEntry(const Bytes& group, int count) {
    // Stays -1 only when count is 0, which Icon treats as no icon.
    int best = -1;
    long bestDistance = 0;
    int bestBits = 0;
    for (int i = 0; i < count; ++i) {
        const uchar* e = group.At(6 + 14 * qint64(i), 14);
        // A width or height byte of 0 stands for 256.
        const int w = e[0] ? e[0] : 256;
        const int h = e[1] ? e[1] : 256;
        int bits = U16(e + 6);
        // With no bit count given, the depth comes from the colour-count byte: 0 gives 8, up to 2
        // gives 1, up to 16 gives 4, more gives 8. For example, 16 colours give 4 bits.
        if (bits == 0) bits = e[2] == 0 ? 8 : (e[2] <= 2 ? 1 : e[2] <= 16 ? 4 : 8);
        // Caps implausible depths such as 64, so they cannot outrank a real 32-bit entry.
        bits = std::min(bits, 32);
        // A 48x48 entry and a 16x16 entry both lie 32 from a 32x32 target. The tie goes to more
        // bits; with equal bits the earlier entry stays, since the comparison is strict.
        const long distance = std::labs(long(w) - kIconSize) + std::labs(long(h) - kIconSize);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = i;
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

TIcon DecodePng(const Bytes& image) {
    // QBuffer reads from a QByteArray, so the bytes are copied into one that lives until the
    // function returns.
    QByteArray copy(reinterpret_cast<const char*>(image.data), qsizetype(image.size));
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header before any decoding, so an oversized picture is refused
    // before its pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxIconImage || size.height() > kMaxIconImage) throw Malformed{};
    QImage picture;
    if (!reader.read(&picture)) throw Malformed{};
    TIcon icon;
    icon.Colour = picture.convertToFormat(QImage::Format_ARGB32);
    // The mask stays all zero: with Alpha set, DrawIcon blends by alpha and never looks at the
    // mask.
    icon.Mask = QImage(picture.size(), QImage::Format_Grayscale8);
    icon.Mask.fill(0);
    icon.Alpha = true;
    return icon;
}

// A device-independent bitmap as icons hold it: header, colour table, colour rows, then the mask rows, both
// bottom-up, the header's height counting both.
TIcon DecodeDib(const Bytes& image) {
    const quint32 headerSize = image.Dword(0);
    if (headerSize < 40) throw Malformed{};
    // The header is at least a 40-byte BITMAPINFOHEADER, and all of it, however long, must lie in
    // the image.
    image.At(0, headerSize);
    const qint32 width = I32(image.At(4, 4));
    const qint32 doubleHeight = I32(image.At(8, 4));
    const int bits = image.Word(14);
    const quint32 compression = image.Dword(16);
    const quint32 colorsUsed = image.Dword(32);
    // Halved because the height counts the colour rows and the mask rows together: 64 gives 32. A
    // negative or too small height fails the range check that follows.
    const qint32 height = doubleHeight / 2;
    if (width < 1 || width > kMaxIconImage || height < 1 || height > kMaxIconImage) throw Malformed{};
    // Only uncompressed pixels are taken, or bit fields at 32 bits. In the bit-field case the 12
    // bytes of masks after the header are skipped when paletteOffset is computed.
    if (compression != 0 && !(compression == 3 && bits == 32)) throw Malformed{};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) throw Malformed{};
    qint64 colors = 0;
    if (bits <= 8) {
        // A count of zero means a full table: 4 bits give 16 entries of 4 bytes. A count beyond
        // 2^bits is refused.
        colors = colorsUsed ? qint64(colorsUsed) : (qint64(1) << bits);
        if (colors > (qint64(1) << bits)) throw Malformed{};
    }
    const qint64 paletteOffset = qint64(headerSize) + (compression == 3 ? 12 : 0);
    const uchar* palette = image.At(paletteOffset, colors * 4);
    // Rows are padded to whole 32-bit words. A width of 20 at 4 bits is 80 bits, which rounds to 3
    // words, so 12 bytes. Its mask row is 1 word, 4 bytes.
    const qint64 colourStride = ((qint64(width) * bits + 31) / 32) * 4;
    const qint64 maskStride = ((qint64(width) + 31) / 32) * 4;
    const qint64 colourOffset = paletteOffset + colors * 4;
    const uchar* colourRows = image.At(colourOffset, colourStride * height);
    // Icons with an alpha channel may leave their mask out.
    const qint64 maskOffset = colourOffset + colourStride * height;
    // The mask counts as present only if every mask row fits in the image. Only 32-bit images may
    // go on without one.
    const bool hasMask = maskOffset + maskStride * height <= image.size;
    if (!hasMask && bits != 32) throw Malformed{};

    TIcon icon;
    icon.Colour = QImage(width, height, QImage::Format_ARGB32);
    icon.Mask = QImage(width, height, QImage::Format_Grayscale8);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so output row y reads stored row height-1-y.
        const uchar* row = colourRows + colourStride * (height - 1 - y);
        const uchar* maskRow = hasMask ? image.data + maskOffset + maskStride * (height - 1 - y) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(icon.Colour.scanLine(y));
        uchar* maskOut = icon.Mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int r = 0, g = 0, b = 0, a = 255;
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // Pixels are packed from the most significant bit down. At 4 bits with x = 3:
                // perByte is 2, shift is 8-4*2 = 0, so the low nibble of byte 1 is used.
                const int shift = 8 - bits * (x % perByte + 1);
                const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
                // An index past the colour table leaves the pixel black.
                if (index < colors) {
                    b = palette[4 * index];
                    g = palette[4 * index + 1];
                    r = palette[4 * index + 2];
                }
            } else if (bits == 16) {
                // 5-5-5 pixels with the top bit ignored; each channel scales from 0..31 to 0..255,
                // so 31 gives 255 and 16 gives 131.
                const int v = U16(row + 2 * x);
                r = ((v >> 10) & 31) * 255 / 31;
                g = ((v >> 5) & 31) * 255 / 31;
                b = (v & 31) * 255 / 31;
            } else {
                const uchar* p = row + (bits / 8) * x;
                b = p[0];
                g = p[1];
                r = p[2];
                if (bits == 32) {
                    a = p[3];
                    // Records whether any pixel has a nonzero alpha. A 32-bit image whose alphas
                    // are all zero is then drawn through its mask instead.
                    anyAlpha = anyAlpha || a != 0;
                }
            }
            out[x] = qRgba(r, g, b, a);
            // Mask bits are read from the most significant bit down. With no mask the value is 0,
            // which DrawIcon draws as plain colour.
            maskOut[x] = maskRow && ((maskRow[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
        }
    }
    icon.Alpha = bits == 32 && anyAlpha;
    if (!icon.Alpha) {
        // Without alpha values the mask alone decides what is transparent.
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(icon.Colour.scanLine(y));
            // Makes every pixel opaque, since alpha plays no part here.
            for (int x = 0; x < width; ++x) out[x] |= 0xFF000000u;
        }
    }
    return icon;
}

// Stretched to the icon size by dropping or repeating pixels, as the desktop loads an icon of another size.
TIcon ScaledToIconSize(TIcon icon) {
    if (icon.Colour.width() == kIconSize && icon.Colour.height() == kIconSize) return icon;
    // FastTransformation takes the nearest pixel, dropping or repeating pixels as the stretch
    // needs.
    icon.Colour = icon.Colour.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    icon.Mask = icon.Mask.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return icon;
}

}  // namespace

// Any structure that does not fit the file empties both lists, so Count is 0 and Icon returns
// empty icons.
TPeIconReader::TPeIconReader(const uchar* bytes, qint64 size) : bytes_(bytes), size_(size) {
    try {
        Parse();
    } catch (const Malformed&) {
        groups_.clear();
        images_.clear();
    }
}

void TPeIconReader::Parse() {
    const Bytes file{bytes_, size_};
    // A file that is not a PE image returns without throwing, and likewise has no icons.
    if (file.Word(0) != 0x5A4D) return;  // "MZ"
    // The PE header's offset is the 32-bit value at 0x3C.
    const qint64 pe = file.Dword(0x3C);
    if (file.Dword(pe) != 0x00004550) return;  // "PE\0\0"
    const qint64 coff = pe + 4;
    // The COFF header holds the section count at +2 and the optional header size at +16, and is 20
    // bytes long.
    const int sectionCount = file.Word(coff + 2);
    const qint64 optionalSize = file.Word(coff + 16);
    const qint64 optional = coff + 20;
    file.At(optional, optionalSize);
    qint64 directoryCount = 0, directories = 0;
    switch (file.Word(optional)) {
    // NumberOfRvaAndSizes sits at 92 in PE32 and at 108 in PE32+, and the 8-byte directory entries
    // follow 4 bytes after it.
    case 0x10B: directoryCount = optional + 92; directories = optional + 96; break;   // PE32
    case 0x20B: directoryCount = optional + 108; directories = optional + 112; break;  // PE32+
    default: return;
    }
    // The resource table is data directory 2, and must lie inside the optional header.
    if (directories + 3 * 8 > optional + optionalSize || file.Dword(directoryCount) < 3) return;
    // Directory 2 begins 16 bytes in; its first dword is the table's RVA.
    const quint32 resourceRva = file.Dword(directories + 16);
    if (resourceRva == 0) return;
    // The section table follows the optional header, 40 bytes per section, and is checked whole
    // before any section is read. VirtualAddress, SizeOfRawData and PointerToRawData sit at 12, 16
    // and 20.
    const uchar* table = file.At(optional + optionalSize, qint64(sectionCount) * 40);
    for (int i = 0; i < sectionCount; ++i) {
        const uchar* s = table + 40 * i;
        sections_.push_back({U32(s + 12), U32(s + 16), U32(s + 20)});
    }
    ReadResources(resourceRva);
    // Looked up by id for every icon: sorted once, so a file with many icons costs no quadratic time.
    std::stable_sort(images_.begin(), images_.end(), [](const Resource& a, const Resource& b) { return a.id < b.id; });
}

const uchar* TPeIconReader::Data(quint32 rva, quint32 size) const {
    for (const Section& s : sections_) {
        if (rva < s.va) continue;
        const quint64 inSection = quint64(rva) - s.va;
        // 64-bit sums cannot overflow. For a section at va 0x1000 with 0x200 raw bytes, rva 0x1100
        // with size 0x100 gives inSection 0x100, and 0x200 fits.
        if (inSection + size > s.rawSize) continue;
        const quint64 offset = quint64(s.rawOffset) + inSection;
        // The first section that holds the range decides: raw bytes past the file end give null
        // rather than a later section.
        if (offset + size > quint64(size_)) return nullptr;
        return bytes_ + offset;
    }
    return nullptr;
}

void TPeIconReader::ReadResources(quint32 rootRva) {
    // A directory: 16 bytes, then its named and its numbered entries of 8 bytes each.
    struct Entry {
        quint32 name;
        quint32 target;
    };
    auto directory = [&](quint32 offset) {
        const quint64 rva = quint64(rootRva) + offset;
        // Directory offsets are relative to the resource root, and a sum beyond 32 bits is
        // malformed.
        if (rva > 0xFFFFFFFFu) throw Malformed{};
        const uchar* head = Data(quint32(rva), 16);
        if (!head) throw Malformed{};
        // The entries must all lie in the file before any of them is kept.
        const quint32 count = quint32(U16(head + 12)) + U16(head + 14);
        const uchar* entries = Data(quint32(rva) + 16, count * 8);
        if (!entries) throw Malformed{};
        std::vector<Entry> list;
        for (quint32 i = 0; i < count; ++i) list.push_back({U32(entries + 8 * i), U32(entries + 8 * i + 4)});
        return list;
    };
    // The data of a resource: the first language under its name, or a data entry right under the name.
    auto resource = [&](const Entry& named) {
        Entry entry = named;
        // A set high bit marks a subdirectory, here the languages, found at the offset in the low
        // 31 bits.
        if (entry.target & 0x80000000u) {
            const std::vector<Entry> languages = directory(entry.target & 0x7FFFFFFFu);
            // A missing language, or one that is itself a directory, gives a resource of size 0,
            // which Icon rejects as too small.
            if (languages.empty() || (languages.front().target & 0x80000000u)) return Resource{named.name, 0, 0};
            entry = languages.front();
        }
        const quint64 rva = quint64(rootRva) + entry.target;
        // A data entry is 16 bytes with the data's RVA at 0 and its size at 4; unlike directory
        // offsets, that RVA is not relative to the root.
        const uchar* data = rva <= 0xFFFFFFFFu ? Data(quint32(rva), 16) : nullptr;
        if (!data) return Resource{named.name, 0, 0};
        return Resource{named.name, U32(data), U32(data + 4)};
    };
    // Each type is looked up once, at its first entry, as the system's resource lookup does: a file that
    // lists a type again and again gets no more icons for it.
    const std::vector<Entry> types = directory(0);
    auto typeDirectory = [&](quint32 id) {
        for (const Entry& type : types)
            if (type.name == id) return (type.target & 0x80000000u) ? directory(type.target & 0x7FFFFFFFu) : std::vector<Entry>{};
        return std::vector<Entry>{};
    };
    for (const Entry& named : typeDirectory(kRtGroupIcon)) {
        // Stops at kMaxGroups, so Count fits the 16-bit range.
        if (groups_.size() == kMaxGroups) break;
        groups_.push_back(resource(named));
    }
    for (const Entry& named : typeDirectory(kRtIcon))
        if (!(named.name & 0x80000000u)) images_.push_back(resource(named));
}

TIcon TPeIconReader::Icon(int index) const {
    if (index < 0 || index >= Count()) return {};
    try {
        const Resource& g = groups_[size_t(index)];
        const uchar* groupData = Data(g.rva, g.size);
        // A group starts with 6 bytes: reserved 0, type 1 for icons, then the entry count.
        if (!groupData || g.size < 6) return {};
        const Bytes group{groupData, g.size};
        if (group.Word(0) != 0 || group.Word(2) != 1) return {};
        const int count = group.Word(4);
        // All entries must fit before BestEntry reads them.
        group.At(6, qint64(count) * 14);
        const int best = BestEntry(group, count);
        if (best < 0) return {};
        // Each 14-byte entry holds its image's id at offset 12.
        const quint32 id = group.Word(6 + 14 * qint64(best) + 12);
        // Among equal ids, lower_bound finds the first in directory order, which the stable sort
        // keeps.
        const auto found = std::lower_bound(images_.begin(), images_.end(), id,
                                            [](const Resource& r, quint32 key) { return r.id < key; });
        if (found != images_.end() && found->id == id) {
            const Resource& image = *found;
            const uchar* data = Data(image.rva, image.size);
            if (!data || image.size < 8) return {};
            const Bytes bytes{data, image.size};
            // The PNG signature's first four bytes, read little-endian.
            const bool png = image.size >= 8 && U32(data) == 0x474E5089u;
            return ScaledToIconSize(png ? DecodePng(bytes) : DecodeDib(bytes));
        }
    } catch (const Malformed&) {
    }
    return {};
}

namespace {
// Only a regular file is read, without waiting on a FIFO; one that cannot be read or is too large has no icons.
// The bytes go into storage's memory where it can hold them.
QByteArray ProgramBytes(const QString& fileName, QByteArray storage = {}) {
    try {
        // A read error gives an empty block, whose reader finds no "MZ" and so has no icons.
        return ReadFileBytes(fileName, TIconFile::kMaxFileBytes, std::move(storage));
    } catch (const Exception&) {
        return {};
    }
}

TPeIconReader ReaderOf(const QByteArray& bytes) {
    // The reader keeps a pointer into bytes, which must not change or be freed while it is used.
    return TPeIconReader(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

const QByteArray& ReadInto(QByteArray& buffer, const QString& fileName) {
    // Moving the buffer in lets ReadFileBytes reuse its memory; the result lands back in the
    // caller's buffer, which the reader then points into.
    buffer = ProgramBytes(fileName, std::move(buffer));
    return buffer;
}
}  // namespace

// bytes_ is declared before reader_, so it is filled before the reader takes a pointer into it.
// Copying is deleted because a copy's reader would still point into the original's bytes.
TIconFile::TIconFile(const QString& fileName) : bytes_(ProgramBytes(fileName)), reader_(ReaderOf(bytes_)) {}

// bytes_ stays empty here; the reader points into the caller's buffer.
TIconFile::TIconFile(const QString& fileName, QByteArray& buffer) : reader_(ReaderOf(ReadInto(buffer, fileName))) {}

int ExtractIconCount(const QString& fileName) { return TIconFile(fileName).Count(); }

TIcon ExtractIcon(const QString& fileName, int index) { return TIconFile(fileName).Icon(index); }

void DrawIcon(TBitmap& target, int x, int y, const TIcon& icon) {
    if (icon.Empty()) return;
    for (int row = 0; row < icon.Colour.height(); ++row) {
        const int ty = y + row;
        // Rows and columns outside the target are skipped one by one, so an icon partly off the
        // bitmap is clipped.
        if (ty < 0 || ty >= target.Height()) continue;
        const auto* colour = reinterpret_cast<const QRgb*>(icon.Colour.constScanLine(row));
        const uchar* mask = icon.Mask.constScanLine(row);
        std::uint8_t* out = target.ScanLine(ty);
        for (int col = 0; col < icon.Colour.width(); ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= target.Width()) continue;
            // Three bytes per pixel in blue, green, red order, as TBitmap rows hold them; src
            // follows the same order.
            std::uint8_t* p = out + 3 * tx;
            const QRgb c = colour[col];
            const int src[3] = {qBlue(c), qGreen(c), qRed(c)};
            for (int k = 0; k < 3; ++k) {
                if (icon.Alpha) {
                    const int a = qAlpha(c);
                    // Rounded alpha blend: source 200 over 100 at alpha 128 gives (25600 + 12700 +
                    // 127) / 255 = 150.
                    p[k] = std::uint8_t((src[k] * a + p[k] * (255 - a) + 127) / 255);
                } else {
                    // Where the mask is set the colour XORs the background, so black leaves it
                    // unchanged. Where the mask is clear the colour replaces it.
                    p[k] = std::uint8_t((mask[col] ? p[k] : 0) ^ src[k]);
                }
            }
        }
    }
}

QByteArray IconFileBytes(const TBitmap& picture) {
    const int w = picture.Width();
    const int h = picture.Height();
    // A directory entry stores each dimension in one byte, so 256 is the most it can give.
    if (w < 1 || h < 1 || w > 256 || h > 256) throw EInvalidGraphic(QStringLiteral("Invalid icon size"));
    // 24-bit rows pad to 4 bytes: a width of 5 takes 15 bytes, padded to 16. Its mask row takes 4.
    const int colourStride = (w * 3 + 3) / 4 * 4;
    const int maskStride = (w + 31) / 32 * 4;
    const int imageSize = 40 + (colourStride + maskStride) * h;
    QByteArray out;
    auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };
    u16(0); u16(1); u16(1);                                                  // ICONDIR: one icon
    out.append(char(w & 0xFF)).append(char(h & 0xFF)).append('\0').append('\0');  // 256 is written as 0
    // One plane at 24 bits; the image starts at 22, after the 6-byte ICONDIR and the 16-byte
    // entry.
    u16(1); u16(24); u32(quint32(imageSize)); u32(22);
    // The height is doubled because it counts the mask rows as well; compression is 0.
    u32(40); u32(quint32(w)); u32(quint32(2 * h)); u16(1); u16(24); u32(0);  // BITMAPINFOHEADER
    u32(quint32((colourStride + maskStride) * h)); u32(0); u32(0); u32(0); u32(0);
    // Written bottom-up from TBitmap's top-down rows.
    for (int y = h - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(picture.ScanLine(y)), 3 * w);
        out.append(QByteArray(colourStride - 3 * w, '\0'));
    }
    // A zero mask with no alpha makes DrawIcon draw every pixel as its plain colour.
    out.append(QByteArray(maskStride * h, '\0'));  // opaque everywhere
    return out;
}

void SaveIconToFile(const TBitmap& picture, const QString& fileName) { WriteFileBytes(fileName, IconFileBytes(picture)); }

}  // namespace platform
