// The web-browser window over the recording control: visit list, address box, actions and keys.
#include "QtPrinters.h"
#include "UnitFormBrowse.h"
#include "UnitFormWebBrowser.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

class WebBrowserWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // ProgramDir is set before the form is built because the start page comes from it:
        // "/opt/lumora/" followed by "readme.htm" gives kReadme, which every test below expects as
        // the first visit.
        ProgramDir = QStringLiteral("/opt/lumora/");
        form = std::make_unique<TFormWebBrowser>();
        // The cast shows that the window's control is the recording kind, so each request to open
        // or stop can be counted; browser is a plain pointer into form and is only used while form
        // is alive.
        browser = dynamic_cast<TRecordingWebBrowser*>(form->WebBrowser1);
        ASSERT_NE(browser, nullptr);
        // The start page is opened once the message loop runs.
        EXPECT_TRUE(browser->Navigations().isEmpty());
        // Only the events posted to the form are delivered here, which opens the start page at
        // once, so each test begins with one navigation, one visit and VisitPos 0.
        QCoreApplication::sendPostedEvents(form.get());
    }
    // Clearing ProgramDir keeps one test's setting from reaching the next one.
    void TearDown() override { ProgramDir.clear(); }

    // What the browse window does with a file.
    void Open(const QString& address) {
        // Open calls OpenAddress directly rather than pressing a key, so these steps do not depend
        // on focus or key handling.
        form->URLs->setEditText(address);
        form->OpenAddress();
    }
    // Back counts as enabled only when the tool button and the action agree, so a state where the
    // two differ fails the test.
    bool BackEnabled() const { return form->BackBtn->isEnabled() && form->BackAction->isEnabled(); }
    bool ForwardEnabled() const { return form->ForwardBtn->isEnabled() && form->ForwardAction->isEnabled(); }

    std::unique_ptr<TFormWebBrowser> form;
    TRecordingWebBrowser* browser = nullptr;
};

// Same value the start page takes from ProgramDir in SetUp.
const QString kReadme = QStringLiteral("/opt/lumora/readme.htm");

}  // namespace

TEST_F(WebBrowserWindow, StartPageIsTheFirstVisitAndTheFirstFileCanBeLeftWithBack) {
    EXPECT_EQ(form->windowTitle(), "Web Browser");
    EXPECT_EQ(browser->Navigations(), QStringList{kReadme});
    EXPECT_EQ(form->Visited(), QStringList{kReadme});
    EXPECT_EQ(form->VisitPos(), 0);
    EXPECT_EQ(form->TypedAddresses(), QStringList{kReadme});
    EXPECT_EQ(form->StatusBar1->PanelText(0), kReadme);
    EXPECT_FALSE(BackEnabled());
    EXPECT_FALSE(ForwardEnabled());

    // A non-ASCII path checks that the address box passes the text through unchanged.
    Open(QStringLiteral("/home/u/说明.txt"));
    EXPECT_TRUE(BackEnabled());
    EXPECT_FALSE(ForwardEnabled());
    EXPECT_EQ(form->URLs->currentText(), "/home/u/说明.txt");
    // Back opens Visited()[VisitPos() - 1], which here is index 0, the start page.
    form->BackBtn->click();
    EXPECT_EQ(browser->Navigations().last(), kReadme);
    EXPECT_EQ(form->VisitPos(), 0);
    EXPECT_TRUE(ForwardEnabled());
    // Back went through the address box, so the start page is on top of the drop-down list again.
    EXPECT_EQ(form->TypedAddresses(), (QStringList{kReadme, "/home/u/说明.txt"}));
}

