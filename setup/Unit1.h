#pragma once
// LumoraSetup's install options page: the program group (always), the desktop and Start Menu links.
#include "SetupPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class TForm1 : public install::TSetupPage {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QGroupBox* GroupBox1;
    QLabel* Image1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QPushButton* Button1;

    void Button1Click();
};

extern TForm1* Form1;
