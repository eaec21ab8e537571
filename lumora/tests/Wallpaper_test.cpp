// The view window's wallpaper command: the picture file, win.ini, the registry values and the desktop
// setting for each style, folder and album pictures, and the failures that stop it or are passed over.
#include "AlbumBuilder.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "Jpeg.h"
#include "QtPrinters.h"
#include "Registry.h"
#include "SystemParameters.h"
#include "UnitFormBrowse.h"
#include "UnitFormView.h"
#include "UnitStructureStorageFile.h"
#include "ViewTestSupport.h"
#include "WindowsDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

// Opened under HKEY_USERS, where the command writes the wallpaper name and the two style values.
const QString kDesktopKey = ".DEFAULT\\Control Panel\\desktop";

class Wallpaper : public BrowseAndViewWindows {
public:
    // The machine is cleared before the windows exist, so nothing they read at start-up is left
    // over from an earlier test.
    void SetUp() override {
        ClearMachine();
        BrowseAndViewWindows::SetUp();
    }
    void TearDown() override {
        BrowseAndViewWindows::TearDown();
        ClearMachine();
    }
    // Some tests put a directory where win.ini or a registry file belongs to make it unwritable;
    // rmdir removes such a directory when it is empty, and QFile::remove removes the ordinary
    // file.
    static void ClearMachine() {
        QDir(GetWindowsDirectory()).removeRecursively();
        for (HKEY key : {HKEY_USERS, HKEY_CURRENT_USER}) {
            QDir().rmdir(RegistryFilePath(key));
            QFile::remove(RegistryFilePath(key));
        }
    }

    QString WinIni() const { return GetWindowsDirectory() + "/win.ini"; }
    // A picture whose pixels tell it apart.
    static TBitmap Picture(int w, int h, int shade) {
        // Red carries the shade while green and blue follow the column and row, so two pictures of
        // one size but different shades give different saved bytes.
        TBitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.Canvas().SetPixel(x, y, RGB(shade, x * 9, y * 9));
        return b;
    }
    // The registry values the command writes, "" where missing.
    static QStringList RegistryValues() {
        TRegistry registry(HKEY_USERS);
        // false keeps a missing key from being made, so an absent key reads as an empty list
        // rather than three empty strings.
        if (!registry.OpenKey(kDesktopKey, false)) return {};
        return {registry.ReadString("wallpaper"), registry.ReadString("TileWallpaper"), registry.ReadString("WallpaperStyle")};
    }
    QList<bool> Checks() const {
        return {view->MenuSetWallPaperCenter->Checked(), view->MenuSetWallPaperTiled->Checked(),
                view->MenuSetWallPaperStretch->Checked()};
    }
};

}  // namespace

// Tiled, stretch and centre are triggered in turn, each on a new picture; TileWallpaper is 1 only
// for tiled, WallpaperStyle is 2 only for stretch, and exactly one menu item is checked after each
// run.
TEST_F(Wallpaper, EachStyleWritesTheFileWinIniAndRegistry) {
    EXPECT_EQ(view->WallPaperFile(), GetWindowsDirectory() + "/MyHalvixWallPaper.bmp");
    EXPECT_EQ(Checks(), (QList<bool>{false, false, false}));
    struct Case {
        TMenuItem* item;
        QString tile, style;
        QList<bool> checks;
    } cases[] = {
        {view->MenuSetWallPaperTiled, "1", "0", {false, true, false}},
        {view->MenuSetWallPaperStretch, "0", "2", {false, false, true}},
        {view->MenuSetWallPaperCenter, "0", "0", {true, false, false}},
    };
    int shade = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->text().toStdString());
        // Shades 60, 120 and 180, so each run must really replace the file's bytes.
        const TBitmap picture = Picture(13, 5, shade += 60);
        view->Image1->SetPicture(picture);
        c.item->trigger();
        EXPECT_EQ(ReadFileBytes(view->WallPaperFile(), 1 << 20), picture.SaveToBytes());
        EXPECT_EQ(Checks(), c.checks);
        // win.ini and the desktop get the full path, the registry the bare name.
        EXPECT_EQ(GetPrivateProfileString("desktop", "wallpaper", "", WinIni()), view->WallPaperFile());
        EXPECT_EQ(RegistryValues(), (QStringList{"MyHalvixWallPaper.bmp", c.tile, c.style}));
        EXPECT_EQ(DesktopWallpaper(), view->WallPaperFile());
    }
    // One file, replaced each time, and no temporary left beside it.
    EXPECT_EQ(QDir(GetWindowsDirectory()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"MyHalvixWallPaper.bmp", "win.ini"}));
    // No message was shown in any of the three runs.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(Wallpaper, KeepsTheRestOfWinIniAndIgnoresANullSender) {
    WriteFileBytes(WinIni(), "[windows]\r\nrun=\r\n[Desktop]\r\nPattern=(None)\r\nWallpaper=old.bmp\r\n");
    view->Image1->SetPicture(Picture(4, 4, 1));
    // A null sender is ignored: no wallpaper file is written.
    view->MenuClickSetWallPaper(nullptr);
    EXPECT_FALSE(QFile::exists(view->WallPaperFile()));
    view->MenuSetWallPaperCenter->trigger();
    // The section and key are found although the file spells them Desktop and Wallpaper; the value
    // is replaced in place and every other line, CR LF endings included, is kept.
    EXPECT_EQ(ReadFileBytes(WinIni(), 1000), "[windows]\r\nrun=\r\n[Desktop]\r\nPattern=(None)\r\nWallpaper=" +
                                                 view->WallPaperFile().toUtf8() + "\r\n");
}

