/*
 * Turns a link into the text of a freedesktop desktop entry and writes it to a file. An executable
 * target gets an application entry: its Exec line is quoted one argument at a time, then escaped
 * as a whole. Any other target gets a link entry with the target's file URL. Save works out the
 * file name and the display name from the link path.
 */
#include "ShellLink.h"

#include "Exceptions.h"
#include "FileBytes.h"
#include "Shell.h"

#include <QFileInfo>
#include <QUrl>

namespace platform {
namespace {

bool HasControl(const QString& text) {
    // Tab, newline, the other C0 codes and DEL would break the entry's one-line-per-key format.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

}  // namespace

QString ShellLinkFile(const QString& linkPath) {
    if (linkPath.endsWith(QStringLiteral(".lnk"), Qt::CaseInsensitive)) return linkPath.chopped(4) + QStringLiteral(".desktop");
    return linkPath;
}

QString QuoteExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString out;
    // An empty argument is quoted, as "", so it still counts as an argument.
    bool quote = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c)) quote = true;
        if (c == QLatin1Char('%')) out += QLatin1Char('%');  // "%" starts a field code
        // For example, a$b becomes "a\$b", and 50% stays unquoted as 50%%.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    // Inside double quotes the four characters are escaped; unquoted text holds none of them.
    return quote ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString EscapeEntryValue(const QString& value, bool* ok) {
    *ok = !HasControl(value);
    if (!*ok) return {};
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char(' ') && i == 0) out += QStringLiteral("\\s");
        else out += c;
    }
    return out;
}

QString TShellLink::EntryText(const QString& name) const {
    if (HasControl(path_) || HasControl(arguments_) || HasControl(workingDirectory_) || HasControl(name)) return {};
    bool ok = true;
    QString text = QStringLiteral("[Desktop Entry]\n");
    const QFileInfo target(path_);
    if (target.isFile() && target.isExecutable()) {
        QString exec = QuoteExecArgument(path_);
        // The stored argument text is split as a Windows command line, and each part is then
        // quoted on its own.
        for (const QString& a : SplitCommandLine(arguments_)) exec += QLatin1Char(' ') + QuoteExecArgument(a);
        text += QStringLiteral("Type=Application\n");
        text += QStringLiteral("Name=") + EscapeEntryValue(name, &ok) + QLatin1Char('\n');
        // Exec is escaped a second time, so a quoting backslash doubles: "a\$b" is written as
        // "a\\$b".
        text += QStringLiteral("Exec=") + EscapeEntryValue(exec, &ok) + QLatin1Char('\n');
        if (!workingDirectory_.isEmpty()) text += QStringLiteral("Path=") + EscapeEntryValue(workingDirectory_, &ok) + QLatin1Char('\n');
    } else {
        text += QStringLiteral("Type=Link\n");
        text += QStringLiteral("Name=") + EscapeEntryValue(name, &ok) + QLatin1Char('\n');
        // The encoded URL is percent-escaped ASCII, so reading it as Latin-1 loses nothing.
        const QString url = QString::fromLatin1(QUrl::fromLocalFile(target.absoluteFilePath()).toEncoded());
        text += QStringLiteral("URL=") + EscapeEntryValue(url, &ok) + QLatin1Char('\n');
    }
    return text;
}

bool TShellLink::Save(const QString& linkPath) const {
    if (HasControl(linkPath)) return false;
    const QString file = ShellLinkFile(linkPath);
    // For /x/Report.LNK, the file is /x/Report.desktop and the entry's name is Report.
    QString name = QFileInfo(linkPath).fileName();
    if (name.endsWith(QStringLiteral(".lnk"), Qt::CaseInsensitive)) name.chop(4);
    const QString text = EntryText(name);
    if (text.isEmpty()) return false;
    try {
        WriteFileBytes(file, text.toUtf8());
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

}  // namespace platform
