#include "Menus.h"

#include <QMenu>

namespace platform {

TMenuItem::TMenuItem(const QString& caption, QObject* parent, bool checkable) : QAction(caption, parent) {
    setCheckable(checkable);
    connect(this, &QAction::triggered, this, [this](bool checkedNow) {
        // Qt has already toggled a checkable action; put the mark back before the handler runs.
        if (isCheckable()) {
            const QSignalBlocker block(this);
            setChecked(!checkedNow);
        }
        emit Click();
    });
}

void TMenuItem::SetChecked(bool checked) {
    const QSignalBlocker block(this);
    setChecked(checked);
}

TMenuItem* AddMenuItem(QMenu* menu, const QString& caption, const QString& name, QObject* owner, bool checkable) {
    auto* item = new TMenuItem(caption, owner, checkable);
    item->setObjectName(name);
    menu->addAction(item);
    return item;
}

}  // namespace platform