TEST_F(Wallpaper, FolderPictureOnShowIsSavedAtItsOwnSize) {
    Picture(30, 20, 10).SaveToFile(Path("a.bmp"));
    TJPEGImage jpeg;
    jpeg.Assign(Picture(40, 24, 200));
    jpeg.SaveToFile(Path("b.jpg"));
    browse->OpenFolder(root);
    ASSERT_EQ(ImageFileList->Count(), 2);
    ImageFileList->SetItemIndex(0);
    // Position 0 is a.bmp and ToolButton5Click moves on to b.jpg, so the saved file must be the 40
    // by 24 picture.
    view->ToolButton5Click();  // b.jpg, decoded
    view->MenuZoomINClick();   // the zoom does not count
    view->MenuSetWallPaperStretch->trigger();
    TBitmap saved;
    saved.LoadFromFile(view->WallPaperFile());
    // The zoom step leaves the saved size at the picture's own 40 by 24.
    EXPECT_EQ(QSize(saved.Width(), saved.Height()), QSize(40, 24));
    EXPECT_EQ(ReadFileBytes(view->WallPaperFile(), 1 << 20), view->Image1->Picture().SaveToBytes());
}

TEST_F(Wallpaper, AlbumJpegPictureIsSavedAsABmpFile) {
    TJPEGImage jpeg;
    jpeg.Assign(Picture(48, 32, 90));
    jpeg.SaveToFile(Path("photo.jpg"));
    AlbumBuilder album;
    album.Picture("photo.jpg", TBitmap(80, 80).SaveToBytes(), ReadFileBytes(Path("photo.jpg"), 1 << 20));
    album.Save(Path("album.ssp"));
    SSPReadSmallImages(Path("album.ssp"), *browse->ImageList1, *browse->ListView1);
    // With SSPMode set, ToolButton5Click takes its picture from the album list at position 0
    // instead of the folder.
    browse->SSPMode = true;
    SSPImageFileList().SetItemIndex(0);
    view->ToolButton5Click();
    view->MenuSetWallPaperTiled->trigger();
    const QByteArray saved = ReadFileBytes(view->WallPaperFile(), 1 << 20);
    // BMP files start with BM, so the album's JPEG was written out as a bitmap.
    EXPECT_TRUE(saved.startsWith("BM"));
    EXPECT_EQ(saved, view->Image1->Picture().SaveToBytes());
    EXPECT_EQ(RegistryValues(), (QStringList{"MyHalvixWallPaper.bmp", "1", "0"}));
}

