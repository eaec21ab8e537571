/*
 * Splits ini text into lines that each keep their own ending, so Bytes rebuilds unchanged text
 * byte for byte. Value and SetValue look up the first section whose name matches ignoring case,
 * then the first matching key inside it; SetValue rewrites that one line or inserts a new one. The
 * profile functions read the file up to kMaxIniBytes into a TIniText and answer the default or
 * false on any Exception.
 */
#include "IniFile.h"

#include "Exceptions.h"
#include "FileBytes.h"

#include <QFileInfo>

namespace platform {
namespace {

// Larger ini files are not read: the profile files of a desktop are a few kilobytes.
constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// The section name of a "[name]" line (up to the first "]", or the line's end when there is none).
std::optional<QString> SectionName(const QByteArray& text) {
    const QByteArray line = text.trimmed();
    if (!line.startsWith('[')) return std::nullopt;
    const qsizetype close = line.indexOf(']');
    // For "[abc]", close is 4, so mid(1, 3) gives "abc"; with no "]", mid(1, -1) takes the rest of
    // the line.
    return QString::fromUtf8(line.mid(1, close < 0 ? -1 : close - 1)).trimmed();
}

// The key and value of a "name=value" line; comments and lines without "=" have none.
std::optional<std::pair<QString, QString>> Entry(const QByteArray& text) {
    const QByteArray line = text.trimmed();
    if (line.startsWith(';') || line.startsWith('[')) return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    // A line starting with "=" has an empty key and is no entry; "a = b" gives "a" and "b".
    if (equals <= 0) return std::nullopt;
    return std::pair{QString::fromUtf8(line.left(equals)).trimmed(), QString::fromUtf8(line.mid(equals + 1)).trimmed()};
}

bool HasLineBreakOrNul(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

bool Storable(const QString& section, const QString& key, const QString& value) {
    for (const QString* text : {&section, &key, &value})
        if (HasLineBreakOrNul(*text) || *text != text->trimmed()) return false;
    return !section.isEmpty() && !section.contains(QLatin1Char(']')) && !key.isEmpty() &&
           !key.contains(QLatin1Char('=')) && !key.startsWith(QLatin1Char('[')) && !key.startsWith(QLatin1Char(';'));
}

}  // namespace

TIniText::TIniText(const QByteArray& bytes) {
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines_.push_back({bytes.mid(start), {}});
            break;
        }
        // The newline > start test keeps the index inside this line: an empty first line has its
        // newline at 0.
        const bool crlf = newline > start && bytes[newline - 1] == '\r';
        const qsizetype textEnd = crlf ? newline - 1 : newline;
        // For "a=1\r\n", text is "a=1" and end "\r\n"; a last line without a newline got an empty
        // end above.
        lines_.push_back({bytes.mid(start, textEnd - start), bytes.mid(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
}

QByteArray TIniText::Bytes() const {
    QByteArray out;
    for (const Line& line : lines_) out += line.text + line.end;
    return out;
}

std::optional<std::pair<size_t, size_t>> TIniText::FindSection(const QString& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (!name || !SameName(*name, section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && !SectionName(lines_[end].text)) ++end;
        return std::pair{i, end};
    }
    return std::nullopt;
}

std::optional<QString> TIniText::Value(const QString& section, const QString& key) const {
    const auto found = FindSection(section);
    if (!found) return std::nullopt;
    for (size_t i = found->first + 1; i < found->second; ++i) {
        const auto entry = Entry(lines_[i].text);
        if (entry && SameName(entry->first, key)) return entry->second;
    }
    return std::nullopt;
}

QByteArray TIniText::LineEnd() const {
    for (const Line& line : lines_)
        if (!line.end.isEmpty()) return line.end;
    // New lines copy the first ending the text uses; text with no ending at all gets "\r\n".
    return QByteArrayLiteral("\r\n");
}

bool TIniText::SetValue(const QString& section, const QString& key, const QString& value) {
    if (!Storable(section, key, value)) return false;
    const QByteArray end = LineEnd();
    const auto found = FindSection(section);
    if (!found) {
        // Without an ending here, the new header would be joined onto the last line.
        if (!lines_.empty() && lines_.back().end.isEmpty()) lines_.back().end = end;
        lines_.push_back({'[' + section.toUtf8() + ']', end});
        lines_.push_back({key.toUtf8() + '=' + value.toUtf8(), end});
        return true;
    }
    // A new key goes after this line, so blank lines before the next section stay after it.
    size_t last = found->first;  // the section's last line that is not blank
    for (size_t i = found->first + 1; i < found->second; ++i) {
        const auto entry = Entry(lines_[i].text);
        if (entry && SameName(entry->first, key)) {
            // The key keeps its stored spelling and case; blanks around "=" are dropped.
            lines_[i].text = entry->first.toUtf8() + '=' + value.toUtf8();
            return true;
        }
        if (!lines_[i].text.trimmed().isEmpty()) last = i;
    }
    // The section's last line may be the file's last, without an ending.
    if (lines_[last].end.isEmpty()) lines_[last].end = end;
    lines_.insert(lines_.begin() + qsizetype(last + 1), Line{key.toUtf8() + '=' + value.toUtf8(), end});
    return true;
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& fileName) {
    try {
        // A missing path or a directory gives the default without reading.
        if (!QFileInfo(fileName).isFile()) return defaultValue;
        return TIniText(ReadFileBytes(fileName, kMaxIniBytes)).Value(section, key).value_or(defaultValue);
    } catch (const Exception&) {
        return defaultValue;
    }
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName) {
    try {
        // A missing file starts as empty text, so the write creates it.
        TIniText ini(QFileInfo::exists(fileName) ? ReadFileBytes(fileName, kMaxIniBytes) : QByteArray());
        if (!ini.SetValue(section, key, value)) return false;
        WriteFileBytes(fileName, ini.Bytes());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace platform
