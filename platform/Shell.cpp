/*
 * Sends every ShellExecute call through one replaceable ShellService: the desktop implementation,
 * or the most recently constructed ScriptedShell while it lives. Both entry points build a
 * ShellRequest holding the command line as text and as a list.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

class DesktopShell : public ShellService {
public:
    int Execute(const ShellRequest& request) override {
        const QFileInfo info(request.file);
        // Only an existing executable file starts as a program, in the request's working folder.
        if (info.isFile() && info.isExecutable()) {
            const bool started = QProcess::startDetached(info.absoluteFilePath(), request.arguments, request.directory);
            return started ? 42 : 2;  // ERROR_FILE_NOT_FOUND
        }
        // An existing path opens by its file URL. Any other text is parsed as a URL, such as a web
        // address or a mail link.
        const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl(request.file);
        return url.isValid() && QDesktopServices::openUrl(url) ? 42 : 31;  // SE_ERR_NOASSOC
    }
};

// Returns a reference to the current pointer, so ScriptedShell can swap itself in and out.
ShellService*& Current() {
    static DesktopShell desktop;
    static ShellService* current = &desktop;
    return current;
}

}  // namespace

ShellService& Shell() { return *Current(); }

// Scripted shells nest, and each puts back the one it replaced, so they must be destroyed in
// reverse order.
ScriptedShell::ScriptedShell() : previous_(Current()) { Current() = this; }
ScriptedShell::~ScriptedShell() { Current() = previous_; }

int ShellExecute(QWidget* /*owner*/, const QString& verb, const QString& file, const QString& parameters,
                 const QString& directory, int showCommand) {
    return Shell().Execute({verb, file, parameters, SplitCommandLine(parameters), directory, showCommand});
}

int ShellExecuteWithArguments(QWidget* /*owner*/, const QString& verb, const QString& file, const QStringList& arguments,
                              const QString& directory, int showCommand) {
    return Shell().Execute({verb, file, arguments.join(QLatin1Char(' ')), arguments, directory, showCommand});
}

QStringList SplitCommandLine(const QString& commandLine) {
    QStringList arguments;
    QString current;
    bool quoted = false, inArgument = false;
    // Quotes toggle grouping and are dropped. A quote alone still starts an argument: a "b c" ""
    // gives a, b c and an empty argument.
    for (const QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments << current;
    return arguments;
}

}  // namespace platform
