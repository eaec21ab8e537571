/*
 * Routes message boxes, save-file dialogs and the folder chooser through three replaceable
 * services, each reached by a function-local pointer that starts at a Qt desktop implementation.
 * The Scripted classes point it at themselves on construction and restore the previous pointer on
 * destruction, so several of one kind must be destroyed in reverse order of creation; they record
 * each request and answer from a queue instead of showing anything. MessageDlg, ShowMessage and
 * MessageBox only translate their arguments into a MessageRequest, and TSaveDialog and
 * SelectDirectory copy their settings into a request and take the answer back only on success.
 */
#include "Dialogs.h"

#include "Application.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>
#include <QVBoxLayout>
#include <QPushButton>

namespace platform {
namespace {

// Ties one button flag to its label, the modal result it returns and its Qt role; the order of
// kButtons sets both the order of buttons in a box and which one FirstButtonResult picks.
struct ButtonInfo {
    TMsgDlgBtn bit;
    const char* text;
    int result;
    QMessageBox::ButtonRole role;
};

// The class library labels its buttons in English.
const ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes, QMessageBox::YesRole},
    {mbNo, "&No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "&Abort", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "&Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "&Ignore", mrIgnore, QMessageBox::AcceptRole},
};

class DesktopMessages : public MessageService {
public:
    int Show(const MessageRequest& request) override {
        QMessageBox box;
        box.setWindowTitle(request.caption);
        box.setText(request.text);
        switch (request.type) {
        case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
        case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
        case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
        case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
        case TMsgDlgType::mtCustom: box.setIcon(QMessageBox::NoIcon); break;
        }
        // Each added button paired with its result, in kButtons order, so the first entry becomes
        // the default button.
        std::vector<std::pair<QAbstractButton*, int>> made;
        for (const ButtonInfo& b : kButtons) {
            if (request.buttons & b.bit)
                made.emplace_back(box.addButton(QString::fromLatin1(b.text), b.role), b.result);
        }
        // A request with no known button flag still gets a single OK button answering mrOk.
        if (made.empty()) made.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk);
        box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
        box.exec();
        // Matches the clicked button by pointer; if none matches, the box was closed without a
        // button and the return below decides: with mbYes | mbNo that gives mrCancel, with mbOK
        // alone mrOk.
        for (const auto& [button, result] : made)
            if (box.clickedButton() == button) return result;
        // Closed with the close box or Escape.
        return (request.buttons & mbCancel) ? mrCancel : (made.size() == 1 ? made.front().second : mrCancel);
    }
};

// "Bmp files|*.bmp|Jpeg|*.jpg;*.jpeg" as Qt's name filters "Bmp files (*.bmp)", "Jpeg (*.jpg *.jpeg)".
QStringList NameFilters(const QString& filter) {
    // Parts are taken in description/pattern pairs; an odd last part is dropped, so "A|*.a|B"
    // gives only "A (*.a)", and an empty filter gives no filters at all.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

class DesktopFileDialogs : public FileDialogService {
public:
    bool ExecuteSave(FileDialogRequest& request) override {
        QFileDialog dialog(QApplication::activeWindow(), request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The program asks about existing files itself.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = NameFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // filterIndex is 1-based; an index outside 1..count selects the first filter.
            const int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
            dialog.selectNameFilter(filters[index - 1]);
        }
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        // On cancel or with no file selected, request is left unchanged.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        request.fileName = dialog.selectedFiles().first();
        // indexOf gives -1 when the chosen filter is not in the list, and then filterIndex keeps
        // its value.
        const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
        if (chosen >= 0) request.filterIndex = chosen + 1;
        return true;
    }
};

// Returns the pointer itself so that ScriptedFileDialogs can replace and restore it; both statics
// are built on the first call.
FileDialogService*& CurrentFileDialogs() {
    static DesktopFileDialogs desktop;
    static FileDialogService* current = &desktop;
    return current;
}

MessageService*& Current() {
    static DesktopMessages desktop;
    static MessageService* current = &desktop;
    return current;
}

}  // namespace

MessageService& Messages() { return *Current(); }

