#include "WebBrowser.h"

#include <QVBoxLayout>
#include <utility>

namespace platform {

TRecordingWebBrowser::TRecordingWebBrowser(QWidget* parent) : TWebBrowser(parent), label_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label_, 0, Qt::AlignTop | Qt::AlignLeft);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TRecordingWebBrowser::Navigate(const QString& address) {
    navigations_.append(address);
    FollowLink(address);
}

void TRecordingWebBrowser::FollowLink(const QString& address) {
    emit BeforeNavigate2(address);
    emit DownloadBegin();
    label_->setText(address);
    emit DownloadComplete();
}

TDeferredWebBrowser::TDeferredWebBrowser(WebBrowserFactory makeControl, AddressForm reportedAs, QWidget* parent)
    : TWebBrowser(parent), makeControl_(std::move(makeControl)), reportedAs_(std::move(reportedAs)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TDeferredWebBrowser::Navigate(const QString& address) {
    waiting_.clear();
    if (control_) {
        control_->Navigate(address);
        return;
    }
    waiting_ = address;
    emit BeforeNavigate2(reportedAs_ ? reportedAs_(address) : address);
}

void TDeferredWebBrowser::Stop() {
    waiting_.clear();
    if (control_) control_->Stop();
}

void TDeferredWebBrowser::showEvent(QShowEvent* event) {
    TWebBrowser::showEvent(event);
    if (control_) return;
    MakeControl();
    // Opened from the event loop: the window that shows this control usually asks for an address of its own
    // right after showing it, and then the waiting one is never loaded.
    if (!waiting_.isEmpty()) QMetaObject::invokeMethod(this, &TDeferredWebBrowser::OpenWaitingAddress, Qt::QueuedConnection);
}

void TDeferredWebBrowser::MakeControl() {
    control_ = makeControl_(this);
    layout()->addWidget(control_);
    // Shown now, not from the layout's queued show, so that the focus the window gives next reaches it.
    control_->show();
    setFocusProxy(control_);
    connect(control_, &TWebBrowser::BeforeNavigate2, this, &TWebBrowser::BeforeNavigate2);
    connect(control_, &TWebBrowser::DownloadBegin, this, &TWebBrowser::DownloadBegin);
    connect(control_, &TWebBrowser::DownloadComplete, this, &TWebBrowser::DownloadComplete);
}

void TDeferredWebBrowser::OpenWaitingAddress() {
    if (waiting_.isEmpty() || !control_) return;
    control_->Navigate(std::exchange(waiting_, QString()));
}

namespace {
WebBrowserFactory& Factory() {
    static WebBrowserFactory factory;
    return factory;
}
}  // namespace

void SetWebBrowserFactory(WebBrowserFactory factory) { Factory() = std::move(factory); }

TWebBrowser* CreateWebBrowser(QWidget* parent) {
    if (Factory()) return Factory()(parent);
    return new TRecordingWebBrowser(parent);
}

}  // namespace platform