// Trace: the visits become readme, a, b, c at position 3; Back1 and BackAction each step back
// once, giving position 1 (a); opening d then drops b and c and appends d at position 2.
TEST_F(WebBrowserWindow, NewAddressAfterBackDropsWhatForwardWouldReach) {
    Open("/a.htm");
    Open("/b.htm");
    Open("/c.htm");
    form->Back1->trigger();
    form->BackAction->trigger();
    EXPECT_EQ(form->VisitPos(), 1);
    EXPECT_EQ(form->URLs->currentText(), "/a.htm");
    Open("/d.htm");
    EXPECT_EQ(form->Visited(), (QStringList{kReadme, "/a.htm", "/d.htm"}));
    EXPECT_EQ(form->VisitPos(), 2);
    EXPECT_FALSE(ForwardEnabled());
    form->Forward1->trigger();  // disabled: nothing happens
    EXPECT_EQ(browser->Navigations().last(), "/d.htm");
    // Back from d reaches a rather than c, which shows that b and c really were removed.
    form->BackBtn->click();
    EXPECT_EQ(browser->Navigations().last(), "/a.htm");
}

// FollowLink with "/A.HTM" matches "/a.htm" at index 1 without regard to case, so only the
// position moves; the box and the status bar show the link's own spelling, and the typed list
// keeps "/c.htm" first.
TEST_F(WebBrowserWindow, LinkToAVisitedPageMovesThePositionWithoutDroppingOrTyping) {
    Open("/a.htm");
    Open("/b.htm");
    Open("/c.htm");
    browser->FollowLink("/A.HTM");
    EXPECT_EQ(form->Visited(), (QStringList{kReadme, "/a.htm", "/b.htm", "/c.htm"}));
    EXPECT_EQ(form->VisitPos(), 1);
    EXPECT_EQ(form->URLs->currentText(), "/A.HTM");
    EXPECT_EQ(form->StatusBar1->PanelText(0), "/A.HTM");
    EXPECT_EQ(form->TypedAddresses().first(), "/c.htm") << "a followed link entered the drop-down list";
    // Forward from position 1 opens index 2, "/b.htm", which shows that nothing was dropped.
    form->ForwardBtn->click();
    EXPECT_EQ(browser->Navigations().last(), "/b.htm");

    // A new link from position 2 drops "/c.htm" and appends, the same way a typed address does,
    // but it is never added to the typed list.
    browser->FollowLink("/new.htm");
    EXPECT_EQ(form->Visited(), (QStringList{kReadme, "/a.htm", "/b.htm", "/new.htm"}));
    EXPECT_FALSE(form->TypedAddresses().contains("/new.htm"));
}

