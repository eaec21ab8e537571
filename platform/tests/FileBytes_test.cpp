// Replacing files under stress (a full disk, a closed folder, links) through every writer of the platform,
// and reading only what is a regular file, bounded.
#include "Bmp.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileCopy.h"
#include "FileSizeLimit.h"
#include "FileSystem.h"
#include "Graphics.h"
#include "Icons.h"
#include "IniFile.h"
#include "Jpeg.h"
#include "QtPrinters.h"
#include "Registry.h"
#include "ShellLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <typeinfo>
#include <utility>

using namespace platform;
using namespace platform_test;

namespace {

// A picture of noise, so that neither format can make it small.
TBitmap Noise(int side, unsigned seed) {
    TBitmap picture(side, side);
    for (int y = 0; y < side; ++y) {
        auto* row = static_cast<unsigned char*>(picture.ScanLine(y));
        for (int x = 0; x < side * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = static_cast<unsigned char>(seed >> 16);
        }
    }
    return picture;
}

int SideFor(qint64 bytes) { return int(std::sqrt(double(bytes) / 3.0)) + 2; }

// What a writer showed: the text of the error it raised, "false" when it answered false, empty on success.
using Outcome = QString;

Outcome Run(const std::function<bool()>& write) {
    try {
        return write() ? QString() : QStringLiteral("false");
    } catch (const Exception& e) {
        return e.Message();
    }
}

// One writer of the programs: the file it replaces in folder, and a write of at least size bytes whose
// content depends on version, made ready (pictures encoded, a copy's source written) before it is run.
using Write = std::function<Outcome()>;
struct Writer {
    const char* name;
    std::function<QString(const QString& folder)> file;
    std::function<Write(const QString& file, qint64 size, int version)> prepare;
    QString failure;  // what it shows when the disk is full
};

std::vector<Writer> Writers() {
    const auto inFolder = [](const char* name) {
        return [name](const QString& folder) { return folder + QLatin1Char('/') + QLatin1String(name); };
    };
    return {
        {"file bytes", inFolder("a.bin"),
         [](const QString& file, qint64 size, int version) -> Write {
             return [=] { return Run([&] { WriteFileBytes(file, QByteArray(size, char('a' + version))); return true; }); };
         },
         "Stream write error"},
        {"bmp", inFolder("a.bmp"),
         [](const QString& file, qint64 size, int version) -> Write {
             return [=, picture = Noise(SideFor(size), version)] { return Run([&] { picture.SaveToFile(file); return true; }); };
         },
         "Stream write error"},
        {"jpeg", inFolder("a.jpg"),
         [](const QString& file, qint64 size, int version) -> Write {
             auto jpeg = std::make_shared<TJPEGImage>();
             jpeg->SetCompressionQuality(100);
             for (int side = SideFor(size); jpeg->Data().size() < size; side += side / 4) {
                 jpeg->Assign(Noise(side, version));
                 jpeg->Compress();
             }
             return [=] { return Run([&] { jpeg->SaveToFile(file); return true; }); };
         },
         "Stream write error"},
        {"icon", inFolder("a.ico"),
         [](const QString& file, qint64 size, int version) -> Write {
             return [=, picture = Noise(SideFor(size), version)] { return Run([&] { SaveIconToFile(picture, file); return true; }); };
         },
         "Stream write error"},
        {"registry", [](const QString&) { return RegistryFilePath(HKEY_CURRENT_USER); },
         [](const QString&, qint64 size, int version) -> Write {
             return [=] {
                 TRegistry registry;
                 if (!registry.OpenKey("Software\\Lumora", true)) return QStringLiteral("not opened");
                 return Run([&] { registry.WriteString("Value", QString(size, QChar('a' + version))); return true; });
             };
         },
         "Failed to set data for 'Value'"},
        {"ini file", inFolder("win.ini"),
         [](const QString& file, qint64 size, int version) -> Write {
             return [=] {
                 return Run([&] { return WritePrivateProfileString("desktop", "wallpaper", QString(size, QChar('a' + version)), file); });
             };
         },
         "false"},
        {"desktop entry", inFolder("Lumora.desktop"),
         [](const QString& file, qint64 size, int version) -> Write {
             return [=] {
                 TShellLink link;
                 link.SetPath("/opt/" + QString(size, QChar('a' + version)));
                 return Run([&] { return link.Save(file); });
             };
         },
         "false"},
        {"copy", inFolder("copy.jpg"),
         [](const QString& file, qint64 size, int version) -> Write {
             const QString source = QFileInfo(file).path() + QStringLiteral("/../source%1").arg(version);
             WriteFileBytes(source, QByteArray(size, char('a' + version)));
             return [=] { return Run([&] { return CopyFile(source, file, false); }); };
         },
         "false"},
    };
}

QByteArray Bytes(const QString& path) { return ReadFileBytes(path, 1 << 24); }

QStringList Names(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }

class FileReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The registry's store lives under the platform root: a fresh one for each test.
        savedRoot = qgetenv(kPlatformRootVariable);
        qputenv(kPlatformRootVariable, QFile::encodeName(dir.path() + "/root"));
        folder = dir.path() + "/files";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { qputenv(kPlatformRootVariable, savedRoot); }

