// The registry store: keys and values ignoring case, kept as spelled, escaping, deletion below a key, the
// seeded shell folders, a store that cannot be written, and the root key, which holds no values.
#include "Exceptions.h"
#include "FileSystem.h"
#include "QtPrinters.h"
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(RegistryFilePath(HKEY_CURRENT_USER));
        QFile::remove(RegistryFilePath(HKEY_LOCAL_MACHINE));
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(RegistryStore, NamesCompareIgnoringCaseAndKeepTheirFirstSpelling) {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\Lumora", false));
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Lumora", true));
    reg.WriteString("Install", "/opt/x/Lumora/");
    reg.CloseKey();

    TRegistry other(HKEY_LOCAL_MACHINE);  // a second object reads the same store
    ASSERT_TRUE(other.OpenKey("software\\LUMORA", false));
    EXPECT_EQ(other.ReadString("INSTALL"), "/opt/x/Lumora/");
    EXPECT_EQ(other.ReadText("INSTALL"), std::optional<QString>("/opt/x/Lumora/"));
    EXPECT_TRUE(other.ValueExists("install"));
    EXPECT_EQ(other.ReadString("missing"), "");
    other.WriteString("install", "/new/");
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"SOFTWARE"});
    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Lumora"});
    const QByteArray stored = [] { QFile f(RegistryFilePath(HKEY_LOCAL_MACHINE)); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(stored, "[SOFTWARE]\n[SOFTWARE\\\\Lumora]\nInstall=/new/\n");
    // The other root is a store of its own.
    EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists("SOFTWARE\\Lumora"));
}

TEST_F(RegistryStore, DeleteKeyTakesEveryKeyBelowItAndNoNeighbour) {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    for (const char* key : {"SOFTWARE\\Lumora\\A\\B", "SOFTWARE\\Lumora\\C", "SOFTWARE\\LumoraX", "SOFTWARE\\Other"})
        ASSERT_TRUE(reg.CreateKey(key));
    ASSERT_TRUE(reg.OpenKey("SOFTWARE", false));
    EXPECT_TRUE(reg.DeleteKey("lumora"));
    EXPECT_FALSE(reg.DeleteKey("Lumora"));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"LumoraX", "Other"}));
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Lumora\\A\\B"));
}

TEST_F(RegistryStore, ValuesWithSeparatorsAndLineBreaksSurviveTheFile) {
    const QStringList values{"a=b", "[x]", "back\\slash", "two\nlines\r", "tab\there", "中文 路径", "", "\\x41"};
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("K[1]=\\odd", true));
    for (int i = 0; i < values.size(); ++i) reg.WriteString(QStringLiteral("v=%1[").arg(i), values[i]);
    TRegistry again(HKEY_CURRENT_USER);
    ASSERT_TRUE(again.OpenKey("k[1]=\\ODD", false));
    for (int i = 0; i < values.size(); ++i) EXPECT_EQ(again.ReadString(QStringLiteral("V=%1[").arg(i)), values[i]) << i;
}

TEST_F(RegistryStore, ParserSkipsWhatItCannotPlace) {
    const auto keys = ParseRegistryText("stray=1\n[]\n[A]\nnovalue\nx=1\n[a]\nX=2\ny=\\\n");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].path, "A");
    EXPECT_EQ(keys[0].names, (QStringList{"x", "y"}));
    EXPECT_EQ(keys[0].values, (QStringList{"2", "\\"}));
}

