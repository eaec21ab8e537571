#pragma once
// The Windows registry as our own store: one text file per root key under the platform root, rewritten
// atomically on every change; key and value names compare ignoring case and keep their first spelling.
// Values are strings. The current user's "Shell Folders" are seeded from the XDG folders when the store is
// first made.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

enum class HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };
using enum HKEY;

// The class library's registry object. Every call reads the store afresh, so two programs see each other's
// writes.
class TRegistry {
public:
    explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root) { root_ = root; CloseKey(); }

    // Opens key ("A\B", relative to the open key unless it starts with "\"); creates it (and the keys above)
    // when canCreate. False when it does not exist and may not be made, or the store cannot be written.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey() { current_.clear(); open_ = false; }
    bool KeyExists(const QString& key) const;
    bool CreateKey(const QString& key);
    // Deletes key with every key below it; false when it did not exist or the store cannot be written.
    bool DeleteKey(const QString& key);

    // Values of the open key. ReadString gives "" for a missing value; WriteString raises ERegistryException
    // when no key is open, the open key is the root (which holds no values) or the store cannot be written.
    QString ReadString(const QString& name) const;
    // The same for a caller that must not take a lossy decoding for the value: nothing when the stored bytes
    // are not UTF-8 text.
    std::optional<QString> ReadText(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    bool ValueExists(const QString& name) const;
    QStringList GetKeyNames() const;

private:
    QString Absolute(const QString& key) const;
    HKEY root_;
    QString current_;
    bool open_ = false;
};

// The class library's registry ini file: a key whose sub-keys are read as sections.
class TRegIniFile {
public:
    // Opens (creating when missing) key under HKEY_CURRENT_USER.
    explicit TRegIniFile(const QString& key, HKEY root = HKEY_CURRENT_USER);
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;

private:
    QString key_;
    HKEY root_;
};

// The file that holds a root key's store.
QString RegistryFilePath(HKEY root);

// The store's text: "[key path]" lines, each followed by its "name=value" lines; "\" escapes "\", "=", "[",
// line breaks and control characters as \\, \=, \[, \n, \r and \xHH. Exposed for tests and the fuzz target.
// A value whose stored bytes are not UTF-8 text holds them in rawValues (and their decoding with
// replacement characters in values); rawValues is empty for text and may be shorter than values.
struct RegistryKeyData {
    QString path;
    QStringList names, values;
    QList<QByteArray> rawValues;
};
std::vector<RegistryKeyData> ParseRegistryText(const QByteArray& text);
QByteArray FormatRegistryText(const std::vector<RegistryKeyData>& keys);

}  // namespace platform