    QTemporaryDir dir;
    QByteArray savedRoot;
    QString folder;
};

}  // namespace

// A full disk stops each writer part-way, below and above the 16 KiB that a buffered stream would have
// kept back until its final flush: the old file is whole, the failure is shown, no temporary file stays.
TEST_F(FileReplacement, EveryWriterKeepsTheOldFileWhenTheDiskFills) {
    for (const Writer& writer : Writers()) {
        for (const qint64 size : {qint64(6000), qint64(40000)}) {
            const QString file = writer.file(folder);
            const QString context = QStringLiteral("%1, %2 bytes").arg(writer.name).arg(size);
            ASSERT_EQ(writer.prepare(file, size, 1)(), QString()) << context.toStdString();
            const QByteArray old = Bytes(file);
            const QStringList names = Names(QFileInfo(file).path());

            const Write write = writer.prepare(file, size, 2);
            Outcome outcome;
            {
                const FileSizeLimit limit(rlim_t(size / 2));
                outcome = write();
            }
            EXPECT_EQ(outcome, writer.failure) << context.toStdString();
            EXPECT_EQ(Bytes(file), old) << context.toStdString();
            EXPECT_EQ(Names(QFileInfo(file).path()), names) << context.toStdString();

            // The same write with room to spare goes through, so the limit was what stopped it.
            EXPECT_EQ(write(), QString()) << context.toStdString();
            EXPECT_NE(Bytes(file), old) << context.toStdString();
            QFile::remove(file);
        }
    }
}

TEST_F(FileReplacement, KeepsTheOldPermissionsAndWritesThroughALink) {
    const QString file = folder + "/a.bin";
    WriteFileBytes(file, "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther));
    const QString link = folder + "/link.bin";
    ASSERT_TRUE(QFile::link("a.bin", link));

    WriteFileBytes(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Bytes(file), "new");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0704u);
    EXPECT_EQ(Names(folder), QStringList({"a.bin", "link.bin"}));

    // A folder in the file's place is not replaced, and a file that cannot be made is named in the error.
    ASSERT_TRUE(QDir().mkpath(folder + "/taken"));
    EXPECT_THROW(WriteFileBytes(folder + "/taken", "x"), EFCreateError);
    EXPECT_TRUE(QFileInfo(folder + "/taken").isDir());
    try {
        WriteFileBytes(folder + "/no/such/folder/a.bin", "x");
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + folder + "/no/such/folder/a.bin");
    }
}

// A file whose folder takes no new names is written in place: the new size is reserved first, so that a
// full disk fails before a byte of the old file has changed.
TEST_F(FileReplacement, InAClosedFolderTheFileIsWrittenInPlaceAndAFullDiskChangesNothing) {
    // An ordinary user must reach the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
    const QString file = folder + "/a.bin";
    const QByteArray old(50000, 'o');
    WriteFileBytes(file, old);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions(0x6666)));
    const QString fifo = folder + "/pipe.bin";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &before), 0);

    const QByteArray longer(53000, 'n');
    const QByteArray shorter(10000, 's');
    {
        const ClosedFolder closed(folder);
        {
            const FileSizeLimit limit(51000);
            EXPECT_THROW(WriteFileBytes(file, longer), EWriteError);
        }
        EXPECT_EQ(Bytes(file), old);

        WriteFileBytes(file, longer);
        EXPECT_EQ(Bytes(file), longer);
        WriteFileBytes(file, shorter);
        EXPECT_EQ(Bytes(file), shorter);

        // A FIFO is refused at once rather than waited on.
        const Deadline deadline(20);
        EXPECT_THROW(WriteFileBytes(fifo, "x"), EFCreateError);
    }
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(folder), QStringList({"a.bin", "pipe.bin"}));
}

namespace {

// Files named as pictures in dir: a FIFO, a link to a device, a regular file of ten bytes and a link to it.
struct OddFiles {
    explicit OddFiles(const QTemporaryDir& dir)
        : fifo(dir.path() + "/pipe.bmp"), zero(dir.path() + "/zero.jpg"), regular(dir.path() + "/a.bmp"),
          link(dir.path() + "/link.bmp") {
        EXPECT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
        EXPECT_TRUE(QFile::link("/dev/zero", zero));
        WriteFileBytes(regular, "0123456789");
        EXPECT_TRUE(QFile::link(regular, link));
    }
    const QString fifo, zero, regular, link;
};

}  // namespace

