/*
 * Keeps the wallpaper setting as the current user's registry value. SystemParametersInfo opens the
 * desktop key with creation allowed and writes the value, and DesktopWallpaper opens the same key
 * without that flag to read it back.
 */
#include "SystemParameters.h"

#include "Exceptions.h"
#include "Registry.h"

namespace platform {
namespace {
const QString kDesktopKey = QStringLiteral("Control Panel\\Desktop");
const QString kWallpaper = QStringLiteral("Wallpaper");
}  // namespace

bool SystemParametersInfo(unsigned uiAction, unsigned /*uiParam*/, const QString& pvParam, unsigned /*fWinIni*/) {
    if (uiAction != SPI_SETDESKWALLPAPER) return false;
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(kDesktopKey, true)) return false;
    // A registry exception on write becomes false, the same result as a key that could not be
    // opened.
    try {
        registry.WriteString(kWallpaper, pvParam);
    } catch (const ERegistryException&) {
        return false;
    }
    return true;
}

QString DesktopWallpaper() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(kDesktopKey, false)) return {};
    return registry.ReadString(kWallpaper);
}

}  // namespace platform
