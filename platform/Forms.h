#pragma once
// The class library's form: a top-level window whose client area aligns its controls, whose disabling blocks
// input without greying, and whose close is refused while it is disabled. Closing the main form ends the
// program; closing any other form only hides it.
#include <QWidget>

class QMenuBar;

namespace platform {

class TAlignLayout;

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Input to the window and its controls is dropped while disabled; nothing is drawn greyed.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString Caption() const { return windowTitle(); }

    // Showing a form that is already visible brings it to the front and activates it, as the class
    // library's Show does; Qt would leave it where it is.
    void setVisible(bool visible) override;

    TAlignLayout& Layout() { return *layout_; }
    // Puts a main menu above the client area.
    void SetMenu(QMenuBar* menu);

protected:
    // The form's OnCloseQuery: false keeps the window open.
    virtual bool CloseQuery() { return true; }
    void closeEvent(QCloseEvent* event) override;

private:
    // Drops input meant for this window while it is disabled; an object of its own, so that the forms'
    // own event filters never see the application's events.
    class InputBlocker : public QObject {
    public:
        explicit InputBlocker(TForm& form) : form_(form) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        TForm& form_;
    };

    bool enabled_ = true;
    InputBlocker blocker_{*this};
    TAlignLayout* layout_;  // owned by the widget
};

enum class TCursor { crDefault, crHourGlass };

// The class library's screen: the cursor shown over every window, and the screen's size.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    int Width() const;
    int Height() const;

private:
    TCursor cursor_ = TCursor::crDefault;
};

TScreen& Screen();

}  // namespace platform
