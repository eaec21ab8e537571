#include "Lumora.h"

#include "Application.h"
#include "UnitFormBrowse.h"
#include "UnitFormExtractIco.h"
#include "UnitFormFlash.h"
#include "UnitFormPassWord.h"
#include "UnitFormView.h"
#include "UnitFormWebBrowser.h"
#include "UnitStructureStorageFile.h"
#include "UnitUp.h"

#include <QGuiApplication>
#include <QScreen>

using platform::Application;

TLumoraProgram::TLumoraProgram() = default;

TLumoraProgram::~TLumoraProgram() {
    // The windows go before the shared objects they use, the main window last as the application frees them.
    version_.reset();
    password_.reset();
    extractIco_.reset();
    webBrowser_.reset();
    view_.reset();
    browse_.reset();
    flash_.reset();
    Form1 = nullptr;
    FormPassword = nullptr;
    FormExtractIco = nullptr;
    FormWebBrowser = nullptr;
    FormView = nullptr;
    FormFlash = nullptr;
}

template <class Form>
static void CreateForm(std::unique_ptr<Form>& holder, Form*& global) {
    holder = std::make_unique<Form>();
    global = holder.get();
    Application().RegisterForm(holder.get());
}

void TLumoraProgram::Start() {
    // The album reader's shared list and decoder exist before any window, for the whole run.
    SSPImageFileList();
    SSPJpegImage();

    // The splash is made with the plain constructor, so it never becomes the main window.
    flash_ = std::make_unique<TFormFlash>();
    FormFlash = flash_.get();
    flash_->show();
    flash_->repaint();

    Application().SetTitle(QString::fromLatin1(kLumoraTitle));
    CreateForm(browse_, FormBrowse);
    CreateForm(view_, FormView);
    CreateForm(webBrowser_, FormWebBrowser);
    CreateForm(extractIco_, FormExtractIco);
    CreateForm(password_, FormPassword);
    CreateForm(version_, Form1);

    flash_->hide();
    // Without a window manager nothing maximises a window: give it the screen's working area first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) browse_->setGeometry(screen->availableGeometry());
    browse_->showMaximized();
}

int TLumoraProgram::Run() { return Application().Run(); }
