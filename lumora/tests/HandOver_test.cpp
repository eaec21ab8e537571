// The browse window's selection, preview and hand-over to the view window, and the way back.
#include "AlbumBuilder.h"
#include "Application.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "Forms.h"
#include "Jpeg.h"
#include "QtPrinters.h"
#include "UnitFormBrowse.h"
#include "UnitFormView.h"
#include "UnitStructureStorageFile.h"
#include "ViewTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

class HandOver : public BrowseAndViewWindows {
public:
    // Showing the browse window and waiting until it is exposed makes widget geometry, layout and
    // grabbed pixels real before any test measures them.
    void SetUp() override {
        BrowseAndViewWindows::SetUp();
        browse->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browse.get()));
    }

    // Sizes the preview pane exactly w x h through the left column and the window.
    void SetPaneSize(int w, int h) {
        // Panel1's width follows the left column's, so the column is widened first and Realign
        // applied before Panel1's height is read on the next line.
        browse->ScrollBox1->resize(w, browse->ScrollBox1->height());
        browse->Layout().Realign();
        // The window changes by exactly the missing height, which relies on Panel1 growing
        // one-for-one with the window; the assertion catches any layout where that does not hold.
        browse->resize(browse->width(), browse->height() + h - browse->Panel1->height());
        ASSERT_EQ(browse->Panel1->size(), QSize(w, h));
    }
    // Setting the list view's index is what drives the preview, the status bar and ImageFileList
    // in the tests below.
    void Select(int item) { browse->ListView1->SetItemIndex(item); }
};

}  // namespace

TEST_F(HandOver, PreviewFitsThePictureIntoThePane) {
    Bmp("a.bmp", 200, 150);
    Jpeg("b.jpg", 1024, 768);
    Bmp("c.bmp", 600, 800);
    Bmp("d.bmp", 269, 206);
    Bmp("e.bmp", 270, 10);
    browse->OpenFolder(root);
    SetPaneSize(269, 206);
    struct Case {
        int item;
        QRect shown;
        bool autoSize;
    };
    // In a 269 x 206 pane a picture that fits is shown at its own size, centred, with AutoSize on,
    // e.g. 200 x 150 at ((269-200)/2, (206-150)/2) = (34, 28); a larger one has its longer side
    // scaled to the pane's shorter side 206 and the other side truncated, with AutoSize off, e.g.
    // 1024 x 768 becomes 206 x 154 at (31, 26) and 270 x 10 becomes 206 x 7 at (31, 99).
    for (const Case& c : {Case{0, {34, 28, 200, 150}, true}, Case{1, {31, 26, 206, 154}, false},
                          Case{2, {57, 0, 154, 206}, false}, Case{3, {0, 0, 269, 206}, true},
                          Case{4, {31, 99, 206, 7}, false}}) {
        Select(c.item);
        EXPECT_EQ(browse->Image1->geometry(), c.shown) << c.item;
        EXPECT_EQ(browse->Image1->AutoSize(), c.autoSize) << c.item;
        EXPECT_TRUE(browse->Image1->Stretch());
        EXPECT_TRUE(browse->Image1->isVisible());
        EXPECT_EQ(ImageFileList->ItemIndex(), c.item);
    }
    // Only the shown geometry is scaled: the last picture, 270 wide, keeps its own width in
    // Picture.
    EXPECT_EQ(browse->Image1->Picture().Width(), 270);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(HandOver, PreviewAsLargeAsThePaneLeavesThePanelsBorderVisible) {
    TBitmap picture(269, 206);
    picture.Canvas().Brush.Color = clLime;
    picture.Canvas().FillRect(QRect(0, 0, 269, 206));
    picture.SaveToFile(Path("d.bmp"));
    browse->OpenFolder(root);
    SetPaneSize(269, 206);
    Select(0);
    ASSERT_EQ(browse->Image1->geometry(), QRect(0, 0, 269, 206));
    const QImage shot = browse->Panel1->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(269, 206));
    const QColor lime(0, 255, 0);
    // The picture fills the whole pane in lime, so any lime on the outermost rows and columns of
    // the grabbed panel means the picture covered the panel's border, while lime just inside at
    // (1, 1) and (267, 204) shows the picture is still drawn.
    int covered = 0;
    for (int x = 0; x < 269; ++x) covered += (shot.pixelColor(x, 0) == lime) + (shot.pixelColor(x, 205) == lime);
    for (int y = 0; y < 206; ++y) covered += (shot.pixelColor(0, y) == lime) + (shot.pixelColor(268, y) == lime);
    EXPECT_EQ(covered, 0) << "border pixels painted over by the picture";
    EXPECT_EQ(shot.pixelColor(1, 1), lime);
    EXPECT_EQ(shot.pixelColor(267, 204), lime);
}

