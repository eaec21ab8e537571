#pragma once
// The album password prompt: a small modal dialog with a masked field of at most 12 characters.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget* parent = nullptr);

    // Shows the prompt modally; returns mrOk or mrCancel.
    int ShowModal();

    // The typed password; the field is emptied, so that the password does not stay in the hidden prompt.
    QString TakePassword();

    QLabel* Label1;
    QLineEdit* EditPassword;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // True after Cancel (the button, Esc or the close box), false after OK.
    bool Cancelled = false;

    void OKBtnClick();
    void CancelBtnClick();

protected:
    // Esc and the close box come here; both mean Cancel.
    void reject() override;
};

// The prompt's one instance, made at start-up.
extern TFormPassword* FormPassword;
