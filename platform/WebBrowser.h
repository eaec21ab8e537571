#pragma once
// The web browser control as the programs use it: navigate, stop, and the events before each navigation and
// around each download. The program installs the real control (a browser engine, see webengine/); everything
// else, tests included, gets TRecordingWebBrowser, which shows no page and starts no engine.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace platform {

class TWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr) : QWidget(parent) {}

    // Starts loading address: a full file path or a web address.
    virtual void Navigate(const QString& address) = 0;
    virtual void Stop() = 0;

signals:
    // Before every navigation, those of frames and followed links included; local files are reported as paths.
    void BeforeNavigate2(const QString& address);
    void DownloadBegin();
    void DownloadComplete();
};

// Loads nothing: records each address and reports the navigation at once, in the control's event order.
class TRecordingWebBrowser : public TWebBrowser {
    Q_OBJECT
public:
    explicit TRecordingWebBrowser(QWidget* parent = nullptr);

    void Navigate(const QString& address) override;
    void Stop() override { ++stops_; }

    // A link followed inside the page on show: reported like any navigation, but not asked for by Navigate.
    void FollowLink(const QString& address);

    const QStringList& Navigations() const { return navigations_; }
    int Stops() const { return stops_; }
    // The address the control would show now.
    QString Shown() const { return label_->text(); }

private:
    QLabel* label_;
    QStringList navigations_;
    int stops_ = 0;
};

using WebBrowserFactory = std::function<TWebBrowser*(QWidget* parent)>;

// A control that makes its real control (made by makeControl, a browser engine's in the program) only the
// first time it is shown, so that a program whose pages are never shown never starts the engine. Until then
// each address is reported at once as the real control would report it (reportedAs), and the last one is
// opened when the control is first shown, unless another address is asked for first (the real control then
// reports it a second time, which a visit list already holding it takes as staying where it is).
class TDeferredWebBrowser : public TWebBrowser {
    Q_OBJECT
public:
    using AddressForm = std::function<QString(const QString& address)>;
    TDeferredWebBrowser(WebBrowserFactory makeControl, AddressForm reportedAs, QWidget* parent = nullptr);

    void Navigate(const QString& address) override;
    void Stop() override;

    // The real control; null until the first show.
    TWebBrowser* Control() const { return control_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MakeControl();
    void OpenWaitingAddress();

    WebBrowserFactory makeControl_;
    AddressForm reportedAs_;
    TWebBrowser* control_ = nullptr;
    QString waiting_;
};

// Every later CreateWebBrowser uses factory; an empty factory goes back to TRecordingWebBrowser.
void SetWebBrowserFactory(WebBrowserFactory factory);
// A new control, owned by parent.
TWebBrowser* CreateWebBrowser(QWidget* parent);

}  // namespace platform
