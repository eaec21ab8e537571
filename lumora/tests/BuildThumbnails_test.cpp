/*
 * Tests the browse window's thumbnail build through OpenFolder. Each test writes pictures and
 * other files into a temporary folder, opens it in a shown TFormBrowse, then checks several
 * things: the tiles in ImageList1, the items in ListView1 and ListView2, the global ImageFileList,
 * the status bar and the error boxes that ScriptedMessages records in place of showing them.
 * Before each test the fixture creates the form and stores it in the global FormBrowse. The tests
 * cover damaged and mislabelled files, reopening, opening another folder from inside an error box,
 * a box that throws, how often items are laid out, and memory after a very large picture.
 */
#include "Application.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "Jpeg.h"
#include "LayoutCounter.h"
#include "QtPrinters.h"
#include "TestPictures.h"
#include "UnitFormBrowse.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

void SaveJpeg(const TBitmap& picture, const QString& path) {
    TJPEGImage jpeg;
    jpeg.Assign(picture);
    jpeg.SaveToFile(path);
}

// The exact box text expected for a file the build cannot read; the path sits inside it and "\r"
// separates the two sentences.
QString ErrorText(const QString& path) {
    return "读取文件：" + path + "时发生错误！\r该文件不是标准格式的文件，或者该文件已经被损坏！";
}

// JPEG compression shifts colours, so each channel may differ by up to 24; for example red
// (255,0,0) decoded as (240,10,5) still counts as red.
bool Near(TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 24 && std::abs(GetGValue(a) - GetGValue(b)) <= 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 24;
}

class ThumbnailBuild : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TFormBrowse>();
        FormBrowse = form.get();
        form->show();
        // The build is checked on a window that is on screen; if exposure never comes, the ASSERT
        // ends the test before it starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        root = dir.path();
    }
    void TearDown() override { form.reset(); }

    // The colour of the middle of tile i, where the picture is.
    TColor TileCentre(int i) const { return FromQColor(form->ImageList1->Pixmap(i).toImage().pixelColor(40, 40)); }

    // Declared before form, so it is destroyed after the form; dir likewise outlives it, keeping
    // the files in place.
    ScriptedMessages messages;
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<TFormBrowse> form;
};

}  // namespace

