/*
 * Checks that TDynamicLibrary loads only by absolute path and finds symbols by their exact names,
 * and that TInMemoryLibrary loads a shared object from a byte range. The in-memory library should
 * hold a memfd file open only while it is loaded, and leave none open when loading fails.
 */
#include "DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace platform;

TEST(DynamicLibrary, LoadsByAbsolutePathAndLooksUpExactNames) {
    Dl_info info{};
    // dladdr on fopen yields the path of the loaded library that holds it, so libc's absolute path
    // is found without naming it.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &info), 0);
    const QString libc = QFile::decodeName(info.dli_fname);
    ASSERT_TRUE(libc.startsWith('/')) << libc.toStdString();
    TDynamicLibrary library(libc);
    ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
    EXPECT_NE(library.Symbol("fopen"), nullptr);
    // Lookup is case-sensitive, and the failed lookup leaves an error text behind.
    EXPECT_EQ(library.Symbol("FOPEN"), nullptr);
    EXPECT_FALSE(library.Error().isEmpty());
    EXPECT_EQ(library.Symbol(""), nullptr);
}

TEST(DynamicLibrary, RefusesRelativeNamesAndFilesThatAreNoLibraries) {
    // A bare name would be searched for on the library path and found there.
    const QString bareName = "libc.so.6";
    // Expected to be refused even though the dynamic loader could find it on the search path.
    TDynamicLibrary relative(bareName);
    EXPECT_FALSE(relative.Loaded());
    EXPECT_EQ(relative.Symbol("fopen"), nullptr);

    QTemporaryDir dir;
    const QString junk = dir.path() + "/Junk_Run.dll";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ this is no shared object");
    file.close();
    // The file exists and has content but is no shared object, so loading fails with an error.
    TDynamicLibrary notALibrary(junk);
    EXPECT_FALSE(notALibrary.Loaded());
    EXPECT_FALSE(notALibrary.Error().isEmpty());
    TDynamicLibrary missing(dir.path() + "/missing.dll");
    EXPECT_FALSE(missing.Loaded());
}

namespace {

// The descriptors of this process open on an in-memory file named name.
int OpenInMemoryFiles(const QString& name) {
    int count = 0;
    // Each descriptor's link target names a memfd file as "memfd:" followed by its name.
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget().contains("memfd:" + name)) ++count;
    return count;
}

}  // namespace

TEST(InMemoryLibrary, KeepsItsFileOnlyWhileTheLibraryIsLoaded) {
    QFile file(PLATFORM_TEST_MODULE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray module = file.readAll();
    {
        TInMemoryLibrary library("test-module", module.constData(), module.constData() + module.size());
        ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
        auto* answer = reinterpret_cast<int (*)()>(library.Symbol("TestModuleAnswer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(library.Symbol("Missing"), nullptr);
        EXPECT_EQ(OpenInMemoryFiles("test-module"), 1);
    }
    // The library's scope has ended, so its in-memory file must be closed.
    EXPECT_EQ(OpenInMemoryFiles("test-module"), 0);

    // Bytes that are no shared object, or none at all: nothing loaded, and no file left open.
    const QByteArray cases[] = {QByteArray("MZ this is no shared object"), module.left(32), QByteArray()};
    for (const QByteArray& bytes : cases) {
        TInMemoryLibrary library("test-module", bytes.constData(), bytes.constData() + bytes.size());
        EXPECT_FALSE(library.Loaded());
        EXPECT_FALSE(library.Error().isEmpty());
        EXPECT_EQ(library.Symbol("TestModuleAnswer"), nullptr);
        EXPECT_EQ(OpenInMemoryFiles("test-module"), 0);
    }
}
