#pragma once
// The class library's file dialogs behind one service: the programs run TSaveDialog::Execute; the desktop
// shows a modal dialog, tests install ScriptedFileDialogs and never block.
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace platform {

struct FileDialogRequest {
    bool save = false;
    QString filter;      // the class library's form: "Text (*.txt)|*.txt|All|*"
    QString defaultExt;  // added by the dialog to a name typed without extension; empty adds nothing
    QString fileName;    // the name the dialog starts with
    bool overwritePrompt = false;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Shows the dialog modally; answers the chosen full path, or an empty string when cancelled.
    virtual QString Execute(const FileDialogRequest& request) = 0;
};

FileDialogService& FileDialogs();

// Installs itself for its lifetime, records every dialog and answers from a queue; with the queue empty it
// answers as Cancel.
class ScriptedFileDialogs : public FileDialogService {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    QString Execute(const FileDialogRequest& request) override;
    void Answer(const QString& path) { answers_.push_back(path); }
    const std::vector<FileDialogRequest>& Shown() const { return shown_; }

private:
    FileDialogService* previous_;
    std::deque<QString> answers_;
    std::vector<FileDialogRequest> shown_;
};

// The class library's save dialog: Execute answers true when a name was chosen, then in FileName.
class TSaveDialog {
public:
    QString Filter;
    QString DefaultExt;
    QString FileName;
    bool OverwritePrompt = false;
    bool Execute();
};

// Turns the class library's filter into the dialog's ("Text (*.txt)|*.txt" -> "Text (*.txt) (*.txt)").
QString ToDialogFilter(const QString& filter);

}  // namespace platform
