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
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Application;
using platform::TRegistry;

namespace {

// Makes the parent folders first, then writes one byte so the file exists. A failed open fails the
// test through ASSERT_TRUE, which in this void helper returns only from the helper, so the caller
// keeps running.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Polls every 20 ms for at most 10 seconds until none of the paths exists, and returns false when
// time runs out. The batch file that SelfDelete starts runs apart from the test, so its deletions
// land some time after the click that started it.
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
    // Both registry stores and both link folders are emptied first, so a record or a link left by
    // an earlier test cannot make a check pass.
    void SetUp() override {
        Application().Reset();
        QFile::remove(platform::RegistryFilePath(platform::HKEY_CURRENT_USER));
        QFile::remove(platform::RegistryFilePath(platform::HKEY_LOCAL_MACHINE));
        applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QDir(applications).removeRecursively();
        QDir(desktop).removeRecursively();
        // Start changes the process's current directory, and TearDown puts this one back.
        previousDir = QDir::currentPath();
        // The trailing slash lets names be appended directly. The last folder is named Lumora
        // because UnsafeFolderReason refuses a folder of any other name, and the blank in "My
        // Apps" checks that a path with a space is carried whole.
        installDir = work.path() + "/My Apps/Lumora/";
        // What the setup leaves, and what Lumora and the user added later.
        Touch(installDir + "pashtm.htm");
        Touch(installDir + "albums/deep/a.jpg");
        Install(installDir, installDir);
        // The two Lumora.desktop files stand for the desktop and Start Menu links that
        // DeleteShortcut removes; other.desktop belongs to something else, and the full run
        // expects it to stay.
        Touch(applications + "/Lumora.desktop");
        Touch(desktop + "/Lumora.desktop");
        Touch(applications + "/other.desktop");
    }
    void TearDown() override {
        // The program goes first: its destructor frees the form and clears FormMain before the
        // application state the form was registered with is reset.
        program.reset();
        QDir::setCurrent(previousDir);
        Application().Reset();
    }
    // Writes the install record where ReadInstallDir looks for it; ASSERT_TRUE inside this void
    // helper leaves only the helper.
    static void WriteRecord(const QString& folder) {
        TRegistry reg(platform::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Lumora", true));
        reg.WriteString("Install", folder);
    }
    // The current directory matters during the run: DeleteTree spares the folder that is current,
    // and SelfDelete writes ./delme.bat into it.
    void Start(const QString& programFile, const QString& currentDir) {
        QDir::setCurrent(currentDir);
        program = std::make_unique<TUninstallProgram>(programFile);
        program->Start();
    }
    // A new start of the program, as a table's next case needs.
    void Restart(const QString& programFile, const QString& currentDir) {
        // The old program is destroyed first so FormMain never points at a freed form; clearing
        // messages makes each case count only its own message boxes.
        program.reset();
        Application().Reset();
        messages.Clear();
        Start(programFile, currentDir);
    }
    // The install folder and the program group as the setup left them, with the record naming the folder.
    void Install(const QString& folder, const QString& record) {
        for (const QString& name : install::kInstallFiles) Touch(folder + name);
        for (const char* link : {"璐摩拉", "说明", "卸载程序"}) Touch(applications + "/Lumora/" + link + ".desktop");
        WriteRecord(record);
    }
    void ExpectCompleted() {
        // Button2Click ticks all three marks and sets "YES" even after a refusal or a missing
        // folder, so these checks hold in the refusal cases too.
        for (QLabel* mark : {FormMain->Image2, FormMain->Image3, FormMain->Image4}) EXPECT_TRUE(mark->isVisible());
        EXPECT_EQ(FormMain->Button1->text(), "完成");
        EXPECT_EQ(UninstallState, "YES");
    }
    bool RecordKeyExists() { return TRegistry(platform::HKEY_LOCAL_MACHINE).KeyExists("SOFTWARE\\Lumora"); }

    // Removed with its contents when the fixture is destroyed; installDir lies inside it.
    QTemporaryDir work;
    QString applications, desktop, installDir, previousDir;
    // The tests read the message boxes the run showed through Shown and Texts.
    platform::ScriptedMessages messages;
    std::unique_ptr<TUninstallProgram> program;
};

}  // namespace