// Installs this object as the message service until it is destroyed; the previous service is saved
// to be put back.
ScriptedMessages::ScriptedMessages() : previous_(Current()) { Current() = this; }
ScriptedMessages::~ScriptedMessages() { Current() = previous_; }

// Every request is recorded first. A nonzero answer from OnShow wins; zero falls through to the
// next queued answer, and with the queue empty to the result of the first offered button in
// kButtons order.
int ScriptedMessages::Show(const MessageRequest& request) {
    shown_.push_back(request);
    if (OnShow) {
        if (const int answer = OnShow(request)) return answer;
    }
    if (!answers_.empty()) {
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return FirstButtonResult(request.buttons);
}

// The texts of all recorded requests, oldest first.
QStringList ScriptedMessages::Texts() const {
    QStringList texts;
    for (const MessageRequest& r : shown_) texts << r.text;
    return texts;
}

FileDialogService& FileDialogs() { return *CurrentFileDialogs(); }

ScriptedFileDialogs::ScriptedFileDialogs() : previous_(CurrentFileDialogs()) { CurrentFileDialogs() = this; }
ScriptedFileDialogs::~ScriptedFileDialogs() { CurrentFileDialogs() = previous_; }

// An empty queue or an answer with chosen false behaves as a cancelled dialog and leaves request
// unchanged; otherwise the answer's file name and filter index are written into it as they are.
bool ScriptedFileDialogs::ExecuteSave(FileDialogRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return false;
    const Answer answer = answers_.front();
    answers_.pop_front();
    if (!answer.chosen) return false;
    request.fileName = answer.fileName;
    request.filterIndex = answer.filterIndex;
    return true;
}

// FileName and FilterIndex change only when the dialog service reports a choice.
bool TSaveDialog::Execute() {
    FileDialogRequest request;
    request.title = Title;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.fileName = FileName;
    if (!FileDialogs().ExecuteSave(request)) return false;
    FileName = request.fileName;
    FilterIndex = request.filterIndex;
    return true;
}

// Searches in kButtons order, so mbNo | mbYes gives mrYes; with no known flag the answer is mrOk.
int FirstButtonResult(TMsgDlgButtons buttons) {
    for (const ButtonInfo& b : kButtons)
        if (buttons & b.bit) return b.result;
    return mrOk;
}

// helpContext is ignored; the caption depends on type, with mtCustom using the application's
// title.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/) {
    MessageRequest r;
    r.kind = MessageKind::MessageDlg;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    // The class library titles these boxes by their type.
    switch (type) {
    case TMsgDlgType::mtWarning: r.caption = QStringLiteral("Warning"); break;
    case TMsgDlgType::mtError: r.caption = QStringLiteral("Error"); break;
    case TMsgDlgType::mtInformation: r.caption = QStringLiteral("Information"); break;
    case TMsgDlgType::mtConfirmation: r.caption = QStringLiteral("Confirm"); break;
    case TMsgDlgType::mtCustom: r.caption = Application().Title(); break;
    }
    return Messages().Show(r);
}

void ShowMessage(const QString& text) {
    MessageRequest r;
    r.kind = MessageKind::ShowMessage;
    r.text = text;
    r.caption = Application().Title();
    r.buttons = mbOK;
    Messages().Show(r);
}

// owner is ignored. The low four bits of flags pick the buttons and the next four the icon;
// unknown values fall back to OK and no icon, and higher bits are ignored.
int MessageBox(QWidget* /*owner*/, const QString& text, const QString& caption, unsigned flags) {
    MessageRequest r;
    r.kind = MessageKind::MessageBox;
    r.text = text;
    r.caption = caption;
    switch (flags & 0xF0u) {
    case MB_ICONERROR: r.type = TMsgDlgType::mtError; break;
    case MB_ICONQUESTION: r.type = TMsgDlgType::mtConfirmation; break;
    case MB_ICONWARNING: r.type = TMsgDlgType::mtWarning; break;
    case MB_ICONINFORMATION: r.type = TMsgDlgType::mtInformation; break;
    default: r.type = TMsgDlgType::mtCustom; break;
    }
    switch (flags & 0xFu) {
    case MB_OKCANCEL: r.buttons = mbOK | mbCancel; break;
    case MB_YESNOCANCEL: r.buttons = mbYes | mbNo | mbCancel; break;
    case MB_YESNO: r.buttons = mbYes | mbNo; break;
    default: r.buttons = mbOK; break;
    }
    // Modal results and Windows' IDs share their values.
    return Messages().Show(r);
}

