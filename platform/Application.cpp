#include "Application.h"

#include "Dialogs.h"
#include "Exceptions.h"

#include <QFont>
#include <QFontDatabase>
#include <QThread>
#include <csignal>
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

namespace {
void FileSizeLimitReached(int) {}
}  // namespace

detail::ProcessStartUp::ProcessStartUp() {
    // Caught rather than ignored: an ignored signal stays ignored in every program this one starts (the
    // installed Lumora, Tintwork, a viewer for the read-me, the web engine's processes), a caught one is back
    // at its default there. The handler does nothing: the write that went past the limit fails with EFBIG
    // (the one that reached it was cut short), and a call that the signal's delivery interrupts in another
    // thread is restarted.
    struct sigaction action {};
    action.sa_handler = FileSizeLimitReached;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : ProcessStartUp(), QApplication(argc, argv) {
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
