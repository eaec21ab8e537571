#pragma once
// The pictures of the folder open in the browse window, with the position that the browse window, the
// view window, the album generator, the editor launch and the slide show share.
#include <QString>
#include <QStringList>

class TImageFileList {
public:
    TImageFileList() = default;

    void Add(const QString& path) { FFiles.append(path); }
    // Scans folder (given without a trailing "/"; empty means "/") into this list and into otherFiles:
    // pictures here, sub-folders and files of the kinds 0 to 6 there as kind + "#" + path.
    void LoadFolder(const QString& folder, QStringList& otherFiles);
    void Clear();
    void Assign(const QStringList& list) { FFiles = list; }

    QString CurrentName() const;
    QString CurrentPath() const;
    int Count() const { return int(FFiles.size()); }
    int ItemIndex() const { return FIndex; }
    // Stores any value; readers check it.
    void SetItemIndex(int index) { FIndex = index; }
    QString Next();
    QString Prior();
    const QStringList& Files() const { return FFiles; }

private:
    const QString& At(int index) const;

    QStringList FFiles;
    int FIndex = -1;
};

// Kind digits of the other-files list.
enum TOtherFileKind { okFolder = 0, okText, okWebPage, okPascal, okProgram, okLibrary, okAlbum };