// a.jpg, c.bmp, d.jpeg and e.JPG are readable and b.jpg is truncated. notes.txt, tool.exe and sub
// are not pictures, so the build should make four tiles and show exactly one box.
TEST_F(ThumbnailBuild, FivePicturesWithOneDamaged) {
    SaveJpeg(SolidBitmap(200, 100, clRed), root + "/a.jpg");
    QByteArray damaged;
    {
        TJPEGImage jpeg;
        jpeg.Assign(SolidBitmap(64, 64, clLime));
        jpeg.Compress();
        // Keeping only the first half of a valid JPEG gives a file with the right extension and
        // start but missing data.
        damaged = jpeg.Data().left(jpeg.Data().size() / 2);
    }
    platform::WriteFileBytes(root + "/b.jpg", damaged);
    SolidBitmap(100, 200, clBlue).SaveToFile(root + "/c.bmp");
    SaveJpeg(SolidBitmap(50, 50, clWhite), root + "/d.jpeg");
    SaveJpeg(SolidBitmap(30, 20, clBlack), root + "/e.JPG");
    platform::WriteFileBytes(root + "/notes.txt", "x");
    platform::WriteFileBytes(root + "/tool.exe", "x");
    QDir(root).mkdir("sub");

    // A snapshot of the window's state taken at the moment the error box for b.jpg appears.
    struct Seen {
        bool visible;
        int max, position;
        bool enabled, ready, closed;
        TCursor cursor;
        int tiles;
    };
    std::vector<Seen> seen;
    // Runs when a box would be shown and answers it with 0; calling close here records whether the
    // window lets itself be closed in the middle of the build.
    messages.OnShow = [&](const MessageRequest&) {
        seen.push_back({form->ProgressBar->Visible(), form->ProgressBar->Max(), form->ProgressBar->Position(),
                        form->Enabled(), form->Ready(), form->close(), Screen().Cursor(), form->ImageList1->Count()});
        return 0;
    };
    // Pending events run after each picture, and closing the window then is refused.
    int tilesWhenEventsRan = -1;
    bool closedDuringBuild = true;
    // The zero-delay timer runs only when the build processes events, so it sees the tile count at
    // that point; 1 means after a.jpg.
    QTimer::singleShot(0, form.get(), [&] {
        tilesWhenEventsRan = form->ImageList1->Count();
        closedDuringBuild = form->close();
    });
    // Set before the build and expected back at false afterwards.
    form->SSPMode = true;

    form->OpenFolder(root);

    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, ErrorText(root + "/b.jpg"));
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].visible);
    // Max counts all five picture files the scan found, including the damaged one; position is
    // still 0 when b.jpg is refused.
    EXPECT_EQ(seen[0].max, 5);
    EXPECT_EQ(seen[0].position, 0);
    EXPECT_FALSE(seen[0].enabled);
    EXPECT_FALSE(seen[0].ready);
    EXPECT_FALSE(seen[0].closed);
    EXPECT_EQ(seen[0].cursor, TCursor::crHourGlass);
    EXPECT_EQ(seen[0].tiles, 1);
    EXPECT_EQ(tilesWhenEventsRan, 1);
    EXPECT_FALSE(closedDuringBuild);
    EXPECT_TRUE(form->isVisible());

    // Four tiles and items, in list order, each belonging to the picture at the same index.
    EXPECT_EQ(ImageFileList->Files(), (QStringList{root + "/a.jpg", root + "/c.bmp", root + "/d.jpeg", root + "/e.JPG"}));
    ASSERT_EQ(form->ImageList1->Count(), 4);
    ASSERT_EQ(form->ListView1->Count(), 4);
    // The JPEG items carry the "<X>" suffix; the BMP's caption does not.
    const QStringList captions{"a.jpg<X>", "c.bmp", "d.jpeg<X>", "e.JPG<X>"};
    const TColor colours[] = {clRed, clBlue, clWhite, clBlack};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form->ListView1->Caption(i), captions[i]);
        EXPECT_EQ(form->ListView1->ImageIndex(i), i);
        EXPECT_TRUE(Near(TileCentre(i), colours[i])) << i;
    }
    EXPECT_EQ(ImageFileList->ItemIndex(), 4);  // the last index visited
    // The status bar shows the scan's count, so the refused file is counted too.
    EXPECT_EQ(form->StatusBar1->PanelText(0), "当前文件夹共有图片：5张");  // the scan's count

    // Other files with their kind icons.
    ASSERT_EQ(form->ListView2->Count(), 4);
    // ".." and the folder "sub" share icon 0; notes.txt gets icon 1 and tool.exe icon 4.
    EXPECT_EQ(form->ListView2->Caption(0), "..");
    EXPECT_EQ(form->ListView2->ImageIndex(0), 0);
    EXPECT_EQ(form->ListView2->Caption(1), "notes.txt");
    EXPECT_EQ(form->ListView2->ImageIndex(1), 1);
    EXPECT_EQ(form->ListView2->Caption(2), "sub");
    EXPECT_EQ(form->ListView2->ImageIndex(2), 0);
    EXPECT_EQ(form->ListView2->Caption(3), "tool.exe");
    EXPECT_EQ(form->ListView2->ImageIndex(3), 4);

    // After the build, everything the build changed is restored.
    EXPECT_FALSE(form->SSPMode);
    EXPECT_TRUE(form->ProgressBar->isHidden());
    EXPECT_TRUE(form->Enabled());
    EXPECT_TRUE(form->Ready());
    EXPECT_EQ(Screen().Cursor(), TCursor::crDefault);
}

