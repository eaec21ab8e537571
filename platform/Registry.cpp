/*
 * Each TRegistry call builds a Store, which reads its root key's whole file through
 * ParseRegistryText, or seeds it when the file is missing. The call changes the key list in
 * memory, and Save writes all of it back through FormatRegistryText. Key paths are kept as
 * backslash-joined names with empty parts removed, and lookups compare ignoring case while keeping
 * the spelling already stored. Values whose bytes are not UTF-8 text keep those bytes in rawValues
 * so that a rewrite returns them unchanged. TRegistry holds only the root and the open key's path,
 * and it looks the open key up again on every read.
 */
#include "Registry.h"

#include "Exceptions.h"
#include "FileBytes.h"
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {
namespace {

// Bytes below 0x20 and 0x7F without a short escape become \x and two hex digits, so a tab (9)
// becomes \x09; bytes of 0x80 and above pass as they are.
QByteArray EscapeBytes(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '=': out += "\\="; break;
        case '[': out += "\\["; break;
        case ']': out += "\\]"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out;
}

QByteArray Escape(const QString& text) { return EscapeBytes(text.toUtf8()); }

// Reads escaped bytes from line at i up to an unescaped stop character (or the end); i ends on the stop.
QByteArray UnescapeBytes(const QByteArray& line, qsizetype& i, char stop) {
    QByteArray out;
    while (i < line.size() && line[i] != stop) {
        char c = line[i++];
        // Any other escaped byte stands for itself, so "\=" gives "=" and "\xZZ" gives "xZZ"; a
        // lone backslash at the end is kept.
        if (c == '\\' && i < line.size()) {
            c = line[i++];
            if (c == 'n') c = '\n';
            else if (c == 'r') c = '\r';
            else if (c == 'x' && i + 1 < line.size()) {
                bool ok = false;
                const int v = line.mid(i, 2).toInt(&ok, 16);
                if (ok) {
                    c = static_cast<char>(v);
                    i += 2;
                }
            }
        }
        out += c;
    }
    return out;
}

QString Unescape(const QByteArray& line, qsizetype& i, char stop) { return QString::fromUtf8(UnescapeBytes(line, i, stop)); }

// UTF-8 text decodes and encodes back to the same bytes; anything else comes back changed.
bool IsText(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

QString CleanKey(const QString& key) { return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\')); }

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// The key of path, compared ignoring case; keys.end() when there is none.
std::vector<RegistryKeyData>::iterator FindKey(std::vector<RegistryKeyData>& keys, const QString& path) {
    return std::find_if(keys.begin(), keys.end(), [&](const RegistryKeyData& k) { return SameName(k.path, path); });
}

// The index of the value called name in key, compared ignoring case; -1 when there is none.
qsizetype ValueIndex(const RegistryKeyData& key, const QString& name) {
    for (qsizetype n = 0; n < key.names.size(); ++n)
        if (SameName(key.names[n], name)) return n;
    return -1;
}

// Keeps the stored bytes of value n when they are not text, so that saving the store writes them back as
// they were instead of their lossy decoding.
void SetRaw(RegistryKeyData& key, qsizetype n, const QByteArray& raw) {
    // Text values at indexes past the list's end add nothing, so rawValues stays short. An empty
    // raw value at an existing index clears the bytes held there.
    if (raw.isEmpty() && n >= key.rawValues.size()) return;
    if (n >= key.rawValues.size()) key.rawValues.resize(n + 1);
    key.rawValues[n] = raw;
}

// Sets the value called name, under the spelling it already has, or adds it; raw as for SetRaw.
void PutValue(RegistryKeyData& key, const QString& name, const QString& value, const QByteArray& raw) {
    qsizetype at = ValueIndex(key, name);
    // An existing value keeps its name's spelling and its index; a new one goes at the end.
    if (at >= 0) key.values[at] = value;
    else {
        key.names << name;
        key.values << value;
        at = key.values.size() - 1;
    }
    SetRaw(key, at, raw);
}

// The next character must be "\", so "A\BC" is not below "A\B" although it starts with it.
bool IsBelow(const QString& path, const QString& key) {
    return path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\') &&
           SameName(path.left(key.size()), key);
}

std::vector<RegistryKeyData> SeededStore(HKEY root) {
    std::vector<RegistryKeyData> keys;
    // Only the current user's store is seeded; the other roots start empty.
    if (root != HKEY_CURRENT_USER) return keys;
    // The shell folders a program asks for, taken from the desktop's own folders.
    RegistryKeyData folders;
    folders.path = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    folders.names = {QStringLiteral("Desktop"), QStringLiteral("Programs"), QStringLiteral("Start Menu")};
    folders.values = {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), applications, applications};
    const QStringList parts = folders.path.split(QLatin1Char('\\'));
    // Every key above Shell Folders is added first, from "Software" down, as Create would add
    // them.
    for (int n = 1; n < parts.size(); ++n) keys.push_back({parts.mid(0, n).join(QLatin1Char('\\')), {}, {}});
    keys.push_back(folders);
    return keys;
}

// The store of one root key, read whole from its file.
struct Store {
    HKEY root;
    std::vector<RegistryKeyData> keys;
    bool ok = true;  // false when the file exists but cannot be read

    explicit Store(HKEY r) : root(r) {
        QFile file(RegistryFilePath(root));
        // The seeded store reaches the file only when some call changes and saves it.
        if (!file.exists()) {
            keys = SeededStore(root);
            return;
        }
        // An unreadable file leaves ok false with no keys. Every call that saves checks ok first,
        // so the file is never overwritten with this empty store.
        if (!file.open(QIODevice::ReadOnly)) {
            ok = false;
            return;
        }
        keys = ParseRegistryText(file.readAll());
    }
    bool Save() const {
        // Only stream errors turn into false; anything else the write raises passes on.
        try {
            WriteFileBytes(RegistryFilePath(root), FormatRegistryText(keys));
            return true;
        } catch (const EStreamError&) {
            return false;
        }
    }
    RegistryKeyData* Find(const QString& path) {
        const auto k = FindKey(keys, path);
        return k == keys.end() ? nullptr : &*k;
    }
    // The empty path is the root, which always exists.
    bool Exists(const QString& path) { return path.isEmpty() || Find(path); }
    // Makes path and every key above it; true when something was added.
    bool Create(const QString& path) {
        bool added = false;
        const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        QString walk;
        for (const QString& part : parts) {
            // Example: with "A" stored, Create("a\b") finds "A", keeps that spelling and adds
            // "A\b".
            walk = walk.isEmpty() ? part : walk + QLatin1Char('\\') + part;
            if (RegistryKeyData* k = Find(walk)) {
                walk = k->path;  // keep the spelling already stored
                continue;
            }
            keys.push_back({walk, {}, {}});
            added = true;
        }
        return added;
    }
};

}  // namespace

QString RegistryFilePath(HKEY root) {
    const QString folder = PlatformRoot() + QStringLiteral("/registry");
    QDir().mkpath(folder);
    switch (root) {
    case HKEY_LOCAL_MACHINE: return folder + QStringLiteral("/HKEY_LOCAL_MACHINE.reg");
    case HKEY_USERS: return folder + QStringLiteral("/HKEY_USERS.reg");
    case HKEY_CURRENT_USER: break;
    }
    return folder + QStringLiteral("/HKEY_CURRENT_USER.reg");
}

std::vector<RegistryKeyData> ParseRegistryText(const QByteArray& text) {
    std::vector<RegistryKeyData> keys;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        qsizetype i = 0;
        // The path runs to the first unescaped "]" and the rest of the line is ignored. A header
        // that cleans to empty is skipped, so the values that follow it join the previous key.
        if (line[0] == '[') {
            ++i;
            const QString path = CleanKey(Unescape(line, i, ']'));
            if (path.isEmpty()) continue;
            const auto same = FindKey(keys, path);
            if (same == keys.end()) keys.push_back({path, {}, {}});
            else std::rotate(same, same + 1, keys.end());  // a repeated key continues where it appears last
            continue;
        }
        if (keys.empty()) continue;  // values before any key belong nowhere
        const QString name = Unescape(line, i, '=');
        // The name runs to the first unescaped "=".
        if (i >= line.size()) continue;  // no "=": not a value line
        ++i;
        const QByteArray bytes = UnescapeBytes(line, i, '\n');
        const QString value = QString::fromUtf8(bytes);
        // Later lines with the same name overwrite earlier ones. The value runs to the line's end.
        PutValue(keys.back(), name, value, IsText(bytes) ? QByteArray() : bytes);
    }
    return keys;
}

QByteArray FormatRegistryText(const std::vector<RegistryKeyData>& keys) {
    QByteArray out;
    for (const RegistryKeyData& k : keys) {
        out += '[' + Escape(k.path) + "]\n";
        for (qsizetype n = 0; n < k.names.size(); ++n) {
            // value(n) gives an empty array past the end of rawValues, which reads as a text
            // value.
            const QByteArray raw = k.rawValues.value(n);
            out += Escape(k.names[n]) + '=' + (raw.isEmpty() ? Escape(k.values.value(n)) : EscapeBytes(raw)) + '\n';
        }
    }
    return out;
}

QString TRegistry::Absolute(const QString& key) const {
    // An open key makes a relative key join it: with "A" open, "B\" gives "A\B", while "\B" gives
    // "B".
    if (key.startsWith(QLatin1Char('\\')) || !open_) return CleanKey(key);
    return CleanKey(current_ + QLatin1Char('\\') + key);
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    // Opening "" or "\" opens the root, leaving current_ empty.
    const QString path = Absolute(key);
    Store store(root_);
    if (!store.ok) return false;
    if (!store.Exists(path)) {
        if (!canCreate) return false;
        store.Create(path);
        // A created key is saved before it is opened.
        if (!store.Save()) return false;
    }
    const RegistryKeyData* found = store.Find(path);
    current_ = found ? found->path : path;
    open_ = true;
    return true;
}

bool TRegistry::KeyExists(const QString& key) const {
    Store store(root_);
    // When the store cannot be read, only the root exists.
    return store.Exists(Absolute(key));
}

bool TRegistry::CreateKey(const QString& key) {
    Store store(root_);
    if (!store.ok) return false;
    // True both when the key was made and when it already existed; a failed save raises instead.
    if (store.Create(Absolute(key)) && !store.Save()) throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    return true;
}

bool TRegistry::DeleteKey(const QString& key) {
    const QString path = Absolute(key);
    Store store(root_);
    if (!store.ok || path.isEmpty() || !store.Find(path)) return false;
    // Keys below are matched by IsBelow, so deleting "A\B" keeps "A\BC".
    std::erase_if(store.keys, [&](const RegistryKeyData& k) { return SameName(k.path, path) || IsBelow(k.path, path); });
    return store.Save();
}

QString TRegistry::ReadString(const QString& name) const {
    if (!open_) return {};
    Store store(root_);
    const RegistryKeyData* key = store.Find(current_);
    // A key deleted since it was opened reads like a missing value.
    const qsizetype n = key ? ValueIndex(*key, name) : -1;
    return n >= 0 ? key->values[n] : QString();
}

std::optional<QString> TRegistry::ReadText(const QString& name) const {
    if (!open_) return QString();
    Store store(root_);
    const RegistryKeyData* key = store.Find(current_);
    const qsizetype n = key ? ValueIndex(*key, name) : -1;
    if (n < 0) return QString();
    // Nothing is returned only for stored non-text bytes; a missing key or value gives "".
    if (!key->rawValues.value(n).isEmpty()) return std::nullopt;
    return key->values[n];
}

bool TRegistry::ValueExists(const QString& name) const {
    if (!open_) return false;
    Store store(root_);
    const RegistryKeyData* key = store.Find(current_);
    return key && ValueIndex(*key, name) >= 0;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    const auto fail = [&] { return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name)); };
    // The store's text holds values under a named key only: at the root they would have nowhere to go.
    if (!open_ || current_.isEmpty()) throw fail();
    Store store(root_);
    if (!store.ok) throw fail();
    // Re-adds the open key when it has left the store since OpenKey, so the Find below always
    // finds it.
    store.Create(current_);
    // The empty raw argument clears any bytes this name held before.
    PutValue(*store.Find(current_), name, value, QByteArray());
    if (!store.Save()) throw fail();
}

QStringList TRegistry::GetKeyNames() const {
    QStringList names;
    Store store(root_);
    const QString base = open_ ? current_ : QString();
    for (const RegistryKeyData& k : store.keys) {
        // Only keys directly below base are listed: with base "A", the keys "A\B", "A\B\C" and
        // "AB" give just "B".
        const QString rest = base.isEmpty() ? k.path : (IsBelow(k.path, base) ? k.path.mid(base.size() + 1) : QString());
        if (!rest.isEmpty() && !rest.contains(QLatin1Char('\\'))) names << rest;
    }
    return names;
}

TRegIniFile::TRegIniFile(const QString& key, HKEY root) : key_(CleanKey(key)), root_(root) {
    TRegistry registry(root_);
    // The result is ignored, so a key that cannot be made raises nothing here.
    registry.OpenKey(key_, true);
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const {
    TRegistry registry(root_);
    // key_ has no leading "\" and the fresh registry has no open key, so the joined path counts
    // from the root. A missing section or value gives defaultValue; an empty stored value gives
    // "".
    if (!registry.OpenKey(key_ + QLatin1Char('\\') + section, false) || !registry.ValueExists(ident)) return defaultValue;
    return registry.ReadString(ident);
}

}  // namespace platform
