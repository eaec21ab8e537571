#pragma once
// LumoraSetup's welcome page and main window: the read-me text, "退出安装" and "下一步".
#include "SetupPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

class TFormMain : public install::TSetupPage {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Fills Memo1 with "readme.txt" of the current directory; a missing file reaches the default error box.
    void FormCreate();
    void Button1Click();
    void Button2Click();
};

extern TFormMain* FormMain;

// Reads a text file as the memo shows it: UTF-8, or code page 936 when the bytes are not UTF-8.
QString LoadTextFile(const QString& fileName);
