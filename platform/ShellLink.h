#pragma once
// The shell's link object as a freedesktop desktop entry: a link "X.lnk" is saved as "X.desktop". A program
// target becomes an application entry (Exec and Path quoted by the Desktop Entry rules), any other target a
// link entry with its file URL. Texts holding control characters are refused.
#include <QString>

namespace platform {

class TShellLink {
public:
    void SetPath(const QString& path) { path_ = path; }
    void SetArguments(const QString& arguments) { arguments_ = arguments; }
    void SetWorkingDirectory(const QString& folder) { workingDirectory_ = folder; }
    // Writes the entry for linkPath (".lnk" becomes ".desktop"), replacing an existing one; false when a
    // field holds a control character or the file cannot be written.
    bool Save(const QString& linkPath) const;
    // The entry's text; empty when a field holds a control character.
    QString EntryText(const QString& name) const;

private:
    QString path_, arguments_, workingDirectory_;
};

// The file a link path stands for: "X.lnk" is "X.desktop"; any other name is kept.
QString ShellLinkFile(const QString& linkPath);

// One argument of an Exec line, quoted where the Desktop Entry rules ask for it.
QString QuoteExecArgument(const QString& argument);
// A string value escaped for a desktop entry (\\, \s for a leading blank); empty with *ok false when the
// text holds a control character.
QString EscapeEntryValue(const QString& value, bool* ok);

}  // namespace platform
