/*
 * Start sets the title, creates the one form, publishes it as FormMain and registers it before
 * showing it; Run enters the message loop; the destructor frees the form and clears FormMain.
 */
#include "Uninstall.h"

#include "Application.h"
#include "UnitMain.h"

using platform::Application;

TUninstallProgram::TUninstallProgram(const QString& programFile) : programFile_(programFile) {}

TUninstallProgram::~TUninstallProgram() {
    main_.reset();
    FormMain = nullptr;
}

void TUninstallProgram::Start() {
    Application().SetTitle(QStringLiteral("Uninstall"));
    main_ = std::make_unique<TFormMain>(programFile_);
    FormMain = main_.get();
    Application().RegisterForm(FormMain);
    FormMain->show();
}

int TUninstallProgram::Run() { return Application().Run(); }
