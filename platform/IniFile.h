#pragma once
// Ini files ("[section]" lines, each followed by its "name=value" lines) read and changed the way the
// profile calls of Windows do: section and key names compare ignoring case, blanks around names and values
// do not count, the first of two sections or keys of one name is the one used, and a change rewrites only
// its own line, so comments, odd lines and line endings stay as they were. Text is UTF-8.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

// An ini file's text kept line by line.
class TIniText {
public:
    explicit TIniText(const QByteArray& bytes = {});
    // The text with every change applied; unchanged text comes back byte for byte.
    QByteArray Bytes() const;

    // The value of key in section, or nothing when either is missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    // Sets key in section, adding the key at the end of the section and the section at the end of the text
    // where missing. False, with nothing changed, for what an ini line cannot hold so that it reads back
    // the same: an empty name, line breaks or NUL, "]" in a section, "=" in a key, a key starting with "["
    // or ";", and blanks at either end of a name or the value.
    bool SetValue(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QByteArray text;  // without its line ending
        QByteArray end;   // "\r\n", "\n" or nothing for a last line without one
    };
    // The first line of the first section named section, and the line after that section's last line.
    std::optional<std::pair<size_t, size_t>> FindSection(const QString& section) const;
    QByteArray LineEnd() const;

    std::vector<Line> lines_;
};

// The class library's profile calls on a file. The read gives defaultValue when the file, section or key is
// missing or the file cannot be read. The write rewrites the file through a temporary, making it when
// missing; false when the entry cannot be stored (see SetValue) or the file cannot be read or written.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& fileName);
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName);

}  // namespace platform