TEST_F(Uninstaller, StartsReadyWithTwoButtonsAndNoCheckMarks) {
    // Nothing is clicked: the title comes from Start, the window title from TFormMain's
    // constructor, and "No" from FormCreate.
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
    // The program file lies outside the install and the current directory is the work folder.
    // Nothing under the install is in use, so the whole folder goes while "My Apps" above it
    // stays.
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
    // DeleteRegistryKey removes only the product's subkey, so SOFTWARE itself must survive.
    EXPECT_TRUE(TRegistry(platform::HKEY_LOCAL_MACHINE).KeyExists("SOFTWARE"));
    for (QLabel* mark : {FormMain->Image2, FormMain->Image3, FormMain->Image4}) EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(FormMain->Button1->text(), "完成");
    EXPECT_FALSE(FormMain->Button2->isVisible());
    EXPECT_EQ(UninstallState, "YES");
}

TEST_F(Uninstaller, RunFromTheGroupLinkKeepsItsOwnFileUntilTheBatchDeletesItAfterFinish) {
    // The program file and the current directory both lie in the install folder. EmptyFolder
    // leaves the file whose device and inode match the program, and DeleteTree keeps the folder
    // because it is the current one, so exactly Uninstall.exe remains.
    const QString self = installDir + "Uninstall.exe";
    Start(self, installDir);
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_EQ(QDir(installDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Uninstall.exe"});
    // "完成" after the run calls SelfDelete, which writes delme.bat into the install folder and
    // starts it; the batch deletes the program file and then itself.
    QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_TRUE(WaitGone({self, installDir + "delme.bat"}));
    EXPECT_TRUE(QFileInfo(installDir).isDir());  // the emptied folder stays
}

TEST_F(Uninstaller, BatchTextQuotesThePathAndRefusesOneThatCannotBeQuoted) {
    // The expected bytes are SelfDeleteBatchText's five lines for this path, each ended by CR LF;
    // the blank inside the quotes stays part of one name.
    EXPECT_EQ(SelfDeleteBatchText("/opt/My Apps/Lumora/Uninstall.exe"),
              "@echo off\r\n:loop\r\ndel \"/opt/My Apps/Lumora/Uninstall.exe\"\r\n"
              "if exist \"/opt/My Apps/Lumora/Uninstall.exe\" goto loop\r\ndel ./delme.bat\r\n");
    // A double quote and a carriage return each fail CanNameInBatch, so both paths raise instead
    // of producing a batch.
    EXPECT_THROW(SelfDeleteBatchText("/opt/a\"b/Uninstall.exe"), platform::EInOutError);
    EXPECT_THROW(SelfDeleteBatchText("/opt/a\r\ndel /x/Uninstall.exe"), platform::EInOutError);
}

TEST_F(Uninstaller, SecondRunReportsTheMissingFolderAndGroupAndEndsCompleted) {
    // With no record, ReadInstallDir returns "", and with the group gone, RemoveFolder finds no
    // folder for either, giving the two identical messages. The remaining steps still run, so the
    // state ends as "YES" and the unrecorded install stays.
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
    // Before a run UninstallState is still "No", so Button1Click skips SelfDelete and only closes
    // the window: no batch is written, and the install and its record stay.
    Start(installDir + "Uninstall.exe", installDir);
    QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(QFileInfo::exists(installDir + "delme.bat"));
    EXPECT_TRUE(QFileInfo::exists(installDir + "Lumora.exe"));
    EXPECT_TRUE(RecordKeyExists());
}

TEST_F(Uninstaller, UnsafeRecordedFoldersAreRefusedAndReported) {
    // RemoveFolder first checks that the folder exists, so each recorded folder is made here and
    // any refusal comes from a rule. work/Lumora is a link to outside, so its real folder holds
    // precious.
    QTemporaryDir outside;
    Touch(outside.path() + "/precious");
    Touch(QDir::homePath() + "/home-marker");
    QDir().mkpath(work.path() + "/relative/Lumora");
    QDir().mkpath(work.path() + "/usr");
    ASSERT_TRUE(QFile::link(outside.path(), work.path() + "/Lumora"));
    // "/" is caught by the root rule, and home+"/" resolves to the home folder itself.
    // "relative/Lumora/" exists under the current folder yet is refused as relative. work/usr is
    // plain but has the wrong name. work/Lumora has the right name, but opening it without links
    // fails with ELOOP first.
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
        // RemoveFolder is called directly, without the rest of Button2Click, so each case shows
        // exactly one message.
        RemoveFolder(c.record);
        ASSERT_EQ(messages.Shown().size(), 1u) << c.record.toStdString();
        EXPECT_TRUE(messages.Shown()[0].text.contains(c.reason)) << messages.Shown()[0].text.toStdString();
        EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
    }
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/precious"));
    EXPECT_TRUE(QFileInfo::exists(QDir::homePath() + "/home-marker"));
    EXPECT_TRUE(QFileInfo::exists(work.path() + "/relative/Lumora"));
    // The marker sits in the real home folder, so it is removed by hand.
    QFile::remove(QDir::homePath() + "/home-marker");
}

TEST_F(Uninstaller, DeletingTheTreeRemovesLinksButNeverWhatTheyPointTo) {
    // dirlink is at the top, and filelink and sublink are deeper. fstatat without following links
    // reports each as a link rather than a folder, so EmptyFolder unlinks it and never lists its
    // target.
    QTemporaryDir outside;
    Touch(outside.path() + "/sub/precious");
    Touch(outside.path() + "/file");
    ASSERT_TRUE(QFile::link(outside.path(), installDir + "dirlink"));
    ASSERT_TRUE(QFile::link(outside.path() + "/file", installDir + "albums/filelink"));
    ASSERT_TRUE(QFile::link(outside.path() + "/sub", installDir + "albums/deep/sublink"));
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    // The string overload opens the folder without following links. The program file lies outside,
    // and the current directory is work, not the folder, so the folder itself can go and true
    // comes back.
    EXPECT_TRUE(DeleteTree(installDir));
    EXPECT_FALSE(QFileInfo::exists(installDir));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/sub/precious"));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/file"));
}

