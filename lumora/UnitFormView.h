#pragma once
// Lumora's view mode: one picture large, with zoom, full screen and slide show.
#include "Forms.h"

class TFormView : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormView(QWidget* parent = nullptr);
};

extern TFormView* FormView;
