// The Uninstall window offscreen: a run removes the install folder, the links, the record and the group;
// refusals of unsafe folders; the batch file that deletes the program file after "完成".
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "InstallLayout.h"
#include "QtPrinters.h"
#include "Registry.h"
#include "Uninstall.h"
#include "UnitMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using platform::Application;
using platform::TRegistry;

namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

bool WaitGone(const QStringList& paths) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (std::none_of(paths.begin(), paths.end(), [](const QString& p) { return QFileInfo::exists(p); })) return true;
        QThread::msleep(20);
    }
    return false;
}

class Uninstaller : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        QFile::remove(platform::RegistryFilePath(platform::HKEY_CURRENT_USER));
        QFile::remove(platform::RegistryFilePath(platform::HKEY_LOCAL_MACHINE));
        applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QDir(applications).removeRecursively();
        QDir(desktop).removeRecursively();
        previousDir = QDir::currentPath();
        installDir = work.path() + "/My Apps/Lumora/";
        // What the setup leaves, and what Lumora and the user added later.
        for (const QString& name : install::kInstallFiles) Touch(installDir + name);
        Touch(installDir + "pashtm.htm");
        Touch(installDir + "albums/deep/a.jpg");
        for (const char* link : {"璐摩拉", "说明", "卸载程序"}) Touch(applications + "/Lumora/" + link + ".desktop");
        Touch(applications + "/Lumora.desktop");
        Touch(desktop + "/Lumora.desktop");
        Touch(applications + "/other.desktop");
        WriteRecord(installDir);
    }
    void TearDown() override {
        program.reset();
        QDir::setCurrent(previousDir);
        Application().Reset();
    }
    static void WriteRecord(const QString& folder) {
        TRegistry reg(platform::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Lumora", true));
        reg.WriteString("Install", folder);
    }
    void Start(const QString& programFile, const QString& currentDir) {
        QDir::setCurrent(currentDir);
        program = std::make_unique<TUninstallProgram>(programFile);
        program->Start();
    }
    bool RecordKeyExists() { return TRegistry(platform::HKEY_LOCAL_MACHINE).KeyExists("SOFTWARE\\Lumora"); }

    QTemporaryDir work;
    QString applications, desktop, installDir, previousDir;
    platform::ScriptedMessages messages;
    std::unique_ptr<TUninstallProgram> program;
};

}  // namespace

TEST_F(Uninstaller, StartsReadyWithTwoButtonsAndNoCheckMarks) {
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    EXPECT_EQ(Application().Title(), "Uninstall");
    EXPECT_EQ(Application().MainForm(), FormMain);
    EXPECT_EQ(FormMain->windowTitle(), "卸载程序");
    EXPECT_EQ(UninstallState, "No");
    EXPECT_EQ(FormMain->Button1->text(), "取消");
    EXPECT_TRUE(FormMain->Button2->isVisible());
    for (QLabel* mark : {FormMain->Image2, FormMain->Image3, FormMain->Image4}) EXPECT_FALSE(mark->isVisible());
}

TEST_F(Uninstaller, RunFromAnotherFolderRemovesEverythingItInstalled) {
    Touch(work.path() + "/copy/Uninstall.exe");
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_FALSE(QFileInfo::exists(installDir));
    EXPECT_TRUE(QFileInfo::exists(work.path() + "/My Apps"));
    EXPECT_FALSE(QFileInfo::exists(applications + "/Lumora"));
    EXPECT_FALSE(QFileInfo::exists(applications + "/Lumora.desktop"));
    EXPECT_FALSE(QFileInfo::exists(desktop + "/Lumora.desktop"));
    EXPECT_TRUE(QFileInfo::exists(applications + "/other.desktop"));
    EXPECT_FALSE(RecordKeyExists());
    EXPECT_TRUE(TRegistry(platform::HKEY_LOCAL_MACHINE).KeyExists("SOFTWARE"));
    for (QLabel* mark : {FormMain->Image2, FormMain->Image3, FormMain->Image4}) EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(FormMain->Button1->text(), "完成");
    EXPECT_FALSE(FormMain->Button2->isVisible());
    EXPECT_EQ(UninstallState, "YES");
}

