#include "FileBytes.h"
#include "FileSystem.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QStringList Names(const std::vector<DirEntry>& entries) {
    QStringList names;
    for (const DirEntry& e : entries) names << e.name;
    return names;
}

}  // namespace

TEST(ListDirectory, SortsIgnoringCaseWithDotEntriesAndKinds) {
    QTemporaryDir dir;
    platform::WriteFileBytes(dir.filePath("b.txt"), {});
    platform::WriteFileBytes(dir.filePath("A.JPG"), {});
    platform::WriteFileBytes(dir.filePath(".hidden"), {});
    QDir(dir.path()).mkdir("c");
    const auto entries = ListDirectory(dir.path());
    EXPECT_EQ(Names(entries), (QStringList{".", "..", ".hidden", "A.JPG", "b.txt", "c"}));
    EXPECT_TRUE(entries[5].isDirectory);
    EXPECT_TRUE(entries[3].isRegularFile);
    EXPECT_TRUE(entries[2].hidden);
    EXPECT_FALSE(entries[1].hidden);
}

TEST(ListDirectory, RootHasNoParentEntryAndMissingFolderIsEmpty) {
    const QStringList root = Names(ListDirectory("/"));
    EXPECT_TRUE(root.contains("."));
    EXPECT_FALSE(root.contains(".."));
    EXPECT_TRUE(ListDirectory("/no/such/folder/here").empty());
}

TEST(LowerExtension, Table) {
    const struct { const char* name; const char* ext; } cases[] = {
        {"a.JPG", ".jpg"}, {"/x/y.Jpeg", ".jpeg"}, {"noext", ""}, {"/f.jpg/file", ""},
        {"a.jpg.bak", ".bak"}, {"c:name.txt", ".txt"}, {"/dir.d/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LowerExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.ext)) << c.name;
}

TEST(ResolvePathIgnoringCase, FindsEachComponentIgnoringCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Sub");
    platform::WriteFileBytes(dir.filePath("Sub/Tintwork.exe"), {});
    EXPECT_EQ(ResolvePathIgnoringCase(dir.path() + "/sub/tintwork.exe"), dir.path() + "/Sub/Tintwork.exe");
    EXPECT_EQ(ResolvePathIgnoringCase(dir.path() + "/Sub/Tintwork.exe"), dir.path() + "/Sub/Tintwork.exe");
    EXPECT_EQ(ResolvePathIgnoringCase(dir.path() + "/sub/missing.exe"), dir.path() + "/sub/missing.exe");
}

TEST(RealPathOf, NamesTheOpenFolderByTheLinkFreePathThatReachesItNow) {
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(real + "/data/Lumora"));
    ASSERT_TRUE(QDir().mkpath(real + "/home"));
    ASSERT_TRUE(QFile::link(real + "/data", real + "/home/absolute"));
    ASSERT_EQ(::symlink("../data", QFile::encodeName(real + "/home/relative").constData()), 0);
    const auto open = [](const QString& path) { return TFileDescriptor(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)); };
    const struct { const char* what; QString opened, expected; std::function<void()> after; } cases[] = {
        {"a plain path", real + "/data/Lumora", real + "/data/Lumora", [] {}},
        {"through a link", real + "/home/absolute/Lumora", real + "/data/Lumora", [] {}},
        {"through a relative link and \"..\"", real + "/home/relative/../data/Lumora", real + "/data/Lumora", [] {}},
        {"moved after it was opened", real + "/data/Lumora", real + "/data/Moved",
         [&] { ASSERT_TRUE(QDir().rename(real + "/data/Lumora", real + "/data/Moved")); }},
        // The system then names it ".../Gone (deleted)"; a folder of that name is another folder.
        {"removed after it was opened", real + "/data/Gone", "",
         [&] {
             ASSERT_TRUE(QDir().rmdir(real + "/data/Gone"));
             ASSERT_TRUE(QDir().mkpath(real + "/data/Gone (deleted)"));
         }},
    };
    ASSERT_TRUE(QDir().mkpath(real + "/data/Gone"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!QFileInfo::exists(real + "/data/Lumora")) ASSERT_TRUE(QDir().mkpath(real + "/data/Lumora"));
        const TFileDescriptor folder = open(c.opened);
        ASSERT_TRUE(folder.Valid());
        c.after();
        errno = 0;
        EXPECT_EQ(RealPathOf(folder), c.expected);
        if (c.expected.isEmpty()) EXPECT_EQ(errno, ENOENT);
    }
}

TEST(PlatformRoot, FollowsTheEnvironmentVariable) {
    QTemporaryDir dir;
    const QByteArray old = qgetenv(kPlatformRootVariable);
    qputenv(kPlatformRootVariable, QFile::encodeName(dir.path() + "/root"));
    EXPECT_EQ(PlatformRoot(), dir.path() + "/root");
    EXPECT_TRUE(QDir(dir.path() + "/root").exists());
    qputenv(kPlatformRootVariable, old);
}
