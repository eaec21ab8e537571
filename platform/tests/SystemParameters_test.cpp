// The desktop wallpaper setting is recorded in the current user's registry and read back from there.
#include "QtPrinters.h"
#include "Registry.h"
#include "SystemParameters.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace platform;

TEST(SystemParameters, WallpaperIsRecordedInTheRegistry) {
    QFile::remove(RegistryFilePath(HKEY_CURRENT_USER));
    EXPECT_EQ(DesktopWallpaper(), "");
    EXPECT_TRUE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, "/w/a b.bmp", 0));
    EXPECT_EQ(DesktopWallpaper(), "/w/a b.bmp");
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("control panel\\desktop", false));
    EXPECT_EQ(registry.ReadString("wallpaper"), "/w/a b.bmp");

    EXPECT_FALSE(SystemParametersInfo(21, 0, "/w/other.bmp", 0));  // not a setting this desktop knows
    EXPECT_EQ(DesktopWallpaper(), "/w/a b.bmp");

    // A store that cannot be written.
    QFile::remove(RegistryFilePath(HKEY_CURRENT_USER));
    QDir().mkpath(RegistryFilePath(HKEY_CURRENT_USER));
    EXPECT_FALSE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, "/w/b.bmp", 0));
    QDir().rmdir(RegistryFilePath(HKEY_CURRENT_USER));
}
