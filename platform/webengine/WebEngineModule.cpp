#include "WebEngineModule.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The engine asks the page before each navigation; the page reports it and never refuses one.
class ReportingPage : public QWebEnginePage {
public:
    ReportingPage(std::function<void(const QUrl&)> report, QObject* parent)
        : QWebEnginePage(parent), report_(std::move(report)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        report_(url);
        return true;
    }

private:
    std::function<void(const QUrl&)> report_;
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* LumoraCreateEngineView(QWidget* parent, std::function<void(const QUrl&)> report) {
    auto* view = new QWebEngineView(parent);
    view->setPage(new ReportingPage(std::move(report), view));
    return view;
}

// The program checks the entry point's type against the declaration it uses.
[[maybe_unused]] static constexpr CreateEngineViewFunction kEntryMatches = &LumoraCreateEngineView;
