// LumoraSetup's pages offscreen: start-up, the folder chooser, the copy step and the finish page, with
// scripted boxes and shell, installing from a fixture setup folder into a temporary folder.
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "FileSystem.h"
#include "InstallLayout.h"
#include "LumoraSetup.h"
#include "QtPrinters.h"
#include "Registry.h"
#include "Shell.h"
#include "Unit1.h"
#include "UnitMain.h"
#include "UnitStep1.h"
#include "UnitStep3.h"
#include "copy1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Application;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Bytes of a given length that differ from block to block, so a lost or repeated block shows.
QByteArray Pattern(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 2048) & 0xFF);
    return bytes;
}

class SetupWizard : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        ASSERT_TRUE(work.isValid());
        // The install folder is recorded by its real path, so the expectations start from the real one.
        root = QFileInfo(work.path()).canonicalFilePath();
        setupDir = root + "/source/";
        targetParent = root + "/target";
        ASSERT_TRUE(QDir().mkpath(setupDir));
        ASSERT_TRUE(QDir().mkpath(targetParent));
        // Sizes around the 2048-byte block: empty, one full block, a block and a byte, several blocks.
        const int sizes[] = {5000, 2048, 0, 2049, 300, 4096};
        for (int i = 0; i < install::kInstallFiles.size(); ++i)
            WriteAll(setupDir + install::kInstallFiles[i], Pattern(sizes[i], i));
        WriteAll(setupDir + "readme.txt", QStringLiteral("璐摩拉说明\nsecond line\n").toUtf8());
        previousDir = QDir::currentPath();
        QDir::setCurrent(setupDir);
    }
    void TearDown() override {
        program.reset();
        QDir::setCurrent(previousDir);
        Application().Reset();
    }
    void Start() {
        program = std::make_unique<TSetupProgram>(setupDir);
        program->Start();
    }
    // The folder chooser picks folder and "确定" hands it to the copy page.
    void ChooseFolder(const QString& folder) {
        QTest::mouseClick(FormStep1->Button3, Qt::LeftButton);
        FormPath->DirectoryListBox1->SetDirectory(folder);
        QTest::mouseClick(FormPath->Button1, Qt::LeftButton);
    }
    // Another run of the copy step, into chosen, with the boxes and pages of the run before gone.
    void CopyInto(const QString& chosen) {
        messages.Clear();
        Form1->hide();
        FormStep3->hide();
        ChooseFolder(chosen);
        QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    }
    void RunToCopyPage() {
        QTest::mouseClick(FormMain->Button2, Qt::LeftButton);
        ASSERT_TRUE(FormStep1->isVisible());
    }

    QTemporaryDir work;
    QString root, setupDir, targetParent, previousDir;
    platform::ScriptedMessages messages;
    platform::ScriptedShell shell;
    std::unique_ptr<TSetupProgram> program;
};

}  // namespace

TEST_F(SetupWizard, StartsWithTheWelcomePageShowingTheReadmeAndTheOtherPagesHidden) {
    Start();
    EXPECT_EQ(Application().Title(), "Install");
    EXPECT_EQ(Application().MainForm(), FormMain);
    EXPECT_TRUE(FormMain->isVisible());
    EXPECT_EQ(FormMain->windowTitle(), "安装程序");
    EXPECT_EQ(FormMain->size(), QSize(700, 500));
    EXPECT_EQ(FormPath->size(), QSize(422, 346));
    EXPECT_EQ(FormMain->Memo1->toPlainText(), "璐摩拉说明\nsecond line\n");
    EXPECT_TRUE(messages.Shown().empty());
    for (QWidget* page : std::initializer_list<QWidget*>{FormStep1, FormStep3, Form1, FormPath}) {
        EXPECT_FALSE(page->isVisible()) << page->objectName().toStdString();
        EXPECT_EQ(page->windowTitle(), "");
        EXPECT_FALSE(page->windowFlags() & Qt::WindowCloseButtonHint);
    }
    EXPECT_TRUE(Form1->CheckBox1->isChecked());
    EXPECT_FALSE(Form1->CheckBox1->isEnabled());
}

