// The batch interpreter: labels and goto, if [not] exist, del with quoted and relative paths, the bound on
// every run, and the detached start that outlives its caller's wait.
#include "Batch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class BatchRun : public ::testing::Test {
protected:
    void Touch(const QString& name) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool Exists(const QString& name) const { return QFileInfo::exists(dir.path() + "/" + name); }
    int Run(const QByteArray& text, int maxStatements = 1000) {
        return RunBatch(ParseBatch(text, dir.path()), {maxStatements, 0});
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(BatchRun, TheSelfDeletingScriptDeletesTheProgramThenItself) {
    QDir().mkpath(dir.path() + "/My Apps");
    Touch("My Apps/Uninstall.exe");
    Touch("delme.bat");
    const QByteArray program = QFile::encodeName(dir.path() + "/My Apps/Uninstall.exe");
    const QByteArray script = "@echo off\r\n:loop\r\ndel \"" + program + "\"\r\nif exist \"" + program +
                              "\" goto loop\r\ndel ./delme.bat\r\n";
    EXPECT_EQ(Run(script), 4);  // echo, del, if, del
    EXPECT_FALSE(Exists("My Apps/Uninstall.exe"));
    EXPECT_FALSE(Exists("delme.bat"));
    EXPECT_TRUE(Exists("My Apps"));
}

TEST_F(BatchRun, ALoopThatCanNeverEndStopsAtTheBound) {
    QDir().mkpath(dir.path() + "/stuck");  // "del" cannot delete a folder, so "if exist" stays true
    Touch("other");
    const QByteArray script = ":loop\r\ndel stuck\r\nif exist stuck goto loop\r\ndel other\r\n";
    EXPECT_EQ(Run(script, 301), 301);
    EXPECT_TRUE(Exists("stuck"));
    EXPECT_TRUE(Exists("other"));  // the bound ends the batch; it does not fall through
    // Each backward jump pauses, so the bound is also a time limit.
    QElapsedTimer timer;
    timer.start();
    RunBatch(ParseBatch(script, dir.path()), {21, 20});
    EXPECT_GE(timer.elapsed(), 180);
}

TEST_F(BatchRun, GotoLabelsIfNotExistAndUnknownCommands) {
    for (const char* name : {"a", "b", "c", "d", "e f"}) Touch(name);
    const QByteArray script =
        "@ECHO OFF\n"
        "GOTO :Skip\n"
        "del a\n"
        ":skip extra words\n"
        "copy x y\n"                      // unknown: skipped
        "if not exist nothing del b\n"
        "if not exist c del d\n"          // c exists: no delete
        "IF EXIST \"e f\" DEL \"e f\"\n"
        "if errorlevel 1 del c\n"         // other tests: skipped
        "goto nowhere\n"                  // a missing label ends the batch
        "del c\n";
    Run(script);
    EXPECT_TRUE(Exists("a"));
    EXPECT_FALSE(Exists("b"));
    EXPECT_TRUE(Exists("c"));
    EXPECT_TRUE(Exists("d"));
    EXPECT_FALSE(Exists("e f"));
}

TEST_F(BatchRun, DeleteTakesFilesOnlyAndNeverFollowsIntoALinkedFolder) {
    QTemporaryDir outside;
    QFile kept(outside.path() + "/kept");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::link(outside.path(), dir.path() + "/link"));
    ASSERT_TRUE(QFile::link(outside.path() + "/kept", dir.path() + "/filelink"));
    Run("del link\ndel filelink\n");
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/kept"));
    EXPECT_FALSE(QFileInfo(dir.path() + "/filelink").isSymLink());
}

TEST_F(BatchRun, StartedDetachedItRunsOnAfterTheCallReturns) {
    Touch("program.exe");
    const QByteArray program = QFile::encodeName(dir.path() + "/program.exe");
    QFile bat(dir.path() + "/delme.bat");
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    bat.write(":loop\r\ndel \"" + program + "\"\r\nif exist \"" + program + "\" goto loop\r\ndel ./delme.bat\r\n");
    bat.close();
    EXPECT_TRUE(StartBatchDetached("./delme.bat", dir.path()));
    QElapsedTimer timer;
    timer.start();
    while ((Exists("program.exe") || Exists("delme.bat")) && timer.elapsed() < 10000) QThread::msleep(20);
    EXPECT_FALSE(Exists("program.exe"));
    EXPECT_FALSE(Exists("delme.bat"));
    EXPECT_FALSE(StartBatchDetached("./missing.bat", dir.path()));
}
