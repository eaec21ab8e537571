/*
 * Loads a shared object with dlopen and finds its symbols with dlsym, keeping the text of the last
 * failure in error_. TInMemoryLibrary writes the module's bytes to an anonymous memfd file and
 * loads it through that descriptor's /proc/self/fd path, so the descriptor must stay open for as
 * long as the library is loaded.
 */
#include "DynamicLibrary.h"

#include "FileBytes.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

TDynamicLibrary::TDynamicLibrary(const QString& absolutePath) {
    // dlopen would search the library path for a name without "/", and load whatever it found there.
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        error_ = QStringLiteral("not an absolute path: ") + absolutePath;
        return;
    }
    // RTLD_NOW binds every symbol at load, so a missing dependency fails here rather than at the
    // first call.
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
    // Clears any earlier error, so the dlerror read after the lookup reports only this dlsym.
    dlerror();
    void* symbol = dlsym(handle_, name.toUtf8().constData());
    if (!symbol) {
        const char* message = dlerror();
        error_ = message ? QString::fromLocal8Bit(message) : QStringLiteral("not found: ") + name;
    }
    return symbol;
}

TInMemoryLibrary::TInMemoryLibrary(const char* name, const char* begin, const char* end)
    : file_(memfd_create(name, MFD_CLOEXEC)) {
    const auto fail = [&](const char* what) {
        error_ = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        // The message is built before Reset, because closing the descriptor could overwrite errno.
        file_.Reset();
    };
    if (!file_.Valid()) {
        fail("cannot make an in-memory file");
        return;
    }
    if (!WriteAll(file_.Get(), begin, end - begin)) {
        fail("cannot write the in-memory file");
        return;
    }
    // The /proc/self/fd path is absolute, so TDynamicLibrary accepts it instead of refusing a bare
    // name.
    library_ = std::make_unique<TDynamicLibrary>(QStringLiteral("/proc/self/fd/%1").arg(file_.Get()));
    if (!library_->Loaded()) {
        error_ = library_->Error();
        library_.reset();
        file_.Reset();
    }
}

}  // namespace platform
