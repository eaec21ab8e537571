#pragma once
// Icons of programs and libraries (the icon resources of PE files), drawn as the desktop draws them, and
// ".ico" files. The reader checks every offset and size against the file: a damaged or hostile file gives
// fewer icons or empty ones, never a crash.
#include "Graphics.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace platform {

// One icon at the desktop's icon size: its colour pixels and, for icons without an alpha channel, the mask
// (set bits keep the background, which the colour then XORs).
struct TIcon {
    QImage Colour;  // Format_ARGB32
    QImage Mask;    // Format_Grayscale8: 255 where the mask bit is set
    bool Alpha = false;
    bool Empty() const { return Colour.isNull(); }
};

// The desktop's icon size, the size ExtractIcon gives every icon.
constexpr int kIconSize = 32;

// The icon groups of a PE image, in the order of its resource directory.
class TPeIconReader {
public:
    // bytes must outlive the reader.
    TPeIconReader(const uchar* bytes, qint64 size);
    int Count() const { return int(groups_.size()); }
    // Icon index, its best image for the icon size scaled to kIconSize; empty when it cannot be read.
    TIcon Icon(int index) const;

    // The resource data at (rva, size) as a pointer into the file, or null when any byte lies outside it.
    const uchar* Data(quint32 rva, quint32 size) const;

    struct Section {
        quint32 va, rawSize, rawOffset;
    };
    struct Resource {
        quint32 id = 0;
        quint32 rva = 0;
        quint32 size = 0;
    };

private:
    void Parse();
    void ReadResources(quint32 rootRva);

    const uchar* bytes_;
    qint64 size_;
    std::vector<Section> sections_;
    std::vector<Resource> groups_;  // RT_GROUP_ICON, directory order
    std::vector<Resource> images_;  // RT_ICON, sorted by id (directory order among equal ids)
};

// The icons of a program or library file, read whole once for all of its icons: what the list shows stays as
// the file was when it was read, whatever happens to the file meanwhile.
class TIconFile {
public:
    explicit TIconFile(const QString& fileName);
    // Reads the file into buffer, in the memory it holds where that is large enough (see ReadFileBytes), and
    // the icons from there: a window that lists file after file keeps one buffer for all of them instead of
    // taking fresh memory for each. buffer must outlive this object and stay untouched meanwhile.
    TIconFile(const QString& fileName, QByteArray& buffer);
    TIconFile(const TIconFile&) = delete;
    TIconFile& operator=(const TIconFile&) = delete;
    // The number of icons; 0 when the file has none or cannot be read.
    int Count() const { return reader_.Count(); }
    // Icon index; empty when it cannot be extracted.
    TIcon Icon(int index) const { return reader_.Icon(index); }

    // The largest program or library whose icons are read; it is read whole, so this bounds what a listing
    // takes of memory. A larger file has no icons.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;

private:
    QByteArray bytes_;  // the file's bytes, unless the caller's buffer holds them
    TPeIconReader reader_;
};

// The number of icons in a program or library; 0 when it has none or cannot be read.
int ExtractIconCount(const QString& fileName);
// Icon index of the file; empty when it cannot be extracted.
TIcon ExtractIcon(const QString& fileName, int index);

// Draws icon with its top left corner at (x, y), clipped to the bitmap.
void DrawIcon(TBitmap& target, int x, int y, const TIcon& icon);

// An ".ico" file holding picture as one opaque 24-bit image (at most 256 x 256).
QByteArray IconFileBytes(const TBitmap& picture);
// Writes IconFileBytes(picture); raises EFCreateError or EWriteError.
void SaveIconToFile(const TBitmap& picture, const QString& fileName);

}  // namespace platform
