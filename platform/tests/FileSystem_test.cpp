/*
 * Tests of the file-system helpers: ListDirectory's order, dot entries and kinds, LowerExtension
 * on odd names, ResolvePathIgnoringCase, RealPathOf with and without the system's names for open
 * descriptors, and PlatformRoot following its environment variable. The RealPathOf tests open
 * folders as O_PATH descriptors, change the tree afterwards, and compare the answer case by case,
 * along with errno where the answer is empty.
 */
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

// The expected order puts "." and ".." first, then names compared without case, so "A.JPG" sorts
// between ".hidden" and "b.txt"; the folder "c" sorts among the files by its name.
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
    // Index 2 is ".hidden", marked hidden for its leading dot, while ".." at index 1 is not,
    // though it starts with a dot too.
    EXPECT_TRUE(entries[2].hidden);
    EXPECT_FALSE(entries[1].hidden);
}

TEST(ListDirectory, RootHasNoParentEntryAndMissingFolderIsEmpty) {
    const QStringList root = Names(ListDirectory("/"));
    EXPECT_TRUE(root.contains("."));
    // The root folder has no parent, so ".." is left out there while "." stays.
    EXPECT_FALSE(root.contains(".."));
    // A folder that cannot be listed gives an empty vector rather than an error.
    EXPECT_TRUE(ListDirectory("/no/such/folder/here").empty());
}

TEST(LowerExtension, Table) {
    // The extension comes from the last dot of the last path component and is lower-cased. A dot
    // in a folder name ("/f.jpg/file") or a trailing slash gives "". A colon is no separator, so
    // "c:name.txt" gives ".txt".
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
    // When a component cannot be found, the path comes back as given: "sub" stays lower-case
    // though "Sub" exists.
    EXPECT_EQ(ResolvePathIgnoringCase(dir.path() + "/sub/missing.exe"), dir.path() + "/sub/missing.exe");
}

TEST(RealPathOf, NamesTheOpenFolderByTheLinkFreePathThatReachesItNow) {
    QTemporaryDir dir;
    // Resolved first because the temporary folder may itself sit under a link, and RealPathOf
    // answers with link-free paths.
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(real + "/data/Lumora"));
    ASSERT_TRUE(QDir().mkpath(real + "/home"));
    ASSERT_TRUE(QFile::link(real + "/data", real + "/home/absolute"));
    ASSERT_EQ(::symlink("../data", QFile::encodeName(real + "/home/relative").constData()), 0);
    // O_PATH gives a descriptor that names the folder without opening it for reading.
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
             // With this folder in place, the name the system reports exists again. The expected
             // empty answer therefore needs RealPathOf to tell that this name reaches a different
             // folder.
             ASSERT_TRUE(QDir().mkpath(real + "/data/Gone (deleted)"));
         }},
    };
    ASSERT_TRUE(QDir().mkpath(real + "/data/Gone"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Remade each round, since the "moved" case renames it away.
        if (!QFileInfo::exists(real + "/data/Lumora")) ASSERT_TRUE(QDir().mkpath(real + "/data/Lumora"));
        const TFileDescriptor folder = open(c.opened);
        ASSERT_TRUE(folder.Valid());
        c.after();
        // Cleared so that the ENOENT check sees what RealPathOf set, not a value left from an
        // earlier call.
        errno = 0;
        EXPECT_EQ(RealPathOf(folder), c.expected);
        if (c.expected.isEmpty()) EXPECT_EQ(errno, ENOENT);
    }
}

