#pragma once
// The version-information window.
#include "Forms.h"

class TForm1 : public platform::TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

extern TForm1* Form1;
