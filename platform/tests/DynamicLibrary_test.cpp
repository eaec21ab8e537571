#include "DynamicLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace platform;

TEST(DynamicLibrary, LoadsByAbsolutePathAndLooksUpExactNames) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fopen), &info), 0);
    const QString libc = QFile::decodeName(info.dli_fname);
    ASSERT_TRUE(libc.startsWith('/')) << libc.toStdString();
    TDynamicLibrary library(libc);
    ASSERT_TRUE(library.Loaded()) << library.Error().toStdString();
    EXPECT_NE(library.Symbol("fopen"), nullptr);
    EXPECT_EQ(library.Symbol("FOPEN"), nullptr);
    EXPECT_FALSE(library.Error().isEmpty());
    EXPECT_EQ(library.Symbol(""), nullptr);
}

TEST(DynamicLibrary, RefusesRelativeNamesAndFilesThatAreNoLibraries) {
    // A bare name would be searched for on the library path and found there.
    const QString bareName = "libc.so.6";
    TDynamicLibrary relative(bareName);
    EXPECT_FALSE(relative.Loaded());
    EXPECT_EQ(relative.Symbol("fopen"), nullptr);

    QTemporaryDir dir;
    const QString junk = dir.path() + "/Junk_Run.dll";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ this is no shared object");
    file.close();
    TDynamicLibrary notALibrary(junk);
    EXPECT_FALSE(notALibrary.Loaded());
    EXPECT_FALSE(notALibrary.Error().isEmpty());
    TDynamicLibrary missing(dir.path() + "/missing.dll");
    EXPECT_FALSE(missing.Loaded());
}
