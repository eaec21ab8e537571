/*
 * Drives the password prompt as a modal dialog and checks its layout, the ways it accepts or
 * cancels, the Cancelled flag, and the field that TakePassword empties. RunModal queues the test's
 * actions on a zero-delay timer, so they run inside ShowModal's own loop. If the prompt is not
 * shown, or stays open after the actions, RunModal records a failure and clicks OK so the loop
 * ends instead of hanging.
 */
#include "UnitFormPassWord.h"

#include "Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Types text key by key, as an input method would deliver Chinese characters.
void Type(QWidget* widget, const QString& text) {
    // Key_unknown with a text of one character delivers each character as text rather than as a
    // key code.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs the prompt modally while act types and clicks in it; returns the modal result.
int RunModal(TFormPassword& form, const std::function<void()>& act) {
    // Tied to the form, so the queued action is dropped if the form goes away first.
    QTimer::singleShot(0, &form, [&] {
        if (!form.isVisible()) {
            ADD_FAILURE() << "the prompt is not shown";
            form.OKBtnClick();
            return;
        }
        act();
        if (form.isVisible()) {
            ADD_FAILURE() << "the prompt stayed open";
            form.OKBtnClick();
        }
    });
    // ShowModal returns only after the queued action has closed the prompt, giving mrOk or
    // mrCancel.
    return form.ShowModal();
}

}  // namespace

TEST(FormPasswordTest, LooksAsDesigned) {
    TFormPassword form;
    EXPECT_EQ(form.windowTitle(), "Password Dialog");
    EXPECT_EQ(form.size(), QSize(233, 93));
    EXPECT_EQ(form.Label1->text(), "请输入密码：");
    EXPECT_EQ(form.Label1->pos(), QPoint(8, 9));
    EXPECT_EQ(form.EditPassword->geometry(), QRect(8, 27, 217, 21));
    EXPECT_EQ(form.EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.OKBtn->text(), "OK");
    EXPECT_EQ(form.OKBtn->geometry(), QRect(70, 59, 75, 25));
    EXPECT_TRUE(form.OKBtn->isDefault());
    EXPECT_EQ(form.CancelBtn->text(), "Cancel");
    EXPECT_EQ(form.CancelBtn->geometry(), QRect(150, 59, 75, 25));
    EXPECT_FALSE(form.Cancelled);
    // Tab order runs from the field to OK and then to Cancel.
    EXPECT_EQ(form.EditPassword->nextInFocusChain(), form.OKBtn);
    EXPECT_EQ(form.OKBtn->nextInFocusChain(), form.CancelBtn);
    for (const char* name : {"Label1", "EditPassword", "OKBtn", "CancelBtn"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(FormPasswordTest, OkAndEnterAcceptTheTypedPassword) {
    TFormPassword form;
    // Set beforehand, so the check below shows that OK clears the flag rather than leaving it
    // alone.
    form.Cancelled = true;
    EXPECT_EQ(RunModal(form, [&] {
                  QTest::keyClicks(form.EditPassword, QStringLiteral("Secret"));
                  QTest::mouseClick(form.OKBtn, Qt::LeftButton);
              }),
              mrOk);
    EXPECT_FALSE(form.Cancelled);
    EXPECT_EQ(form.TakePassword(), "Secret");

    form.Cancelled = true;
    EXPECT_EQ(RunModal(form, [&] {
                  Type(form.EditPassword, QStringLiteral("密码"));
                  // Return accepts because OK is the default button.
                  QTest::keyClick(form.EditPassword, Qt::Key_Return);
              }),
              mrOk);
    EXPECT_FALSE(form.Cancelled);
    EXPECT_EQ(form.TakePassword(), "密码");
}

TEST(FormPasswordTest, CancelEscAndTheCloseBoxAllCancel) {
    const std::pair<const char*, std::function<void(TFormPassword&)>> ways[] = {
        {"Cancel button", [](TFormPassword& f) { QTest::mouseClick(f.CancelBtn, Qt::LeftButton); }},
        {"Esc", [](TFormPassword& f) { QTest::keyClick(f.EditPassword, Qt::Key_Escape); }},
        {"close box", [](TFormPassword& f) { f.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        const auto& act = way.second;
        TFormPassword form;
        // After an earlier OK, so that a close box which left the flag alone would show.
        RunModal(form, [&] { form.OKBtnClick(); });
        ASSERT_FALSE(form.Cancelled);
        EXPECT_EQ(RunModal(form, [&] { act(form); }), mrCancel);
        EXPECT_TRUE(form.Cancelled);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST(FormPasswordTest, FieldTakesTwelveCharactersMaskedAndIsEmptiedWhenTaken) {
    TFormPassword form;
    form.show();
    // Sixteen letters are typed; only the first 12 are kept.
    QTest::keyClicks(form.EditPassword, QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(form.EditPassword->text(), "abcdefghijkl");
    form.EditPassword->setText(QString());
    // Thirteen characters typed one at a time are also cut to 12, so the limit counts characters.
    Type(form.EditPassword, QStringLiteral("一二三四五六七八九十百千万"));
    EXPECT_EQ(form.EditPassword->text(), QStringLiteral("一二三四五六七八九十百千"));
    EXPECT_EQ(form.EditPassword->displayText(), QString(12, QLatin1Char('*')));

    EXPECT_EQ(form.TakePassword(), QStringLiteral("一二三四五六七八九十百千"));
    EXPECT_EQ(form.EditPassword->text(), "");
    // Undo after TakePassword must not bring the taken text back.
    form.EditPassword->undo();
    EXPECT_EQ(form.EditPassword->text(), "") << "the password came back through undo";
    form.hide();
}