// Only regular files are read, and never far past the limit: a FIFO neither blocks nor is read, a device
// is refused, and a file that claims to be empty is still held to the limit.
TEST(ReadFileBytes, ReadsRegularFilesOnlyAndNoFurtherThanTheLimit) {
    QTemporaryDir dir;
    const OddFiles odd(dir);
    const QString &fifo = odd.fifo, &zero = odd.zero, &regular = odd.regular, &link = odd.link;
    const QString dangling = dir.path() + "/dangling.bmp";
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", dangling));

    const Deadline deadline(20);
    for (const QString& path : {fifo, zero, dir.path(), dangling, QString()}) {
        EXPECT_FALSE(FileExists(path)) << path.toStdString();
        try {
            ReadFileBytes(path, 1 << 20);
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + path);
        }
    }
    EXPECT_TRUE(FileExists(regular));
    EXPECT_TRUE(FileExists(link));
    EXPECT_EQ(ReadFileBytes(link, 10), "0123456789");
    EXPECT_THROW(ReadFileBytes(regular, 9), EOutOfResources);
    // Files under /proc give their size as 0.
    ASSERT_EQ(QFileInfo("/proc/self/status").size(), 0);
    EXPECT_THROW(ReadFileBytes("/proc/self/status", 16), EOutOfResources);
    EXPECT_TRUE(ReadFileBytes("/proc/self/status", 1 << 20).startsWith("Name:"));

    // Asking for more than the file holds reserves no room for what it doesn't hold.
    TFileBytesReader reader(regular, qint64(4) << 30);
    EXPECT_EQ(reader.Head(qint64(2) << 30), "0123456789");
    EXPECT_LT(reader.Head(0).capacity(), 1 << 20);
}

// Bytes read into memory that held an earlier file's: the same bytes and the same errors as into fresh memory,
// nothing left over from before, and a storage that another holder shares stays as that holder had it.
TEST(ReadFileBytes, IntoHandedBackMemoryReadsTheSameAsIntoFreshMemory) {
    QTemporaryDir dir;
    const OddFiles odd(dir);
    const QString &fifo = odd.fifo, &zero = odd.zero, &shortFile = odd.regular, &link = odd.link;
    const QString longFile = dir.path() + "/long.bmp";
    WriteFileBytes(longFile, QByteArray(100000, 'x'));
    const QString empty = dir.path() + "/empty.bmp";
    WriteFileBytes(empty, QByteArray());

    // What was read, or the class and message of the error raised.
    const auto outcome = [](const std::function<QByteArray()>& read) -> std::pair<QByteArray, QString> {
        try {
            return {read(), QString()};
        } catch (const Exception& e) {
            return {QByteArray(), QString::fromLatin1(typeid(e).name()) + ": " + e.Message()};
        }
    };
    const Deadline deadline(20);
    const QString proc = "/proc/self/status";
    for (const QString& path : {shortFile, longFile, empty, link, proc, fifo, zero, dir.path(), QString()}) {
        for (const qint64 limit : {qint64(9), qint64(10), qint64(16), qint64(1) << 20}) {
            SCOPED_TRACE(path.toStdString() + ", at most " + std::to_string(limit));
            const auto fresh = outcome([&] { return ReadFileBytes(path, limit); });
            // Memory that held a longer file, as the reader hands it back: truncated, not freed.
            QByteArray before = ReadFileBytes(longFile, 1 << 20);
            const char* memory = before.constData();
            QByteArray reused;
            const auto again = outcome([&] { return reused = ReadFileBytes(path, limit, std::move(before)); });
            if (path == proc) {
                // Its own status changes from read to read; its first line does not.
                EXPECT_EQ(fresh.first.left(5), again.first.left(5));
                EXPECT_EQ(fresh.second, again.second);
            } else {
                EXPECT_EQ(fresh, again);
            }
            if (again.second.isEmpty()) EXPECT_EQ(reused.constData(), memory) << "the memory handed back is read into";
        }
    }

    QByteArray kept = ReadFileBytes(longFile, 1 << 20);
    const QByteArray shared = kept;
    EXPECT_EQ(ReadFileBytes(shortFile, 100, kept), "0123456789");
    EXPECT_EQ(shared, QByteArray(100000, 'x'));
    EXPECT_EQ(kept, QByteArray(100000, 'x'));
}

