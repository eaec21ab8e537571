#include "AlignLayout.h"
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Forms.h"
#include "Menus.h"
#include "QtPrinters.h"
#include "StatusBar.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

TEST(AlignLayout, StacksEdgesThenFillsAndRealignsAtOnce) {
    QWidget parent;
    parent.resize(300, 200);
    auto* layout = new TAlignLayout(&parent);
    auto* top = new QWidget(&parent);
    top->resize(10, 20);
    auto* bottom = new QWidget(&parent);
    bottom->resize(10, 30);
    auto* left = new QWidget(&parent);
    left->resize(50, 10);
    auto* client = new QWidget(&parent);
    layout->AddControl(client, TAlign::alClient);  // order of adding does not matter across alignments
    layout->AddControl(top, TAlign::alTop);
    layout->AddControl(bottom, TAlign::alBottom);
    layout->AddControl(left, TAlign::alLeft);
    parent.show();
    layout->Realign();
    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(bottom->geometry(), QRect(0, 170, 300, 30));
    EXPECT_EQ(left->geometry(), QRect(0, 20, 50, 150));
    EXPECT_EQ(client->geometry(), QRect(50, 20, 250, 150));

    // Hiding and resizing take effect before the next line runs.
    left->hide();
    EXPECT_EQ(client->geometry(), QRect(0, 20, 300, 150));
    top->resize(top->width(), 40);
    EXPECT_EQ(client->geometry(), QRect(0, 40, 300, 130));

    // Without alignment a control stays where code puts it, and aligns again when given one back.
    layout->SetAlign(client, TAlign::alNone);
    client->setGeometry(-2, -2, 400, 300);
    layout->Realign();
    EXPECT_EQ(client->geometry(), QRect(-2, -2, 400, 300));
    EXPECT_EQ(layout->AlignOf(client), TAlign::alNone);
    layout->SetAlign(client, TAlign::alClient);
    EXPECT_EQ(client->geometry(), QRect(0, 40, 300, 130));
}

TEST(ProgressBar, MaximumZeroIsAnEmptyBarNotABusyIndicator) {
    TProgressBar bar;
    bar.SetMax(0);
    bar.SetPosition(0);
    EXPECT_EQ(bar.Max(), 0);
    EXPECT_LT(bar.minimum(), bar.maximum());
    EXPECT_EQ(bar.value(), bar.minimum());
    bar.SetMax(10);
    bar.SetPosition(7);
    EXPECT_EQ(bar.value(), 7);
    EXPECT_EQ(bar.Position(), 7);
}

TEST(MenuItem, CheckMarkChangesOnlyWhenCodeSetsIt) {
    QWidget owner;
    TMenuItem item(QStringLiteral("目录树"), &owner, true);
    item.SetChecked(true);
    int clicks = 0;
    QObject::connect(&item, &TMenuItem::Click, [&] { ++clicks; });
    item.trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item.Checked());
}

TEST(StatusBar, PanelsKeepTheirTexts) {
    TStatusBar bar;
    bar.AddPanel(170, Qt::AlignHCenter);
    bar.AddPanel(50);
    bar.SetPanelText(1, QStringLiteral("x.jpg"));
    bar.SetPanelText(5, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PanelText(0), "");
    EXPECT_EQ(bar.PanelText(1), "x.jpg");
}

