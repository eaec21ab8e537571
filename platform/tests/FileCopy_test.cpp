/*
 * Tests of CopyFile. A copy carries the bytes and the modification time. A true third argument
 * refuses any existing name at the target, a dangling link included, while false replaces the
 * file. Bad sources or targets answer false. After each case, Leftovers checks that no name beyond
 * the expected ones remains in the folder.
 */
#include "FileBytes.h"
#include "FileCopy.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A file that cannot be opened reads as "<missing>", so a target that was never made cannot pass
// for one with empty contents.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Names in the folder other than the given ones: a copy leaves no temporary behind.
QStringList Leftovers(const QString& folder, const QStringList& expected) {
    // Hidden and System widen the listing to dot-named files and to entries such as a dangling
    // link, which a plain listing skips.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : expected) names.removeAll(e);
    return names;
}

}  // namespace

TEST(CopyFile, CopiesBytesAndModificationTime) {
    QTemporaryDir dir;
    const QString from = dir.path() + "/a b 图.jpg";
    QByteArray bytes(200000, '\0');
    // i * 7 wraps at 256 (i = 37 gives 259, stored as 3), so the bytes vary and a shifted or
    // truncated copy compares unequal.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    WriteFileBytes(from, bytes);
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();

    EXPECT_TRUE(CopyFile(from, dir.path() + "/copy.jpg", true));
    EXPECT_EQ(Read(dir.path() + "/copy.jpg"), bytes);
    EXPECT_EQ(QFileInfo(dir.path() + "/copy.jpg").lastModified(), old);
    EXPECT_TRUE(Leftovers(dir.path(), {"a b 图.jpg", "copy.jpg"}).isEmpty());
}

TEST(CopyFile, AnExistingTargetIsKeptOrReplaced) {
    QTemporaryDir dir;
    WriteFileBytes(dir.path() + "/new", "new");
    WriteFileBytes(dir.path() + "/old", "old");
    EXPECT_FALSE(CopyFile(dir.path() + "/new", dir.path() + "/old", true));
    EXPECT_EQ(Read(dir.path() + "/old"), "old");
    // A link that points nowhere is a name that exists as well.
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", dir.path() + "/dangling"));
    // The link must stay a link and its target must not be created: the copy neither follows nor
    // replaces it.
    EXPECT_FALSE(CopyFile(dir.path() + "/new", dir.path() + "/dangling", true));
    EXPECT_TRUE(QFileInfo(dir.path() + "/dangling").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/nowhere"));

    EXPECT_TRUE(CopyFile(dir.path() + "/new", dir.path() + "/old", false));
    EXPECT_EQ(Read(dir.path() + "/old"), "new");
    EXPECT_TRUE(Leftovers(dir.path(), {"new", "old", "dangling"}).isEmpty());
}

TEST(CopyFile, FailuresAnswerFalseAndLeaveNothing) {
    QTemporaryDir dir;
    WriteFileBytes(dir.path() + "/a", "a");
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(CopyFile(dir.path() + "/missing", dir.path() + "/b", true));
    EXPECT_FALSE(CopyFile(dir.path() + "/sub", dir.path() + "/b", true));  // a folder is no file
    EXPECT_FALSE(CopyFile(dir.path() + "/a", dir.path() + "/no/such/folder/b", true));
    EXPECT_FALSE(CopyFile("", dir.path() + "/b", false));
    EXPECT_FALSE(CopyFile(dir.path() + "/a", dir.path() + "/a", true));  // onto itself
    EXPECT_EQ(Read(dir.path() + "/a"), "a");
    EXPECT_TRUE(Leftovers(dir.path(), {"a", "sub"}).isEmpty());
}
