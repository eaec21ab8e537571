#pragma once
// Structured storage read through libgsf: a compound file opened read only, its storages and streams found
// by name ignoring letter case (as the format compares names) and listed in the order the library lists
// them, which is the format's own sort order. Every failure raises EOleSysError with a readable text.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace platform {

enum class TStorageElementType { Storage, Stream };

struct TStorageElement {
    QString Name;
    TStorageElementType Type = TStorageElementType::Stream;
    int Index = -1;  // position among the storage's elements
};

class TStorage {
public:
    // Opens the root storage of a compound file, only for reading.
    static TStorage OpenFile(const QString& path);

    TStorage(TStorage&&) noexcept;
    TStorage& operator=(TStorage&&) noexcept;
    ~TStorage();

    // The elements directly inside this storage, in the library's order.
    const std::vector<TStorageElement>& Elements() const& { return elements_; }
    // From a temporary storage, a copy: a loop over OpenFile(...).Elements() must not outlive its storage.
    std::vector<TStorageElement> Elements() && { return std::move(elements_); }
    // The first element whose name equals name ignoring case, or nullptr.
    const TStorageElement* Find(const QString& name) const;

    // Opens the sub-storage of that name; raises when it is missing or is a stream.
    TStorage OpenStorage(const QString& name) const;
    TStorage OpenStorage(const TStorageElement& element) const;

    // Reads the stream of that name from its start: all of it, or at most maxBytes when maxBytes >= 0.
    // Raises when it is missing, is a storage, or cannot be read.
    QByteArray ReadStream(const QString& name, qint64 maxBytes = -1) const;
    QByteArray ReadStream(const TStorageElement& element, qint64 maxBytes = -1) const;

    // The file's path followed by the names of the storages down to this one, for messages.
    const QString& DisplayPath() const { return displayPath_; }

private:
    struct Handle;
    TStorage(std::shared_ptr<Handle> handle, QString displayPath);
    const TStorageElement& Require(const QString& name, TStorageElementType type) const;

    std::shared_ptr<Handle> handle_;
    QString displayPath_;
    std::vector<TStorageElement> elements_;
};

}  // namespace platform
