// LumoraSetup's options page: the program group with its three links, the desktop and Start Menu links as
// ticked, and the install record written after them.
#include "Application.h"
#include "Dialogs.h"
#include "InstallLayout.h"
#include "LumoraSetup.h"
#include "QtPrinters.h"
#include "Registry.h"
#include "Unit1.h"
#include "UnitStep1.h"
#include "UnitStep3.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::Application;
using platform::TRegistry;

namespace {

// A file that does not open reads as "<missing>", so a link that was never made fails the equality
// with a readable value.
QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Each test starts at the options page: the registry stores and both shell folders are emptied,
// the setup is started, and the install folder is filled and handed to FormStep1 directly, so the
// copy step never runs.
class InstallRecord : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        // With both store files removed, Record() and GetKeyNames see only what the test's own
        // click writes.
        QFile::remove(platform::RegistryFilePath(platform::HKEY_CURRENT_USER));
        QFile::remove(platform::RegistryFilePath(platform::HKEY_LOCAL_MACHINE));
        applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QDir(applications).removeRecursively();
        QDir(desktop).removeRecursively();
        // The shell folders exist but are empty, so the tests can compare their exact listings.
        QDir().mkpath(applications);
        QDir().mkpath(desktop);
        program = std::make_unique<TSetupProgram>(work.path() + "/");
        program->Start();
        // Boxes from start-up are dropped, so the tests' checks for an empty list see only boxes
        // from the click.
        messages.Clear();
        installDir = work.path() + "/My Apps/Lumora/";
        FillInstallFolder(installDir);
        FormStep1->InstallDir = installDir;
        Form1->ShowModal();
    }
    void TearDown() override {
        program.reset();
        Application().Reset();
    }
    // The copied files: the programs executable, the others not.
    static void FillInstallFolder(const QString& folder) {
        QDir().mkpath(folder);
        for (const QString& name : install::kInstallFiles) {
            QFile f(folder + name);
            f.open(QIODevice::WriteOnly);
            // Only names ending in ".exe" get the owner's execute bit; every file is left empty.
            if (name.endsWith(".exe")) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QString Record() {
        TRegistry reg(platform::HKEY_LOCAL_MACHINE);
        // A key that does not open reads as "<no key>".
        return reg.OpenKey("SOFTWARE\\Lumora", false) ? reg.ReadString("Install") : QStringLiteral("<no key>");
    }

    // Members are destroyed in reverse order, so the temporary folder goes only after the program.
    QTemporaryDir work;
    QString applications, desktop, installDir;
    platform::ScriptedMessages messages;
    std::unique_ptr<TSetupProgram> program;
};

}  // namespace

