#include "WebBrowser.h"

#include <QVBoxLayout>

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
