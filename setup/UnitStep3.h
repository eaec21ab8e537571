#pragma once
// LumoraSetup's finish page: may start Lumora and open the read-me file, then ends the setup.
#include "SetupPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

class TFormStep3 : public install::TSetupPage {
    Q_OBJECT
public:
    explicit TFormStep3(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* Button1;

    void Button1Click();
    // Asks the shell to open fileName; whether it could is not looked at.
    void ExeFile(const QString& fileName);
};

extern TFormStep3* FormStep3;