TEST_F(SetupWizard, MissingReadmeIsReportedAndTheWelcomePageOpensAllTheSame) {
    QDir::setCurrent(targetParent);  // started from another folder
    Start();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, "Install");
    EXPECT_EQ(messages.Shown()[0].text, "Cannot open file readme.txt");
    EXPECT_EQ(FormMain->Memo1->toPlainText(), "Memo1");
    EXPECT_TRUE(FormMain->isVisible());
    // The files still come from the program's own folder.
    RunToCopyPage();
    QDir().mkpath(targetParent + "/in");
    ChooseFolder(targetParent + "/in");
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    EXPECT_EQ(ReadAll(targetParent + "/in/Lumora/Uninstall.exe"), ReadAll(setupDir + "Uninstall.exe"));
}

TEST_F(SetupWizard, ChooserShowsTheFolderAndHandsItToTheCopyPage) {
    Start();
    RunToCopyPage();
    EXPECT_EQ(FormStep1->windowModality(), Qt::ApplicationModal);
    QTest::mouseClick(FormStep1->Button3, Qt::LeftButton);
    EXPECT_TRUE(FormPath->isVisible());
    EXPECT_EQ(FormPath->windowModality(), Qt::NonModal);
    EXPECT_EQ(FormPath->DirectoryListBox1->Directory(), QDir::cleanPath(setupDir));

    FormPath->DirectoryListBox1->SetDirectory(targetParent);
    EXPECT_EQ(FormPath->edtSFile->text(), targetParent + "/");
    // A double click on a sub-folder ends with the opened folder in the edit.
    QDir().mkpath(targetParent + "/Apps");
    FormPath->DirectoryListBox1->SetDirectory(targetParent);
    const auto items = FormPath->DirectoryListBox1->findItems("Apps", Qt::MatchEndsWith);
    ASSERT_EQ(items.size(), 1);
    emit FormPath->DirectoryListBox1->itemDoubleClicked(items[0]);
    EXPECT_EQ(FormPath->edtSFile->text(), targetParent + "/Apps/");

    QTest::mouseClick(FormPath->Button1, Qt::LeftButton);
    EXPECT_FALSE(FormPath->isVisible());
    EXPECT_EQ(FormStep1->Label1->text(), targetParent + "/Apps/");

    // The root "drive" ends in a doubled separator, as a drive root did.
    FormPath->DriveComboBox1->setCurrentIndex(FormPath->DriveComboBox1->findData(QStringLiteral("/")) == 0 ? 1 : 0);
    FormPath->DriveComboBox1->setCurrentIndex(FormPath->DriveComboBox1->findData(QStringLiteral("/")));
    EXPECT_EQ(FormPath->edtSFile->text(), "//");
}

