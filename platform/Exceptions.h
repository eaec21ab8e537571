#pragma once
// The class library's exception classes: programs throw and catch these by name, and the
// application's guard shows their message in the default error box.
#include <QString>
#include <cstring>
#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

#define PLATFORM_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                          \
    public:                                                             \
        explicit Name(QString message) : Base(std::move(message)) {}    \
    };

PLATFORM_EXCEPTION(EInOutError, Exception)
PLATFORM_EXCEPTION(EStreamError, Exception)
PLATFORM_EXCEPTION(EFOpenError, EStreamError)
PLATFORM_EXCEPTION(EFCreateError, EStreamError)
PLATFORM_EXCEPTION(EReadError, EStreamError)
PLATFORM_EXCEPTION(EWriteError, EStreamError)
PLATFORM_EXCEPTION(EStringListError, Exception)
PLATFORM_EXCEPTION(EListError, Exception)
PLATFORM_EXCEPTION(EOleSysError, Exception)
PLATFORM_EXCEPTION(EInvalidGraphic, Exception)
PLATFORM_EXCEPTION(EInvalidGraphicOperation, Exception)
PLATFORM_EXCEPTION(EOutOfResources, Exception)
PLATFORM_EXCEPTION(EOutOfMemory, Exception)
PLATFORM_EXCEPTION(EConvertError, Exception)
PLATFORM_EXCEPTION(ERegistryException, Exception)

#undef PLATFORM_EXCEPTION

// The class library's wording of its common errors, in one place.
inline EFOpenError CannotOpenFile(const QString& path) { return EFOpenError(QStringLiteral("Cannot open file %1").arg(path)); }
inline EFCreateError CannotCreateFile(const QString& path) { return EFCreateError(QStringLiteral("Cannot create file %1").arg(path)); }
inline EWriteError StreamWriteError() { return EWriteError(QStringLiteral("Stream write error")); }
inline EReadError StreamReadError() { return EReadError(QStringLiteral("Stream read error")); }
inline EOutOfMemory OutOfMemory() { return EOutOfMemory(QStringLiteral("Out of memory")); }
inline EStringListError ListIndexError(int index) { return EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index)); }

// Raises the input/output error of an operation on path that the system refused with error: its reason, then
// the path.
[[noreturn]] inline void RaiseInOut(const QString& path, int error) {
    throw EInOutError(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(error)), path));
}

}  // namespace platform
