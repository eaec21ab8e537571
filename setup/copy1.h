#pragma once
// LumoraSetup's folder chooser: a drive list and a folder list; "确定" hands the shown folder to the copy page.
#include "FileCtrls.h"
#include "SetupPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TFormPath : public install::TSetupPage {
    Q_OBJECT
public:
    explicit TFormPath(QWidget* parent = nullptr);

    QLabel* Label2;
    platform::TDriveComboBox* DriveComboBox1;
    platform::TDirectoryListBox* DirectoryListBox1;
    QLabel* Label1;
    QLineEdit* edtSFile;
    QPushButton* Button1;

    void SlectChange();
    void DirChange();
    void DirectoryListBox1DblClick();
    void Button1Click();
};

extern TFormPath* FormPath;