TEST_F(SetupWizard, NextWithoutAChosenFolderAsksForOneAndCreatesNothing) {
    Start();
    RunToCopyPage();
    // "确定" before the list ever moved hands over the empty edit.
    QTest::mouseClick(FormStep1->Button3, Qt::LeftButton);
    QTest::mouseClick(FormPath->Button1, Qt::LeftButton);
    EXPECT_EQ(FormStep1->Label1->text(), "");
    FormStep1->InstallDir = targetParent + "/earlier/Lumora/";
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), QStringList{"选择安装路径!"});
    EXPECT_EQ(messages.Shown()[0].caption, "Install");
    EXPECT_FALSE(QDir(targetParent + "/earlier").exists());
    EXPECT_EQ(FormStep1->InstallDir, targetParent + "/earlier/Lumora/");
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(SetupWizard, CopiesTheSixFilesExactlyAndShowsTheOptionsPage) {
    Start();
    RunToCopyPage();
    ChooseFolder(targetParent);
    // A longer file from an earlier install is replaced, not overwritten in part.
    QDir().mkpath(targetParent + "/Lumora");
    WriteAll(targetParent + "/Lumora/templet.htm", Pattern(9000, 99));
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
    EXPECT_EQ(FormStep1->InstallDir, targetParent + "/Lumora/");
    for (const QString& name : install::kInstallFiles)
        EXPECT_EQ(ReadAll(targetParent + "/Lumora/" + name), ReadAll(setupDir + name)) << name.toStdString();
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(Form1->windowModality(), Qt::ApplicationModal);

    // Programs stay executable.
    QFile::setPermissions(setupDir + "Lumora.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(targetParent + "/Lumora/Lumora.exe").isExecutable());
}

TEST_F(SetupWizard, InstallingOntoTheSetupsOwnFilesKeepsThemWhole) {
    // The setup unpacked into a folder named "Lumora", so that choosing its parent makes every target the
    // source itself; each case reaches that folder another way.
    const QString home = root + "/home";
    const QString unpacked = home + "/Lumora/";
    ASSERT_TRUE(QDir().mkpath(unpacked));
    for (const QString& name : install::kInstallFiles) ASSERT_TRUE(QFile::copy(setupDir + name, unpacked + name));
    ASSERT_TRUE(QFile::link(home, root + "/linked home"));
    ASSERT_TRUE(QDir().mkpath(root + "/other"));
    ASSERT_TRUE(QFile::link(unpacked, root + "/other/Lumora"));
    // A "Lumora" that is itself a link is refused like any other link there, even one to the setup; the
    // refused run opens no folder and so keeps the install folder of the run before.
    const struct { const char* what; QString chosen; bool refused; } cases[] = {
        {"the folder that holds the setup", home, false},
        {"a link to that folder", root + "/linked home", false},
        {"a folder whose Lumora is a link to the setup", root + "/other", true},
    };
    setupDir = unpacked;
    Start();
    RunToCopyPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CopyInto(c.chosen);
        if (c.refused) EXPECT_EQ(messages.Texts(), QStringList{"不能安装到 " + c.chosen + "/Lumora: 它是一个符号链接,不是文件夹!"});
        else EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
        EXPECT_EQ(FormStep1->InstallDir, unpacked);
        for (const QString& name : install::kInstallFiles)
            EXPECT_EQ(ReadAll(unpacked + name), ReadAll(root + "/source/" + name)) << name.toStdString();
        EXPECT_EQ(Form1->isVisible(), !c.refused);
    }
    // A hard link into the install folder is the same file under another name, and is kept the same way.
    const QString target = root + "/hard/Lumora/";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::link(QFile::encodeName(unpacked + "Lumora.exe").constData(), QFile::encodeName(target + "Lumora.exe").constData()), 0);
    CopyInstallFile(unpacked, root + "/hard/Lumora", "Lumora.exe");
    EXPECT_EQ(ReadAll(unpacked + "Lumora.exe"), ReadAll(root + "/source/Lumora.exe"));
}

TEST_F(SetupWizard, AFolderChosenThroughLinksIsInstalledAndRecordedByItsRealPath) {
    // The user's data folders elsewhere, linked into the home folder; the chooser keeps the path as opened.
    const QString home = root + "/home";
    const QString data = root + "/data";
    ASSERT_TRUE(QDir().mkpath(home));
    for (const char* folder : {"/data/one", "/data/two", "/data/three/sub"}) ASSERT_TRUE(QDir().mkpath(root + folder));
    ASSERT_TRUE(QFile::link(data + "/one", home + "/linked"));
    ASSERT_EQ(::symlink("../data/two", QFile::encodeName(home + "/relative").constData()), 0);
    ASSERT_TRUE(QFile::link(home + "/relative", home + "/link to a link"));
    ASSERT_TRUE(QFile::link(data + "/three", home + "/above"));
    const struct { const char* what; QString chosen, real; } cases[] = {
        {"a data folder linked into the home folder", home + "/linked", data + "/one"},
        {"a link to a relative link", home + "/link to a link", data + "/two"},
        {"a link above the chosen folder", home + "/above/sub", data + "/three/sub"},
    };
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    Start();
    RunToCopyPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CopyInto(c.chosen);
        EXPECT_EQ(FormStep1->Label1->text(), c.chosen + "/");
        ASSERT_TRUE(Form1->isVisible());
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
        const QString installed = c.real + "/Lumora/";
        EXPECT_EQ(FormStep1->InstallDir, installed);
        for (const QString& name : install::kInstallFiles)
            EXPECT_EQ(ReadAll(installed + name), ReadAll(setupDir + name)) << name.toStdString();
        platform::TRegistry record(platform::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(record.OpenKey("SOFTWARE\\Lumora", false));
        EXPECT_EQ(record.ReadText("Install"), std::optional<QString>(installed));
        // Uninstall opens the recorded folder from "/" without following any link; it must get this far.
        platform::OpenedFolder opened;
        EXPECT_TRUE(platform::OpenFolderWithoutLinks(installed, &opened)) << std::strerror(errno);
        // The group's links name the installed files at their real place.
        const QString group = applications + "/Lumora/";
        EXPECT_TRUE(ReadAll(group + "璐摩拉.desktop").contains(QFile::encodeName(installed + "Lumora.exe")));
        EXPECT_TRUE(ReadAll(group + "卸载程序.desktop").contains(QFile::encodeName(installed + "Uninstall.exe")));
        ASSERT_TRUE(FormStep3->isVisible());
    }
}

