#include "UnitStructureStorageFile.h"

#include "AlbumBuilder.h"
#include "CodePage.h"
#include "Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class AlbumTest : public ::testing::Test {
protected:
    QString Save(const CompoundFileBuilder& album, const QString& name = QStringLiteral("album.ssp")) {
        const QString path = dir_.filePath(name);
        album.Save(path);
        return path;
    }
    QString SaveBytes(const QByteArray& bytes, const QString& name) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

// The text of the EOleSysError that f raises, or a marker when it raises none.
QString OleErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EOleSysError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EOleSysError>");
}

}  // namespace

// ---- The album list ----

TEST(SSPImageFileListTest, MovesAroundTheListInBothDirections) {
    TSSPImageFileList list;
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Add(QStringLiteral("a.jpg"));
    list.Add(QStringLiteral("b.bmp"));
    list.Add(QStringLiteral("c.jpg"));
    EXPECT_EQ(list.ItemIndex(), -1) << "adding keeps the position";

    EXPECT_EQ(list.Next(), "a.jpg") << "from none to the first";
    EXPECT_EQ(list.Prior(), "c.jpg") << "from the first to the last";
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(list.Next(), "a.jpg") << "from the last to the first";
    EXPECT_EQ(list.Next(), "b.bmp");
    EXPECT_EQ(list.CurrentName(), "b.bmp");
    EXPECT_EQ(list.Prior(), "a.jpg");

    TSSPImageFileList one;
    one.Add(QStringLiteral("only.jpg"));
    one.SetItemIndex(0);
    EXPECT_EQ(one.Next(), "only.jpg");
    EXPECT_EQ(one.ItemIndex(), 0);
    EXPECT_EQ(one.Prior(), "only.jpg");
    EXPECT_EQ(one.ItemIndex(), 0);
}

TEST(SSPImageFileListTest, ClearKeepsThePathAndPositionsOutsideTheListRaise) {
    TSSPImageFileList list;
    list.SetFileName(QStringLiteral("/albums/x.ssp"));
    list.Add(QStringLiteral("a.jpg"));
    list.SetItemIndex(7);  // stored unchecked
    EXPECT_EQ(list.ItemIndex(), 7);
    try {
        list.CurrentName();
        ADD_FAILURE() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (7)");
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "/albums/x.ssp");
    EXPECT_THROW(list.Next(), EStringListError);
}

// ---- The password record ----

TEST_F(AlbumTest, PasswordRecordIsTrimmedAndCutToTwelveBytes) {
    const struct {
        const char* what;
        QByteArray record;
        bool hasPassword;
        std::vector<std::pair<QString, bool>> typed;  // typed value, accepted
    } cases[] = {
        {"marker", "NoPassWord", false, {}},
        {"marker and blanks", "NoPassWord  ", false, {}},
        {"marker and NULs", QByteArray("NoPassWord\0\0", 12), false, {}},
        {"marker after a tab", "\tNoPassWord", false, {}},
        {"marker in small letters", "nopassword", true, {{"nopassword", true}, {"NoPassWord", false}}},
        {"empty record", "", true, {{"", true}, {"  ", true}, {"x", false}}},
        {"twelve blanks", "            ", true, {{"", true}, {" ", true}, {"NoPassWord", false}}},
        {"leading blank", " Secret", true, {{"Secret ", true}, {"secret", false}, {"Secre", false}}},
        {"fourteen letters", "abcdefghijklmn", true,
         {{"abcdefghijkl", true}, {"abcdefghijklXY", true}, {"abcdefghijk", false}, {"abcdefghijklmn", true}}},
        {"marker past the twelfth byte", "   NoPassWord", true, {{"NoPassWor", true}, {"NoPassWord", false}}},
        {"GBK characters", ToGbk(QStringLiteral("密码")), true,
         {{QStringLiteral("密码"), true}, {QStringLiteral("密"), false}, {QStringLiteral("密码 "), true}}},
        {"seven GBK characters", ToGbk(QStringLiteral("一二三四五六七")), true,
         {{QStringLiteral("一二三四五六"), true}, {QStringLiteral("一二三四五六八"), true}, {QStringLiteral("一二三四五"), false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Save(AlbumBuilder(c.record));
        EXPECT_EQ(SSPHasPassword(path), c.hasPassword);
        for (const auto& [typed, accepted] : c.typed) EXPECT_EQ(SSPCheckPassword(path, typed), accepted) << typed.toStdString();
    }
}

TEST_F(AlbumTest, PasswordRecordNamesIgnoreLetterCase) {
    CompoundFileBuilder album;
    album.Stream({"PASSWORD", "passwordvalue"}, "Secret");
    const QString path = Save(album);
    EXPECT_TRUE(SSPHasPassword(path));
    EXPECT_TRUE(SSPCheckPassword(path, QStringLiteral("Secret")));
}

TEST_F(AlbumTest, MissingPasswordRecordOrUnreadableAlbumRaises) {
    CompoundFileBuilder noStorage;
    noStorage.Storage({"SmallImage"});
    CompoundFileBuilder noStream;
    noStream.Stream({"PassWord", "Other"}, "NoPassWord");
    CompoundFileBuilder streamNotStorage;
    streamNotStorage.Stream({"PassWord"}, "NoPassWord");
    const QByteArray good = AlbumBuilder().Bytes();
    QByteArray overwritten = good;
    overwritten.replace(0, 512, QByteArray(512, '\xFF'));

    const QString paths[] = {
        Save(noStorage, QStringLiteral("nostorage.ssp")),
        Save(noStream, QStringLiteral("nostream.ssp")),
        Save(streamNotStorage, QStringLiteral("stream.ssp")),
        SaveBytes("This is a text file, not an album.\n", QStringLiteral("text.ssp")),
        SaveBytes(good.left(good.size() / 2), QStringLiteral("truncated.ssp")),
        SaveBytes(overwritten, QStringLiteral("overwritten.ssp")),
        dir_.filePath(QStringLiteral("missing.ssp")),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_NE(OleErrorOf([&] { SSPHasPassword(path); }), "<no EOleSysError>");
        EXPECT_NE(OleErrorOf([&] { SSPCheckPassword(path, QString()); }), "<no EOleSysError>");
    }
    EXPECT_EQ(OleErrorOf([&] { SSPHasPassword(paths[0]); }), QStringLiteral("\"PassWord\" not found in %1").arg(paths[0]));
}

TEST_F(AlbumTest, ReadOnlyAlbumOpens) {
    const QString path = Save(AlbumBuilder("Secret"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(SSPHasPassword(path));
    EXPECT_TRUE(SSPCheckPassword(path, QStringLiteral("Secret")));
}
