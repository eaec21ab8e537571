/*
 * Exercises the album reader: the position list of picture names, the password record, the
 * thumbnail reader that fills an image list and a list view, and the full-picture reader. Each
 * AlbumTest writes a compound file into a temporary folder through Save or SaveBytes, then calls
 * SSPHasPassword, SSPCheckPassword, SSPReadSmallImages or SSPReadLargeImage on that path.
 * SSPReadSmallImages also rewrites the list SSPImageFileList() returns, whose names later
 * SSPReadLargeImage calls use, so tests compare that list, the view and the image list together
 * through Shown. Failures are checked for their exception type and for leaving earlier state
 * unchanged.
 */
#include "CompoundFileTest.h"
#include "TestPictures.h"
#include "UnitStructureStorageFile.h"

#include "AlbumBuilder.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Image.h"
#include "ImageList.h"
#include "Jpeg.h"
#include "ListView.h"
#include "StructuredStorage.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <glib.h>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class AlbumTest : public CompoundFileTest {
protected:
    // Passes album.ssp to CompoundFileTest; tests that save more than one file give each its own
    // name.
    AlbumTest() : CompoundFileTest(QStringLiteral("album.ssp")) {}
};

// The text of the EOleSysError that f raises, or a marker when it raises none.
QString OleErrorOf(const std::function<void()>& f) {
    // Only EOleSysError is caught; any other exception passes out to the test and fails it instead
    // of being compared against the marker.
    try {
        f();
    } catch (const EOleSysError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EOleSysError>");
}

// Colours within the rounding of JPEG compression.
bool Near(TColor a, TColor b) {
    // Each of the red, green and blue channels may differ by at most 4: RGB(0,0,255) against
    // RGB(3,0,252) passes, against RGB(0,0,250) it fails.
    return std::abs(GetRValue(a) - GetRValue(b)) <= 4 && std::abs(GetGValue(a) - GetGValue(b)) <= 4 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 4;
}

// Goes through QImage so the result can be compared with TColor constants such as clRed.
TColor PixelOf(const QPixmap& pixmap, int x, int y) { return FromQColor(pixmap.toImage().pixelColor(x, y)); }

// What the three thumbnail lists show, in a form tests can compare.
struct Shown {
    QString fileName;
    QStringList names;
    QStringList captions;
    std::vector<int> imageIndexes;
    std::vector<TColor> tileCentres;

    // The defaulted comparison checks every field, so one EXPECT_EQ catches a change in the path
    // or in any of the three lists.
    bool operator==(const Shown&) const = default;
};

// The thumbnail lists Lumora's browse window passes to the reader.
struct ThumbnailLists {
    // 80 by 80 is the tile size: a smaller thumbnail makes the reader raise, and a larger one is
    // scaled down into it.
    TImageList images{80, 80};
    TListView view;

    // The view draws its items from this image list, the same link the browse window makes.
    ThumbnailLists() { view.SetLargeImages(&images); }

    // Names and the path come from the shared album list, captions and image indexes from the
    // view, and each tile is sampled at its centre, 40,40, so one colour stands for each picture.
    Shown Now() const {
        Shown shown;
        const TSSPImageFileList& list = SSPImageFileList();
        shown.fileName = list.FileName();
        for (int i = 0; i < list.Count(); ++i) shown.names << list.Get(i);
        for (int i = 0; i < view.Count(); ++i) {
            shown.captions << view.Caption(i);
            shown.imageIndexes.push_back(view.ImageIndex(i));
        }
        for (int i = 0; i < images.Count(); ++i) shown.tileCentres.push_back(PixelOf(images.Pixmap(i), 40, 40));
        return shown;
    }
};

}  // namespace

// ---- The album list ----

