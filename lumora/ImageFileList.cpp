/*
 * Keeps the picture paths of one folder and a current position in them. LoadFolder clears the
 * list, adds each picture file and writes the other entries into the caller's list as a kind
 * digit, "#" and the path. Next and Prior move the position with wrap-around, and every read goes
 * through At, which throws ListIndexError for an index out of range. After Clear the position is
 * -1, so CurrentName and CurrentPath throw until the position is set.
 */
#include "ImageFileList.h"

#include "Exceptions.h"
#include "FileSystem.h"

void TImageFileList::LoadFolder(const QString& folder, QStringList& otherFiles) {
    Clear();
    otherFiles.clear();
    // An empty folder lists "/" but keeps the empty prefix, so root entries become "/name": folder
    // "" and name "a.jpg" give "/a.jpg".
    const QString listed = folder.isEmpty() ? QStringLiteral("/") : folder;
    for (const platform::DirEntry& e : platform::ListDirectory(listed)) {
        const QString path = folder + QLatin1Char('/') + e.name;
        const QString ext = platform::LowerExtension(e.name);
        // Only regular files are pictures or documents: a FIFO or device so named would hang a reader.
        if (e.isRegularFile && (ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))) {
            Add(path);
        } else if (e.isDirectory && !e.hidden) {
            // "." is left out, but ".." stays as "0#<folder>/.." so the other-files list offers a
            // way to the parent folder.
            if (e.name != QLatin1String(".")) otherFiles.append(QStringLiteral("0#") + path);
        } else if (e.isRegularFile) {
            QChar kind;
            if (ext == QLatin1String(".txt")) kind = QLatin1Char('1');
            else if (ext == QLatin1String(".htm") || ext == QLatin1String(".html")) kind = QLatin1Char('2');
            else if (ext == QLatin1String(".pas")) kind = QLatin1Char('3');
            else if (ext == QLatin1String(".exe")) kind = QLatin1Char('4');
            else if (ext == QLatin1String(".dll")) kind = QLatin1Char('5');
            else if (ext == QLatin1String(".ssp")) kind = QLatin1Char('6');
            // A regular file of any other extension leaves kind null and is not listed.
            if (!kind.isNull()) otherFiles.append(kind + QStringLiteral("#") + path);
        }
    }
}

void TImageFileList::Clear() {
    FFiles.clear();
    FIndex = -1;
}

const QString& TImageFileList::At(int index) const {
    // Throws instead of clamping, so an index of -1 after Clear is rejected as well.
    if (index < 0 || index >= FFiles.size()) throw platform::ListIndexError(index);
    return FFiles.at(index);
}

QString TImageFileList::CurrentName() const { return platform::ExtractFileName(At(FIndex)); }

QString TImageFileList::CurrentPath() const { return At(FIndex); }

QString TImageFileList::Next() {
    if (FFiles.isEmpty()) throw platform::ListIndexError(0);
    // Steps forward and wraps from the last picture to the first: with 3 pictures, index 2 becomes
    // 0, and -1 becomes 0.
    FIndex = FIndex + 1 == Count() ? 0 : FIndex + 1;
    return At(FIndex);
}

QString TImageFileList::Prior() {
    if (FFiles.isEmpty()) throw platform::ListIndexError(-1);
    // Steps back and wraps from the first picture to the last: with 3 pictures, index 0 becomes 2.
    FIndex = FIndex == 0 ? Count() - 1 : FIndex - 1;
    return At(FIndex);
}