TEST_F(Uninstaller, ARecordThatReachesElsewhereDeletesNothingOutsideTheInstall) {
    // The user's files beside and above the install; a link inside the install folder points at them.
    const QString home = QDir::homePath();
    const QString documents = home + "/Documents";
    const QStringList decoys{home + "/keep.txt", documents + "/keep.txt", documents + "/sub/keep.txt", documents + "/Lumora/keep.txt"};
    for (const QString& decoy : decoys) Touch(decoy);
    // fake/Lumora has the product's name but leads into the documents; "linked apps" is a second
    // path to "My Apps".
    QDir().mkpath(work.path() + "/fake");
    ASSERT_TRUE(QFile::link(documents + "/Lumora", work.path() + "/fake/Lumora"));
    ASSERT_TRUE(QFile::link(work.path() + "/My Apps", work.path() + "/linked apps"));
    // to-sub/../ resolves to the documents, neither home nor above it, so the ".." rule refuses
    // it. to-docs/../ resolves to home itself, and the home rule, checked earlier, refuses it
    // first. The linked apps path and fake/Lumora fail with ELOOP. The canonical path and the "//"
    // and "." form pass every rule and are deleted.
    const struct { const char* what; QString link, linkTarget, record, reason; } cases[] = {
        {"a link and \"..\" that reach the documents", "to-sub", documents + "/sub", installDir + "to-sub/../", "a path through \"..\""},
        {"a link and \"..\" that reach home", "to-docs", documents, installDir + "to-docs/../", "the home folder or a folder above it"},
        {"a linked folder on the way", "", "", work.path() + "/linked apps/Lumora/", "a symbolic link"},
        {"that folder by its real path, as the setup records an install through a link", "", "",
         QFileInfo(work.path() + "/linked apps/Lumora").canonicalFilePath() + "/", ""},
        {"a link named Lumora to another Lumora", "", "", work.path() + "/fake/Lumora/", "a symbolic link"},
        {"doubled and \".\" separators name the install itself", "", "", work.path() + "//My Apps/./Lumora/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reinstalls, so files deleted by an accepted case are back and the record names
        // this case's path.
        Install(installDir, c.record);
        if (!c.link.isEmpty()) ASSERT_TRUE(QFile::link(c.linkTarget, installDir + c.link));
        Restart(work.path() + "/copy/Uninstall.exe", work.path());
        QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
            EXPECT_FALSE(QFileInfo::exists(installDir));
        } else {
            ASSERT_EQ(messages.Shown().size(), 1u);
            // The message carries the record's text as stored, not its resolved path.
            EXPECT_EQ(messages.Shown()[0].text, "Will not delete " + c.record + ": " + c.reason + "!");
            for (const QString& name : install::kInstallFiles) EXPECT_TRUE(QFileInfo::exists(installDir + name)) << name.toStdString();
        }
        for (const QString& decoy : decoys) EXPECT_TRUE(QFileInfo::exists(decoy)) << decoy.toStdString();
        // Refused or not, the run goes through every step and ends completed.
        ExpectCompleted();
        // The link is removed so it does not turn up in the next case's install.
        if (!c.link.isEmpty()) QFile::remove(installDir + c.link);
    }
    QDir(documents).removeRecursively();
    QFile::remove(home + "/keep.txt");
}

