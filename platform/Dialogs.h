#pragma once
// The class library's message boxes behind one service: the programs call MessageDlg, ShowMessage and
// MessageBox; the desktop shows a modal box, tests install ScriptedMessages and never block.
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

}  // namespace platform
