#include "WebEngineBrowser.h"

#include "DynamicLibrary.h"
#include "WebEngineModule.h"

#include <QDir>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

// Qt's own setter of the context that every later context shares with, which the engine renders through; the
// engine makes it itself only when it is loaded before the application object exists.
void qt_gl_set_global_share_context(QOpenGLContext* context);

// The module's file, built with the program and carried inside it (see CMakeLists.txt).
extern "C" const char _binary_lumora_webengine_so_start[];
extern "C" const char _binary_lumora_webengine_so_end[];

namespace platform {
namespace {

// A full path names a local file; anything else is taken as a web address.
QUrl UrlOf(const QString& address) {
    return QDir::isAbsolutePath(address) ? QUrl::fromLocalFile(address) : QUrl::fromUserInput(address);
}
// Local files are reported as paths.
QString AddressOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

// Loads the engine module once per process; null, after a word on the terminal, when it cannot be loaded.
CreateEngineViewFunction EngineEntry() {
    static const CreateEngineViewFunction entry = []() -> CreateEngineViewFunction {
        if (!QOpenGLContext::globalShareContext()) {
            // Deliberately never freed, as the engine keeps using it until the process ends.
            auto* share = new QOpenGLContext;
            share->create();
            qt_gl_set_global_share_context(share);
        }
        // The module is loaded from an anonymous in-memory file, so the program needs no file beside it. One
        // that cannot be loaded takes its file with it; the window then shows addresses without the engine.
        auto module = std::make_unique<TInMemoryLibrary>("lumora-webengine", _binary_lumora_webengine_so_start,
                                                         _binary_lumora_webengine_so_end);
        if (!module->Loaded()) {
            std::fprintf(stderr, "Lumora: cannot load the web engine: %s\n", qPrintable(module->Error()));
            return nullptr;
        }
        // Never unloaded, even without its entry point: the engine's libraries that came with it cannot leave
        // a running process.
        TInMemoryLibrary& loaded = *module.release();
        auto* create = reinterpret_cast<CreateEngineViewFunction>(loaded.Symbol(QLatin1String(kCreateEngineViewSymbol)));
        if (!create) std::fprintf(stderr, "Lumora: cannot load the web engine: %s\n", qPrintable(loaded.Error()));
        return create;
    }();
    return entry;
}

class WebEngineBrowser : public TWebBrowser {
public:
    WebEngineBrowser(CreateEngineViewFunction create, QWidget* parent) : TWebBrowser(parent) {
        view_ = create(this, [this](const QUrl& url) { emit BeforeNavigate2(AddressOf(url)); });
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        setFocusProxy(view_);
        connect(view_, SIGNAL(loadStarted()), this, SIGNAL(DownloadBegin()));
        connect(view_, SIGNAL(loadFinished(bool)), this, SIGNAL(DownloadComplete()));
    }

    void Navigate(const QString& address) override { view_->setProperty("url", UrlOf(address)); }
    void Stop() override { QMetaObject::invokeMethod(view_, "stop"); }

private:
    QWidget* view_ = nullptr;
};

}  // namespace

void InstallWebEngineBrowser() {
    // The engine takes a good part of a second to load and its helper processes take memory: it is loaded,
    // and its view made, when a page is first shown, not when the window that holds it is created.
    SetWebBrowserFactory([](QWidget* parent) -> TWebBrowser* {
        return new TDeferredWebBrowser(
            [](QWidget* p) -> TWebBrowser* {
                if (const CreateEngineViewFunction create = EngineEntry()) return new WebEngineBrowser(create, p);
                // Without the engine the window still works, showing each address instead of its page.
                return new TRecordingWebBrowser(p);
            },
            [](const QString& address) { return AddressOf(UrlOf(address)); }, parent);
    });
}

}  // namespace platform
