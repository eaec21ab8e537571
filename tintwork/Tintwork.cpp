/*
 * Start sets the title, creates and registers the main window from the command line, builds the
 * adjustment dialog on it and shows the window maximised; Run enters the message loop.
 */
#include "Tintwork.h"

#include "Application.h"

#include <QGuiApplication>
#include <QScreen>

using platform::Application;

TTintworkProgram::TTintworkProgram() = default;

// The dialog goes first, since it refers to the main window; each global is cleared with its
// object.
TTintworkProgram::~TTintworkProgram() {
    form2_.reset();
    Form2 = nullptr;
    form1_.reset();
    Form1 = nullptr;
}

void TTintworkProgram::Start(const QStringList& arguments) {
    Application().SetTitle(QString::fromLatin1(kTintworkTitle));
    form1_ = std::make_unique<TForm1>(arguments);
    Form1 = form1_.get();
    Application().RegisterForm(form1_.get());
    form2_ = std::make_unique<TForm2>(*form1_);
    Form2 = form2_.get();
    // Without a window manager nothing maximises a window: give it the screen's working area first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) form1_->setGeometry(screen->availableGeometry());
    form1_->showMaximized();
}

int TTintworkProgram::Run() { return Application().Run(); }
