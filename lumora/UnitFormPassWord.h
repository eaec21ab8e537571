#pragma once
// The album password prompt.
#include "Forms.h"

class TFormPassword : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget* parent = nullptr);
};

extern TFormPassword* FormPassword;
