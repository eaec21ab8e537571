#include "LumoraSetup.h"

#include "Application.h"
#include "Unit1.h"
#include "UnitMain.h"
#include "UnitStep1.h"
#include "UnitStep3.h"
#include "copy1.h"

using platform::Application;

TSetupProgram::TSetupProgram(const QString& setupDir) : setupDir_(setupDir) {}

TSetupProgram::~TSetupProgram() {
    // The chooser is a child window of the copy page, so it goes first.
    path_.reset();
    options_.reset();
    step3_.reset();
    step1_.reset();
    main_.reset();
    FormPath = nullptr;
    Form1 = nullptr;
    FormStep3 = nullptr;
    FormStep1 = nullptr;
    FormMain = nullptr;
}

void TSetupProgram::Start() {
    Application().SetTitle(QStringLiteral("Install"));
    main_ = std::make_unique<TFormMain>();
    FormMain = main_.get();
    Application().RegisterForm(FormMain);
    step1_ = std::make_unique<TFormStep1>(setupDir_);
    FormStep1 = step1_.get();
    step3_ = std::make_unique<TFormStep3>();
    FormStep3 = step3_.get();
    options_ = std::make_unique<TForm1>();
    Form1 = options_.get();
    // A child window of the copy page, so that the page's modality leaves the chooser usable.
    path_ = std::make_unique<TFormPath>(FormStep1);
    FormPath = path_.get();
    FormMain->show();
}

int TSetupProgram::Run() { return Application().Run(); }
