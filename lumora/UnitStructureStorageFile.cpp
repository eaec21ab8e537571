#include "UnitStructureStorageFile.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "StructuredStorage.h"

namespace {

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

// ---- Password record ----

bool SSPHasPassword(const QString& FileName) { return ReadPasswordRecord(FileName) != kNoPassWord; }

bool SSPCheckPassword(const QString& FileName, const QString& Password) {
    const QByteArray typed = TrimBytes(platform::ToGbk(Password).left(kPasswordBytes));
    return ReadPasswordRecord(FileName) == typed;
}
