#pragma once
// A shared object loaded for as long as the object lives, as programs use LoadLibrary, GetProcAddress and
// FreeLibrary: only by absolute path (never searched for), all symbols bound at load, none shared with others.
#include <QString>

namespace platform {

class TDynamicLibrary {
public:
    // Loads the file; Loaded() tells whether it worked. A relative path is not loaded.
    explicit TDynamicLibrary(const QString& absolutePath);
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Why the load or the last lookup failed.
    const QString& Error() const { return error_; }
    // The exported symbol of that exact name, or nullptr.
    void* Symbol(const QString& name);

private:
    void* handle_ = nullptr;
    QString error_;
};

}  // namespace platform
