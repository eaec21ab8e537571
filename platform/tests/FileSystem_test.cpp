#include "FileBytes.h"
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

TEST(PlatformRoot, FollowsTheEnvironmentVariable) {
    QTemporaryDir dir;
    const QByteArray old = qgetenv(kPlatformRootVariable);
    qputenv(kPlatformRootVariable, QFile::encodeName(dir.path() + "/root"));
    EXPECT_EQ(PlatformRoot(), dir.path() + "/root");
    EXPECT_TRUE(QDir(dir.path() + "/root").exists());
    qputenv(kPlatformRootVariable, old);
}