TEST_F(Wallpaper, PictureThatCannotBeSavedIsReportedAndChangesNothing) {
    view->Image1->SetPicture(Picture(4, 4, 1));
    view->MenuSetWallPaperTiled->trigger();
    const QByteArray iniBefore = ReadFileBytes(WinIni(), 1000);
    QFile::remove(view->WallPaperFile());
    // A directory at the wallpaper path makes the save fail.
    QDir().mkpath(view->WallPaperFile());  // a file that cannot be replaced
    view->MenuSetWallPaperStretch->trigger();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "设置墙纸发生错误！");
    EXPECT_EQ(messages.Shown()[0].kind, MessageKind::ShowMessage);
    // The tiled check, the registry values and win.ini from the first run all stay as they were.
    EXPECT_EQ(Checks(), (QList<bool>{false, true, false}));
    EXPECT_EQ(RegistryValues(), (QStringList{"MyHalvixWallPaper.bmp", "1", "0"}));
    EXPECT_EQ(ReadFileBytes(WinIni(), 1000), iniBefore);
}

TEST_F(Wallpaper, AFullDiskKeepsTheOldWallpaperAndIsReported) {
    view->Image1->SetPicture(Picture(60, 60, 1));
    view->MenuSetWallPaperTiled->trigger();
    const QByteArray before = ReadFileBytes(view->WallPaperFile(), 1 << 20);
    const QByteArray iniBefore = ReadFileBytes(WinIni(), 1000);
    view->Image1->SetPicture(Picture(60, 60, 200));
    {
        // While this object lives, writes beyond 2000 bytes fail; a 60 by 60 bitmap is larger, so
        // the stretch save fails partway.
        const platform_test::FileSizeLimit full(2000);
        view->MenuSetWallPaperStretch->trigger();
    }
    EXPECT_EQ(messages.Texts(), QStringList({"设置墙纸发生错误！"}));
    // The old wallpaper's bytes survive whole, so a failed save does not leave a cut file in their
    // place.
    EXPECT_EQ(ReadFileBytes(view->WallPaperFile(), 1 << 20), before);
    EXPECT_EQ(Checks(), (QList<bool>{false, true, false}));
    EXPECT_EQ(RegistryValues(), (QStringList{"MyHalvixWallPaper.bmp", "1", "0"}));
    EXPECT_EQ(ReadFileBytes(WinIni(), 1000), iniBefore);
}