TEST(StatusBar, ScreenReadersReadEachShownPanelsCurrentText) {
    QWidget window;
    window.resize(400, 40);
    auto* bar = new TStatusBar(&window);
    bar->setGeometry(0, 20, 400, 20);
    bar->AddPanel(170, Qt::AlignHCenter);
    bar->AddPanel(170);
    bar->AddPanel(50);
    auto* progress = new TProgressBar(bar);
    bar->SetPanelText(0, QStringLiteral("当前文件夹共有图片：3张"));
    bar->SetPanelText(2, QStringLiteral("山景.jpg"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::StatusBar);
    ASSERT_EQ(access->childCount(), 4);  // the three panels, then the progress bar
    auto name = [&](int i) { return access->child(i)->text(QAccessible::Name); };
    EXPECT_EQ(name(0), "当前文件夹共有图片：3张");
    EXPECT_EQ(name(1), "");
    EXPECT_EQ(name(2), "山景.jpg");
    EXPECT_EQ(access->child(3)->object(), progress);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* panel = access->child(i);
        EXPECT_EQ(panel->role(), QAccessible::StaticText);
        EXPECT_EQ(panel->parent(), access);
        EXPECT_EQ(access->indexOfChild(panel), i);
        EXPECT_FALSE(panel->state().invisible);
        EXPECT_EQ(access->childAt(panel->rect().center().x(), panel->rect().center().y()), panel);
    }
    EXPECT_EQ(access->child(1)->rect(), QRect(bar->mapToGlobal(QPoint(170, 2)), QSize(168, 17)));

    // A new text is read at once.
    bar->SetPanelText(1, QStringLiteral("修改时间:2003-07-11 10:20:30"));
    EXPECT_EQ(name(1), "修改时间:2003-07-11 10:20:30");

    // A panel of width 0 is not shown; a simple bar reads as its one text.
    bar->SetPanelWidth(1, 0);
    EXPECT_TRUE(access->child(1)->state().invisible);
    bar->SimplePanel = true;
    bar->SetSimpleText(QStringLiteral("就绪"));
    ASSERT_EQ(access->childCount(), 2);
    EXPECT_EQ(name(0), "就绪");
}

TEST(Form, ShowingAVisibleFormBringsItToTheFront) {
    TForm behind;
    TForm front;
    behind.show();
    front.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&front));
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    behind.show();  // already visible: updated windows are shown again this way
    EXPECT_TRUE(QTest::qWaitForWindowActive(&behind));
    EXPECT_EQ(QApplication::activeWindow(), &behind);
}

namespace {
struct Receiver : QObject {
    void Take(int v) { got = v; }
    void Fail() { throw CannotOpenFile(QStringLiteral("/a/b.jpg")); }
    int got = -1;
};
}  // namespace

// The error box comes from inside the handler's own call: the signal goes on to its next handler, as it does
// after a handler that returns.
TEST(ApplicationGuard, ExceptionFromAHandlerBecomesTheDefaultErrorBoxInsideItsCall) {
    ScriptedMessages messages;
    Application().SetTitle(QStringLiteral("Lumora 1.0 "));
    QPushButton button;
    Receiver form;
    int later = 0;
    Connect(&button, &QPushButton::clicked, &form, [] { throw CannotOpenFile(QStringLiteral("/x/y.pas")); });
    QObject::connect(&button, &QPushButton::clicked, &form, [&] { ++later; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Cannot open file /x/y.pas");
    EXPECT_EQ(messages.Shown()[0].caption, "Lumora 1.0 ");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(later, 1);

    // Member handlers, with the signal's argument or without it.
    QSlider slider;
    Connect(&slider, &QSlider::valueChanged, &form, &Receiver::Take);
    Connect(&slider, &QSlider::valueChanged, &form, &Receiver::Fail);
    slider.setValue(7);
    EXPECT_EQ(form.got, 7);
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[1].text, "Cannot open file /a/b.jpg");
    Application().Reset();
}

// A close query that fails shows its error and keeps the window open, as a refusal does.
TEST(ApplicationGuard, CloseQueryThatFailsKeepsTheWindowOpen) {
    struct Form : TForm {
        bool CloseQuery() override { throw CannotOpenFile(QStringLiteral("/x/record.ini")); }
    };
    ScriptedMessages messages;
    Form form;
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Cannot open file /x/record.ini");
    Application().Reset();
}

// Terminate before the message loop runs (a main form closed at start-up, a test's program) must not leave
// a quit request behind that ends every later modal loop at once.
TEST(ApplicationTerminate, OutsideTheMessageLoopLeavesLaterLoopsWorking) {
    Application().Reset();
    Application().Terminate();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Application().Run(), 0);  // the message loop never starts
    Application().Reset();
    QEventLoop modal;
    QTimer::singleShot(0, &modal, [&] { modal.exit(5); });
    EXPECT_EQ(modal.exec(), 5);
}

TEST(Messages, ScriptedAnswersThenTheFirstButton) {
    ScriptedMessages messages;
    messages.Answer(mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("?"), TMsgDlgType::mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("?"), TMsgDlgType::mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(MessageBox(nullptr, QStringLiteral("t"), QStringLiteral("Install"), MB_OKCANCEL), IDOK);
    EXPECT_EQ(messages.Texts(), (QStringList{"?", "?", "t"}));
    EXPECT_EQ(messages.Shown()[2].caption, "Install");
}
