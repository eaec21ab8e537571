#pragma once
// The Windows shell's ShellExecute: an executable file starts as a detached process with an argument list
// (never through a command interpreter); anything else (a document, a web address, a mail link) goes to the
// desktop's default handler. Tests install ScriptedShell to record the calls instead.
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace platform {

struct ShellRequest {
    QString verb;        // empty means the default action
    QString file;        // a path, a web address or a "mailto:" link
    QString parameters;  // for a program: its command line after the program's name
    // For a program: its arguments. Set by ShellExecuteWithArguments, or split from parameters.
    QStringList arguments;
    QString directory;   // working folder; empty means the caller's
    int showCommand = 1;
};

class ShellService {
public:
    virtual ~ShellService() = default;
    // Answers a value above 32 when the start succeeded, as the shell does.
    virtual int Execute(const ShellRequest& request) = 0;
};

ShellService& Shell();

class ScriptedShell : public ShellService {
public:
    ScriptedShell();
    ~ScriptedShell() override;
    ScriptedShell(const ScriptedShell&) = delete;
    ScriptedShell& operator=(const ScriptedShell&) = delete;

    int Execute(const ShellRequest& request) override {
        requests_.push_back(request);
        return result;
    }
    const std::vector<ShellRequest>& Requests() const { return requests_; }
    int result = 42;

private:
    ShellService* previous_;
    std::vector<ShellRequest> requests_;
};

constexpr int SW_SHOWNORMAL = 1;

int ShellExecute(QWidget* owner, const QString& verb, const QString& file, const QString& parameters,
                 const QString& directory, int showCommand);

// As ShellExecute, but a program gets exactly these arguments: nothing in them (quotes, blanks) can turn
// into further arguments.
int ShellExecuteWithArguments(QWidget* owner, const QString& verb, const QString& file, const QStringList& arguments,
                              const QString& directory, int showCommand);

// Splits a Windows command line into its arguments: blanks separate them, double quotes group them.
QStringList SplitCommandLine(const QString& commandLine);

}  // namespace platform