namespace {

// A mount made for one test and taken away at its end.
struct TestMount {
    // point keeps the encoded path for the destructor. made is true only when mount succeeded, so
    // the destructor detaches only what this object mounted, and MNT_DETACH detaches even while
    // the mount is busy.
    QByteArray point;
    bool made = false;
    TestMount(const char* source, const QString& at, const char* type, unsigned long flags) : point(QFile::encodeName(at)) {
        made = ::mount(source, point.constData(), type, flags, nullptr) == 0;
    }
    ~TestMount() {
        if (made) ::umount2(point.constData(), MNT_DETACH);
    }
};

}  // namespace

TEST_F(Uninstaller, AMountInsideTheInstallFolderIsNotEntered) {
    QTemporaryDir outside;
    Touch(outside.path() + "/precious");
    // A tmpfs mount has a device of its own, so EmptyFolder's device check skips it. A bind mount
    // can share the device of the file system it comes from, and then only IsMountRoot keeps
    // EmptyFolder out.
    QDir().mkpath(installDir + "albums/memory");
    QDir().mkpath(installDir + "bound");
    const TestMount memory("none", installDir + "albums/memory", "tmpfs", 0);
    // Without the right to mount, the test is skipped rather than failed; once the tmpfs mount
    // works, the bind mount is expected to work too.
    if (!memory.made) GTEST_SKIP() << "no right to mount here";
    const TestMount bound(QFile::encodeName(outside.path()).constData(), installDir + "bound", nullptr, MS_BIND);
    ASSERT_TRUE(bound.made);
    Touch(installDir + "albums/memory/on-its-own-volume");
    Start(work.path() + "/copy/Uninstall.exe", work.path());
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/precious"));
    EXPECT_TRUE(QFileInfo::exists(installDir + "albums/memory/on-its-own-volume"));
    // The install's own files are gone while the mounted folders' contents stay.
    EXPECT_FALSE(QFileInfo::exists(installDir + "Lumora.exe"));
    EXPECT_FALSE(QFileInfo::exists(installDir + "albums/deep"));
}

