#pragma once
// The system's desktop settings. There is no desktop to change here, so a setting is recorded where a
// program can read it back: the desktop wallpaper is the current user's registry value
// "Control Panel\Desktop" "Wallpaper".
#include <QString>

namespace platform {

constexpr unsigned SPI_SETDESKWALLPAPER = 20;

// Only SPI_SETDESKWALLPAPER is known: pvParam is the wallpaper's path. Gives false for any other action
// or when the setting cannot be recorded. The update and broadcast flags have nothing to act on.
bool SystemParametersInfo(unsigned uiAction, unsigned uiParam, const QString& pvParam, unsigned fWinIni);

// The desktop wallpaper last set, "" when none was.
QString DesktopWallpaper();

}  // namespace platform
