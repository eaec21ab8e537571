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

#include <QTest>
#include <gtest/gtest.h>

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

TEST_F(Startup, BrowseWindowIsTheMainWindowAndTheOthersWaitHidden) {
    EXPECT_EQ(Application().Title(), "Lumora 1.0 ");
    EXPECT_EQ(Application().MainForm(), FormBrowse);
    EXPECT_TRUE(FormBrowse->isVisible());
    EXPECT_EQ(FormBrowse->windowTitle(), "Lumora1.0 浏览模式");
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
    Application().Reset();
    FormBrowse->Exit1->trigger();
    EXPECT_TRUE(Application().Terminated());
}