TEST_F(Uninstaller, FinishWritesItsBatchAsANewFileWhateverStandsUnderItsName) {
    // decoy holds the user's words in every case. absent must never come into being, which would
    // happen if the link to nowhere were followed when writing.
    const QString decoy = work.path() + "/decoy.txt";
    const QString absent = work.path() + "/absent.txt";
    // The first four stand where delme.bat goes and are removed before the new file is created, so
    // neither a link's target nor a hard link's other name gets the batch text. A folder makes the
    // creation fail; SelfDelete then unlinks the program file and the one error is reported.
    const struct { const char* what; std::function<void(const QString&)> make; bool reported; } cases[] = {
        {"a link to the user's file", [&](const QString& bat) { ASSERT_TRUE(QFile::link(decoy, bat)); }, false},
        {"a link to nowhere", [&](const QString& bat) { ASSERT_TRUE(QFile::link(absent, bat)); }, false},
        {"a hard link to the user's file",
         [&](const QString& bat) { ASSERT_EQ(::link(QFile::encodeName(decoy).constData(), QFile::encodeName(bat).constData()), 0); }, false},
        {"an earlier batch", [&](const QString& bat) { Touch(bat); }, false},
        {"a folder", [&](const QString& bat) { ASSERT_TRUE(QDir().mkpath(bat + "/inside")); }, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(decoy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("the user's words");
        }
        // Each case runs in a new folder, so no batch or program file from an earlier case is
        // found there.
        const QString folder = work.path() + QStringLiteral("/run%1/").arg(++n);
        const QString self = folder + "Uninstall.exe";
        Touch(self);
        c.make(folder + "delme.bat");
        Restart(self, folder);
        // The uninstall step runs first because Button1Click calls SelfDelete only once
        // UninstallState is "YES"; that step's messages are then cleared so only Finish's are
        // counted.
        QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
        messages.Clear();
        QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
        EXPECT_TRUE(Application().Terminated());
        EXPECT_EQ(messages.Shown().size(), c.reported ? 1u : 0u) << messages.Texts().join(",").toStdString();
        if (c.reported) {
            EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
            EXPECT_TRUE(QFileInfo::exists(folder + "delme.bat/inside"));
            EXPECT_FALSE(QFileInfo::exists(self));
        } else {
            EXPECT_TRUE(WaitGone({self, folder + "delme.bat"}));
        }
        QFile f(decoy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "the user's words");
        EXPECT_FALSE(QFileInfo::exists(absent));
    }
}

TEST_F(Uninstaller, FinishAlwaysEndsTheProgramAndItsFileGoesEvenWhereNoBatchCanDoIt) {
    // A quote or a line break makes CanNameInBatch refuse the program's path, so SelfDelete
    // unlinks the file at once, writes no batch and shows nothing. The second name, if ever quoted
    // into a batch, would run a del of work/y, so y must survive.
    const struct { const char* what; QString parent; bool gone, reported; } cases[] = {
        {"a quote in the folder's name", "/say \"cheese\"", false, false},
        {"a quote that would end the batch's name", "/x\" & del \"y", false, false},
        {"a line break in the folder's name", "/two\nlines", false, false},
        {"a current folder that takes no file", "/plain", true, true},
    };
    Touch(work.path() + "/y");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = work.path() + c.parent + "/Lumora/";
        const QString self = folder + "Uninstall.exe";
        // The program and the current directory are inside the install, so after the run only
        // Uninstall.exe is left there.
        Install(folder, folder);
        Restart(self, folder);
        QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
        EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Uninstall.exe"});
        if (c.gone) {
            // A current directory that no longer exists takes no new file, even for root.
            QDir().mkpath(work.path() + "/gone");
            QDir::setCurrent(work.path() + "/gone");
            QDir().rmdir(work.path() + "/gone");
        }
        // In every case the window closes and the program file is gone. In the last case, writing
        // ./delme.bat fails, SelfDelete unlinks the program file before rethrowing, and the one
        // message reports the failed write.
        QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
        ASSERT_EQ(messages.Shown().size(), c.reported ? 1u : 0u) << messages.Texts().join(",").toStdString();
        if (c.reported) EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
        EXPECT_TRUE(Application().Terminated());
        EXPECT_FALSE(FormMain->isVisible());
        EXPECT_FALSE(QFileInfo::exists(self));
        EXPECT_FALSE(QFileInfo::exists(folder + "delme.bat"));
        EXPECT_TRUE(QFileInfo::exists(work.path() + "/y"));
    }
}