TEST(RealPathOf, WithoutTheSystemsNamesForOpenFilesResolvesThePathItWasOpenedByAndChecksItReachesIt) {
    // Where /proc is not mounted, the folder of the system's names for open descriptors does not exist: the
    // path the folder was opened by, every link on the way resolved, names it when it reaches that very
    // folder still.
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    // A path that does not exist, given as the folder of the system's names, so RealPathOf must
    // fall back on the path the folder was opened by.
    const QString noProc = real + "/no proc/self/fd";
    ASSERT_TRUE(QDir().mkpath(real + "/home"));
    ASSERT_TRUE(QDir().mkpath(real + "/other/Lumora"));
    ASSERT_TRUE(QFile::link(real + "/data", real + "/home/absolute"));
    ASSERT_EQ(::symlink("../data", QFile::encodeName(real + "/home/relative").constData()), 0);
    ASSERT_TRUE(QFile::link(real + "/home/relative", real + "/home/link to a link"));
    // "switched" is later pointed at "other", which holds a Lumora of its own, so the opened path
    // then reaches a different folder of the same name.
    ASSERT_TRUE(QFile::link(real + "/data", real + "/home/switched"));
    const auto open = [](const QString& path) { return TFileDescriptor(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)); };
    // expected: without the system's names; withThem: with them (/proc/self/fd), whatever became of the path.
    const struct { const char* what; QString opened, expected, withThem; std::function<void()> after; } cases[] = {
        {"a plain path", real + "/data/Lumora", real + "/data/Lumora", real + "/data/Lumora", [] {}},
        {"through a link", real + "/home/absolute/Lumora", real + "/data/Lumora", real + "/data/Lumora", [] {}},
        {"through a link to a relative link and \"..\"", real + "/home/link to a link/../data/Lumora", real + "/data/Lumora",
         real + "/data/Lumora", [] {}},
        // The path it was opened by reaches nothing now, or another folder: no path is known that reaches it.
        {"moved after it was opened", real + "/data/Lumora", "", real + "/data/Moved",
         [&] { ASSERT_TRUE(QDir().rename(real + "/data/Lumora", real + "/data/Moved")); }},
        {"moved, and another folder made under its name", real + "/data/Lumora", "", real + "/data/Moved again",
         [&] {
             ASSERT_TRUE(QDir().rename(real + "/data/Lumora", real + "/data/Moved again"));
             ASSERT_TRUE(QDir().mkpath(real + "/data/Lumora"));
         }},
        {"removed after it was opened", real + "/data/Gone", "", "", [&] { ASSERT_TRUE(QDir().rmdir(real + "/data/Gone")); }},
        {"a link on the way turned to another folder", real + "/home/switched/Lumora", "", real + "/data/Lumora",
         [&] {
             ASSERT_TRUE(QFile::remove(real + "/home/switched"));
             ASSERT_TRUE(QFile::link(real + "/other", real + "/home/switched"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"/data/Lumora", "/data/Gone"})
            if (!QFileInfo::exists(real + folder)) ASSERT_TRUE(QDir().mkpath(real + folder));
        const TFileDescriptor folder = open(c.opened);
        ASSERT_TRUE(folder.Valid());
        c.after();
        errno = 0;
        // The three-argument call takes the fallback; the two-argument call uses /proc/self/fd and
        // finds a moved folder by its new name.
        EXPECT_EQ(RealPathOf(folder, c.opened, noProc), c.expected);
        if (c.expected.isEmpty()) EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(RealPathOf(folder, c.opened), c.withThem);
    }
    // Without a path to fall back on, the system's missing names leave it unknown.
    const TFileDescriptor folder = open(real + "/data/Lumora");
    errno = 0;
    EXPECT_EQ(RealPathOf(folder, QString(), noProc), "");
    EXPECT_EQ(errno, ENOENT);
    // With them, the path it was opened by is not needed.
    EXPECT_EQ(RealPathOf(folder, real + "/no such folder"), real + "/data/Lumora");
}

TEST(PlatformRoot, FollowsTheEnvironmentVariable) {
    QTemporaryDir dir;
    // The old value is kept and put back at the end so later tests see the environment as before.
    const QByteArray old = qgetenv(kPlatformRootVariable);
    qputenv(kPlatformRootVariable, QFile::encodeName(dir.path() + "/root"));
    EXPECT_EQ(PlatformRoot(), dir.path() + "/root");
    // PlatformRoot is expected to create the folder it names, not only to return it.
    EXPECT_TRUE(QDir(dir.path() + "/root").exists());
    qputenv(kPlatformRootVariable, old);
}
