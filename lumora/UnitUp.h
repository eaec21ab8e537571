#pragma once
// Lumora's version-information window: the product and version lines, how to reach the makers, and the
// known shortcomings.
#include "Forms.h"

#include <QPlainTextEdit>
#include <QPushButton>

class TForm1 : public platform::TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    void Button1Click();
};

extern TForm1* Form1;
