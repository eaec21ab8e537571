#pragma once
// Lumora's own web-browser window, which shows highlighted sources and the read-me page.
#include "Forms.h"

class TFormWebBrowser : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormWebBrowser(QWidget* parent = nullptr);
};

extern TFormWebBrowser* FormWebBrowser;
