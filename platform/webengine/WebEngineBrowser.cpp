#include "WebEngineBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace platform {
namespace {

// A full path names a local file; anything else is taken as a web address.
QUrl UrlOf(const QString& address) {
    return QDir::isAbsolutePath(address) ? QUrl::fromLocalFile(address) : QUrl::fromUserInput(address);
}
// Local files are reported as paths.
QString AddressOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

// The engine asks the page before each navigation; the control reports it and never refuses one.
class ReportingPage : public QWebEnginePage {
public:
    using Report = std::function<void(const QUrl&)>;
    ReportingPage(Report report, QObject* parent) : QWebEnginePage(parent), report_(std::move(report)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        report_(url);
        return true;
    }

private:
    Report report_;
};

class WebEngineBrowser : public TWebBrowser {
public:
    explicit WebEngineBrowser(QWidget* parent) : TWebBrowser(parent), view_(new QWebEngineView(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        setFocusProxy(view_);
        view_->setPage(new ReportingPage([this](const QUrl& url) { emit BeforeNavigate2(AddressOf(url)); }, view_));
        connect(view_, &QWebEngineView::loadStarted, this, &TWebBrowser::DownloadBegin);
        connect(view_, &QWebEngineView::loadFinished, this, &TWebBrowser::DownloadComplete);
    }

    void Navigate(const QString& address) override { view_->load(UrlOf(address)); }
    void Stop() override { view_->stop(); }

private:
    QWebEngineView* view_;
};

}  // namespace

void InstallWebEngineBrowser() {
    // The engine's view costs a good part of a second and its helper processes take memory: it is made when a
    // page is first shown, not when the window that holds it is created.
    SetWebBrowserFactory([](QWidget* parent) -> TWebBrowser* {
        return new TDeferredWebBrowser([](QWidget* p) -> TWebBrowser* { return new WebEngineBrowser(p); },
                                       [](const QString& address) { return AddressOf(UrlOf(address)); }, parent);
    });
}

}  // namespace platform