namespace {

// A file of the user's that something planted in the install folder points at: its bytes and mode must
// survive the install.
struct Victim {
    QString path;
    QByteArray bytes;
    QFile::Permissions mode;
    Victim(const QString& p, const QByteArray& b) : path(p), bytes(b) {
        WriteAll(path, bytes);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        mode = QFile(path).permissions();
    }
    void ExpectWhole() const {
        EXPECT_EQ(ReadAll(path), bytes) << path.toStdString();
        EXPECT_EQ(QFile(path).permissions(), mode) << path.toStdString();
        EXPECT_FALSE(QFileInfo(path).isSymLink());
    }
};

int MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0666); }

}  // namespace

TEST_F(SetupWizard, NothingPlantedInTheInstallFolderIsWrittenThrough) {
    const QString user = work.path() + "/user/";
    QDir().mkpath(user);
    const Victim bashrc(user + ".bashrc", "export PATH=/usr/bin\n");
    const Victim notes(user + "notes.txt", "私人笔记\n");
    const Victim hard(user + "hard.txt", "hard-linked words\n");
    const QString nowhere = user + "nowhere.txt";
    const struct { const char* what; std::function<void(const QString&)> plant; } cases[] = {
        {"links to the user's files",
         [&](const QString& lumora) {
             ASSERT_TRUE(QFile::link(bashrc.path, lumora + "Tintwork.exe"));
             ASSERT_TRUE(QFile::link(notes.path, lumora + "templet.htm"));
         }},
        {"a FIFO", [&](const QString& lumora) { ASSERT_EQ(MakeFifo(lumora + "readme.txt"), 0); }},
        {"a hard link to the user's file",
         [&](const QString& lumora) { ASSERT_EQ(::link(QFile::encodeName(hard.path).constData(), QFile::encodeName(lumora + "1.ico").constData()), 0); }},
        {"a link to nowhere", [&](const QString& lumora) { ASSERT_TRUE(QFile::link(nowhere, lumora + "Lumora.exe")); }},
    };
    Start();
    RunToCopyPage();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chosen = targetParent + QStringLiteral("/shared%1").arg(++n);
        const QString lumora = chosen + "/Lumora/";
        ASSERT_TRUE(QDir().mkpath(lumora));
        c.plant(lumora);
        messages.Clear();
        Form1->hide();
        ChooseFolder(chosen);
        ::alarm(30);  // a copy that blocks on the FIFO ends the test instead of hanging it
        QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
        ::alarm(0);
        EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
        for (const QString& name : install::kInstallFiles) {
            EXPECT_FALSE(QFileInfo(lumora + name).isSymLink()) << name.toStdString();
            EXPECT_TRUE(QFileInfo(lumora + name).isFile()) << name.toStdString();
            EXPECT_EQ(ReadAll(lumora + name), ReadAll(setupDir + name)) << name.toStdString();
        }
        for (const Victim* v : {&bashrc, &notes, &hard}) v->ExpectWhole();
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        EXPECT_TRUE(Form1->isVisible());
    }
}

