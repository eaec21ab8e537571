/*
 * Tests reading compound files through TStorage. Each test builds a file with CompoundFileBuilder,
 * saves it through the fixture, opens it with TStorage::OpenFile, and walks down with OpenStorage
 * and ReadStream. The checks cover listing order and element kinds, case-insensitive lookup, whole
 * and capped stream reads, error messages, and the descriptors the process holds on the file.
 * Errors are compared by the message of the EOleSysError that ErrorOf catches.
 */
#include "CompoundFileTest.h"
#include "StructuredStorage.h"

#include "CompoundFileBuilder.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class StructuredStorageTest : public CompoundFileTest {
protected:
    StructuredStorageTest() : CompoundFileTest(QStringLiteral("file.cfb")) {}
};

// Keeps the order of Elements(), so a comparison against a list checks the order as well as the
// names.
QStringList Names(const TStorage& storage) {
    QStringList names;
    for (const TStorageElement& e : storage.Elements()) names << e.Name;
    return names;
}

// Only EOleSysError is caught, so any other exception still fails the test. When nothing throws,
// the fixed text makes EXPECT_EQ print what happened instead of comparing against a blank.
QString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EOleSysError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EOleSysError>");
}

// The access mode of every descriptor this process holds on path.
std::vector<int> AccessModesOf(const QString& path) {
    std::vector<int> modes;
    // Each /proc/self/fd entry is a link to a resolved path, so the target is resolved too before
    // the two are compared.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget() != target) continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
        if (!info.open(QIODevice::ReadOnly)) continue;
        // The flags line of fdinfo holds octal, and O_ACCMODE keeps only the access bits. For
        // example, 02100000 & O_ACCMODE gives 0, which is O_RDONLY.
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:")) modes.push_back(int(line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE));
    }
    return modes;
}

}  // namespace

TEST_F(StructuredStorageTest, ListsElementsInTheFormatsOrderWithTheirKinds) {
    CompoundFileBuilder b;
    b.Stream({"Top", "Zz.gif"}, "1").Stream({"Top", "b.jpg"}, "2").Storage({"Top", "sub"});
    b.Stream({"Top", "aa.bmp"}, "3").Stream({"Top", "A.bmp"}, "4").Stream({"Top", "中文.jpg"}, "5");
    b.Stream({"Other"}, "x");
    const TStorage root = TStorage::OpenFile(Save(b));
    // Top comes before Other because three letters sort before five.
    EXPECT_EQ(Names(root), QStringList({"Top", "Other"}));

    // The format orders names by length, then by their upper-case letters; the insertion order is lost.
    const TStorage top = root.OpenStorage(QStringLiteral("Top"));
    // Traced: sub has 3 characters. A.bmp and b.jpg have 5, and A sorts before B. aa.bmp, Zz.gif
    // and 中文.jpg have 6, with AA, then ZZ, then 中, which sorts above Z.
    EXPECT_EQ(Names(top), QStringList({"sub", "A.bmp", "b.jpg", "aa.bmp", "Zz.gif", "中文.jpg"}));
    for (const TStorageElement& e : top.Elements()) {
        EXPECT_EQ(e.Type, e.Name == "sub" ? TStorageElementType::Storage : TStorageElementType::Stream) << e.Name.toStdString();
        // Index is the element's position in Elements().
        EXPECT_EQ(top.Elements()[size_t(e.Index)].Name, e.Name);
    }
    EXPECT_TRUE(top.OpenStorage(QStringLiteral("sub")).Elements().empty());
    EXPECT_EQ(top.ReadStream(QStringLiteral("中文.jpg")), "5");
}

TEST_F(StructuredStorageTest, FindsStoragesAndStreamsIgnoringCase) {
    CompoundFileBuilder b;
    b.Stream({"PassWord", "PassWordValue"}, "secret");
    const TStorage root = TStorage::OpenFile(Save(b));
    ASSERT_NE(root.Find(QStringLiteral("PASSWORD")), nullptr);
    EXPECT_EQ(root.Find(QStringLiteral("password"))->Name, "PassWord");
    EXPECT_EQ(root.Find(QStringLiteral("PassWor")), nullptr);
    EXPECT_EQ(root.OpenStorage(QStringLiteral("password")).ReadStream(QStringLiteral("PASSWORDVALUE")), "secret");
}

