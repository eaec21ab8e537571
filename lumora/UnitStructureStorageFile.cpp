#include "UnitStructureStorageFile.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "Graphics.h"
#include "Image.h"
#include "ImageList.h"
#include "Jpeg.h"
#include "ListView.h"
#include "StructuredStorage.h"
#include "UnitPictureHelpers.h"

#include <QImage>
#include <QPainter>
#include <vector>

namespace {

using platform::TBitmap;
using platform::TStorage;

const QString kSmallImage = QStringLiteral("SmallImage");
const QString kLargeImage = QStringLiteral("LargeImage");
const QString kPassWord = QStringLiteral("PassWord");
const QString kPassWordValue = QStringLiteral("PassWordValue");
const QByteArray kNoPassWord = QByteArrayLiteral("NoPassWord");
constexpr int kPasswordBytes = 12;

// Drops leading and trailing bytes 0 to 32 (blanks, control characters, NULs).
QByteArray TrimBytes(const QByteArray& bytes) {
    qsizetype first = 0;
    qsizetype last = bytes.size();
    while (first < last && quint8(bytes[first]) <= 32) ++first;
    while (last > first && quint8(bytes[last - 1]) <= 32) --last;
    return bytes.mid(first, last - first);
}

// The record's first 12 bytes, trimmed; a short record reads as though blanks filled the rest.
QByteArray ReadPasswordRecord(const QString& FileName) {
    const TStorage album = TStorage::OpenFile(FileName);
    const QByteArray stored = album.OpenStorage(kPassWord).ReadStream(kPassWordValue, kPasswordBytes);
    return TrimBytes(stored);
}

// The name as the album list holds it: passed through code page 936 and back, so that a name the code page
// cannot hold reads differently and its full picture is not found.
QString ThroughCodePage(const QString& name) { return platform::FromGbk(platform::ToGbk(name)); }

// One tile of the list's size for a thumbnail: the thumbnail itself, or a larger one scaled to fit and centred
// on the list's background. A smaller one is refused, as the image list refuses it.
TBitmap FitTile(const TBitmap& thumbnail, int width, int height) {
    if (thumbnail.Width() < width || thumbnail.Height() < height)
        throw platform::EInvalidGraphicOperation(QStringLiteral("Invalid image size"));
    if (thumbnail.Width() == width && thumbnail.Height() == height) return thumbnail;
    const QImage scaled = thumbnail.Image().scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage tile(width, height, QImage::Format_RGB32);
    tile.fill(platform::ToQColor(platform::clBtnFace));
    {
        QPainter painter(&tile);
        painter.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    }
    TBitmap result;
    result.AssignImage(tile);
    return result;
}

}  // namespace

// ---- TSSPImageFileList ----

void TSSPImageFileList::Clear() {
    FNames.clear();
    FIndex = -1;
}

QString TSSPImageFileList::Get(int Index) const {
    if (Index < 0 || Index >= Count()) throw platform::ListIndexError(Index);
    return FNames[Index];
}

QString TSSPImageFileList::Next() {
    FIndex = FIndex == Count() - 1 ? 0 : FIndex + 1;
    return Get(FIndex);
}

QString TSSPImageFileList::Prior() {
    FIndex = FIndex == 0 ? Count() - 1 : FIndex - 1;
    return Get(FIndex);
}

TSSPImageFileList& SSPImageFileList() {
    static TSSPImageFileList list;
    return list;
}

platform::TJPEGImage& SSPJpegImage() {
    static platform::TJPEGImage jpeg;
    return jpeg;
}

// ---- Password record ----

bool SSPHasPassword(const QString& FileName) { return ReadPasswordRecord(FileName) != kNoPassWord; }

bool SSPCheckPassword(const QString& FileName, const QString& Password) {
    const QByteArray typed = TrimBytes(platform::ToGbk(Password).left(kPasswordBytes));
    return ReadPasswordRecord(FileName) == typed;
}

// ---- Pictures ----

void SSPReadSmallImages(const QString& FileName, platform::TImageList& ImageList, platform::TListView& ListView) {
    const TStorage album = TStorage::OpenFile(FileName);
    const TStorage small = album.OpenStorage(kSmallImage);

    // Everything is read before anything is shown, so that a failure leaves the three lists as they were and
    // item i always belongs to picture i.
    QStringList names;
    std::vector<TBitmap> tiles;
    TBitmap work;
    for (const platform::TStorageElement& element : small.Elements()) {
        if (element.Type != platform::TStorageElementType::Stream) continue;
        work.LoadFromBytes(small.ReadStream(element));
        tiles.push_back(FitTile(work, ImageList.Width(), ImageList.Height()));
        names.append(ThroughCodePage(element.Name));
    }

    TSSPImageFileList& list = SSPImageFileList();
    list.SetFileName(FileName);
    list.Clear();
    for (const QString& name : names) list.Add(name);

    const platform::TListViewUpdate guard(ListView);
    ImageList.Clear();
    ListView.Clear();
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int index = ImageList.Add(tiles[i]);
        ListView.AddItem(names[qsizetype(i)], index);
    }
}

void SSPReadLargeImage(const QString& FileName, const QString& ImageName, platform::TImage& Image) {
    const TStorage album = TStorage::OpenFile(FileName);
    const TStorage large = album.OpenStorage(kLargeImage);
    const QString extension = platform::LowerExtension(ImageName);
    if (extension == QStringLiteral(".bmp")) {
        TBitmap bitmap;
        bitmap.LoadFromBytes(large.ReadStream(ImageName));
        Image.SetPicture(bitmap);
    } else if (IsJpegFile(ImageName)) {
        platform::TJPEGImage& jpeg = SSPJpegImage();
        jpeg.LoadFromBytes(large.ReadStream(ImageName));
        // Decoded here, so that a damaged picture fails now and not later while it is painted.
        TBitmap decoded;
        jpeg.AssignTo(decoded);
        Image.SetPicture(decoded);
    } else {
        large.ReadStream(ImageName, 0);  // a missing stream fails whatever its extension
    }
}