TEST_F(SetupWizard, AnInstallFolderThatIsNoRealFolderIsRefusedAndNothingIsCopied) {
    const QString documents = work.path() + "/user/Documents/";
    QDir().mkpath(documents);
    const Victim readme(documents + "readme.txt", "my own read-me\n");
    const struct { const char* what; std::function<void(const QString&)> plant; const char* reason; } cases[] = {
        {"a link to the user's documents", [&](const QString& lumora) { ASSERT_TRUE(QFile::link(documents, lumora)); }, "它是一个符号链接,不是文件夹"},
        {"a link to nowhere", [&](const QString& lumora) { ASSERT_TRUE(QFile::link(documents + "none", lumora)); }, "它是一个符号链接,不是文件夹"},
        {"a file", [&](const QString& lumora) { WriteAll(lumora, "plain"); }, "它不是文件夹"},
        {"a FIFO", [&](const QString& lumora) { ASSERT_EQ(MakeFifo(lumora), 0); }, "它不是文件夹"},
    };
    Start();
    RunToCopyPage();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chosen = targetParent + QStringLiteral("/shared%1").arg(++n);
        ASSERT_TRUE(QDir().mkpath(chosen));
        c.plant(chosen + "/Lumora");
        messages.Clear();
        ChooseFolder(chosen);
        ::alarm(30);
        QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
        ::alarm(0);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].text, "不能安装到 " + chosen + "/Lumora: " + c.reason + "!");
        EXPECT_EQ(messages.Shown()[0].caption, "Install");
        EXPECT_EQ(QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"readme.txt"});
        readme.ExpectWhole();
        EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"Lumora"});
        EXPECT_FALSE(Form1->isVisible());
        EXPECT_TRUE(FormStep1->isVisible());
    }
}

TEST_F(SetupWizard, InstallsAndReinstallsIntoAFolderWithABlankAndChineseCharacters) {
    const QString chosen = targetParent + "/我的 程序";
    ASSERT_TRUE(QDir().mkpath(chosen));
    Start();
    RunToCopyPage();
    ChooseFolder(chosen);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Form1->hide();
        messages.Clear();
        QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
        EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(",").toStdString();
        EXPECT_EQ(FormStep1->InstallDir, chosen + "/Lumora/");
        for (const QString& name : install::kInstallFiles)
            EXPECT_EQ(ReadAll(chosen + "/Lumora/" + name), ReadAll(setupDir + name)) << name.toStdString();
        ASSERT_TRUE(Form1->isVisible());
        // The second run replaces what the first left, changed in between.
        WriteAll(chosen + "/Lumora/readme.txt", "edited");
    }
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    platform::TRegistry record(platform::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(record.OpenKey("SOFTWARE\\Lumora", false));
    EXPECT_EQ(record.ReadText("Install"), std::optional<QString>(chosen + "/Lumora/"));
}

TEST_F(SetupWizard, MissingFourthFileStopsTheCopyThereWithAnErrorBox) {
    QFile::remove(setupDir + "1.ico");
    Start();
    RunToCopyPage();
    ChooseFolder(targetParent);
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, "Install");
    EXPECT_TRUE(messages.Shown()[0].text.contains("No such file or directory")) << messages.Shown()[0].text.toStdString();
    EXPECT_TRUE(messages.Shown()[0].text.contains("1.ico"));
    const QStringList present = QDir(targetParent + "/Lumora").entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(present, (QStringList{"Lumora.exe", "templet.htm", "Tintwork.exe"}));
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(FormStep1->isVisible());
}

