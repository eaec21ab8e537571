#include "UnitFormView.h"

TFormView* FormView = nullptr;

TFormView::TFormView(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormView"));
    SetCaption(QStringLiteral("Lumora1.0 观察模式"));
    resize(800, 534);
}