namespace {

// Bytes this process has read from files so far, or -1 where the system does not tell.
qint64 BytesReadSoFar() {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file of size bytes that starts with head; the rest is a hole that takes no disk.
QString SparseFile(const QString& path, const QByteArray& head, qint64 size) {
    WriteFileBytes(path, head);
    EXPECT_TRUE(QFile::resize(path, size));
    return path;
}

}  // namespace

// The picture readers look at a file's first bytes before they read on: a file that is no picture, or whose
// declared size its bytes cannot hold, is refused after a few kilobytes however large it is, and a picture
// followed by junk is read only as far as its pixels go.
TEST(PictureFileReads, HeadersAreJudgedBeforeTheRestIsRead) {
    QTemporaryDir dir;
    const qint64 GiB = qint64(1) << 30;
    TBitmap twoByTwo(2, 2);
    twoByTwo.Canvas().SetPixel(1, 1, clBlue);
    // An RLE8 picture of 2 x 1 pixels in palette colour 1, then the end of the picture.
    QByteArray rle("BM");
    const auto put = [&rle](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) rle += char((v >> (8 * i)) & 0xFF);
    };
    put(0, 4), put(0, 4), put(14 + 40 + 8, 4), put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(8, 2), put(1, 4);
    put(0, 4), put(0, 4), put(0, 4), put(2, 4), put(0, 4), put(0x000000FF, 4), put(0x00FF0000, 4);
    rle += QByteArray("\x02\x01\x00\x01", 4);
    // The same picture without its end, then 16 MiB of steps that move nothing: a valid stream of no use.
    const QByteArray steps = rle.left(rle.size() - 2) + QByteArray("\x00\x02\x00\x00", 4).repeated(4 << 20);
    WriteFileBytes(dir.filePath("steps.bmp"), steps);
    TJPEGImage jpeg;
    jpeg.Assign(twoByTwo);
    jpeg.Compress();
    QByteArray declaresHuge = jpeg.Data();
    const qsizetype sof = declaresHuge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    declaresHuge[sof + 5] = char(18000 >> 8), declaresHuge[sof + 6] = char(18000 & 0xFF);
    declaresHuge[sof + 7] = char(18000 >> 8), declaresHuge[sof + 8] = char(18000 & 0xFF);
    // 16000 x 16000 at 24 bits is 768 MB of rows, in a file of 100 MB.
    QByteArray manyRows = twoByTwo.SaveToBytes().left(54);
    for (int at : {18, 22}) manyRows[at] = char(16000 & 0xFF), manyRows[at + 1] = char(16000 >> 8);
    QByteArray tooLarge = declaresHuge;
    tooLarge[sof + 5] = char(0xEA), tooLarge[sof + 6] = char(0x60);  // 60000 x 18000
    tooLarge = tooLarge.left(tooLarge.size() - 2);

    enum Outcome { Loads, Invalid, OutOfResources };
    const struct {
        const char* name;
        QString path;
        Outcome outcome;
    } cases[] = {
        {"2 GiB of nothing named .bmp", SparseFile(dir.filePath("hole.bmp"), "", 2 * GiB), Invalid},
        {"1 GiB of nothing named .jpg", SparseFile(dir.filePath("hole.jpg"), "", GiB), Invalid},
        {"a picture followed by 1 GiB", SparseFile(dir.filePath("tail.bmp"), twoByTwo.SaveToBytes(), GiB), Loads},
        {"run-length picture followed by 1 GiB", SparseFile(dir.filePath("rle.bmp"), rle, GiB), Loads},
        {"run-length picture followed by 16 MiB of steps that move nothing", dir.filePath("steps.bmp"), Loads},
        {"BMP header declaring more rows than the file", SparseFile(dir.filePath("rows.bmp"), manyRows, 100 << 20), Invalid},
        {"JPEG of a few bytes declaring 18000 x 18000", SparseFile(dir.filePath("huge.jpg"), declaresHuge, declaresHuge.size()), Invalid},
        {"JPEG declaring 60000 x 18000 followed by 1 GiB", SparseFile(dir.filePath("large.jpg"), tooLarge, GiB), OutOfResources},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = BytesReadSoFar();
        TBitmap bitmap;
        try {
            if (c.path.endsWith(".jpg")) {
                TJPEGImage file;
                file.LoadFromFile(c.path);
                file.AssignTo(bitmap);
            } else {
                bitmap.LoadFromFile(c.path);
            }
            EXPECT_EQ(c.outcome, Loads);
        } catch (const EInvalidGraphic&) {
            EXPECT_EQ(c.outcome, Invalid);
        } catch (const EOutOfResources&) {
            EXPECT_EQ(c.outcome, OutOfResources);
        }
        if (c.outcome == Loads) EXPECT_EQ(bitmap.Width(), 2);
        if (before >= 0) EXPECT_LT(BytesReadSoFar() - before, 1 << 20);
    }

    // The header probe alone does not wait for a writer either.
    const QString fifo = dir.filePath("pipe.bmp");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const Deadline deadline(20);
    EXPECT_THROW(BmpBitCount(fifo), EFOpenError);
}
