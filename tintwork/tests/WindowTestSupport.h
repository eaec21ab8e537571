#pragma once
// Helpers for the window tests: watching a widget being shown, and running a modal window from inside.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace tintwork_test {

// Counts how often the watched widget is shown.
struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// Arranges for act to run once the modal window is open (call just before the code that opens it); a window
// left open afterwards is closed with a failure, so that a test never blocks.
inline void WhenModalOpens(QWidget* window, std::function<void()> act) {
    QTimer::singleShot(0, window, [window, act = std::move(act)] {
        if (!window->isVisible()) {
            ADD_FAILURE() << "the window is not shown";
            return;
        }
        act();
        if (window->isVisible()) {
            ADD_FAILURE() << "the window stayed open";
            window->close();
        }
    });
}

}  // namespace tintwork_test
