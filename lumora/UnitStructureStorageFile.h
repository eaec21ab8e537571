#pragma once
// Lumora's album reader. An album (".ssp") is a compound file holding, for each picture, an 80 x 80 BMP
// thumbnail in the storage "SmallImage" and the full BMP or JPEG picture under the same name in
// "LargeImage", plus the password record "PassWord"/"PassWordValue". Every call opens the album afresh, only
// for reading, and keeps nothing open; every failure is raised.
#include <QString>
#include <QStringList>

namespace platform {
class TImageList;
class TListView;
class TJPEGImage;
class TImage;
}  // namespace platform

// The pictures of the open album by name, in the album's order, with a current position that wraps around
// like the folder's picture list.
class TSSPImageFileList {
public:
    TSSPImageFileList() = default;

    // Appends a name; the position is unchanged.
    void Add(const QString& Name) { FNames.append(Name); }
    // Empties the names and sets the position to none (-1); the album's path stays.
    void Clear();
    int Count() const { return int(FNames.size()); }

    // Any value is stored; reading an entry needs 0 <= position < Count.
    int ItemIndex() const { return FIndex; }
    void SetItemIndex(int Index) { FIndex = Index; }

    // The name at the position; raises EStringListError outside the list.
    QString CurrentName() const { return Get(FIndex); }
    // Moves on (from the last entry to the first) and returns the name there.
    QString Next();
    // Moves back (from the first entry to the last) and returns the name there.
    QString Prior();
    // The name at Index; raises EStringListError outside the list.
    QString Get(int Index) const;

    // The path of the album last opened.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& FileName) { FFileName = FileName; }

private:
    QStringList FNames;
    int FIndex = -1;
    QString FFileName;
};

// The one album list and the one JPEG decoder of the album pictures, for the whole run of Lumora.
TSSPImageFileList& SSPImageFileList();
platform::TJPEGImage& SSPJpegImage();

// True when the album has a password: its record, first 12 bytes trimmed, is anything but "NoPassWord".
bool SSPHasPassword(const QString& FileName);

// True when Password, as code page 936 bytes cut to 12 and trimmed, equals the album's trimmed record byte for
// byte (letter case counts).
bool SSPCheckPassword(const QString& FileName, const QString& Password);

// Fills SSPImageFileList, ImageList (80 x 80 tiles) and ListView with the album's thumbnails in the album's
// order: entry, tile and item i are picture i. All three change only when every thumbnail was read; on a
// failure they keep what they held.
void SSPReadSmallImages(const QString& FileName, platform::TImageList& ImageList, platform::TListView& ListView);

// Loads the full picture ImageName into Image: a bitmap for ".bmp", a decoded JPEG picture for ".jpg" and
// ".jpeg" (letter case ignored); any other extension loads nothing and leaves Image as it was.
void SSPReadLargeImage(const QString& FileName, const QString& ImageName, platform::TImage& Image);
