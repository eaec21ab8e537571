/*
 * Runs a fixed-size modal prompt with a masked field, an OK button and a Cancel button. ShowModal
 * focuses the field and blocks in exec until OK or Cancel calls done. Each path also sets
 * Cancelled, and reject routes Esc and the close box through the Cancel path, so Cancelled always
 * matches the result. The caller reads the text with TakePassword, which also empties the field.
 */
#include "UnitFormPassWord.h"

#include "Application.h"
#include "Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormPassword* FormPassword = nullptr;

TFormPassword::TFormPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(QStringLiteral("请输入密码："), this)),
      EditPassword(new QLineEdit(this)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(QStringLiteral("Password Dialog"));
    setFixedSize(233, 93);
    setModal(true);

    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = Label1->font();
    labelFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")});
    labelFont.setPixelSize(13);
    Label1->setFont(labelFont);
    Label1->move(8, 9);
    Label1->adjustSize();

    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setGeometry(8, 27, 217, 21);
    // Typing stops at 12 characters.
    EditPassword->setMaxLength(12);
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(70, 59, 75, 25);
    // As the default button, OK is pressed by Enter in the field.
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    platform::Connect(OKBtn, &QPushButton::clicked, this, &TFormPassword::OKBtnClick);

    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(150, 59, 75, 25);
    platform::Connect(CancelBtn, &QPushButton::clicked, this, &TFormPassword::CancelBtnClick);

    // Tab moves from the field to OK and then to Cancel.
    setTabOrder(EditPassword, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    EditPassword->setFocus();
}

int TFormPassword::ShowModal() {
    // Focus is set again at every showing, since an earlier showing may have left it on a button.
    EditPassword->setFocus();
    return exec();
}

QString TFormPassword::TakePassword() {
    const QString password = EditPassword->text();
    EditPassword->clear();
    return password;
}

void TFormPassword::OKBtnClick() {
    Cancelled = false;
    // done ends exec, which returns this code to ShowModal's caller.
    done(platform::mrOk);
}

void TFormPassword::CancelBtnClick() {
    Cancelled = true;
    done(platform::mrCancel);
}

// Without this, Esc would leave Cancelled at its old value.
void TFormPassword::reject() { CancelBtnClick(); }