TEST(SSPImageFileListTest, MovesAroundTheListInBothDirections) {
    TSSPImageFileList list;
    // A new list has no position; -1 means none.
    EXPECT_EQ(list.ItemIndex(), -1);
    list.Add(QStringLiteral("a.jpg"));
    list.Add(QStringLiteral("b.bmp"));
    list.Add(QStringLiteral("c.jpg"));
    EXPECT_EQ(list.ItemIndex(), -1) << "adding keeps the position";

    // Next from -1 lands on index 0 rather than raising.
    EXPECT_EQ(list.Next(), "a.jpg") << "from none to the first";
    // Prior wraps from index 0 to the last index, 2 here, and Next then wraps from 2 back to 0.
    EXPECT_EQ(list.Prior(), "c.jpg") << "from the first to the last";
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(list.Next(), "a.jpg") << "from the last to the first";
    EXPECT_EQ(list.Next(), "b.bmp");
    EXPECT_EQ(list.CurrentName(), "b.bmp");
    EXPECT_EQ(list.Prior(), "a.jpg");

    // With a single name, Next and Prior both wrap onto the same index 0.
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
        // Reading the current name checks the stored index against Count, which is 1 here, and
        // raises with the index in the text.
        list.CurrentName();
        ADD_FAILURE() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (7)");
    }
    // Clear empties the names and resets the position to -1 but keeps the album path, so Next on
    // the now empty list raises.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "/albums/x.ssp");
    EXPECT_THROW(list.Next(), EStringListError);
}

// ---- The password record ----

TEST_F(AlbumTest, PasswordRecordIsTrimmedAndCutToTwelveBytes) {
    // Each case writes the raw bytes of a password record and lists typed values with whether
    // SSPCheckPassword accepts them. The record is cut to its first twelve bytes and then trimmed
    // of blanks, tabs and NULs at both ends, and the typed value is encoded, cut and trimmed the
    // same way. The NoPassWord marker counts only when it matches exactly, letter case included.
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
    // Worked case: "   NoPassWord" has thirteen bytes, is cut to "   NoPassWor" and trimmed to
    // NoPassWor, which is not the marker, so the album has that password and a typed NoPassWord of
    // ten bytes no longer matches. Seven GBK characters take fourteen bytes, so only the first six
    // count and any seventh is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Save(AlbumBuilder(c.record));
        EXPECT_EQ(SSPHasPassword(path), c.hasPassword);
        for (const auto& [typed, accepted] : c.typed) EXPECT_EQ(SSPCheckPassword(path, typed), accepted) << typed.toStdString();
    }
}

// The storage and stream names are written in capitals and are still found, so the lookup of both
// ignores letter case.
TEST_F(AlbumTest, PasswordRecordNamesIgnoreLetterCase) {
    CompoundFileBuilder album;
    album.Stream({"PASSWORD", "passwordvalue"}, "Secret");
    const QString path = Save(album);
    EXPECT_TRUE(SSPHasPassword(path));
    EXPECT_TRUE(SSPCheckPassword(path, QStringLiteral("Secret")));
}

TEST_F(AlbumTest, MissingPasswordRecordOrUnreadableAlbumRaises) {
    // Three albums of the wrong shape: no PassWord storage, the storage without the record stream,
    // and PassWord written as a stream instead of a storage.
    CompoundFileBuilder noStorage;
    noStorage.Storage({"SmallImage"});
    CompoundFileBuilder noStream;
    noStream.Stream({"PassWord", "Other"}, "NoPassWord");
    CompoundFileBuilder streamNotStorage;
    streamNotStorage.Stream({"PassWord"}, "NoPassWord");
    const QByteArray good = AlbumBuilder().Bytes();
    QByteArray overwritten = good;
    // Replacing the first 512 bytes destroys the compound file header while the file keeps its
    // size.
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
    // Both calls must raise EOleSysError for every path, including one that does not exist.
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_NE(OleErrorOf([&] { SSPHasPassword(path); }), "<no EOleSysError>");
        EXPECT_NE(OleErrorOf([&] { SSPCheckPassword(path, QString()); }), "<no EOleSysError>");
    }
    // Only the missing-storage case has its exact text checked: the quoted storage name followed
    // by the full path.
    EXPECT_EQ(OleErrorOf([&] { SSPHasPassword(paths[0]); }), QStringLiteral("\"PassWord\" not found in %1").arg(paths[0]));
}

// Every message that Qt or GLib (libgsf) logs while it lives.
class LogRecorder {
public:
    // The Qt handler takes no user pointer, so both handlers reach the recorder through the static
    // instance; a second live recorder would take it over.
    LogRecorder() {
        instance = this;
        previousQt_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            instance->texts << text;
        });
        // Only messages that reach GLib's default handler are caught; a log domain with its own
        // handler bypasses this one.
        previousGlib_ = g_log_set_default_handler(
            [](const gchar*, GLogLevelFlags, const gchar* text, gpointer) { instance->texts << QString::fromUtf8(text); },
            nullptr);
    }
    // Puts back the handlers installed before, so later tests log as usual.
    ~LogRecorder() {
        qInstallMessageHandler(previousQt_);
        g_log_set_default_handler(previousGlib_, nullptr);
        instance = nullptr;
    }
    QStringList texts;

