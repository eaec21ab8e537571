#pragma once
// A shared object loaded for as long as the object lives, as programs use LoadLibrary, GetProcAddress and
// FreeLibrary: only by absolute path (never searched for), all symbols bound at load, none shared with others.
#include "FileDescriptor.h"

#include <QString>
#include <memory>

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

// A shared object loaded from bytes in memory, for a program that carries a module inside itself: the bytes
// are written to an anonymous in-memory file, which stays open while the library is loaded and is closed with
// it, or at once when the library cannot be loaded.
class TInMemoryLibrary {
public:
    // name labels the in-memory file (as the system lists the process's open files).
    TInMemoryLibrary(const char* name, const char* begin, const char* end);
    TInMemoryLibrary(const TInMemoryLibrary&) = delete;
    TInMemoryLibrary& operator=(const TInMemoryLibrary&) = delete;

    bool Loaded() const { return library_ && library_->Loaded(); }
    const QString& Error() const { return library_ ? library_->Error() : error_; }
    void* Symbol(const QString& name) { return library_ ? library_->Symbol(name) : nullptr; }

private:
    // Declared first, so that the library is unloaded before its file is closed.
    TFileDescriptor file_;
    std::unique_ptr<TDynamicLibrary> library_;
    QString error_;
};

}  // namespace platform