TEST_F(RegistryStore, ShellFoldersAreSeededFromTheDesktopFolders) {
    const TRegIniFile explorer("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer");
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    EXPECT_EQ(explorer.ReadString("Shell Folders", "Desktop", "?"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(explorer.ReadString("shell folders", "Programs", "?"), applications);
    EXPECT_EQ(explorer.ReadString("Shell Folders", "Start Menu", "?"), applications);
    EXPECT_EQ(explorer.ReadString("Shell Folders", "Fonts", "?"), "?");
    EXPECT_EQ(explorer.ReadString("No Section", "Desktop", ""), "");
    EXPECT_TRUE(applications.startsWith(QDir::homePath()));  // the tests' temporary home
}

TEST_F(RegistryStore, AStoreThatCannotBeWrittenRaisesOnWrite) {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE", true));
    // A folder in place of the store's file: it can be neither read nor replaced.
    QFile::remove(RegistryFilePath(HKEY_LOCAL_MACHINE));
    QDir().mkpath(RegistryFilePath(HKEY_LOCAL_MACHINE));
    EXPECT_THROW(reg.WriteString("Install", "x"), ERegistryException);
    EXPECT_FALSE(TRegistry(HKEY_LOCAL_MACHINE).OpenKey("SOFTWARE\\Lumora", true));
    QDir(RegistryFilePath(HKEY_LOCAL_MACHINE)).removeRecursively();
}

TEST_F(RegistryStore, UsersRootKeyIsAStoreOfItsOwn) {
    QFile::remove(RegistryFilePath(HKEY_USERS));
    TRegistry users(HKEY_USERS);
    ASSERT_TRUE(users.OpenKey(".DEFAULT\\Control Panel\\desktop", true));
    users.WriteString("TileWallpaper", "1");
    EXPECT_NE(RegistryFilePath(HKEY_USERS), RegistryFilePath(HKEY_CURRENT_USER));
    EXPECT_NE(RegistryFilePath(HKEY_USERS), RegistryFilePath(HKEY_LOCAL_MACHINE));
    TRegistry current(HKEY_CURRENT_USER);
    EXPECT_FALSE(current.KeyExists(".DEFAULT"));
    TRegistry again(HKEY_USERS);
    ASSERT_TRUE(again.OpenKey(".default\\control panel\\DESKTOP", false));
    EXPECT_EQ(again.ReadString("tilewallpaper"), "1");
    QFile::remove(RegistryFilePath(HKEY_USERS));
}

TEST_F(RegistryStore, AValueThatIsNotTextIsNeverReadAsTextAndIsSavedBackAsItWas) {
    // A raw byte, an escaped one and a cut-off sequence are not UTF-8 text; an escaped valid sequence is.
    const QByteArray text = "[SOFTWARE]\n[SOFTWARE\\\\Lumora]\nInstall=/opt/\xff/Lumora/\nEscaped=/opt/\\xfe/\n"
                            "Cut=/opt/\xe4\xb8/\nChinese=/opt/\\xe4\\xb8\\xad/\nPlain=/opt/x/\n";
    {
        QFile f(RegistryFilePath(HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Lumora", false));
    for (const char* name : {"Install", "Escaped", "Cut"}) EXPECT_EQ(reg.ReadText(name), std::nullopt) << name;
    EXPECT_EQ(reg.ReadText("Chinese"), std::optional<QString>("/opt/中/"));
    EXPECT_EQ(reg.ReadText("Plain"), std::optional<QString>("/opt/x/"));
    EXPECT_EQ(reg.ReadText("Missing"), std::optional<QString>(""));
    // Other readers still get the lossy decoding they always had.
    EXPECT_EQ(reg.ReadString("Install"), QStringLiteral("/opt/\uFFFD/Lumora/"));

    // Rewriting the store for another change keeps the bytes, so no later read takes them for text; a new
    // value written over them is text again.
    reg.WriteString("Plain", "/opt/y/");
    EXPECT_EQ(reg.ReadText("Install"), std::nullopt);
    EXPECT_EQ(reg.ReadText("Cut"), std::nullopt);
    const QByteArray stored = [] { QFile f(RegistryFilePath(HKEY_LOCAL_MACHINE)); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_TRUE(stored.contains("Install=/opt/\xff/Lumora/\n")) << stored.toStdString();
    reg.WriteString("Install", "/opt/z/Lumora/");
    EXPECT_EQ(reg.ReadText("Install"), std::optional<QString>("/opt/z/Lumora/"));
    EXPECT_EQ(reg.ReadText("Escaped"), std::nullopt);
}

TEST_F(RegistryStore, TheRootKeyOpensAndListsItsKeysButHoldsNoValues) {
    // The store's text keeps values under named keys only, so the root refuses them as an unwritable store
    // would, and reading there finds nothing.
    TRegistry setup(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(setup.OpenKey("SOFTWARE\\Lumora", true));
    setup.WriteString("Install", "/opt/x/");
    const auto stored = [] { QFile f(RegistryFilePath(HKEY_LOCAL_MACHINE)); f.open(QIODevice::ReadOnly); return f.readAll(); };
    const QByteArray before = stored();

    for (const char* root : {"\\", "", "\\\\\\"}) {
        SCOPED_TRACE(root);
        TRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(root, false));
        EXPECT_EQ(reg.GetKeyNames(), QStringList{"SOFTWARE"});
        EXPECT_EQ(reg.ReadString("Install"), "");
        EXPECT_EQ(reg.ReadText("Install"), std::optional<QString>(""));
        EXPECT_FALSE(reg.ValueExists("Install"));
        try {
            reg.WriteString("Install", "/opt/y/");
            ADD_FAILURE() << "a value was written at the root";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Failed to set data for 'Install'");
        }
        EXPECT_FALSE(reg.DeleteKey("\\"));
        EXPECT_EQ(stored(), before);
        // The open root is where relative paths start.
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Lumora", false));
        EXPECT_EQ(reg.ReadString("Install"), "/opt/x/");
    }
}