// The command writes the picture, then win.ini, then the users' registry, then the desktop
// setting; a failure stops the later steps.
TEST_F(Wallpaper, SettingThatCannotBeWrittenIsReportedStopsTheCommandAndKeepsTheStyle) {
    // Each store in turn cannot be read or replaced; the steps before the failing one stay written.
    struct Case {
        const char* name;
        QString broken;
        QStringList registry;  // afterwards, "" where unreadable
        QString desktop;
    };
    const QString wallpaper = view->WallPaperFile();
    // Breaking win.ini leaves the registry at the tiled values; breaking the users' registry makes
    // its key unreadable, hence the empty list; the desktop setting fails only after the registry
    // took the stretch values 0 and 2, and then reads empty.
    const Case cases[] = {
        {"win.ini", WinIni(), {"MyHalvixWallPaper.bmp", "1", "0"}, wallpaper},
        {"users' registry", RegistryFilePath(HKEY_USERS), {}, wallpaper},
        {"desktop setting", RegistryFilePath(HKEY_CURRENT_USER), {"MyHalvixWallPaper.bmp", "0", "2"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMachine();
        // Called again after ClearMachine removed the folder, before the tiled run writes into it.
        GetWindowsDirectory();
        messages.Clear();
        view->Image1->SetPicture(Picture(4, 4, 1));
        view->MenuSetWallPaperTiled->trigger();
        ASSERT_TRUE(messages.Shown().empty());
        QFile::remove(c.broken);
        // A directory where the file was makes that one store fail to read or write.
        QDir().mkpath(c.broken);
        view->Image1->SetPicture(Picture(4, 4, 99));
        view->MenuSetWallPaperStretch->trigger();
        ASSERT_EQ(messages.Texts(), QStringList({"设置墙纸发生错误！"}));
        EXPECT_EQ(messages.Shown()[0].kind, MessageKind::ShowMessage);
        EXPECT_EQ(Checks(), (QList<bool>{false, true, false}));
        // The picture file is written before any setting, so it holds the new shade 99 in every
        // case.
        EXPECT_EQ(ReadFileBytes(wallpaper, 1 << 20), Picture(4, 4, 99).SaveToBytes());
        EXPECT_EQ(RegistryValues(), c.registry);
        EXPECT_EQ(DesktopWallpaper(), c.desktop);
        // Removing the directory lets the next case and TearDown start from ordinary files.
        QDir(c.broken).removeRecursively();
    }
}

TEST_F(Wallpaper, FullDiskUnderWinIniTakesThePictureButNotTheSettings) {
    platform_test::SmallDisk disk(GetWindowsDirectory(), 64);
    // The test is skipped where a tmpfs cannot be mounted over the Windows folder.
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    // The user's win.ini holds more than a page, the old wallpaper less.
    WriteFileBytes(WinIni(), "[fonts]\r\n" + QByteArray("x=") + QByteArray(9000, 'x') + "\r\n");
    view->Image1->SetPicture(Picture(4, 4, 1));
    view->MenuSetWallPaperTiled->trigger();
    ASSERT_TRUE(messages.Shown().empty());
    const QByteArray iniBefore = ReadFileBytes(WinIni(), 1 << 20);

    const TBitmap picture = Picture(60, 40, 200);
    // After filling, the new picture still fits but a rewritten win.ini of over 9000 bytes does
    // not, so the command fails at the win.ini step.
    disk.Fill(picture.SaveToBytes().size());
    view->Image1->SetPicture(picture);
    view->MenuSetWallPaperStretch->trigger();
    EXPECT_EQ(messages.Texts(), QStringList({"设置墙纸发生错误！"}));
    EXPECT_EQ(Checks(), (QList<bool>{false, true, false}));
    // The new picture stays written, while win.ini and the registry keep the tiled run's contents.
    EXPECT_EQ(ReadFileBytes(view->WallPaperFile(), 1 << 20), picture.SaveToBytes());
    EXPECT_EQ(ReadFileBytes(WinIni(), 1 << 20), iniBefore);
    EXPECT_EQ(RegistryValues(), (QStringList{"MyHalvixWallPaper.bmp", "1", "0"}));
    // The filler file sits beside the two others; IgnoreCase keeps the order independent of
    // capitals.
    EXPECT_EQ(QDir(GetWindowsDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase),
              (QStringList{"filler", "MyHalvixWallPaper.bmp", "win.ini"}));
}

TEST_F(Wallpaper, FullDiskUnderTheRegistryIsReportedAndTheStyleStays) {
    // The desktop key is there from an earlier use, or is still to be made.
    for (const bool earlierUse : {true, false}) {
        SCOPED_TRACE(earlierUse ? "key there" : "key missing");
        ClearMachine();
        GetWindowsDirectory();
        messages.Clear();
        for (TMenuItem* item : {view->MenuSetWallPaperCenter, view->MenuSetWallPaperTiled, view->MenuSetWallPaperStretch})
            item->SetChecked(false);
        // The small disk holds the users' registry file.
        platform_test::SmallDisk disk(QFileInfo(RegistryFilePath(HKEY_USERS)).path(), 64);
        if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        view->Image1->SetPicture(Picture(4, 4, 1));
        // Only the earlier-use pass writes the key first; the other leaves it to be made on a full
        // disk.
        if (earlierUse) view->MenuSetWallPaperTiled->trigger();
        ASSERT_TRUE(messages.Shown().empty());
        const QList<bool> checks = Checks();
        const QStringList registry = RegistryValues();

        // Fill(0) leaves no room at all.
        disk.Fill(0);
        view->MenuSetWallPaperStretch->trigger();
        EXPECT_EQ(messages.Texts(), QStringList({"设置墙纸发生错误！"}));
        // Checks and registry values match their state before the stretch attempt; the desktop
        // keeps the earlier wallpaper, or stays empty when there was none.
        EXPECT_EQ(Checks(), checks);
        EXPECT_EQ(RegistryValues(), registry);
        EXPECT_EQ(DesktopWallpaper(), earlierUse ? view->WallPaperFile() : QString());
        // win.ini comes first and had room.
        EXPECT_EQ(GetPrivateProfileString("desktop", "wallpaper", "", WinIni()), view->WallPaperFile());
    }
}
