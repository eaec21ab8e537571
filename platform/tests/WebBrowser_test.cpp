// The web browser control that makes its real control only when first shown.
#include "QtPrinters.h"
#include "WebBrowser.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

class DeferredWebBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        browser = new TDeferredWebBrowser(
            [this](QWidget* parent) {
                ++made;
                real = new TRecordingWebBrowser(parent);
                return real;
            },
            // The real control reports web addresses in full, as an engine does.
            [](const QString& address) { return address.startsWith('/') ? address : "http://" + address + "/"; },
            window.get());
        window->layout()->addWidget(browser);
    }

    void ShowWindow() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<QWidget> window;
    TDeferredWebBrowser* browser = nullptr;
    TRecordingWebBrowser* real = nullptr;
    int made = 0;
};

}  // namespace

TEST_F(DeferredWebBrowser, HiddenItReportsAddressesAsTheRealControlWouldAndMakesNothing) {
    QSignalSpy reported(browser, &TWebBrowser::BeforeNavigate2);
    browser->Navigate("/opt/lumora/readme.htm");
    browser->Navigate("example.org");
    QCoreApplication::processEvents();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported.at(0).at(0).toString(), "/opt/lumora/readme.htm");
    EXPECT_EQ(reported.at(1).at(0).toString(), "http://example.org/");
    EXPECT_EQ(made, 0);
    EXPECT_EQ(browser->Control(), nullptr);

    // Showing makes the real control once, which then opens the last address asked for.
    ShowWindow();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(browser->Control(), real);
    QCoreApplication::processEvents();
    EXPECT_EQ(real->Navigations(), QStringList{"example.org"});
    EXPECT_EQ(reported.size(), 3) << "the real control's own report is passed on";

    // From now on everything goes to the real control, hidden or not, and its events come through.
    window->hide();
    window->show();
    browser->Navigate("/b.htm");
    real->FollowLink("/c.htm");
    browser->Stop();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(real->Navigations(), (QStringList{"example.org", "/b.htm"}));
    EXPECT_EQ(real->Stops(), 1);
    EXPECT_EQ(reported.size(), 5);
    EXPECT_EQ(reported.last().at(0).toString(), "/c.htm");
}

TEST_F(DeferredWebBrowser, AnAddressAskedForRightAfterTheFirstShowReplacesTheWaitingOne) {
    browser->Navigate("/opt/lumora/readme.htm");
    // As a window shows a file: show, focus and navigate in one go, before the event loop runs again.
    window->show();
    browser->setFocus();
    browser->Navigate("/home/u/notes.txt");
    QCoreApplication::processEvents();
    EXPECT_EQ(real->Navigations(), QStringList{"/home/u/notes.txt"}) << "the waiting start page was loaded as well";
    EXPECT_TRUE(real->hasFocus() || window->focusWidget() == real) << "focus did not reach the real control";
}

TEST_F(DeferredWebBrowser, StopBeforeTheFirstShowDropsTheWaitingAddress) {
    browser->Navigate("/a.htm");
    browser->Stop();
    ShowWindow();
    QCoreApplication::processEvents();
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(real->Navigations().isEmpty());
    EXPECT_EQ(real->Stops(), 0);
}