TEST_F(Uninstaller, RunFromTheGroupLinkKeepsItsOwnFileUntilTheBatchDeletesItAfterFinish) {
    const QString self = installDir + "Uninstall.exe";
    Start(self, installDir);
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_EQ(QDir(installDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Uninstall.exe"});
    QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_TRUE(WaitGone({self, installDir + "delme.bat"}));
    EXPECT_TRUE(QFileInfo(installDir).isDir());  // the emptied folder stays
}

TEST_F(Uninstaller, BatchTextQuotesThePathAndRefusesOneThatCannotBeQuoted) {
    EXPECT_EQ(SelfDeleteBatchText("/opt/My Apps/Lumora/Uninstall.exe"),
              "@echo off\r\n:loop\r\ndel \"/opt/My Apps/Lumora/Uninstall.exe\"\r\n"
              "if exist \"/opt/My Apps/Lumora/Uninstall.exe\" goto loop\r\ndel ./delme.bat\r\n");
    EXPECT_THROW(SelfDeleteBatchText("/opt/a\"b/Uninstall.exe"), platform::EInOutError);
    EXPECT_THROW(SelfDeleteBatchText("/opt/a\r\ndel /x/Uninstall.exe"), platform::EInOutError);
}

TEST_F(Uninstaller, SecondRunReportsTheMissingFolderAndGroupAndEndsCompleted) {
    TRegistry(platform::HKEY_LOCAL_MACHINE).DeleteKey("SOFTWARE\\Lumora");
    QDir(applications + "/Lumora").removeRecursively();
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), (QStringList{"Cannot find specified directory!", "Cannot find specified directory!"}));
    for (const auto& box : messages.Shown()) EXPECT_EQ(box.caption, "Uninstall");
    EXPECT_FALSE(RecordKeyExists());
    EXPECT_TRUE(QFileInfo::exists(installDir + "Lumora.exe"));
    EXPECT_EQ(UninstallState, "YES");
}

TEST_F(Uninstaller, CancelBeforeTheRunDeletesNothingAndWritesNoBatch) {
    Start(installDir + "Uninstall.exe", installDir);
    QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(QFileInfo::exists(installDir + "delme.bat"));
    EXPECT_TRUE(QFileInfo::exists(installDir + "Lumora.exe"));
    EXPECT_TRUE(RecordKeyExists());
}

TEST_F(Uninstaller, UnsafeRecordedFoldersAreRefusedAndReported) {
    QTemporaryDir outside;
    Touch(outside.path() + "/precious");
    Touch(QDir::homePath() + "/home-marker");
    QDir().mkpath(work.path() + "/relative/Lumora");
    QDir().mkpath(work.path() + "/usr");
    ASSERT_TRUE(QFile::link(outside.path(), work.path() + "/Lumora"));
    const struct { QString record; const char* reason; } cases[] = {
        {"/", "the root folder"},
        {QDir::homePath() + "/", "the home folder or a folder above it"},
        {QDir::homePath() + "/..", "the home folder or a folder above it"},
        {"relative/Lumora/", "not an absolute path"},
        {work.path() + "/usr/", "not a folder named Lumora"},
        {work.path() + "/Lumora/", "a symbolic link"},
    };
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    for (const auto& c : cases) {
        messages.Clear();
        RemoveFolder(c.record);
        ASSERT_EQ(messages.Shown().size(), 1u) << c.record.toStdString();
        EXPECT_TRUE(messages.Shown()[0].text.contains(c.reason)) << messages.Shown()[0].text.toStdString();
        EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
    }
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/precious"));
    EXPECT_TRUE(QFileInfo::exists(QDir::homePath() + "/home-marker"));
    EXPECT_TRUE(QFileInfo::exists(work.path() + "/relative/Lumora"));
    QFile::remove(QDir::homePath() + "/home-marker");
}

TEST_F(Uninstaller, DeletingTheTreeRemovesLinksButNeverWhatTheyPointTo) {
    QTemporaryDir outside;
    Touch(outside.path() + "/sub/precious");
    Touch(outside.path() + "/file");
    ASSERT_TRUE(QFile::link(outside.path(), installDir + "dirlink"));
    ASSERT_TRUE(QFile::link(outside.path() + "/file", installDir + "albums/filelink"));
    ASSERT_TRUE(QFile::link(outside.path() + "/sub", installDir + "albums/deep/sublink"));
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    EXPECT_TRUE(DeleteTree(installDir));
    EXPECT_FALSE(QFileInfo::exists(installDir));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/sub/precious"));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/file"));
}

TEST_F(Uninstaller, ABatchFileThatCannotBeWrittenKeepsTheWindowOpen) {
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    messages.Clear();
    // A current directory that no longer exists takes no new file, even for root.
    QDir().mkpath(work.path() + "/gone");
    QDir::setCurrent(work.path() + "/gone");
    QDir().rmdir(work.path() + "/gone");
    QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(FormMain->isVisible());
}