// Every file is refused: none gets a tile or an entry in ImageFileList, each produces one box in
// folder order, and the status bar still counts four.
TEST_F(ThumbnailBuild, UnreadablePicturesAreReportedOnceEachAndDropped) {
    // An empty file, a BMP named .jpg, a header claiming 60000 x 60000 pixels, and a JPEG named .bmp: none
    // can be read as the list takes it.
    platform::WriteFileBytes(root + "/empty.bmp", QByteArray());
    platform::WriteFileBytes(root + "/fake.jpg", SolidBitmap(4, 4, clRed).SaveToBytes());
    QByteArray huge = SolidBitmap(2, 2, clRed).SaveToBytes();
    // The BMP info header starts at byte 14 and stores its width as little-endian at byte 18, so
    // 0x60, 0xEA give 0xEA60 = 60000; the upper bytes stay 0 from the original width of 2.
    huge[18] = char(0x60);  // width 60000
    huge[19] = char(0xEA);
    huge[22] = char(0x60);  // height 60000
    huge[23] = char(0xEA);
    platform::WriteFileBytes(root + "/huge.bmp", huge);
    SaveJpeg(SolidBitmap(8, 8, clRed), root + "/photo.bmp");
    platform::WriteFileBytes(root + "/readme.txt", "x");

    form->OpenFolder(root);

    EXPECT_EQ(messages.Texts(), (QStringList{ErrorText(root + "/empty.bmp"),
                                             ErrorText(root + "/fake.jpg"), ErrorText(root + "/huge.bmp"),
                                             ErrorText(root + "/photo.bmp")}));
    EXPECT_EQ(ImageFileList->Count(), 0);
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(form->ImageList1->Count(), 0);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "当前文件夹共有图片：4张");
    // Only ".." and readme.txt remain in the list of other files.
    EXPECT_EQ(form->ListView2->Count(), 2);
    EXPECT_TRUE(form->Enabled());
}

// Opening the same folder twice must replace the tiles, leaving 2 rather than 4. A folder without
// pictures must clear the list and show no box.
TEST_F(ThumbnailBuild, ReopeningReplacesTheThumbnailsAndAFolderWithoutPicturesShowsNone) {
    SaveJpeg(SolidBitmap(20, 10, clRed), root + "/a.jpg");
    SolidBitmap(10, 20, clBlue).SaveToFile(root + "/b.bmp");
    QDir(root).mkdir("empty");
    form->OpenFolder(root);
    ASSERT_EQ(form->ListView1->Count(), 2);
    form->OpenFolder(root);
    EXPECT_EQ(form->ListView1->Count(), 2);
    EXPECT_EQ(form->ImageList1->Count(), 2);

    form->OpenFolder(root + "/empty");
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(form->ImageList1->Count(), 0);
    EXPECT_EQ(ImageFileList->Count(), 0);
    ASSERT_EQ(form->ListView2->Count(), 1);
    EXPECT_EQ(form->ListView2->Caption(0), "..");
}

// While the box for bad.jpg is up, the test tries to open another folder both directly and through
// the address field's Return key; both must be ignored.
TEST_F(ThumbnailBuild, OpeningAnotherFolderDuringTheBuildDoesNothing) {
    platform::WriteFileBytes(root + "/bad.jpg", "not a picture");
    SaveJpeg(SolidBitmap(20, 20, clRed), root + "/good.jpg");
    QTemporaryDir other;
    SaveJpeg(SolidBitmap(20, 20, clRed), other.path() + "/x.jpg");
    messages.OnShow = [&](const MessageRequest&) {
        form->OpenFolder(other.path());
        form->Edit1->setText(other.path());
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        return 0;
    };
    form->OpenFolder(root);
    EXPECT_EQ(messages.Shown().size(), 1u);  // no "folder does not exist" box either
    EXPECT_EQ(ImageFileList->Files(), QStringList{root + "/good.jpg"});
    EXPECT_EQ(form->ListView1->Caption(0), "good.jpg<X>");
}

