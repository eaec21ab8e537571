#include "UnitFormWebBrowser.h"

TFormWebBrowser* FormWebBrowser = nullptr;

TFormWebBrowser::TFormWebBrowser(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormWebBrowser"));
    SetCaption(QStringLiteral("Web Browser"));
    resize(800, 534);
}