private:
    static inline LogRecorder* instance = nullptr;
    QtMessageHandler previousQt_;
    GLogFunc previousGlib_;
};

// A wrong password against a good album and a check against an album cut to a third of its bytes
// must neither log the typed text nor put it into the exception message.
TEST_F(AlbumTest, TypedPasswordNeverReachesTheLogOrAnErrorText) {
    const QString typed = QStringLiteral("TopSecret1");
    const QString good = Save(AlbumBuilder("Other"), QStringLiteral("good.ssp"));
    const QByteArray bytes = AlbumBuilder("Other").Bytes();
    const QString cut = SaveBytes(bytes.left(bytes.size() / 3), QStringLiteral("cut.ssp"));
    // The recorder starts after the albums are written, so only the two checks below are recorded.
    LogRecorder log;
    EXPECT_FALSE(SSPCheckPassword(good, typed));
    const QString error = OleErrorOf([&] { SSPCheckPassword(cut, typed); });
    EXPECT_NE(error, "<no EOleSysError>");
    EXPECT_FALSE(error.contains(typed));
    for (const QString& text : log.texts) EXPECT_FALSE(text.contains(typed)) << text.toStdString();
}

TEST_F(AlbumTest, ReadOnlyAlbumOpens) {
    const QString path = Save(AlbumBuilder("Secret"));
    // Read-only for everyone, so opening the album must not ask for write access.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(SSPHasPassword(path));
    EXPECT_TRUE(SSPCheckPassword(path, QStringLiteral("Secret")));
}

// ---- Thumbnails ----

TEST_F(AlbumTest, ThumbnailsComeInTheAlbumsOrderWithCaptionsAndTiles) {
    AlbumBuilder album;
    album.Picture(QStringLiteral("c.jpg"), SolidBmp(80, 80, clBlue), SolidJpeg(8, 8, clBlue));
    album.Storage({"SmallImage", "B_dir"});  // a storage between two streams
    // x.bmp sits inside the sub-storage B_dir and is not listed: only streams directly under
    // SmallImage become entries.
    album.Stream({"SmallImage", "B_dir", "x.bmp"}, SolidBmp(80, 80, clWhite));
    album.Picture(QStringLiteral("A.bmp"), SolidBmp(80, 80, clRed), SolidBmp(8, 8, clRed));
    album.Picture(QStringLiteral("风景.JPG"), SolidBmp(80, 80, clLime), SolidJpeg(8, 8, clLime));
    // The full picture is not a real GIF, yet the thumbnail still gets a tile, since only the BMP
    // thumbnail is read here.
    album.Picture(QStringLiteral("dd.gif"), SolidBmp(80, 80, clSilver), "GIF89a");
    const QString path = Save(album);

    ThumbnailLists lists;
    // A position set before the read is reset to -1 by it.
    SSPImageFileList().SetItemIndex(3);
    SSPReadSmallImages(path, lists.images, lists.view);

    // The compound file's own order (names by length, then by their upper-case letters), not the writer's.
    const QStringList order{"A.bmp", "c.jpg", "dd.gif", "风景.JPG"};
    QStringList listed;
    // Reads the order back from the file itself, so the expectation does not rest on the order the
    // builder wrote.
    for (const auto& e : TStorage::OpenFile(path).OpenStorage(QStringLiteral("SmallImage")).Elements())
        if (e.Type == TStorageElementType::Stream) listed << e.Name;
    ASSERT_EQ(listed, order);

    const Shown shown = lists.Now();
    EXPECT_EQ(shown.fileName, path);
    EXPECT_EQ(shown.names, order);
    EXPECT_EQ(shown.captions, order);
    EXPECT_EQ(shown.imageIndexes, std::vector<int>({0, 1, 2, 3}));
    // Tile colours follow the same order, so each thumbnail went to its own index: red for A.bmp,
    // blue for c.jpg, silver for dd.gif and lime for the last.
    EXPECT_EQ(shown.tileCentres, std::vector<TColor>({clRed, clBlue, clSilver, clLime}));
    EXPECT_EQ(SSPImageFileList().ItemIndex(), -1);
    // The read leaves nothing selected.
    EXPECT_EQ(lists.view.selectedItems().size(), 0);
}

