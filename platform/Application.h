#pragma once
// The class library's application object: title, main form, Terminate, and the guard that turns an
// exception leaving an event handler into the default error box.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace platform {

class TApplication {
public:
    QString Title() const { return title_; }
    // The task-bar text; kept apart from window captions, which Qt would otherwise suffix with it.
    void SetTitle(const QString& title) { title_ = title; }

    // The first form created through CreateForm becomes the main form; closing it ends the program.
    QWidget* MainForm() const { return mainForm_; }
    void RegisterForm(QWidget* form) {
        if (!mainForm_) mainForm_ = form;
    }

    // Ends the message loop (QCoreApplication::exit, so open modal loops end too).
    void Terminate();
    bool Terminated() const { return terminated_; }

    void ProcessMessages();
    // Minimises the whole program: every window that shows goes to the task bar.
    void Minimize();
    int Run();

    // The default error report: a box with the exception's text titled with the application title.
    void ShowException(const std::exception& error);

    // Tests reuse one process for several program starts.
    void Reset() {
        mainForm_ = nullptr;
        terminated_ = false;
        title_.clear();
    }

private:
    QString title_;
    QPointer<QWidget> mainForm_;
    bool terminated_ = false;
};

// The one application object of the program.
TApplication& Application();

namespace detail {
// What the process needs before anything else of it runs, Qt's own start-up included: a write past the
// file-size limit (ulimit -f) fails with EFBIG, to be reported as a full disk is, instead of the SIGXFSZ
// that the system sends with it ending the program at once.
struct ProcessStartUp {
    ProcessStartUp();
};
}  // namespace detail

// The QApplication of every program and GUI test, and their start-up: no program ends when its last window
// closes (only the main form's close or Terminate ends it), and none is ended by a write past the file-size
// limit (see ProcessStartUp). Handlers are guarded where they are called (Connect, Guarded); notify catches only
// what one of them missed, as a last resort.
class GuardedApplication : private detail::ProcessStartUp, public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs fn and reports an exception from it as the default handler would; returns false when one came.
template <class Fn>
bool Guarded(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Application().ShowException(e);
    } catch (...) {
        Application().ShowException(std::runtime_error("Unknown exception"));
    }
    return false;
}

namespace detail {
// Calls a handler with the signal's arguments, or with none when it takes none.
template <class Handler, class Receiver, class... Args>
void CallHandler(const Handler& handler, Receiver* receiver, Args&&... args) {
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<const Handler&, Receiver*, Args...>)
            std::invoke(handler, receiver, std::forward<Args>(args)...);
        else
            std::invoke(handler, receiver);
    } else if constexpr (std::is_invocable_v<const Handler&, Args...>) {
        handler(std::forward<Args>(args)...);
    } else {
        handler();
    }
}
}  // namespace detail

// Connects a signal to a form's handler: an exception leaving the handler is reported by Guarded inside the
// handler's own call, so that it never unwinds through Qt's signal and event frames. The handler is a callable
// or a member function of receiver; it takes the signal's arguments or none.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection Connect(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    // The return type is given so that Qt, counting the arguments the lambda takes, never instantiates its body
    // with fewer than the signal has.
    return QObject::connect(sender, signal, receiver, [receiver, handler](auto&&... args) -> void {
        Guarded([&] { detail::CallHandler(handler, receiver, std::forward<decltype(args)>(args)...); });
    });
}

}  // namespace platform
