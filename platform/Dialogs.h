#pragma once
// The class library's message boxes, save dialog and folder dialog behind services: the programs call
// MessageDlg, ShowMessage, MessageBox, TSaveDialog::Execute and SelectDirectory; the desktop shows modal
// windows, tests install ScriptedMessages, ScriptedFileDialogs and ScriptedSelectDirectory and never block.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as a set of bits, in the class library's order.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3,
    mbAbort = 1u << 4, mbRetry = 1u << 5, mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

// Modal results, with the class library's values.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
};

// Windows MessageBox flags and results (the subset the programs use).
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class MessageKind { MessageDlg, ShowMessage, MessageBox };

struct MessageRequest {
    MessageKind kind = MessageKind::ShowMessage;
    QString text;
    QString caption;                           // window title of the box
    TMsgDlgType type = TMsgDlgType::mtCustom;  // icon
    TMsgDlgButtons buttons = mbOK;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the box modally and answers a TModalResult.
    virtual int Show(const MessageRequest& request) = 0;
};

// The service in use: the desktop boxes unless a test installed its own.
MessageService& Messages();

// Installs itself for its lifetime, records every box and answers from a queue; with the queue
// empty it answers the box's first button.
class ScriptedMessages : public MessageService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    int Show(const MessageRequest& request) override;
    void Answer(int modalResult) { answers_.push_back(modalResult); }
    // Runs while a box is "open", before the queued answer is taken; a non-zero result answers the box.
    std::function<int(const MessageRequest&)> OnShow;
    const std::vector<MessageRequest>& Shown() const { return shown_; }
    QStringList Texts() const;
    void Clear() { shown_.clear(); }

private:
    MessageService* previous_;
    std::deque<int> answers_;
    std::vector<MessageRequest> shown_;
};

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
void ShowMessage(const QString& text);
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// The first button of a set, in the order a box shows them.
int FirstButtonResult(TMsgDlgButtons buttons);

// A file dialog as the program set it up; the answer comes back in fileName and filterIndex.
struct FileDialogRequest {
    QString title;     // empty: the system's title
    QString filter;    // the class library's form: "Description|*.a;*.b|Description|*.c"
    int filterIndex = 1;  // 1-based, as the class library counts
    QString fileName;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Shows a save dialog modally; true when the user chose a file, and then request holds the chosen file
    // and filter.
    virtual bool ExecuteSave(FileDialogRequest& request) = 0;
};

// The service in use: the desktop dialogs unless a test installed its own.
FileDialogService& FileDialogs();

// Installs itself for its lifetime, records every dialog and answers from a queue; with the queue empty it
// answers as the user who cancels.
class ScriptedFileDialogs : public FileDialogService {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    bool ExecuteSave(FileDialogRequest& request) override;
    // The next dialog chooses fileName with the filter at filterIndex.
    void Choose(const QString& fileName, int filterIndex) { answers_.push_back({fileName, filterIndex, true}); }
    void Cancel() { answers_.push_back({QString(), 0, false}); }
    // The requests as the program made them, before the answer.
    const std::vector<FileDialogRequest>& Shown() const { return shown_; }

private:
    struct Answer {
        QString fileName;
        int filterIndex;
        bool chosen;
    };
    FileDialogService* previous_;
    std::deque<Answer> answers_;
    std::vector<FileDialogRequest> shown_;
};

// The class library's save dialog: keeps its settings between uses, so the filter chosen last is offered
// again. It asks nothing about existing files itself.
class TSaveDialog {
public:
    QString FileName;
    QString Filter;
    int FilterIndex = 1;
    QString Title;

    // Shows the dialog; true when a file was chosen, which then is in FileName and FilterIndex.
    bool Execute();
};

// The class library's own folder dialog (SelectDirectory with options) behind a service of its own: the
// desktop shows a modal folder chooser, tests install ScriptedSelectDirectory.
enum TSelectDirOpt : unsigned { sdAllowCreate = 1u << 0, sdPerformCreate = 1u << 1, sdPrompt = 1u << 2 };
using TSelectDirOpts = unsigned;

struct SelectDirectoryRequest {
    QString directory;  // the folder the dialog opens on
    TSelectDirOpts options = 0;
};

class SelectDirectoryService {
public:
    virtual ~SelectDirectoryService() = default;
    // Shows the chooser; answers true with the folder named in chosen, false when cancelled. With
    // sdAllowCreate the name of a folder that does not exist is accepted.
    virtual bool Choose(const SelectDirectoryRequest& request, QString& chosen) = 0;
};

SelectDirectoryService& SelectDirectoryDialogs();

// Installs itself for its lifetime, records every request and answers from a queue of folder names, where
// an empty optional cancels; with the queue empty it cancels.
class ScriptedSelectDirectory : public SelectDirectoryService {
public:
    ScriptedSelectDirectory();
    ~ScriptedSelectDirectory() override;
    ScriptedSelectDirectory(const ScriptedSelectDirectory&) = delete;
    ScriptedSelectDirectory& operator=(const ScriptedSelectDirectory&) = delete;

    bool Choose(const SelectDirectoryRequest& request, QString& chosen) override;
    void Answer(const QString& folder) { answers_.push_back(folder); }
    void AnswerCancel() { answers_.push_back(QString()); }
    const std::vector<SelectDirectoryRequest>& Requests() const { return requests_; }

private:
    SelectDirectoryService* previous_;
    std::deque<QString> answers_;  // a null string cancels
    std::vector<SelectDirectoryRequest> requests_;
};

// Lets the user choose a folder, opened on directory. With sdAllowCreate and sdPrompt, a folder that does not
// exist is confirmed first ("No" returns to the chooser); with sdPerformCreate it is then made with all its
// parents. Answers false when cancelled; otherwise directory becomes the chosen folder.
bool SelectDirectory(QString& directory, TSelectDirOpts options, int helpContext = 0);

}  // namespace platform