namespace {

// Words of the user's in a file, to compare byte for byte after a run.
QByteArray WriteWords(const QString& path) {
    // The words name the file's own path, so two victims never hold the same bytes; an empty
    // result means the file could not be written.
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray words = "the user's own words in " + QFile::encodeName(path) + "\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(words);
    return words;
}

// "<missing>" cannot equal words from WriteWords, which all begin with "the user's", so a deleted
// victim fails the comparison.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Points the home folder somewhere else for one test.
struct HomeAt {
    // previous is read when the member is initialised, before the constructor body changes HOME.
    // QDir::homePath reads HOME on Unix, so the uninstaller's home checks see the new folder.
    QByteArray previous = qgetenv("HOME");
    explicit HomeAt(const QString& home) { qputenv("HOME", QFile::encodeName(home)); }
    ~HomeAt() { qputenv("HOME", previous); }
};

}  // namespace

TEST_F(Uninstaller, ARecordedFolderThatIsAnotherVolumeOrTheHomeFolderIsRefused) {
    // holder contains the home folder set up for this run, so binding holder puts a folder above
    // home in the install's place.
    const QString holder = work.path() + "/h";
    const HomeAt home(holder + "/home");
    QTemporaryDir outside;
    std::map<QString, QByteArray> victims;
    for (const QString& file : {holder + "/home/.bashrc", holder + "/beside-home.txt", outside.path() + "/precious"})
        victims[file] = WriteWords(file);
    // The tmpfs has a device other than its parent's, giving "a mount point". The binds of holder
    // and of home have the device and inode of a folder at or above home, which IsHomeOrAbove
    // checks before the mount rule. The bind of outside passes that check and is then refused by
    // the mount rule.
    const struct { const char* what; const char* source; QString bound; const char* type; unsigned long flags; QString reason; } cases[] = {
        {"a volume mounted on the install folder", "none", "", "tmpfs", 0, "a mount point"},
        {"a bind of a folder that holds the home folder", nullptr, holder, nullptr, MS_BIND, "the home folder or a folder above it"},
        {"a bind of the home folder", nullptr, holder + "/home", nullptr, MS_BIND, "the home folder or a folder above it"},
        {"a bind of another folder of the same file system", nullptr, outside.path(), nullptr, MS_BIND, "a mount point"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = work.path() + QStringLiteral("/volume%1/Lumora").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        const TestMount mount(c.bound.isEmpty() ? c.source : QFile::encodeName(c.bound).constData(), folder, c.type, c.flags);
        // GTEST_SKIP inside the loop ends the whole test, so later cases are skipped too.
        if (!mount.made) GTEST_SKIP() << "no right to mount here";
        // The volume's own files, there only while it is mounted.
        std::map<QString, QByteArray> onVolume;
        // Only the tmpfs case gets files of its own, under the install's file names, and they
        // exist only while it is mounted.
        if (c.bound.isEmpty())
            for (const QString& name : install::kInstallFiles) onVolume[folder + "/" + name] = WriteWords(folder + "/" + name);
        // The real install stays where it is while the record names the mounted folder.
        Install(installDir, folder + "/");
        Restart(work.path() + "/copy/Uninstall.exe", work.path());
        QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
        ASSERT_EQ(messages.Shown().size(), 1u) << messages.Texts().join(",").toStdString();
        EXPECT_EQ(messages.Shown()[0].text, "Will not delete " + folder + "/: " + c.reason + "!");
        EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
        for (const auto* files : {&victims, &onVolume})
            for (const auto& [file, words] : *files) EXPECT_EQ(ReadBytes(file), words) << file.toStdString();
        // The record is deleted even though its folder was refused.
        EXPECT_FALSE(RecordKeyExists());
        ExpectCompleted();
    }
}

TEST_F(Uninstaller, ARecordWhoseBytesAreNotTextIsRefused) {
    // "\xff" decodes to U+FFFD; neither the folder of the raw name nor the one of the decoded name may go.
    const QByteArray raw = QFile::encodeName(work.path()) + "/\xff/Lumora";
    const QString decoded = work.path() + QStringLiteral("/\uFFFD/Lumora");
    ASSERT_EQ(::mkdir(QByteArray(QFile::encodeName(work.path()) + "/\xff").constData(), 0777), 0);
    ASSERT_EQ(::mkdir(raw.constData(), 0777), 0);
    std::map<QString, QByteArray> victims;
    // The decoded folder holds the user's words under the install's file names, and the raw folder
    // holds one three-byte file.
    for (const QString& name : install::kInstallFiles) victims[decoded + "/" + name] = WriteWords(decoded + "/" + name);
    const QByteArray rawFile = raw + "/Lumora.exe";
    {
        const int fd = ::open(rawFile.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "raw", 3), 3);
        ::close(fd);
    }
    // The byte is stored once raw and once as an escape, written straight into the store file
    // rather than through TRegistry; both must arrive at ReadText as not text.
    for (const QByteArray& stored : {QByteArray(raw + "/"), QByteArray(QFile::encodeName(work.path()) + "/\\xff/Lumora/")}) {
        SCOPED_TRACE(stored.toStdString());
        QFile store(platform::RegistryFilePath(platform::HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write("[SOFTWARE]\n[SOFTWARE\\\\Lumora]\nInstall=" + stored + "\n");
        store.close();
        Restart(work.path() + "/copy/Uninstall.exe", work.path());
        QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
        // Button2Click shows the refusal before any later step can show anything, so the first
        // message is the one checked.
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_EQ(messages.Shown()[0].text, "Will not delete the install folder: the install record is not text!");
        EXPECT_EQ(messages.Shown()[0].caption, "Uninstall");
        for (const auto& [file, words] : victims) EXPECT_EQ(ReadBytes(file), words) << file.toStdString();
        struct stat st {};
        EXPECT_EQ(::stat(rawFile.constData(), &st), 0);
        EXPECT_EQ(st.st_size, 3);
        // The record is still deleted, and the run completes.
        EXPECT_FALSE(RecordKeyExists());
        ExpectCompleted();
    }
    // The temporary folder's own removal cannot name these.
    ::unlink(rawFile.constData());
    ::rmdir(raw.constData());
    ::rmdir(QByteArray(QFile::encodeName(work.path()) + "/\xff").constData());
}

TEST_F(Uninstaller, AnInstallFolderWithABlankAndChineseCharactersIsRemoved) {
    // A blank and Chinese characters in the path pass every name rule, so the folder is deleted
    // while its parent stays.
    const QString folder = work.path() + "/我的 程序/Lumora/";
    Install(folder, folder);
    Restart(work.path() + "/copy/Uninstall.exe", work.path());
    QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(work.path() + "/我的 程序").isDir());
    EXPECT_TRUE(QFileInfo::exists(installDir + "Lumora.exe"));  // the earlier install is no longer recorded
    ExpectCompleted();
}