TEST_F(StructuredStorageTest, ReadsWholeStreamsOrTheirFirstBytes) {
    QByteArray big(300 * 1024 + 17, '\0');  // big blocks and more than one read chunk
    // Bytes that change from one position to the next let a block read from the wrong place show
    // up in the comparison.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
    CompoundFileBuilder b;
    b.Stream({"big"}, big).Stream({"small"}, "0123456789ABCDEF").Stream({"empty"}, "");
    const TStorage root = TStorage::OpenFile(Save(b));
    EXPECT_EQ(root.ReadStream(QStringLiteral("big")), big);
    // The second argument caps the bytes read: 12 gives the first 12, a cap past the 16 bytes
    // gives them all, and 0 gives nothing.
    EXPECT_EQ(root.ReadStream(QStringLiteral("small"), 12), "0123456789AB");
    EXPECT_EQ(root.ReadStream(QStringLiteral("small"), 100), "0123456789ABCDEF");
    EXPECT_EQ(root.ReadStream(QStringLiteral("small"), 0), "");
    EXPECT_EQ(root.ReadStream(QStringLiteral("empty")), "");
}

TEST_F(StructuredStorageTest, MissingOrMistypedElementsRaiseWithTheirNames) {
    CompoundFileBuilder b;
    b.Stream({"Store", "data"}, "x");
    const QString path = Save(b, QStringLiteral("a.cfb"));
    const TStorage root = TStorage::OpenFile(path);
    const TStorage store = root.OpenStorage(QStringLiteral("Store"));

    EXPECT_EQ(ErrorOf([&] { root.OpenStorage(QStringLiteral("Nothing")); }),
              QStringLiteral("\"Nothing\" not found in %1").arg(path));
    EXPECT_EQ(ErrorOf([&] { store.ReadStream(QStringLiteral("other")); }),
              QStringLiteral("\"other\" not found in %1/Store").arg(path));
    // The lookup ignores case, but the message names the element as stored, "Store" rather than
    // "store".
    EXPECT_EQ(ErrorOf([&] { root.ReadStream(QStringLiteral("store")); }),
              QStringLiteral("\"Store\" in %1 is not a stream").arg(path));
    EXPECT_EQ(ErrorOf([&] { store.OpenStorage(QStringLiteral("DATA")); }),
              QStringLiteral("\"data\" in %1/Store is not a storage").arg(path));
}

TEST_F(StructuredStorageTest, FilesThatAreNotCompoundFilesRaise) {
    CompoundFileBuilder b;
    b.Stream({"Store", "data"}, QByteArray(10000, 'x'));
    const QByteArray good = b.Bytes();

    const struct {
        QString path;
        QString start;
    } cases[] = {
        {dir_.filePath(QStringLiteral("missing.cfb")), QStringLiteral("Cannot open %1: ")},
        {SaveBytes("just some text\n", QStringLiteral("text.cfb")), QStringLiteral("%1 is not a valid compound file: ")},
        {SaveBytes({}, QStringLiteral("empty.cfb")), QStringLiteral("%1 is not a valid compound file: ")},
        {dir_.path(), QStringLiteral("%1 is not a valid compound file: ")},
    };
    for (const auto& c : cases) {
        const QString error = ErrorOf([&] { TStorage::OpenFile(c.path); });
        // Only the start is compared, since the rest of the message carries the system's own
        // reason.
        EXPECT_TRUE(error.startsWith(c.start.arg(c.path))) << error.toStdString();
    }

    // Cut off after the header: the directory is gone.
    const QString cut = SaveBytes(good.left(600), QStringLiteral("cut.cfb"));
    // The failure may come at opening, at the storage or at the stream, so all three steps run in
    // one call and any EOleSysError passes.
    EXPECT_NE(ErrorOf([&] { TStorage::OpenFile(cut).OpenStorage(QStringLiteral("Store")).ReadStream(QStringLiteral("data")); }),
              "<no EOleSysError>");
}

TEST_F(StructuredStorageTest, OpensReadOnlyFilesAndNeverAsksForWriting) {
    CompoundFileBuilder b;
    b.Stream({"data"}, "x");
    const QString path = Save(b);
    // Read permission only, for owner, group and others.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        const TStorage root = TStorage::OpenFile(path);
        EXPECT_EQ(root.ReadStream(QStringLiteral("data")), "x");
        // Checked on the descriptor too, since a test run as root may write whatever the permissions say.
        const std::vector<int> modes = AccessModesOf(path);
        // Asserted, so that an empty list cannot pass the loop below without checking anything.
        ASSERT_FALSE(modes.empty());
        for (int mode : modes) EXPECT_EQ(mode, O_RDONLY);
    }
    // Checked after the scope ends, so that destroying the last TStorage must close every
    // descriptor it opened.
    EXPECT_TRUE(AccessModesOf(path).empty()) << "the file stays open after the storage is gone";
}

TEST_F(StructuredStorageTest, SubStorageOutlivesItsRoot) {
    CompoundFileBuilder b;
    b.Stream({"Store", "data"}, "kept");
    std::optional<TStorage> store;
    {
        const TStorage root = TStorage::OpenFile(Save(b));
        // The copy outlives root, so the read below shows that a sub-storage keeps the opened file
        // usable on its own.
        store.emplace(root.OpenStorage(QStringLiteral("Store")));
    }
    EXPECT_EQ(store->ReadStream(QStringLiteral("data")), "kept");
}