TEST_F(InstallRecord, MakesTheGroupTheTwoFolderLinksAndTheRecordThenTheFinishPage) {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    const QString group = applications + "/Lumora/";
    QStringList made = QDir(group).entryList(QDir::Files);
    // Both lists are sorted the same way, so the comparison does not depend on the listing's order
    // of the Chinese names.
    made.sort();
    QStringList expected{"卸载程序.desktop", "说明.desktop", "璐摩拉.desktop"};
    expected.sort();
    EXPECT_EQ(made, expected);
    // The install folder holds a blank, which is why Exec is quoted; %2 adds the program name,
    // giving for example ".../My Apps/Lumora/Lumora.exe".
    const QString programEntry = "[Desktop Entry]\nType=Application\nName=%1\nExec=\"" + installDir + "%2\"\nPath=" + installDir + "\n";
    EXPECT_EQ(ReadText(group + "璐摩拉.desktop"), programEntry.arg("璐摩拉", "Lumora.exe"));
    EXPECT_EQ(ReadText(group + "卸载程序.desktop"), programEntry.arg("卸载程序", "Uninstall.exe"));
    EXPECT_TRUE(ReadText(group + "说明.desktop").contains("URL=file://"));
    EXPECT_EQ(ReadText(desktop + "/Lumora.desktop"), programEntry.arg("Lumora", "Lumora.exe"));
    EXPECT_EQ(ReadText(applications + "/Lumora.desktop"), programEntry.arg("Lumora", "Lumora.exe"));
    EXPECT_EQ(Record(), installDir);
    TRegistry reg(platform::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SOFTWARE", false));
    // No key but Lumora may appear under SOFTWARE in a machine store that started empty.
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Lumora"});
    EXPECT_TRUE(FormStep3->isVisible());
}

TEST_F(InstallRecord, WithBothBoxesClearedOnlyTheGroupAndTheRecordAreMade) {
    // Clearing these two boxes leaves out the desktop link and the top-level applications link,
    // but the three group links and the record are still made.
    Form1->CheckBox2->setChecked(false);
    Form1->CheckBox3->setChecked(false);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(QDir(applications + "/Lumora").entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(QFile::exists(desktop + "/Lumora.desktop"));
    EXPECT_FALSE(QFile::exists(applications + "/Lumora.desktop"));
    EXPECT_EQ(Record(), installDir);
}

TEST_F(InstallRecord, InstallingAgainElsewhereRewritesTheRecordAndEveryLink) {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    const QString second = work.path() + "/second/Lumora/";
    FillInstallFolder(second);
    FormStep1->InstallDir = second;
    // The options page is clicked again with the new folder, without being shown again.
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_EQ(Record(), second);
    // The trailing newline makes the Path line match the second folder in full.
    for (const QString& link : {applications + "/Lumora/璐摩拉.desktop", desktop + "/Lumora.desktop", applications + "/Lumora.desktop"})
        EXPECT_TRUE(ReadText(link).contains("Path=" + second + "\n")) << link.toStdString();
}

TEST_F(InstallRecord, AFreshHomeWithoutItsShellFoldersGetsEveryLink) {
    const struct { const char* what; QStringList missing; } cases[] = {
        {"no desktop folder", {desktop}},
        {"no applications folder", {applications}},
        {"neither", {desktop, applications}},
    };
    const QString entry = "[Desktop Entry]\nType=Application\nName=%1\nExec=\"" + installDir + "%2\"\nPath=" + installDir + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case removes its folders again and FormStep3 is hidden, so every run must recreate
        // the folders and show the finish page itself.
        for (const QString& folder : c.missing) ASSERT_TRUE(QDir(folder).removeRecursively());
        FormStep3->hide();
        messages.Clear();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
        EXPECT_EQ(ReadText(desktop + "/Lumora.desktop"), entry.arg("Lumora", "Lumora.exe"));
        EXPECT_EQ(ReadText(applications + "/Lumora.desktop"), entry.arg("Lumora", "Lumora.exe"));
        EXPECT_EQ(ReadText(applications + "/Lumora/璐摩拉.desktop"), entry.arg("璐摩拉", "Lumora.exe"));
        EXPECT_EQ(Record(), installDir);
        EXPECT_TRUE(FormStep3->isVisible());
    }
}

TEST_F(InstallRecord, ShellFoldersAreReadAfreshEachTime) {
    const QString moved = work.path() + "/moved desktop";
    QDir().mkpath(moved);
    TRegistry user(platform::HKEY_CURRENT_USER);
    ASSERT_TRUE(user.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false));
    // The user's DESKTOP shell-folder value is changed after start-up; the link landing in moved
    // shows that the value is read at click time.
    user.WriteString("DESKTOP", moved);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(moved + "/Lumora.desktop"));
    EXPECT_FALSE(QFile::exists(desktop + "/Lumora.desktop"));
}

TEST_F(InstallRecord, AMachineStoreThatCannotBeOpenedLeavesNoRecordAndNoMessage) {
    const QString store = platform::RegistryFilePath(platform::HKEY_LOCAL_MACHINE);
    // A folder where the machine store file belongs makes the store impossible to open; the
    // install must still finish without a box.
    QDir().mkpath(store);  // unreadable and unreplaceable
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(FormStep3->isVisible());
    // With the folder gone, the store reads as having no Lumora key.
    QDir(store).removeRecursively();
    EXPECT_EQ(Record(), "<no key>");
}