TEST_F(HandOver, SelectionWritesTheStatusBar) {
    Bmp("a.bmp", 20, 10);
    Bmp("b.bmp", 30, 10);
    browse->OpenFolder(root);
    QFile file(Path("b.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is changed after OpenFolder, so the status bar takes it when the item is selected;
    // the expected text ends one second before the time set here.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), QFileDevice::FileModificationTime));
    file.close();
    Select(1);
    EXPECT_EQ(browse->StatusBar1->PanelText(0), "当前文件夹共有图片：2张");
    EXPECT_EQ(browse->StatusBar1->PanelText(1), "修改时间:2024-03-05 07:08:08");
    EXPECT_EQ(browse->StatusBar1->PanelText(2), "b.bmp");
    // Losing the selection changes nothing.
    browse->ListView1->clearSelection();
    EXPECT_EQ(ImageFileList->ItemIndex(), 1);
    EXPECT_EQ(browse->Image1->Picture().Width(), 30);
}

TEST_F(HandOver, UnreadablePreviewIsReportedAndLeavesThePaneEmpty) {
    Bmp("a.bmp", 20, 10);
    Bmp("b.bmp", 30, 10);
    browse->OpenFolder(root);
    Select(0);
    // b.bmp is spoiled only after OpenFolder built its thumbnail, so the failure comes from
    // loading the preview on selection and is reported by a single message box.
    WriteFileBytes(Path("b.bmp"), QByteArrayLiteral("broken"));
    Select(1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].kind, MessageKind::MessageBox);
    EXPECT_FALSE(browse->Image1->isVisible());
    EXPECT_EQ(browse->StatusBar1->PanelText(2), "b.bmp");
    // The hand-over of that picture stops before the view window changes.
    const QSize before = view->size();
    EXPECT_ANY_THROW(browse->ListView1DblClick());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->size(), before);
    EXPECT_TRUE(browse->isVisible());
}