TEST_F(ThumbnailBuild, WindowComesBackUsableWhenTheBuildFails) {
    platform::WriteFileBytes(root + "/bad.jpg", "not a picture");
    // The exception leaves OpenFolder, and the window must still end up enabled, ready and with
    // its normal cursor.
    messages.OnShow = [](const MessageRequest&) -> int { throw std::runtime_error("box failed"); };
    EXPECT_THROW(form->OpenFolder(root), std::runtime_error);
    EXPECT_TRUE(form->Enabled());
    EXPECT_TRUE(form->Ready());
    EXPECT_EQ(Screen().Cursor(), TCursor::crDefault);
    EXPECT_TRUE(form->ProgressBar->isHidden());
}

// The thumbnails are laid out once, after the build, not again after each picture: opening a folder costs the same
// per picture whatever the folder holds.
TEST_F(ThumbnailBuild, ThumbnailsAreLaidOutOnceAfterTheBuild) {
    // With 120 pictures, laying out after each one would touch about 120·121/2 = 7260 items; the
    // test allows between n and 3n.
    constexpr int n = 120;
    // Zero-padded names (000 to 119) so the files sort in the order they were written.
    for (int i = 0; i < n; ++i) SolidBitmap(4, 3, clRed).SaveToFile(root + QStringLiteral("/%1.bmp").arg(i, 3, 10, QChar('0')));
    const LayoutCounter counter(*form->ListView1);
    form->OpenFolder(root);
    // Lets any deferred layout run before the count is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(form->ListView1->Count(), n);
    EXPECT_GE(counter.itemsLaidOut, n);
    EXPECT_LE(counter.itemsLaidOut, 3 * n);
}

namespace {
// Resident memory of this process in bytes.
qint64 ResidentBytes() {
    // The second field of statm is the resident size in pages; the result is -1 if the file cannot
    // be read or has fewer than two fields.
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}
}  // namespace

// The bitmaps and the decoder that are kept to be reused for the next picture keep an ordinary photo's
// memory at most: after a 48-megapixel picture (144 MB decoded) has been built into a thumbnail and shown in
// the preview, choosing an ordinary picture brings memory back to within 100 MB of where it was before.
TEST_F(ThumbnailBuild, MemoryComesBackAfterAPictureLargerThanAPhoto) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory back on purpose";
#endif
    const QString ordinary = root + "/ordinary";
    QDir().mkpath(ordinary);
    SaveJpeg(SolidBitmap(1600, 1200, clRed), ordinary + "/a.jpg");
    SaveJpeg(SolidBitmap(1200, 1600, clBlue), ordinary + "/b.jpg");
    const QString large = root + "/large";
    QDir().mkpath(large);
    SaveJpeg(SolidBitmap(8000, 6000, clWhite), large + "/big.jpg");
    SaveJpeg(SolidBitmap(1600, 1200, clRed), large + "/small.jpg");

    // The buffers of ordinary pictures are in place before the first measure.
    form->OpenFolder(ordinary);
    // Selecting both rows shows each picture in the preview, a landscape one and a portrait one,
    // before memory is first measured.
    form->ListView1->setCurrentRow(0);
    form->ListView1->setCurrentRow(1);
    const qint64 before = ResidentBytes();
    ASSERT_GT(before, 0);

    form->OpenFolder(large);
    ASSERT_EQ(form->ImageList1->Count(), 2);
    // Finds which row holds big.jpg, since the test does not assume the list order.
    const int big = form->ListView1->Caption(0).startsWith("big") ? 0 : 1;
    form->ListView1->setCurrentRow(big);
    ASSERT_EQ(form->Image1->Picture().Width(), 8000);
    form->ListView1->setCurrentRow(1 - big);
    ASSERT_EQ(form->Image1->Picture().Width(), 1600);
    EXPECT_TRUE(messages.Shown().empty());
    // The limit is 100 MiB above the memory measured before the large folder was opened.
    EXPECT_LT(ResidentBytes() - before, qint64(100) << 20);
}
