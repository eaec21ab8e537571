/*
 * Starts the whole program through TLumoraProgram and checks which window is the main one, the
 * captions and visibility of the others, and which closes end the program. Application().Reset()
 * runs before each start and after each test, so the main form and the terminated flag do not
 * carry over between tests. The second fixture installs a web-browser factory whose deferred
 * control creates its recording page only when first needed; each created page is kept in pages,
 * and the factory is cleared again in TearDown.
 */
#include "Application.h"
#include "Lumora.h"
#include "QtPrinters.h"
#include "UnitFormBrowse.h"
#include "UnitFormExtractIco.h"
#include "UnitFormFlash.h"
#include "UnitFormPassWord.h"
#include "UnitFormView.h"
#include "UnitFormWebBrowser.h"
#include "UnitUp.h"
#include "WebBrowser.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using platform::Application;

namespace {

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        program.Start();
    }
    void TearDown() override { Application().Reset(); }
    TLumoraProgram program;
};

}  // namespace

// The title strings are compared exactly, trailing space included.
TEST_F(Startup, BrowseWindowIsTheMainWindowAndTheOthersWaitHidden) {
    EXPECT_EQ(Application().Title(), "Lumora 1.0 ");
    EXPECT_EQ(Application().MainForm(), FormBrowse);
    EXPECT_TRUE(FormBrowse->isVisible());
    EXPECT_EQ(FormBrowse->windowTitle(), "Lumora1.0 浏览模式");
    // FormFlash is expected to have an empty caption; every other form listed here is hidden after
    // start-up.
    const struct { QWidget* form; const char* caption; } others[] = {
        {FormView, "Lumora1.0 观察模式"}, {FormWebBrowser, "Web Browser"}, {FormExtractIco, "取出应用程序的图标"},
        {FormPassword, "Password Dialog"}, {Form1, "版本修改信息"}, {FormFlash, ""},
    };
    for (const auto& o : others) {
        ASSERT_NE(o.form, nullptr) << o.caption;
        EXPECT_FALSE(o.form->isVisible()) << o.caption;
        EXPECT_EQ(o.form->windowTitle(), QString::fromUtf8(o.caption));
    }
}

// Showing, hiding and closing non-main windows must leave the program running and the browse
// window shown.
TEST_F(Startup, ClosingOrHidingOtherWindowsNeverEndsTheProgram) {
    FormFlash->show();
    FormFlash->hide();
    FormFlash->show();
    EXPECT_TRUE(FormFlash->close());
    Form1->show();
    EXPECT_TRUE(Form1->close());
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(FormBrowse->isVisible());
}

TEST_F(Startup, ClosingTheBrowseWindowOrExitEndsTheProgram) {
    EXPECT_TRUE(FormBrowse->close());
    EXPECT_TRUE(Application().Terminated());
    // Reset comes between the two ways, so the second Terminated check cannot pass on the first
    // close's result.
    Application().Reset();
    FormBrowse->Exit1->trigger();
    EXPECT_TRUE(Application().Terminated());
}

namespace {

// Start-up with the page control the program installs: made only when the web window is first shown.
class StartupWithDeferredPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory must be installed before program.Start(), because the forms created there
        // ask it for their control.
        platform::SetWebBrowserFactory([this](QWidget* parent) -> platform::TWebBrowser* {
            return new platform::TDeferredWebBrowser(
                [this](QWidget* p) {
                    pages.push_back(new platform::TRecordingWebBrowser(p));
                    return pages.back();
                },
                {}, parent);
        });
        Application().Reset();
        program.Start();
        QCoreApplication::sendPostedEvents();  // the message loop's first turn: the start page is asked for
    }
    void TearDown() override {
        // An empty factory restores the default control for the tests that follow.
        platform::SetWebBrowserFactory({});
        Application().Reset();
    }
    // Non-owning pointers to each page the deferred control has made, in creation order.
    std::vector<platform::TRecordingWebBrowser*> pages;
    TLumoraProgram program;
};

}  // namespace

TEST_F(StartupWithDeferredPages, NoPageControlUntilTheWebWindowFirstShowsAFile) {
    const QString readme = ProgramDir + "readme.htm";
    auto* control = dynamic_cast<platform::TDeferredWebBrowser*>(FormWebBrowser->WebBrowser1);
    ASSERT_NE(control, nullptr);
    // Before the web window is shown, no page exists even though a start page was asked for.
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(control->Control(), nullptr);
    // The visit list and the address box hold the start page as before.
    EXPECT_EQ(FormWebBrowser->Visited(), QStringList{readme});
    EXPECT_EQ(FormWebBrowser->VisitPos(), 0);
    EXPECT_EQ(FormWebBrowser->TypedAddresses(), QStringList{readme});
    EXPECT_EQ(FormWebBrowser->StatusBar1->PanelText(0), readme);

    ShowInWebBrowser("/home/u/notes.txt");
    QCoreApplication::processEvents();
    ASSERT_EQ(pages.size(), 1u);
    // The first page made loads only the shown file; the start page sits in the visit list without
    // being loaded.
    EXPECT_EQ(pages[0]->Navigations(), QStringList{"/home/u/notes.txt"}) << "the hidden start page was loaded too";
    EXPECT_EQ(FormWebBrowser->Visited(), (QStringList{readme, "/home/u/notes.txt"}));
    FormWebBrowser->BackBtn->click();
    // Back loads the start page into the same page and moves the position to 0, which enables
    // Forward.
    EXPECT_EQ(pages[0]->Navigations().last(), readme);
    EXPECT_EQ(FormWebBrowser->VisitPos(), 0);
    EXPECT_TRUE(FormWebBrowser->ForwardBtn->isEnabled());

    FormWebBrowser->Exit1->trigger();
    ShowInWebBrowser("/home/u/page.htm");
    // After Exit hides the window, showing a file again reuses the one page instead of making
    // another.
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->Navigations().last(), "/home/u/page.htm");
}