TEST_F(HandOver, EveryWayHandsTheCurrentPictureToTheViewWindow) {
    Bmp("a.bmp", 20, 10);
    Jpeg("b.jpg", 64, 48);
    browse->OpenFolder(root);
    struct Way {
        const char* name;
        std::function<void(TFormBrowse&)> act;
    };
    const std::vector<Way> ways = {
        {"double click",
         [](TFormBrowse& b) {
             const QRect r = b.ListView1->visualItemRect(b.ListView1->item(1));
             QTest::mouseDClick(b.ListView1->viewport(), Qt::LeftButton, {}, r.center());
         }},
        {"Enter", [](TFormBrowse& b) { QTest::keyClick(b.ListView1, Qt::Key_Return); }},
        {"Shift+Enter", [](TFormBrowse& b) { QTest::keyClick(b.ListView1, Qt::Key_Enter, Qt::ShiftModifier); }},
        {"menu", [](TFormBrowse& b) { b.MenuReturnViewMode->Click(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Every pass starts with the view hidden, small and zoomed in, so the checks below show
        // that each way of handing over resets its size to the screen's, its zoom level to 9 and
        // the picture to 64 x 48 at the origin.
        view->hide();
        view->resize(300, 200);
        view->MenuZoomINClick();
        browse->show();
        // Nothing is handed over while no thumbnail is selected.
        browse->ListView1->clearSelection();
        browse->ListView1DblClick();
        EXPECT_FALSE(view->isVisible());
        // File1Click refreshes MenuReturnViewMode's enabled state from the selection before it is
        // checked.
        browse->File1Click();
        EXPECT_FALSE(browse->MenuReturnViewMode->isEnabled());

        Select(1);
        browse->File1Click();
        EXPECT_TRUE(browse->MenuReturnViewMode->isEnabled());
        way.act(*browse);
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(browse->isVisible());
        EXPECT_EQ(view->size(), QSize(Screen().Width(), Screen().Height()));
        EXPECT_EQ(view->Image1->Picture().Width(), 64);
        EXPECT_EQ(view->ZoomLevel(), 9);
        EXPECT_EQ(view->Image1->geometry(), QRect(0, 0, 64, 48));
        // Panel1 sits centred in ScrollBox1, at the integer halves of the spare width and height.
        EXPECT_EQ(view->Panel1->pos(), QPoint((view->ScrollBox1->width() - 64) / 2, (view->ScrollBox1->height() - 48) / 2));
        // Panel 0 reads position over count, here the second of two pictures.
        EXPECT_EQ(view->StatusBar1->PanelText(0), "2/2");
        EXPECT_EQ(view->StatusBar1->PanelText(2), "b.jpg");
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(HandOver, ReturnToBrowseModeSelectsAndPreviewsTheViewedPicture) {
    for (int i = 0; i < 4; ++i) Bmp(QString(QChar('a' + i)) + ".bmp", 10 + i, 7);
    browse->OpenFolder(root);
    Select(0);
    browse->ListView1DblClick();
    ASSERT_TRUE(view->isVisible());
    // Each Space moves the view window on by one picture, from a to c, and Return hands back to
    // browse mode with that picture selected, previewed and named.
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(browse->isVisible());
    EXPECT_EQ(browse->ListView1->ItemIndex(), 2);
    EXPECT_EQ(browse->StatusBar1->PanelText(2), "c.bmp");
    EXPECT_EQ(browse->Image1->Picture().Width(), 12);
    // Back again: the view window shows the same picture it was left with.
    browse->ListView1DblClick();
    EXPECT_EQ(view->Image1->Picture().Width(), 12);
    EXPECT_EQ(view->StatusBar1->PanelText(0), "3/4");
}

TEST_F(HandOver, AlbumPicturesPreviewAndHandOverByName) {
    Bmp("folder.bmp", 20, 10);
    browse->OpenFolder(root);
    Select(0);
    const QString folderStatus = browse->StatusBar1->PanelText(1);
    AlbumBuilder album;
    album.Picture("x.bmp", TBitmap(80, 80).SaveToBytes(), TBitmap(40, 30).SaveToBytes());
    album.Picture("y.bmp", TBitmap(80, 80).SaveToBytes(), TBitmap(50, 60).SaveToBytes());
    album.Save(Path("album.ssp"));
    SSPReadSmallImages(Path("album.ssp"), *browse->ImageList1, *browse->ListView1);
    browse->SSPMode = true;
    // SSPReadSmallImages fills the list view from the album without a known order of x and y, so
    // y's index is looked up by caption.
    const int y = browse->ListView1->Caption(0) == "y.bmp" ? 0 : 1;
    Select(y);
    EXPECT_EQ(SSPImageFileList().ItemIndex(), y);
    // The preview is y's 50 x 60 picture, not its 80 x 80 thumbnail.
    EXPECT_EQ(browse->Image1->Picture().Width(), 50);
    EXPECT_EQ(browse->StatusBar1->PanelText(1), folderStatus) << "the status bar keeps the folder's texts";
    browse->ListView1DblClick();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->Image1->Picture().Width(), 50);
    EXPECT_EQ(view->StatusBar1->PanelText(1), "y.bmp");
    // The expected text is "1/2" or "2/2" depending on where y landed in the list.
    EXPECT_EQ(view->StatusBar1->PanelText(0), QString("%1/2").arg(y + 1));
    EXPECT_TRUE(messages.Shown().empty());
}