TEST_F(AlbumTest, LargerThumbnailIsScaledIntoOneTile) {
    AlbumBuilder album;
    // 160 by 80 is halved to 80 by 40 and set in the middle of the tile, rows 20 to 59, leaving
    // button-face colour above and below.
    album.Picture(QStringLiteral("wide.bmp"), SolidBmp(160, 80, clBlue), SolidBmp(8, 8, clBlue));
    // 90 by 300 is scaled by 80/300 to 24 by 80 and centred at columns 28 to 51, so column 5 shows
    // the background.
    album.Picture(QStringLiteral("tall.bmp"), SolidBmp(90, 300, clRed), SolidBmp(8, 8, clRed));
    ThumbnailLists lists;
    SSPReadSmallImages(Save(album), lists.images, lists.view);

    ASSERT_EQ(lists.images.Count(), 2);
    EXPECT_EQ(lists.view.Count(), 2);
    // Both names have eight characters, so upper-case order, TALL before WIDE, puts tall.bmp at
    // index 0.
    const QPixmap& tall = lists.images.Pixmap(0);
    const QPixmap& wide = lists.images.Pixmap(1);
    EXPECT_EQ(wide.size(), QSize(80, 80));
    EXPECT_EQ(PixelOf(wide, 0, 40), clBlue);
    EXPECT_EQ(PixelOf(wide, 79, 40), clBlue);
    EXPECT_EQ(PixelOf(wide, 40, 5), clBtnFace) << "the 80 x 40 picture is centred on the tile";
    EXPECT_EQ(PixelOf(wide, 40, 74), clBtnFace);
    EXPECT_EQ(PixelOf(tall, 40, 0), clRed);
    EXPECT_EQ(PixelOf(tall, 40, 79), clRed);
    EXPECT_EQ(PixelOf(tall, 5, 40), clBtnFace);
}

TEST_F(AlbumTest, EmptyAlbumEmptiesTheListsAndKeepsItsPath) {
    ThumbnailLists lists;
    AlbumBuilder first;
    first.Picture(QStringLiteral("a.bmp"), SolidBmp(80, 80, clRed), SolidBmp(8, 8, clRed));
    SSPReadSmallImages(Save(first, QStringLiteral("first.ssp")), lists.images, lists.view);
    ASSERT_EQ(lists.view.Count(), 1);

    const QString empty = Save(AlbumBuilder(), QStringLiteral("empty.ssp"));
    // An album with no pictures clears the names, captions, indexes and tiles, while the path
    // becomes the new album's.
    SSPReadSmallImages(empty, lists.images, lists.view);
    Shown expected;
    expected.fileName = empty;
    // A default Shown has only empty lists, so nothing but the path may be set.
    EXPECT_EQ(lists.Now(), expected);
}

