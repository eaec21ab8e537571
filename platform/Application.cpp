#include "Application.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <QFont>
#include <QFontDatabase>
#include <QThread>
#include <stdexcept>

namespace platform {

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Qt keeps an exit asked for outside any loop and ends every later loop with it at once, modal boxes
    // included; before the message loop runs, Run() alone sees the flag.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TApplication::Minimize() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized()) window->showMinimized();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

int TApplication::Run() {
    if (terminated_) return 0;
    return QCoreApplication::exec();
}

void TApplication::ShowException(const std::exception& error) {
    QString text;
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        text = e->Message();
    else
        text = QString::fromUtf8(error.what());
    MessageBox(nullptr, text, title_, MB_OK | MB_ICONERROR);
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
    // The programs' texts are Chinese: prefer a font that has the glyphs.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
    QApplication::setFont(font);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Application().ShowException(e);
    } catch (...) {
        Application().ShowException(std::runtime_error("Unknown exception"));
    }
    return true;
}

}  // namespace platform
