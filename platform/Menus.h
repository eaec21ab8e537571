#pragma once
// The class library's menu item: its check mark changes only when code sets it, never by itself on a click.
#include <QAction>

class QMenu;

namespace platform {

class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(const QString& caption, QObject* parent, bool checkable = false);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);
    int Tag = 0;

signals:
    // The item was chosen (the class library's OnClick).
    void Click();
};

// Adds an item, named as the form designer named it, to menu; owner frees it.
TMenuItem* AddMenuItem(QMenu* menu, const QString& caption, const QString& name, QObject* owner, bool checkable = false);

}  // namespace platform