// Each bad album is read over the good one, and all three lists must still show the good album
// afterwards, even when the read fails after some tiles were already taken.
TEST_F(AlbumTest, FailedReadLeavesAllThreeListsAsTheyWere) {
    ThumbnailLists lists;
    AlbumBuilder good;
    good.Picture(QStringLiteral("a.bmp"), SolidBmp(80, 80, clRed), SolidBmp(8, 8, clRed));
    good.Picture(QStringLiteral("b.bmp"), SolidBmp(80, 80, clBlue), SolidBmp(8, 8, clBlue));
    const QString goodPath = Save(good, QStringLiteral("good.ssp"));
    SSPReadSmallImages(goodPath, lists.images, lists.view);
    const Shown before = lists.Now();
    ASSERT_EQ(before.names.size(), 2);

    AlbumBuilder small;  // the third thumbnail is smaller than a tile
    small.Picture(QStringLiteral("a.bmp"), SolidBmp(80, 80, clLime), {});
    small.Picture(QStringLiteral("b.bmp"), SolidBmp(80, 80, clLime), {});
    // In file order a.bmp, b.bmp, cc.bmp, ddd.bmp, so two thumbnails are read before the 40 by 40
    // one of cc.bmp raises Invalid image size.
    small.Picture(QStringLiteral("cc.bmp"), SolidBmp(40, 40, clLime), {});
    small.Picture(QStringLiteral("ddd.bmp"), SolidBmp(80, 80, clLime), {});
    AlbumBuilder notBmp;
    // A JPEG where a BMP thumbnail is expected; the case only requires some platform::Exception.
    notBmp.Picture(QStringLiteral("a.jpg"), SolidJpeg(80, 80, clLime), {});
    CompoundFileBuilder noSmallImage;
    noSmallImage.Stream({"PassWord", "PassWordValue"}, "NoPassWord");
    // A 200 by 200 thumbnail makes the file large enough that keeping the first and last 512 bytes
    // and overwriting everything between leaves a good header over meaningless sectors.
    QByteArray big = AlbumBuilder().Picture(QStringLiteral("a.bmp"), SolidBmp(200, 200, clLime), {}).Bytes();
    QByteArray overwritten = big;
    overwritten.replace(512, overwritten.size() - 1024, QByteArray(overwritten.size() - 1024, '\xA5'));

    const struct {
        QString path;
        const char* error;
    } cases[] = {
        {Save(small, QStringLiteral("small.ssp")), "Invalid image size"},
        {Save(notBmp, QStringLiteral("notbmp.ssp")), nullptr},
        {Save(noSmallImage, QStringLiteral("nosmall.ssp")), nullptr},
        {SaveBytes("Not an album, only text.\n", QStringLiteral("text.ssp")), nullptr},
        {SaveBytes(big.left(big.size() / 2), QStringLiteral("truncated.ssp")), nullptr},
        {SaveBytes(overwritten, QStringLiteral("overwritten.ssp")), nullptr},
        {dir_.filePath(QStringLiteral("missing.ssp")), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            SSPReadSmallImages(c.path, lists.images, lists.view);
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception& e) {
            // A null error accepts any platform::Exception; an exception of another type escapes
            // and fails the test.
            if (c.error) {
                EXPECT_EQ(e.Message(), c.error);
            }
        }
        EXPECT_EQ(lists.Now(), before);
    }
}

TEST_F(AlbumTest, ReadOnlyAlbumShowsItsThumbnails) {
    AlbumBuilder album;
    album.Picture(QStringLiteral("a.bmp"), SolidBmp(80, 80, clRed), SolidBmp(8, 8, clRed));
    const QString path = Save(album);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ThumbnailLists lists;
    // Both readers must open a file without write permission.
    SSPReadSmallImages(path, lists.images, lists.view);
    EXPECT_EQ(lists.Now().captions, QStringList{"a.bmp"});
    TImage image;
    SSPReadLargeImage(path, QStringLiteral("a.bmp"), image);
    // Width 8 is the full picture's, not the 80-wide thumbnail's.
    EXPECT_EQ(image.Picture().Width(), 8);
}

// ---- Full pictures ----

