#include "DynamicLibrary.h"

#include <QDir>
#include <dlfcn.h>

namespace platform {

TDynamicLibrary::TDynamicLibrary(const QString& absolutePath) {
    // dlopen would search the library path for a name without "/", and load whatever it found there.
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        error_ = QStringLiteral("not an absolute path: ") + absolutePath;
        return;
    }
    handle_ = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* message = dlerror();
        error_ = message ? QString::fromLocal8Bit(message) : QStringLiteral("cannot load ") + absolutePath;
    }
}

TDynamicLibrary::~TDynamicLibrary() {
    if (handle_) dlclose(handle_);
}

void* TDynamicLibrary::Symbol(const QString& name) {
    if (!handle_) return nullptr;
    dlerror();
    void* symbol = dlsym(handle_, name.toUtf8().constData());
    if (!symbol) {
        const char* message = dlerror();
        error_ = message ? QString::fromLocal8Bit(message) : QStringLiteral("not found: ") + name;
    }
    return symbol;
}

}  // namespace platform
