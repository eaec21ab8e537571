#pragma once
// The class library's tool button: it never takes the keyboard focus, by Tab or by a click, so that every key
// goes on to the control that has the focus or to the form (a focused Qt button would take the arrow keys).
#include <QToolButton>

namespace platform {

class TToolButton : public QToolButton {
public:
    explicit TToolButton(QWidget* parent = nullptr) : QToolButton(parent) { setFocusPolicy(Qt::NoFocus); }
};

}  // namespace platform