namespace {

// The install record as it stands: the folder it names, or nothing.
std::optional<QString> InstallRecord() {
    platform::TRegistry record(platform::HKEY_LOCAL_MACHINE);
    if (!record.OpenKey(install::kRecordKey, false)) return std::nullopt;
    return record.ReadText(install::kRecordValue);
}

// The names in folder, hidden ones and FIFOs too, sorted.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

TEST_F(SetupWizard, AWritePastTheFileSizeLimitStopsTheCopyAsAFullDiskDoes) {
    // A file-size limit (ulimit -f) cuts the write that crosses it short and fails the next one, whose
    // signal the setup's start-up keeps from ending the program: the copy stops as on a full disk, with the
    // system's reason and the file's path in the box. Nothing is rolled back: the files copied before stay
    // whole, the one that failed stays cut short, the rest are never made, and no record is written.
    const struct {
        const char* what;
        bool smallDisk;  // otherwise a file-size limit
        const char* reason;
        const char* failed;  // the file whose write failed
        qint64 cutAt;        // its size after the failure
    } cases[] = {
        // The limit as "ulimit -f 6" gives it, in blocks of 512 bytes.
        {"a file-size limit", false, "File too large", "Lumora.exe", 6 * 512},
        // Room for two pages: the first file takes both.
        {"a full disk", true, "No space left on device", "Tintwork.exe", 0},
    };
    Start();
    RunToCopyPage();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString chosen = targetParent + QStringLiteral("/full%1").arg(++n);
        const QString lumora = chosen + "/Lumora/";
        ASSERT_TRUE(QDir().mkpath(chosen));
        const std::optional<QString> recordBefore = InstallRecord();
        std::optional<platform_test::SmallDisk> disk;
        if (c.smallDisk) {
            disk.emplace(chosen, 8);
            if (!disk->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        {
            std::optional<platform_test::FileSizeLimit> limit;
            if (!c.smallDisk) limit.emplace(rlim_t(c.cutAt));
            CopyInto(chosen);
        }
        ASSERT_EQ(messages.Shown().size(), 1u) << messages.Texts().join(",").toStdString();
        EXPECT_EQ(messages.Shown()[0].text, QString(c.reason) + ": " + lumora + c.failed);
        EXPECT_EQ(messages.Shown()[0].caption, "Install");
        EXPECT_TRUE(FormStep1->isVisible());
        EXPECT_FALSE(Form1->isVisible());
        EXPECT_FALSE(FormStep3->isVisible());
        const int failed = install::kInstallFiles.indexOf(c.failed);
        ASSERT_GE(failed, 0);
        QStringList made = install::kInstallFiles.mid(0, failed + 1);
        made.sort();
        EXPECT_EQ(Entries(lumora), made);
        for (int i = 0; i < failed; ++i)
            EXPECT_EQ(ReadAll(lumora + install::kInstallFiles[i]), ReadAll(setupDir + install::kInstallFiles[i]))
                << install::kInstallFiles[i].toStdString();
        EXPECT_EQ(ReadAll(lumora + c.failed), ReadAll(setupDir + c.failed).left(c.cutAt));
        EXPECT_EQ(InstallRecord(), recordBefore);
    }
}

TEST_F(SetupWizard, FoldersARunMadeGoAgainWhenTheInstallFolderCannotBeMade) {
    // A file system with room for two more folders: the run makes the missing chosen folder and the one above
    // it, then finds no room for "Lumora". The two folders it made go again, and only those: the folder that
    // was there before stays, and so does the link the chosen folder was reached through.
    const QString disk = targetParent + "/disk";
    const platform_test::SmallDisk small(disk, 64, 4);
    if (!small.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(QDir().mkpath(disk + "/old"));
    ASSERT_TRUE(QFile::link(disk, targetParent + "/linked disk"));
    const struct {
        const char* what;
        QString chosen;
    } cases[] = {
        {"the folder itself", disk + "/old/new/deeper"},
        {"a folder reached through a link", targetParent + "/linked disk/old/new/deeper"},
    };
    Start();
    RunToCopyPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        ASSERT_TRUE(QDir().mkpath(c.chosen));
        ChooseFolder(c.chosen);
        ASSERT_TRUE(QDir(disk + "/old/new").removeRecursively());
        QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].caption, "Install");
        EXPECT_EQ(messages.Shown()[0].text, "No space left on device: " + c.chosen + "/Lumora");
        EXPECT_EQ(Entries(disk), QStringList{"old"});
        EXPECT_EQ(Entries(disk + "/old"), QStringList{});
        EXPECT_TRUE(FormStep1->isVisible());
        EXPECT_FALSE(Form1->isVisible());
    }
    EXPECT_TRUE(QFileInfo(targetParent + "/linked disk").isSymLink());

    // Once the install folder is taken, a failed copy keeps it, and the folders made for it, as they are (the
    // source is named as the copy forms it, the folder's "/" and then another).
    QFile::remove(setupDir + "Lumora.exe");
    const QString fresh = targetParent + "/fresh/deeper";
    ASSERT_TRUE(QDir().mkpath(fresh));
    ChooseFolder(fresh);
    ASSERT_TRUE(QDir(targetParent + "/fresh").removeRecursively());
    messages.Clear();
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "No such file or directory: " + setupDir + "/Lumora.exe");
    EXPECT_EQ(Entries(fresh), QStringList{"Lumora"});
}