TEST_F(AlbumTest, FullPictureLoadsByItsExtension) {
    AlbumBuilder album;
    album.Picture(QStringLiteral("a.bmp"), SolidBmp(80, 80, clRed), SolidBmp(30, 20, clRed));
    // Stored as B.BMP and asked for below as b.bmp, so the name lookup ignores case; the extension
    // check does too, as c.JPG shows.
    album.Picture(QStringLiteral("B.BMP"), SolidBmp(80, 80, clRed), SolidBmp(31, 21, clRed));
    album.Picture(QStringLiteral("c.JPG"), SolidBmp(80, 80, clBlue), SolidJpeg(40, 24, clBlue));
    album.Picture(QStringLiteral("d.jpeg"), SolidBmp(80, 80, clLime), SolidJpeg(16, 48, clLime));
    // A .gif and a name with no extension are not loaded: the call returns without error and the
    // picture keeps its 5 by 5 placeholder.
    album.Picture(QStringLiteral("e.gif"), SolidBmp(80, 80, clLime), "GIF89a");
    album.Picture(QStringLiteral("f"), SolidBmp(80, 80, clLime), SolidBmp(8, 8, clLime));
    album.Picture(QStringLiteral("图片.jpg"), SolidBmp(80, 80, clLime), SolidJpeg(24, 16, clRed));
    const QString path = Save(album);

    const struct {
        const char* name;
        QSize size;  // empty: nothing loaded
        TColor colour;
    } cases[] = {
        {"a.bmp", {30, 20}, clRed},  {"b.bmp", {31, 21}, clRed},   {"c.JPG", {40, 24}, clBlue},
        {"d.jpeg", {16, 48}, clLime}, {"e.gif", {}, 0},            {"f", {}, 0},
        {"图片.jpg", {24, 16}, clRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImage image;
        // The 5 by 5 placeholder shows whether the call replaced the picture.
        image.SetPicture(TBitmap(5, 5));
        SSPReadLargeImage(path, QString::fromUtf8(c.name), image);
        if (c.size.isEmpty()) {
            EXPECT_EQ(QSize(image.Picture().Width(), image.Picture().Height()), QSize(5, 5)) << "left as it was";
        } else {
            EXPECT_EQ(QSize(image.Picture().Width(), image.Picture().Height()), c.size);
            // The centre pixel, 20,12 for the 40 by 24 picture, is compared with Near because JPEG
            // changes colours slightly; the BMPs come out exact and pass as well.
            EXPECT_TRUE(Near(image.Picture().Canvas().Pixel(c.size.width() / 2, c.size.height() / 2), c.colour));
        }
    }
}

TEST_F(AlbumTest, ChineseNamesSurviveTheListAndNamesOutsideTheCodePageDoNot) {
    AlbumBuilder album;
    // 北京风景.jpg survives the code page the album names pass through, while 한 has no place in it and
    // becomes ?, which sorts first as the shorter name.
    album.Picture(QStringLiteral("北京风景.jpg"), SolidBmp(80, 80, clBlue), SolidJpeg(12, 10, clBlue));
    album.Picture(QStringLiteral("한.jpg"), SolidBmp(80, 80, clRed), SolidJpeg(12, 10, clRed));
    const QString path = Save(album);
    ThumbnailLists lists;
    SSPReadSmallImages(path, lists.images, lists.view);
    ASSERT_EQ(lists.Now().captions, QStringList({"?.jpg", "北京风景.jpg"}));

    TImage image;
    SSPReadLargeImage(path, SSPImageFileList().Get(1), image);
    EXPECT_EQ(image.Picture().Width(), 12);
    // The list holds ?.jpg, which matches no stream, so the full-picture read raises EOleSysError
    // instead of finding 한.jpg.
    EXPECT_THROW(SSPReadLargeImage(path, SSPImageFileList().Get(0), image), EOleSysError);
}

TEST_F(AlbumTest, FullPictureFailuresRaiseAndLeaveThePicture) {
    QByteArray damagedJpeg = SolidJpeg(64, 64, clBlue);
    // Half of a valid JPEG, so the stream is found but cannot be decoded.
    damagedJpeg.truncate(damagedJpeg.size() / 2);
    AlbumBuilder album;
    album.Picture(QStringLiteral("cut.jpg"), SolidBmp(80, 80, clBlue), damagedJpeg);
    album.Picture(QStringLiteral("text.jpg"), SolidBmp(80, 80, clBlue), "not a JPEG file");
    album.Picture(QStringLiteral("text.bmp"), SolidBmp(80, 80, clBlue), "not a BMP file");
    // lost.gif raises EOleSysError although a .gif with a full picture loads nothing without
    // error, so the missing stream is found before the extension is looked at.
    album.Stream({"SmallImage", "lost.gif"}, SolidBmp(80, 80, clBlue));  // no full picture
    album.Stream({"SmallImage", "lost.jpg"}, SolidBmp(80, 80, clBlue));
    const QString path = Save(album);
    CompoundFileBuilder noLarge;
    noLarge.Stream({"SmallImage", "a.bmp"}, SolidBmp(80, 80, clBlue));
    const QString noLargePath = Save(noLarge, QStringLiteral("nolarge.ssp"));

    const struct {
        QString path;
        const char* name;
        bool ole;  // EOleSysError, else the picture classes' error
    } cases[] = {
        {path, "cut.jpg", false},      {path, "text.jpg", false},   {path, "text.bmp", false},
        {path, "lost.gif", true},      {path, "lost.jpg", true},    {noLargePath, "a.bmp", true},
        {dir_.filePath(QStringLiteral("missing.ssp")), "a.bmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TImage image;
        TBitmap before(7, 3);
        before.Canvas().SetPixel(1, 1, clRed);
        image.SetPicture(before);
        try {
            SSPReadLargeImage(c.path, QString::fromUtf8(c.name), image);
            ADD_FAILURE() << "no error";
        } catch (const EOleSysError&) {
            EXPECT_TRUE(c.ole);
        } catch (const EInvalidGraphic&) {
            EXPECT_FALSE(c.ole);
        }
        // Either kind of failure leaves the picture the same pixel for pixel, the red dot at 1,1
        // included.
        EXPECT_EQ(image.Picture().Image(), before.Image());
    }
}
