/*
 * Builds the emulated Windows folder path under PlatformRoot, creating the folder on every call.
 */
#include "WindowsDir.h"

#include "FileSystem.h"

#include <QDir>

namespace platform {

QString GetWindowsDirectory() {
    const QString dir = PlatformRoot() + QStringLiteral("/windows");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace platform
