#pragma once
// The splash window, shown while Lumora starts and again as the About window.
#include "Forms.h"

class TFormFlash : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormFlash(QWidget* parent = nullptr);
};

extern TFormFlash* FormFlash;