namespace {

// The class library's folder dialog: a path box over a tree of folders; the box may name a new folder.
class DesktopSelectDirectory : public SelectDirectoryService {
public:
    // Widgets are parented to dialog and go with it. The tree starts at request.directory when it
    // exists, otherwise at the root; clicking a folder copies its path into the edit box, which
    // the user may also type into, so the result can name a folder that does not exist. Whitespace
    // is trimmed and an empty path counts as no choice.
    bool Choose(const SelectDirectoryRequest& request, QString& chosen) override {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Select Directory"));
        dialog.resize(420, 420);
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new QLineEdit(request.directory, &dialog);
        auto* model = new QFileSystemModel(&dialog);
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        model->setRootPath(QStringLiteral("/"));
        auto* tree = new QTreeView(&dialog);
        tree->setModel(model);
        for (int column = 1; column < model->columnCount(); ++column) tree->hideColumn(column);
        tree->setHeaderHidden(true);
        const QString start = QDir(request.directory).exists() ? request.directory : QDir::rootPath();
        tree->setCurrentIndex(model->index(start));
        tree->scrollTo(model->index(start));
        QObject::connect(tree, &QTreeView::clicked, edit,
                         [edit, model](const QModelIndex& index) { edit->setText(model->filePath(index)); });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(edit);
        layout->addWidget(tree);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted) return false;
        chosen = edit->text().trimmed();
        return !chosen.isEmpty();
    }
};

SelectDirectoryService*& CurrentSelectDirectory() {
    static DesktopSelectDirectory desktop;
    static SelectDirectoryService* current = &desktop;
    return current;
}

}  // namespace

SelectDirectoryService& SelectDirectoryDialogs() { return *CurrentSelectDirectory(); }

ScriptedSelectDirectory::ScriptedSelectDirectory() : previous_(CurrentSelectDirectory()) {
    CurrentSelectDirectory() = this;
}
ScriptedSelectDirectory::~ScriptedSelectDirectory() { CurrentSelectDirectory() = previous_; }

// A null queued string, or an empty queue, stands for a cancelled dialog; an empty but non-null
// string is returned as a choice.
bool ScriptedSelectDirectory::Choose(const SelectDirectoryRequest& request, QString& chosen) {
    requests_.push_back(request);
    if (answers_.empty()) return false;
    const QString answer = answers_.front();
    answers_.pop_front();
    if (answer.isNull()) return false;
    chosen = answer;
    return true;
}

// Asks until the chosen folder exists or may be created, and returns false as soon as the chooser
// is cancelled.
bool SelectDirectory(QString& directory, TSelectDirOpts options, int /*helpContext*/) {
    SelectDirectoryRequest request{directory, options};
    QString chosen;
    for (;;) {
        if (!SelectDirectoryDialogs().Choose(request, chosen)) return false;
        if (QDir(chosen).exists()) break;
        // Without sdAllowCreate the chooser only names existing folders; a vanished one is chosen again.
        if (!(options & sdAllowCreate)) {
            request.directory = chosen;
            continue;
        }
        // With sdAllowCreate a missing folder is taken at once unless sdPrompt is set; then Yes
        // takes it and No shows the chooser again from that path.
        if (!(options & sdPrompt) ||
            MessageDlg(QStringLiteral("The specified directory does not exist. Create it?"),
                       TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
            break;
        request.directory = chosen;
    }
    // directory is set even to a missing folder; it is made, with any missing parents, only when
    // sdPerformCreate is set.
    directory = chosen;
    if ((options & sdPerformCreate) && !QDir(chosen).exists()) QDir().mkpath(chosen);
    return true;
}

}  // namespace platform