TEST(SetupWithoutProc, InstallsThroughLinkedFoldersAndRecordsTheRealPath) {
    // Where /proc is not mounted (some sandboxes), the system names no open folder by its path: the copy step
    // resolves the chosen path instead. This runs install tests again in a process of their own whose folder
    // of descriptor names (/proc/self/fd) is an empty folder, in a mount namespace of its own; the rest of /proc
    // stays, for the sanitizers. (Tests whose own set-up copies files with QFile::copy are left out: seeing
    // /proc, Qt makes the copy through /proc/self/fd.)
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray filter = "--gtest_filter=SetupWizard.AFolderChosenThroughLinksIsInstalledAndRecordedByItsRealPath:"
                              "SetupWizard.CopiesTheSixFilesExactlyAndShowsTheOptionsPage:"
                              "SetupWizard.FoldersARunMadeGoAgainWhenTheInstallFolderCannotBeMade";
    char* argv[] = {const_cast<char*>(self.constData()), const_cast<char*>(filter.constData()), nullptr};
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe in the child of a process with threads, until exec.
        // "/proc/self" is this process, and stays so through the exec.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc/self/fd", "tmpfs", MS_RDONLY, nullptr) != 0)
            _exit(77);
        dup2(output[1], 1);
        dup2(output[1], 2);
        execv(argv[0], argv);
        _exit(127);
    }
    ::close(output[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, n);
    }
    ::close(output[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot hide /proc/self/fd here (needs a mount namespace)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.toStdString();
    EXPECT_TRUE(text.contains("[  PASSED  ] 3 tests.")) << text.toStdString();
}

TEST_F(SetupWizard, CopyErrorsNameTheReason) {
    const struct {
        const char* what;
        QString source, target;
        const char* reason;
    } cases[] = {
        {"missing source", setupDir, targetParent, "No such file or directory"},
        {"target folder missing", setupDir, targetParent + "/none", "No such file or directory"},
        {"source is a folder", work.path(), targetParent, "Is a directory"},
    };
    QDir().mkpath(work.path() + "/source/x.dat");
    for (const auto& c : cases) {
        try {
            CopyInstallFile(c.source, c.target, c.source == work.path() ? "source" : "x.bin");
            ADD_FAILURE() << c.what;
        } catch (const platform::EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(c.reason)) << c.what << ": " << e.what();
        }
    }
}

TEST_F(SetupWizard, FinishStartsLumoraThenTheReadmeAsTickedAndEndsTheSetup) {
    Start();
    RunToCopyPage();
    ChooseFolder(targetParent);
    QTest::mouseClick(FormStep1->Button2, Qt::LeftButton);
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    ASSERT_TRUE(FormStep3->isVisible());
    QTest::mouseClick(FormStep3->Button1, Qt::LeftButton);
    ASSERT_EQ(shell.Requests().size(), 2u);
    EXPECT_EQ(shell.Requests()[0].file, targetParent + "/Lumora/Lumora.exe");
    EXPECT_EQ(shell.Requests()[1].file, targetParent + "/Lumora/readme.txt");
    for (const auto& r : shell.Requests()) {
        EXPECT_EQ(r.verb, "open");
        EXPECT_EQ(r.showCommand, platform::SW_SHOWNORMAL);
    }
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(SetupWizard, FinishWithBothBoxesClearedOpensNothing) {
    Start();
    FormStep3->CheckBox1->setChecked(false);
    FormStep3->CheckBox2->setChecked(false);
    FormStep3->ShowModal();
    QTest::mouseClick(FormStep3->Button1, Qt::LeftButton);
    EXPECT_TRUE(shell.Requests().empty());
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(SetupWizard, ExitAndCancelEndTheSetup) {
    Start();
    QTest::mouseClick(FormMain->Button1, Qt::LeftButton);
    EXPECT_TRUE(Application().Terminated());
    Application().Reset();
    Application().RegisterForm(FormMain);
    FormMain->show();
    RunToCopyPage();
    QTest::mouseClick(FormStep1->Button4, Qt::LeftButton);
    EXPECT_TRUE(Application().Terminated());
}
