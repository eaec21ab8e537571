/*
 * Every dialog goes through one service pointer held in a function-local static, which starts at
 * the desktop implementation. A ScriptedFileDialogs swaps itself in on construction and puts back
 * what it found on destruction. Scripted services therefore nest, and they must end in the reverse
 * order of their creation.
 */
#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace platform {
namespace {

class DesktopFileDialogs : public FileDialogService {
public:
    QString Execute(const FileDialogRequest& request) override {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilter(ToDialogFilter(request.filter));
        dialog.setDefaultSuffix(request.defaultExt);
        // Qt's option has the opposite sense of the request's flag: when no prompt is requested,
        // the overwrite confirmation is switched off.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        // A dialog accepted with nothing selected is treated as a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().first();
    }
};

FileDialogService*& Current() {
    static DesktopFileDialogs desktop;
    static FileDialogService* current = &desktop;
    return current;
}

}  // namespace

FileDialogService& FileDialogs() { return *Current(); }

ScriptedFileDialogs::ScriptedFileDialogs() : previous_(Current()) { Current() = this; }
ScriptedFileDialogs::~ScriptedFileDialogs() { Current() = previous_; }

QString ScriptedFileDialogs::Execute(const FileDialogRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return {};
    QString answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool TSaveDialog::Execute() {
    FileDialogRequest request;
    request.save = true;
    request.filter = Filter;
    request.defaultExt = DefaultExt;
    request.fileName = FileName;
    request.overwritePrompt = OverwritePrompt;
    const QString chosen = FileDialogs().Execute(request);
    // A cancel leaves FileName as it was.
    if (chosen.isEmpty()) return false;
    FileName = chosen;
    return true;
}

QString ToDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs of description and pattern, and an unpaired last part is dropped:
    // "Text|*.txt;*.log|All|*" gives "Text (*.txt *.log);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

}  // namespace platform