TEST_F(WebBrowserWindow, AddressBoxListsEachAddressOnceIgnoringCaseMostRecentFirst) {
    Open("/x/a.htm");
    Open("/x/b.htm");
    form->URLs->setEditText("/x/b.htm");
    form->URLs->setFocus();
    // Counting from before isolates the navigations caused by the two Enter presses.
    const qsizetype before = browser->Navigations().size();
    QTest::keyClick(form->URLs->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(browser->Navigations().size(), before + 1) << "Enter on a listed address opened it twice";
    form->URLs->setEditText("/X/A.htm");
    QTest::keyClick(form->URLs->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(browser->Navigations().size(), before + 2);
    EXPECT_EQ(browser->Navigations().last(), "/X/A.htm");
    // "/X/A.htm" replaces the listed "/x/a.htm" and moves to the top, so the list keeps three
    // entries, and the typed spelling is the one kept.
    EXPECT_EQ(form->TypedAddresses(), (QStringList{"/X/A.htm", "/x/b.htm", kReadme}));
    // The visit list keeps its old spelling, and because "/x/a.htm" was already visited at index
    // 1, the position moves there instead of a new visit being appended.
    EXPECT_EQ(form->Visited(), (QStringList{kReadme, "/x/a.htm", "/x/b.htm"}));
    EXPECT_EQ(form->VisitPos(), 1);

    // A choice from the drop-down list opens it.
    form->URLs->setCurrentIndex(2);
    // Emitting activated stands in for the user's choice; index 2 of the list {"/X/A.htm",
    // "/x/b.htm", kReadme} is the start page.
    emit form->URLs->activated(2);
    EXPECT_EQ(browser->Navigations().last(), kReadme);
    EXPECT_EQ(form->TypedAddresses().first(), kReadme);
    // The count stays 3, so choosing an entry moves it to the front without adding a duplicate.
    EXPECT_EQ(form->URLs->count(), 3);
}

TEST_F(WebBrowserWindow, StopRefreshAndTheStopButtonPicture) {
    EXPECT_EQ(form->StopBtn->icon().pixmap(30, 20).toImage(), form->NavigatorHotImages->Pixmap(4).toImage())
        << "the start page's download shows the loading picture";
    // The menu item and the tool button each ask the control to stop once, giving two stops.
    form->Stop1->trigger();
    form->StopBtn->click();
    EXPECT_EQ(browser->Stops(), 2);
    const qsizetype before = browser->Navigations().size();
    // Refresh opens the current address again, which is still the start page because nothing else
    // has been opened.
    form->RefreshBtn->click();
    EXPECT_EQ(browser->Navigations().size(), before + 1);
    EXPECT_EQ(browser->Navigations().last(), kReadme);
}

TEST_F(WebBrowserWindow, ViewMenuHidesAndShowsTheBars) {
    // The window must be shown and exposed so the layout gives the control a real position to
    // compare.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const int clientTop = form->WebBrowser1->y();
    form->Toolbar3->trigger();
    form->Statusbar2->trigger();
    EXPECT_FALSE(form->Toolbar3->Checked());
    EXPECT_TRUE(form->CoolBar1->isHidden());
    EXPECT_TRUE(form->StatusBar1->isHidden());
    // With the bars hidden the control moves up; showing both again must put it back at the same
    // y.
    EXPECT_LT(form->WebBrowser1->y(), clientTop);
    form->Toolbar3->trigger();
    form->Statusbar2->trigger();
    EXPECT_TRUE(form->Statusbar2->Checked());
    EXPECT_FALSE(form->CoolBar1->isHidden());
    EXPECT_FALSE(form->StatusBar1->isHidden());
    EXPECT_EQ(form->WebBrowser1->y(), clientTop);

    // Exit only hides the window; form stays alive until the fixture releases it.
    form->Exit1->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WebBrowserWindow, AltArrowsGoBackAndForwardFromThePageButStopInTheAddressBox) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Open("/a.htm");
    Open("/b.htm");
    // Where the browse window puts the focus when it shows a file.
    form->WebBrowser1->setFocus();
    // The focus may sit in a child of the control, so any descendant counts as being in the page.
    const auto inPage = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == form->WebBrowser1 || form->WebBrowser1->isAncestorOf(focus));
    };
    ASSERT_TRUE(inPage());
    // Shift together with Alt must not count as Back, so the position stays at 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);  // not Alt alone
    EXPECT_EQ(form->VisitPos(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->VisitPos(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->VisitPos(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);  // Back is disabled at the start
    EXPECT_EQ(form->VisitPos(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(form->VisitPos(), 1);

    // A click on 后退 leaves the focus in the page, so the keys go on working.
    QTest::mouseClick(form->BackBtn, Qt::LeftButton);
    EXPECT_EQ(form->VisitPos(), 0);
    ASSERT_TRUE(inPage());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(form->VisitPos(), 1);

    // Tab takes the user to the address box, where Alt+Left stops.
    const auto inAddressBox = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == form->URLs || form->URLs->isAncestorOf(focus));
    };
    // The loop is bounded so that a focus chain that never reaches the address box fails at the
    // assertion instead of running forever.
    for (int i = 0; i < 5 && !inAddressBox(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(inAddressBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->VisitPos(), 1);
}

TEST_F(WebBrowserWindow, TabAndShiftTabNeverStopOnAToolButton) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Open("/a.htm");
    form->WebBrowser1->setFocus();
    // A focused button would take Alt+Left and Alt+Right as its own arrow keys.
    const QList<QWidget*> buttons = {form->BackBtn, form->ForwardBtn, form->StopBtn, form->RefreshBtn};
    // Five Tab presses and then five Shift+Tab presses (Key_Backtab), checking the focused widget
    // after each one.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i < 5 ? Qt::Key_Tab : Qt::Key_Backtab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_FALSE(buttons.contains(QApplication::focusWidget())) << QApplication::focusWidget()->objectName().toStdString();
    }
}

TEST_F(WebBrowserWindow, EnterInTheAddressBoxOpensTheTypedAddressOnceWhereverTheKeyLands) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Open("/x/a.htm");
    Open("/x/b.htm");
    struct Case {
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // A new address, one listed in another letter case (the combo box would take it as a choice from its
    // list), and the keypad's Enter.
    const Case cases[] = {{"/x/c.htm", Qt::Key_Return, {}},
                          {"/X/A.htm", Qt::Key_Return, {}},
                          {"/x/b.htm", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const Case& c : cases) {
        // Each case clicks into the box, selects all with Ctrl+A and types over the old text, so
        // currentText holds exactly the typed address.
        QTest::mouseClick(form->URLs->lineEdit(), Qt::LeftButton);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == form->URLs || form->URLs->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        ASSERT_EQ(form->URLs->currentText(), c.typed);
        const qsizetype before = browser->Navigations().size();
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        // Comparing only the navigations added since before catches both a missing open and a
        // double open.
        EXPECT_EQ(browser->Navigations().mid(before), QStringList{c.typed}) << c.typed.toStdString();
        EXPECT_EQ(form->TypedAddresses().first(), c.typed);
    }
    // Leaving the box opens nothing more.
    const qsizetype before = browser->Navigations().size();
    // Moving the focus and processing events checks that losing the focus does not open the edited
    // text again.
    form->WebBrowser1->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->Navigations().size(), before);
}

// A plain test instead of the fixture, because it installs its own factory for the control before
// the window is built.
TEST(WebBrowserWindowLifetime, DestroyingTheWindowWithTheAddressBoxFocusedRunsNoHandler) {
    ProgramDir = QStringLiteral("/opt/lumora/");
    // The destructor runs even when an ASSERT leaves early, so the default factory and the empty
    // ProgramDir are restored for the tests that follow.
    struct FactoryReset {
        ~FactoryReset() {
            SetWebBrowserFactory({});
            ProgramDir.clear();
        }
    } reset;
    // What the window's control is asked to open is counted outside the window, which is gone at the end.
    auto opened = std::make_shared<QStringList>();
    SetWebBrowserFactory([opened](QWidget* parent) {
        auto* control = new TRecordingWebBrowser(parent);
        // Each BeforeNavigate2 the control sends is recorded, so any open started while the window
        // is being destroyed is counted.
        QObject::connect(control, &TWebBrowser::BeforeNavigate2, [opened](const QString& a) { opened->append(a); });
        return control;
    });
    auto form = std::make_unique<TFormWebBrowser>();
    // Delivering the posted events opens the start page now, before the count is taken.
    QCoreApplication::sendPostedEvents(form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->URLs->setEditText("/x/a.htm");
    form->OpenAddress();
    form->URLs->setEditText("/x/b.htm");
    form->OpenAddress();
    // Typed but not opened: an address of the list other than the current one, which losing the focus
    // would take as a choice from the list.
    QTest::mouseClick(form->URLs->lineEdit(), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "/x/a.htm");
    ASSERT_TRUE(form->URLs->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == form->URLs);
    const qsizetype before = opened->size();
    // The window is destroyed while the address box holds the focus and unopened text, and no
    // navigation may be recorded during that destruction.
    form.reset();
    EXPECT_EQ(opened->size(), before);
}
