// Ini files: text kept byte for byte, lookups as the profile calls make them, changes that touch only their
// own line, entries that an ini line cannot hold, and the file calls.
#include "FileBytes.h"
#include "IniFile.h"
#include "QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(IniText, OddTextComesBackByteForByte) {
    const QByteArray cases[] = {
        "",
        "\n\n\r\n",
        "[a]\r\nx=1\r\n",
        "[a]\nx=1\r\ny=2",                       // mixed endings, no final line break
        "\xEF\xBB\xBF[a]\nx=\xFF\xFE\n",         // a byte-order mark and bytes that are not UTF-8
        QByteArray("[a]\nx=1\0y\n", 11),         // a NUL inside a line
        "x=before any section\n[\n]\n=\n[[[\n\r\r\n",
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_EQ(TIniText(bytes).Bytes(), bytes) << bytes.toStdString();
    }
}

TEST(IniText, LookupIgnoresCaseAndBlanksAndTakesTheFirstOfTwo) {
    const TIniText ini(
        "top=ignored\n"
        "; comment=not a key\n"
        "[ Desktop ]\r\n"
        "  WallPaper = /a b/c.bmp  \r\n"
        "=no name\n"
        "no equals sign\n"
        "wallpaper=second of the same key\n"
        "[other\n"
        "k=v=w\n"
        "[DESKTOP]\n"
        "tile=in the second section of that name\n");
    EXPECT_EQ(ini.Value("desktop", "wallpaper"), "/a b/c.bmp");
    EXPECT_EQ(ini.Value("other", "K"), "v=w");  // a section line without "]" still starts a section
    EXPECT_EQ(ini.Value("desktop", "tile"), std::nullopt);
    EXPECT_EQ(ini.Value("desktop", "; comment"), std::nullopt);
    EXPECT_EQ(ini.Value("desktop", "no equals sign"), std::nullopt);
    EXPECT_EQ(ini.Value("", "top"), std::nullopt);
    EXPECT_EQ(ini.Value("missing", "k"), std::nullopt);
}

TEST(IniText, ChangesTouchOnlyTheirOwnLine) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        // replaced in place, keeping the key's spelling and the line's ending
        {"; hi\r\n[desktop]\r\nWallpaper = old \r\nTile=1\r\n", "DESKTOP", "wallpaper",
         "; hi\r\n[desktop]\r\nWallpaper=v\r\nTile=1\r\n"},
        // added after the section's last entry, before its blank lines
        {"[desktop]\nTile=1\n\n[b]\nx=1\n", "desktop", "w", "[desktop]\nTile=1\nw=v\n\n[b]\nx=1\n"},
        // a missing section goes at the end; a last line without a line break gets the file's own one
        {"[a]\nx=1", "desktop", "w", "[a]\nx=1\n[desktop]\nw=v\n"},
        {"", "desktop", "w", "[desktop]\r\nw=v\r\n"},
        // a section header as the last line, without a line break
        {"[desktop]", "desktop", "w", "[desktop]\r\nw=v\r\n"},
    };
    for (const Case& c : cases) {
        TIniText ini(c.before);
        ASSERT_TRUE(ini.SetValue(c.section, c.key, "v")) << c.before;
        EXPECT_EQ(ini.Bytes(), QByteArray(c.after)) << c.before;
        EXPECT_EQ(ini.Value(c.section, c.key), "v");
    }
}

TEST(IniText, RefusesWhatALineCannotHold) {
    struct Case {
        QString section, key, value;
    } cases[] = {
        {"", "k", "v"},       {"a]b", "k", "v"},   {"a\nb", "k", "v"},    {" a", "k", "v"},
        {"a", "", "v"},       {"a", "k=x", "v"},   {"a", "[k", "v"},      {"a", ";k", "v"},
        {"a", "k\r", "v"},    {"a", "k ", "v"},    {"a", "k", "v\nk2=x"}, {"a", "k", QString("v") + QChar(0)},
        {"a", "k", " v"},
    };
    const QByteArray text = "[a]\nk=old\n";
    for (const Case& c : cases) {
        TIniText ini(text);
        EXPECT_FALSE(ini.SetValue(c.section, c.key, c.value)) << (c.section + "|" + c.key + "|" + c.value).toStdString();
        EXPECT_EQ(ini.Bytes(), text);
    }
    TIniText ini(text);
    EXPECT_TRUE(ini.SetValue("a", "k", ""));
    EXPECT_TRUE(ini.SetValue("中文 节", "键", "/路径 有空格/x.bmp"));
    EXPECT_EQ(ini.Value("中文 节", "键"), "/路径 有空格/x.bmp");
    EXPECT_EQ(ini.Value("a", "k"), "");
}

TEST(ProfileFile, WritesReadBackAndKeepTheRestOfTheFile) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/win.ini";
    EXPECT_EQ(GetPrivateProfileString("desktop", "wallpaper", "none", file), "none");
    ASSERT_TRUE(WritePrivateProfileString("desktop", "wallpaper", "/w/a.bmp", file));
    EXPECT_EQ(ReadFileBytes(file, 1000), "[desktop]\r\nwallpaper=/w/a.bmp\r\n");

    WriteFileBytes(file, "[windows]\nload=\n[Desktop]\nTileWallpaper=1\nWallpaper=old\n");
    ASSERT_TRUE(WritePrivateProfileString("desktop", "wallpaper", "/w/b.bmp", file));
    EXPECT_EQ(ReadFileBytes(file, 1000), "[windows]\nload=\n[Desktop]\nTileWallpaper=1\nWallpaper=/w/b.bmp\n");
    EXPECT_EQ(GetPrivateProfileString("DESKTOP", "tilewallpaper", "", file), "1");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"win.ini"});  // no temporary left

    // Entries a line cannot hold and files that cannot be written leave the file alone.
    EXPECT_FALSE(WritePrivateProfileString("desktop", "wallpaper", "a\n[x]", file));
    EXPECT_EQ(GetPrivateProfileString("desktop", "wallpaper", "", file), "/w/b.bmp");
    QDir().mkpath(dir.path() + "/folder.ini");
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", dir.path() + "/folder.ini"));
    EXPECT_EQ(GetPrivateProfileString("a", "b", "d", dir.path() + "/folder.ini"), "d");
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", dir.path() + "/no such folder/x.ini"));
}
