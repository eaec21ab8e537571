#pragma once
// The icon extractor: shows the icons of a program or library and saves them as .ico files.
#include "Forms.h"

class TFormExtractIco : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormExtractIco(QWidget* parent = nullptr);
};

extern TFormExtractIco* FormExtractIco;
