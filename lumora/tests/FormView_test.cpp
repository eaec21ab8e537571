// The view window: stepping through the folder's or the album's pictures, unreadable pictures, the way back
// to browse mode, layout, zoom and status bar.
#include "AlbumBuilder.h"
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileTime.h"
#include "Jpeg.h"
#include "QtPrinters.h"
#include "UnitFormBrowse.h"
#include "UnitFormView.h"
#include "UnitStructureStorageFile.h"
#include "ViewTestSupport.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace platform;

namespace {

// These helpers build on the fixture's browse and view windows and its Bmp, Jpeg, Path and
// messages members. A picture's width alone tells which file is on show.
class ViewWindow : public BrowseAndViewWindows {
public:
    // Damaged after the thumbnails were built, as a file changed on disk while Lumora shows the folder.
    void Damage(const QString& name) { WriteFileBytes(Path(name), QByteArrayLiteral("not a picture at all")); }

    // Pictures a.bmp, b.bmp, ... told apart by their widths 10, 11, ...
    void Folder(int count) {
        // The i-th picture is named 'a' + i and is 10 + i pixels wide and 7 high, so a shown width
        // of 12 means c.bmp, index 2.
        for (int i = 0; i < count; ++i) Bmp(QString(QChar('a' + i)) + ".bmp", 10 + i, 7);
        browse->OpenFolder(root);
        ASSERT_EQ(ImageFileList->Count(), count);
    }
    // Shows picture index as the view window's own step would.
    void ShowAt(int index) {
        // Puts the list one place before index and runs the forward step, which moves on to index.
        // For index 0 of 4 the list is set to 3 and the step wraps to 0.
        ImageFileList->SetItemIndex(index == 0 ? ImageFileList->Count() - 1 : index - 1);
        view->ToolButton5Click();
        ASSERT_EQ(ImageFileList->ItemIndex(), index);
    }
    // Reads the loaded picture's width, not the control's, so the zoom level does not change it.
    int ShownWidth() const { return view->Image1->Picture().Width(); }
    QStringList Panels() const {
        QStringList texts;
        // Only the first five panels are collected, although the status bar has six.
        for (int i = 0; i < 5; ++i) texts << view->StatusBar1->PanelText(i);
        return texts;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view.get(), key, modifiers); }
    // Makes the scroll box's outer size exactly w x h by sizing the window around it.
    void SetScrollBoxSize(int w, int h) {
        // Resizes the window by the difference in each direction, then checks that the scroll box
        // took the exact size.
        view->resize(view->width() + w - view->ScrollBox1->width(), view->height() + h - view->ScrollBox1->height());
        ASSERT_EQ(view->ScrollBox1->size(), QSize(w, h));
    }
};

}  // namespace

// Level 9 is actual size, shown as "100%" in the table below. The slide-show timer is stopped with
// a 3000 ms interval.
TEST_F(ViewWindow, StartsWithItsControlsAndActualSize) {
    EXPECT_EQ(view->windowTitle(), "Lumora1.0 观察模式");
    EXPECT_EQ(view->ZoomLevel(), 9);
    EXPECT_FALSE(view->FullScreen());
    EXPECT_FALSE(view->Timer1->isActive());
    EXPECT_EQ(view->Timer1->interval(), 3000);
    EXPECT_EQ(view->ToolBar1->height(), 29);
    EXPECT_EQ(view->StatusBar1->PanelCount(), 6);
    EXPECT_EQ(view->StatusBar1->PanelWidth(1), 120);
    EXPECT_TRUE(view->WallPaperFile().endsWith("/windows/MyHalvixWallPaper.bmp"));
    EXPECT_EQ(view->MenuSetWallPaperStretch->Tag, 2);
    EXPECT_EQ(view->ToolButton6->toolTip(), "最后一张");
    // The window's own key handling gets every key: no control takes the focus.
    for (QWidget* child : view->findChildren<QWidget*>())
        if (!qobject_cast<QMenu*>(child) && !qobject_cast<QMenuBar*>(child))
            EXPECT_EQ(child->focusPolicy() & Qt::TabFocus, 0) << child->objectName().toStdString();
}

// Each row starts at from, zooms in once, acts, then expects the index to, a width of 10 + to, and
// the level back at 9. Every step therefore reloads at actual size. Space wraps 3 to 0 and
// Backspace wraps 0 to 3.
TEST_F(ViewWindow, StepsWrapAroundAtBothEnds) {
    Folder(4);
    view->show();
    struct Step {
        int from;
        std::function<void(ViewWindow&)> act;
        int to;
    };
    const std::vector<Step> steps = {
        {3, [](ViewWindow& t) { t.Key(Qt::Key_Space); }, 0},
        {0, [](ViewWindow& t) { t.Key(Qt::Key_Backspace); }, 3},
        {1, [](ViewWindow& t) { t.Key(Qt::Key_Space, Qt::ShiftModifier); }, 2},
        {1, [](ViewWindow& t) { t.view->ToolButton4Click(); }, 0},
        {1, [](ViewWindow& t) { t.view->N5->Click(); }, 2},
        {2, [](ViewWindow& t) { t.view->MenuFirstPage->Click(); }, 0},
        {1, [](ViewWindow& t) { t.view->ToolButton6->click(); }, 3},
        {2, [](ViewWindow& t) { t.view->ToolButton3->click(); }, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        ShowAt(steps[i].from);
        view->MenuZoomINClick();
        steps[i].act(*this);
        EXPECT_EQ(ImageFileList->ItemIndex(), steps[i].to) << "step " << i;
        EXPECT_EQ(ShownWidth(), 10 + steps[i].to) << "step " << i;
        EXPECT_EQ(view->ZoomLevel(), 9) << "step " << i;
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// With one picture, Space and Backspace both keep index 0 but reload it. The two zoom-outs are
// undone and the control width returns to 10.
TEST_F(ViewWindow, OnePictureListReloadsThatPicture) {
    Folder(1);
    ShowAt(0);
    view->MenuZoomOutClick();
    view->MenuZoomOutClick();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Backspace}) {
        Key(key);
        EXPECT_EQ(ImageFileList->ItemIndex(), 0);
        EXPECT_EQ(view->ZoomLevel(), 9);
        EXPECT_EQ(view->Image1->width(), 10);
    }
    view->MenuLastPageClick();
    EXPECT_EQ(Panels().at(0), "1/1");
}

// Panels 2 and 3 show the file name and the decoded size of the JPEG.
TEST_F(ViewWindow, JpegPicturesAreDecoded) {
    Jpeg("a.jpg", 64, 48);
    Bmp("b.bmp", 30, 20);
    browse->OpenFolder(root);
    ShowAt(0);
    EXPECT_EQ(view->Image1->Picture().Width(), 64);
    EXPECT_EQ(view->Image1->Picture().Height(), 48);
    EXPECT_EQ(Panels().mid(2, 2), (QStringList{"a.jpg", "64x48"}));
}

TEST_F(ViewWindow, UnreadablePictureIsReportedAndSteppedOver) {
    struct Case {
        const char* name;
        int damaged;
        int from;
        std::function<void(TFormView&)> step;
        QString position;
        QString entry;
        int next;  // what the same step shows afterwards
    };
    // The panels move to the entry one past the damaged file in the step's direction, while the
    // old picture stays. For example, forward from a with b damaged leaves "3/4" and c.bmp beside
    // a's 10x7. The same step then shows the next file with no new box; next = -1 skips that
    // check.
    const std::vector<Case> cases = {
        {"forward", 1, 0, [](TFormView& v) { v.ToolButton5Click(); }, "3/4", "c.bmp", 3},
        {"backward", 2, 3, [](TFormView& v) { v.ToolButton4Click(); }, "2/4", "b.bmp", 0},
        {"last", 3, 0, [](TFormView& v) { v.MenuLastPageClick(); }, "1/4", "a.bmp", -1},
        {"first", 0, 2, [](TFormView& v) { v.MenuFirstPageClick(); }, "2/4", "b.bmp", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the windows and the folder for each case keeps damage from one case out of
        // the next.
        TearDown();
        SetUp();
        Folder(4);
        ShowAt(c.from);
        Damage(QString(QChar('a' + c.damaged)) + ".bmp");
        messages.Clear();
        c.step(*view);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].text, "读取文件：" + Path(QString(QChar('a' + c.damaged)) + ".bmp") +
                                                "时发生错误！\r该文件不是标准格式的文件，或者该文件已经被损坏！");
        EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
        EXPECT_EQ(messages.Shown()[0].buttons, TMsgDlgButtons(mbYes));
        // The old picture stays, laid out at actual size, beside the new position's texts.
        EXPECT_EQ(ShownWidth(), 10 + c.from);
        EXPECT_EQ(view->Image1->width(), 10 + c.from);
        EXPECT_EQ(Panels().at(0), c.position);
        EXPECT_EQ(Panels().at(2), c.entry);
        EXPECT_EQ(Panels().at(3), QString::number(10 + c.from) + "x7");
        if (c.next >= 0) {
            c.step(*view);
            EXPECT_EQ(ShownWidth(), 10 + c.next);
            EXPECT_EQ(messages.Shown().size(), 1u);
        }
    }
}

TEST_F(ViewWindow, MissingPictureFileIsReportedAndItsDateReachesTheErrorReport) {
    Folder(3);
    ShowAt(0);
    QFile::remove(Path("b.bmp"));
    QFile::remove(Path("c.bmp"));
    const QStringList before = Panels();
    // The box for the picture, then the missing date ends the command with the default error report.
    EXPECT_THROW(view->ToolButton5Click(), EConvertError);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(ImageFileList->ItemIndex(), 2);
    EXPECT_EQ(Panels().at(0), "3/3");
    EXPECT_EQ(Panels().mid(1), before.mid(1));
}

TEST_F(ViewWindow, StatusBarInFolderMode) {
    Folder(2);
    Jpeg("c.jpg", 640, 480);
    Bmp("d.bmp", 5, 5);
    Bmp("e.bmp", 5, 5);
    browse->OpenFolder(root);
    ASSERT_EQ(ImageFileList->Count(), 5);
    QFile file(Path("c.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The date is set after the folder is opened but before the picture is shown, so the view
    // reads it when it shows c.jpg.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), QFileDevice::FileModificationTime));
    file.close();
    ShowAt(2);
    for (int i = 0; i < 5; ++i) view->MenuZoomOutClick();
    EXPECT_EQ(view->ZoomLevel(), 4);
    // Five zoom-outs from 9 reach level 4, "15%". Panel 1 shows the file time as yyyy-MM-dd
    // hh:mm:ss.
    EXPECT_EQ(Panels(), (QStringList{"3/5", "2024-03-05 07:08:09", "c.jpg", "640x480", "15%"}));
    const QFontMetrics metrics(view->font());
    EXPECT_EQ(view->font().pixelSize(), 11);
    // The name and size panels are their text advance plus 20 pixels in an 11-pixel font; the zoom
    // panel is 50 and the date panel 120.
    EXPECT_EQ(view->StatusBar1->PanelWidth(2), metrics.horizontalAdvance("c.jpg") + 20);
    EXPECT_EQ(view->StatusBar1->PanelWidth(3), metrics.horizontalAdvance("640x480") + 20);
    EXPECT_EQ(view->StatusBar1->PanelWidth(4), 50);
    EXPECT_EQ(view->StatusBar1->PanelWidth(1), 120);
}

TEST_F(ViewWindow, AlbumModeStepsThroughTheAlbum) {
    AlbumBuilder album;
    // The third picture's large stream is empty, and the fourth has only a small stream.
    album.Picture("first.bmp", TBitmap(80, 80).SaveToBytes(), TBitmap(800, 600).SaveToBytes());
    album.Picture("second.bmp", TBitmap(80, 80).SaveToBytes(), TBitmap(30, 40).SaveToBytes());
    album.Picture("third.bmp", TBitmap(80, 80).SaveToBytes(), {});
    // The album's large stream for a fourth picture is missing.
    album.Stream({"SmallImage", "fourth.bmp"}, TBitmap(80, 80).SaveToBytes());
    const QString path = Path("album.ssp");
    album.Save(path);
    // SSPReadSmallImages fills the browse window's thumbnails from the album. With SSPMode set,
    // the view steps through SSPImageFileList instead of the folder list.
    SSPReadSmallImages(path, *browse->ImageList1, *browse->ListView1);
    browse->SSPMode = true;
    TSSPImageFileList& list = SSPImageFileList();
    ASSERT_EQ(list.Count(), 4);
    // The album's order is not assumed; the position of "first.bmp" is found by name.
    const int first = int(QStringList({list.Get(0), list.Get(1), list.Get(2), list.Get(3)}).indexOf("first.bmp"));
    list.SetItemIndex(first == 0 ? list.Count() - 1 : first - 1);
    view->ToolButton5Click();
    // In album mode, panel 1 shows the name, panel 2 the size and panel 3 the percent. Panel 4 has
    // zero width and panel 1 is sized to the name's advance plus 20.
    EXPECT_EQ(Panels().mid(0, 4), (QStringList{QString("%1/4").arg(first + 1), "first.bmp", "800x600", "100%"}));
    EXPECT_EQ(view->StatusBar1->PanelWidth(4), 0);
    EXPECT_EQ(view->StatusBar1->PanelWidth(1), QFontMetrics(view->font()).horizontalAdvance("first.bmp") + 20);

    // Through the album's order to the picture without a large stream: the error ends the step, the position
    // has moved and the status bar keeps the last picture's texts.
    const QStringList before = Panels();
    // Sets the list just before fourth.bmp, wrapping 0 to 3, so the forward step lands on it.
    list.SetItemIndex(int(QStringList({list.Get(0), list.Get(1), list.Get(2), list.Get(3)}).indexOf("fourth.bmp")));
    const int missing = list.ItemIndex();
    list.SetItemIndex(missing == 0 ? 3 : missing - 1);
    EXPECT_ANY_THROW(view->ToolButton5Click());
    EXPECT_EQ(list.ItemIndex(), missing);
    EXPECT_EQ(Panels(), before);
    EXPECT_EQ(view->Image1->Picture().Width(), 800);
    EXPECT_TRUE(messages.Shown().empty());
}

// After two Spaces from index 0, Return shows the browse window with item 2 selected and stops the
// timer. The tool button, the menu entry and a double click on the picture return the same way,
// each selecting the index viewed.
TEST_F(ViewWindow, ReturnToBrowseModeSelectsTheViewedPicture) {
    Folder(4);
    browse->show();
    browse->ListView1->SetItemIndex(0);
    ShowAt(0);
    view->show();
    browse->hide();
    Key(Qt::Key_Space);
    Key(Qt::Key_Space);
    view->Timer1->start();
    Key(Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(browse->isVisible());
    EXPECT_EQ(browse->ListView1->ItemIndex(), 2);
    EXPECT_TRUE(browse->ListView1->item(2)->isSelected());
    EXPECT_FALSE(view->Timer1->isActive());
    // Showing the view window again does not restart the slide show.
    view->show();
    EXPECT_FALSE(view->Timer1->isActive());
    // The other ways back do the same.
    ShowAt(1);
    view->ToolButtonReturnBrowMode->click();
    EXPECT_EQ(browse->ListView1->ItemIndex(), 1);
    view->show();
    ShowAt(3);
    view->MenuReturnBrowMode->Click();
    EXPECT_EQ(browse->ListView1->ItemIndex(), 3);
    view->show();
    ShowAt(0);
    QTest::mouseDClick(view->Image1, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(browse->ListView1->ItemIndex(), 0);
    EXPECT_FALSE(view->isVisible());
}

// In album mode the browse list keeps its own selection, 0, although the view moved to 1.
TEST_F(ViewWindow, ReturnInAlbumModeKeepsTheThumbnailSelection) {
    AlbumBuilder album;
    album.Picture("x.bmp", TBitmap(80, 80).SaveToBytes(), TBitmap(8, 8).SaveToBytes());
    album.Picture("y.bmp", TBitmap(80, 80).SaveToBytes(), TBitmap(9, 9).SaveToBytes());
    album.Save(Path("album.ssp"));
    SSPReadSmallImages(Path("album.ssp"), *browse->ImageList1, *browse->ListView1);
    browse->SSPMode = true;
    browse->ListView1->SetItemIndex(0);
    SSPImageFileList().SetItemIndex(0);
    view->show();
    view->ToolButton5Click();
    EXPECT_EQ(SSPImageFileList().ItemIndex(), 1);
    Key(Qt::Key_Enter);
    EXPECT_TRUE(browse->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(browse->ListView1->ItemIndex(), 0);
}

TEST_F(ViewWindow, EscapeStopsTheSlideShowAndOtherKeysScroll) {
    Folder(1);
    // Rewriting a.bmp at 3000x2000 inside a 600x400 box gives both scroll bars a range, so the
    // scroll keys have room to move.
    Bmp("a.bmp", 3000, 2000);
    view->show();
    SetScrollBoxSize(600, 400);
    ShowAt(0);
    view->Timer1->start();
    // With the timer running, Escape only stops it; the window stays open.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view->Timer1->isActive());
    EXPECT_TRUE(view->isVisible());

    QScrollBar* h = view->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = view->ScrollBox1->verticalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    ASSERT_GT(v->maximum(), 0);
    // The arrow keys move a scroll bar by its singleStep, and Page Up and Page Down by its
    // pageStep.
    Key(Qt::Key_Right);
    EXPECT_EQ(h->value(), h->singleStep());
    Key(Qt::Key_Left);
    EXPECT_EQ(h->value(), 0);
    Key(Qt::Key_Down);
    EXPECT_EQ(v->value(), v->singleStep());
    Key(Qt::Key_Up);
    EXPECT_EQ(v->value(), 0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(v->value(), v->pageStep());
    Key(Qt::Key_PageUp);
    EXPECT_EQ(v->value(), 0);
    // Keys the window does not know change nothing.
    Key(Qt::Key_A);
    EXPECT_EQ(ImageFileList->ItemIndex(), 0);
    EXPECT_TRUE(messages.Shown().empty());
}

// Panel1 is centred by integer division wherever the picture fits, and placed at 0 where it does
// not. A 1201x901 box gives ((1201 - 1000) / 2, (901 - 800) / 2) = (100, 50). A 1001-wide box
// gives x = 0, from 1 / 2.
TEST_F(ViewWindow, PictureIsCentredWhereItFits) {
    Bmp("a.bmp", 1000, 800);
    browse->OpenFolder(root);
    view->show();
    struct Case {
        int boxW, boxH;
        QPoint at;
    };
    for (const Case& c : {Case{1201, 901, {100, 50}}, Case{900, 901, {0, 50}}, Case{1001, 700, {0, 0}},
                          Case{1000, 800, {0, 0}}}) {
        SetScrollBoxSize(c.boxW, c.boxH);
        ShowAt(0);
        EXPECT_EQ(view->Panel1->pos(), c.at) << c.boxW << "x" << c.boxH;
        EXPECT_EQ(view->Panel1->size(), QSize(1000, 800));
        EXPECT_EQ(view->Image1->geometry(), QRect(0, 0, 1000, 800));
        EXPECT_TRUE(view->Image1->Stretch());
        EXPECT_FALSE(view->Image1->AutoSize());
        EXPECT_TRUE(view->Panel1->isVisible());
    }
    // The scroll bars reach a picture wider than the box.
    EXPECT_GT(view->ScrollBox1->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ViewWindow, ZoomLevelsShowTheirFactors) {
    Bmp("a.bmp", 20, 20);
    Bmp("b.bmp", 200, 100);
    browse->OpenFolder(root);
    view->show();
    SetScrollBoxSize(800, 600);
    ShowAt(1);
    // Levels 1 to 15 map to these percentages, and level 9 is "100%".
    const QStringList percent = {"5%", "7%", "10%", "15%", "20%", "30%", "50%", "70%",
                                 "100%", "150%", "200%", "300%", "500%", "700%", "1000%"};
    for (int level = 1; level <= 15; ++level) EXPECT_EQ(ZoomPercentText(level), percent[level - 1]);
    // Walk down to level 1 and up to 15 with the tool buttons, checking each displayed size and its centring.
    struct Size {
        int level, w, h;
    };
    // The 200x100 picture scaled per level, centred in the 800x600 box: at level 8 (70%) it is
    // 140x70, placed at (330, 265).
    const std::vector<Size> sizes = {{8, 140, 70}, {7, 100, 50}, {6, 60, 30}, {5, 40, 20}, {4, 30, 15},
                                     {3, 20, 10}, {2, 14, 7},    {1, 10, 5}};
    for (const Size& s : sizes) {
        view->ToolButtonZoomOut->click();
        EXPECT_EQ(view->ZoomLevel(), s.level);
        EXPECT_EQ(view->Image1->size(), QSize(s.w, s.h)) << s.level;
        EXPECT_EQ(view->Panel1->pos(), QPoint((800 - s.w) / 2, (600 - s.h) / 2)) << s.level;
        EXPECT_EQ(Panels().at(4), percent[s.level - 1]);
        EXPECT_EQ(Panels().at(3), "200x100");
    }
    // At level 1 both zoom-out controls are disabled; the Minus key and the menu handler then
    // refuse another step.
    EXPECT_FALSE(view->MenuZoomOut->isEnabled());
    EXPECT_FALSE(view->ToolButtonZoomOut->isEnabled());
    Key(Qt::Key_Minus);
    EXPECT_EQ(view->ZoomLevel(), 1);
    view->MenuZoomOutClick();
    EXPECT_EQ(view->ZoomLevel(), 1) << "a step beyond the table is refused";
    // Alternates Equal on even levels and Plus on odd ones. At 1000% the picture is 2000x1000,
    // larger than the box, so Panel1 sits at (0, 0).
    for (int level = 2; level <= 15; ++level) Key(level % 2 ? Qt::Key_Plus : Qt::Key_Equal);
    EXPECT_EQ(view->ZoomLevel(), 15);
    EXPECT_EQ(view->Image1->size(), QSize(2000, 1000));
    EXPECT_EQ(view->Panel1->pos(), QPoint(0, 0));
    EXPECT_FALSE(view->MenuZoomIN->isEnabled());
    EXPECT_FALSE(view->ToolButtonZoomIn->isEnabled());
    EXPECT_TRUE(view->MenuZoomOut->isEnabled());
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(view->ZoomLevel(), 15);
    // Actual size resets the level but leaves the zoom controls as they were.
    view->ToolButtonZoomOrigin->click();
    EXPECT_EQ(view->ZoomLevel(), 9);
    EXPECT_EQ(view->Image1->size(), QSize(200, 100));
    EXPECT_FALSE(view->MenuZoomIN->isEnabled());
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(view->ZoomLevel(), 8);
    EXPECT_TRUE(view->MenuZoomIN->isEnabled());
    Key(Qt::Key_Slash);
    EXPECT_EQ(view->ZoomLevel(), 9);
    EXPECT_EQ(view->Image1->size(), QSize(200, 100));

    // Decimal factors: 20 pixels at 0.15 are 3, not 2.
    ShowAt(0);
    // Five steps down from 9 reach level 4, at 15%.
    for (int i = 0; i < 5; ++i) view->MenuZoomOutClick();
    EXPECT_EQ(view->Image1->size(), QSize(3, 3));
}

TEST_F(ViewWindow, ZoomMenuEnablesItsEntriesByTheDisplayedHeight) {
    Bmp("a.bmp", 100, 100);
    Bmp("b.bmp", 50, 50);
    browse->OpenFolder(root);
    struct Case {
        int picture;
        int level;
        bool zoomIn, zoomOut;
    };
    // Each row shows one picture, forces both entries on, walks to the level and runs the menu's
    // own enabling, then compares both entries with the row.
    for (const Case& c : {Case{0, 3, true, false}, Case{1, 3, true, true}, Case{0, 4, true, true},
                          Case{0, 14, true, true}, Case{0, 15, false, true}}) {
        ShowAt(c.picture);
        view->MenuZoomIN->setEnabled(true);
        view->MenuZoomOut->setEnabled(true);
        while (view->ZoomLevel() > c.level) view->ToolButtonZoomOutClick();
        while (view->ZoomLevel() < c.level) view->ToolButtonZoomInClick();
        view->MenuZoomClick();
        EXPECT_EQ(view->MenuZoomIN->isEnabled(), c.zoomIn) << c.picture << " at " << c.level;
        EXPECT_EQ(view->MenuZoomOut->isEnabled(), c.zoomOut) << c.picture << " at " << c.level;
    }
    // A 100-pixel picture at level 3: the "-" keys follow the menu, the tool button still steps.
    ShowAt(0);
    // After the menu disables zoom-out for the 100-pixel picture at level 3, Minus follows the
    // menu and does nothing. The tool button, enabled by hand, still steps to 2 and then 1.
    view->ToolButtonZoomOut->setEnabled(true);
    while (view->ZoomLevel() > 3) view->ToolButtonZoomOutClick();
    view->MenuZoomClick();
    Key(Qt::Key_Minus);
    EXPECT_EQ(view->ZoomLevel(), 3);
    view->ToolButtonZoomOut->click();
    EXPECT_EQ(view->ZoomLevel(), 2);
    view->ToolButtonZoomOut->click();
    EXPECT_EQ(view->ZoomLevel(), 1);
}

TEST_F(ViewWindow, PluginMenuIsForFoldersOnly) {
    // HTML1 and N13 are enabled only in folder mode, not for albums.
    for (bool album : {false, true}) {
        browse->SSPMode = album;
        view->N1Click();
        EXPECT_EQ(view->HTML1->isEnabled(), !album);
        EXPECT_EQ(view->N13->isEnabled(), !album);
    }
}

TEST_F(ViewWindow, ExitAndCloseEndTheProgram) {
    view->show();
    view->MenuExitClick();
    EXPECT_TRUE(Application().Terminated());
    // Reset clears the terminated flag so the next check and later tests start fresh.
    Application().Reset();
    view->show();
    view->close();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(view->isVisible());
    Application().Reset();
}

TEST_F(ViewWindow, MinimisingMinimisesTheWholeProgram) {
    // Any command other than minimise is left unhandled. SC_MINIMIZE with low bits set still
    // minimises both windows.
    EXPECT_FALSE(view->HandleSysCommand(0xF030));
    browse->show();
    view->show();
    EXPECT_TRUE(view->HandleSysCommand(SC_MINIMIZE | 2));
    EXPECT_TRUE(browse->isMinimized());
    EXPECT_TRUE(view->isMinimized());
}

TEST_F(ViewWindow, FullScreenHidesTheFrameAndBarsAndEscapeBringsThemBack) {
    Bmp("a.bmp", 300, 200);
    browse->OpenFolder(root);
    view->show();
    ShowAt(0);
    for (int i = 0; i < 3; ++i) view->MenuZoomINClick();
    EXPECT_EQ(view->ZoomLevel(), 12);
    view->Timer1->start();
    view->ToolButton8->click();
    EXPECT_TRUE(view->FullScreen());
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(view->MainMenu1->isVisible());
    EXPECT_FALSE(view->ToolBar1->isVisible());
    EXPECT_FALSE(view->StatusBar1->isVisible());
    // Full screen lays the scroll box 2 pixels past every screen edge and resets level 12 to 9.
    // Centring uses that larger box: x = (W + 4 - 300) / 2.
    EXPECT_EQ(view->ScrollBox1->geometry(), QRect(-2, -2, Screen().Width() + 4, Screen().Height() + 4));
    EXPECT_EQ(view->ZoomLevel(), 9);
    EXPECT_EQ(view->StatusBar1->PanelText(4), "100%");
    EXPECT_EQ(view->Panel1->pos(), QPoint((Screen().Width() + 4 - 300) / 2, (Screen().Height() + 4 - 200) / 2));

    // Esc leaves full screen and the slide show goes on; a second Esc stops it.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view->FullScreen());
    EXPECT_FALSE(view->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(view->MainMenu1->isVisible());
    EXPECT_TRUE(view->ToolBar1->isVisible());
    EXPECT_TRUE(view->StatusBar1->isVisible());
    EXPECT_EQ(view->ScrollBox1->y(), view->ToolBar1->geometry().bottom() + 1);
    EXPECT_EQ(view->ScrollBox1->geometry().bottom() + 1, view->StatusBar1->y());
    EXPECT_TRUE(view->Timer1->isActive());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view->Timer1->isActive());
    EXPECT_TRUE(view->isVisible());
}

TEST_F(ViewWindow, FullScreenSurvivesTheReturnToBrowseMode) {
    Bmp("a.bmp", 30, 20);
    browse->OpenFolder(root);
    browse->show();
    browse->ListView1->SetItemIndex(0);
    browse->ListView1DblClick();
    // Full screen survives the return to browse mode and the double click back. The pop-up entry's
    // text follows the current state after each right press.
    view->MenuFullScreen->Click();
    Key(Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->FullScreen());
    browse->ListView1DblClick();
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->FullScreen());
    EXPECT_EQ(view->ScrollBox1->geometry(), QRect(-2, -2, Screen().Width() + 4, Screen().Height() + 4));
    view->ScrollBox1MouseDown(Qt::RightButton);
    EXPECT_EQ(view->PopMenuScreenState->text(), "返回观察模式");
    view->PopMenuScreenState->Click();
    EXPECT_FALSE(view->FullScreen());
    view->ScrollBox1MouseDown(Qt::RightButton);
    EXPECT_EQ(view->PopMenuScreenState->text(), "全屏");
    view->PopMenuScreenState->Click();
    EXPECT_TRUE(view->FullScreen());
}

TEST_F(ViewWindow, RightPressPreparesThePopupMenu) {
    Folder(2);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ShowAt(0);
    view->PopMenuSlideState->setText("x");
    // Left and middle presses change nothing.
    QTest::mousePress(view->Image1, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mousePress(view->ScrollBox1->viewport(), Qt::MiddleButton, {}, QPoint(1, 1));
    EXPECT_EQ(view->PopMenuSlideState->text(), "x");
    // The picture and the black surround alike.
    for (QWidget* where : {static_cast<QWidget*>(view->Image1), view->ScrollBox1->Client()}) {
        view->PopMenuSlideState->setText("x");
        QTest::mousePress(where, Qt::RightButton, {}, QPoint(1, 1));
        EXPECT_EQ(view->PopMenuSlideState->text(), "播放");
        EXPECT_EQ(view->PopMenuScreenState->text(), "全屏");
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(1, 1), where->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(where, &request);
        EXPECT_TRUE(view->PopupMenu1->isVisible());
        view->PopupMenu1->hide();
    }
    // The switch starts the slide show; the next press offers to stop it.
    view->PopMenuSlideState->Click();
    EXPECT_TRUE(view->Timer1->isActive());
    view->ScrollBox1MouseDown(Qt::RightButton);
    EXPECT_EQ(view->PopMenuSlideState->text(), "停止");
    EXPECT_TRUE(view->PopMenuSlide->menuAction()->isEnabled());
    // Albums have no slide show; back in a folder it is offered again.
    browse->SSPMode = true;
    view->ScrollBox1MouseDown(Qt::RightButton);
    EXPECT_FALSE(view->PopMenuSlide->menuAction()->isEnabled());
    browse->SSPMode = false;
    view->ScrollBox1MouseDown(Qt::RightButton);
    EXPECT_TRUE(view->PopMenuSlide->menuAction()->isEnabled());
    // The pop-up's steps move through the list.
    view->N7->Click();
    EXPECT_EQ(ImageFileList->ItemIndex(), 1);
    view->N8->Click();
    EXPECT_EQ(ImageFileList->ItemIndex(), 0);
    view->N6->Click();
    EXPECT_EQ(ImageFileList->ItemIndex(), 1);
}

TEST_F(ViewWindow, ToolsMenuSwitchesTheSlideShow) {
    // The switch's text follows the timer's state each time the menu opens, and the slide submenu
    // is disabled for albums.
    view->MenuToolClick();
    EXPECT_EQ(view->MenuSlideState->text(), "播放");
    view->MenuSlideState->Click();
    EXPECT_TRUE(view->Timer1->isActive());
    view->MenuToolClick();
    EXPECT_EQ(view->MenuSlideState->text(), "停止");
    view->MenuSlideState->Click();
    EXPECT_FALSE(view->Timer1->isActive());
    view->MenuToolClick();
    EXPECT_EQ(view->MenuSlideState->text(), "播放");
    EXPECT_TRUE(view->MenuSlide->menuAction()->isEnabled());
    browse->SSPMode = true;
    view->MenuToolClick();
    EXPECT_FALSE(view->MenuSlide->menuAction()->isEnabled());
}

TEST(WipeRects, StepsOfTheFourPatterns) {
    struct Case {
        int pattern, w, h, step;
        std::vector<QRect> rects;
    };
    // Steps run from 0, empty, to 100, the full picture. Pattern 0 grows from the centre, 1 from
    // the top-left corner, 2 as a full-height strip from the left, and 3 as two halves opening
    // from the middle. Pattern 1 at step 50 on 640x480 is the 320x240 top-left quarter.
    const std::vector<Case> cases = {
        {0, 300, 200, 1, {QRect(148, 99, 3, 2)}},  // R(1.5) = 2, R(3) = 3
        {0, 300, 200, 3, {QRect(146, 97, 9, 6)}},  // R(4.5) = 4
        {0, 640, 480, 0, {QRect(320, 240, 0, 0)}},
        {0, 640, 480, 100, {QRect(0, 0, 640, 480)}},
        {1, 640, 480, 50, {QRect(0, 0, 320, 240)}},
        {1, 640, 480, 100, {QRect(0, 0, 640, 480)}},
        {2, 640, 4000, 1, {QRect(0, 0, 6, 4000)}},  // 6.4, the full height
        {2, 640, 480, 100, {QRect(0, 0, 640, 480)}},
        {3, 640, 480, 0, {QRect(320, 0, 0, 480), QRect(320, 0, 0, 480)}},
        {3, 300, 10, 1, {QRect(148, 0, 2, 10), QRect(150, 0, 2, 10)}},
        {3, 640, 480, 100, {QRect(0, 0, 320, 480), QRect(320, 0, 320, 480)}},
        {0, 301, 201, 100, {QRect(0, 0, 301, 201)}},  // 150.5 rounds to the even 150
    };
    for (const Case& c : cases)
        EXPECT_EQ(WipeRects(c.pattern, c.w, c.h, c.step), c.rects) << c.pattern << " " << c.w << " step " << c.step;
    // Step 0 of every pattern covers nothing.
    for (int pattern = 0; pattern < 4; ++pattern)
        for (const QRect& r : WipeRects(pattern, 123, 77, 0)) EXPECT_TRUE(r.isEmpty()) << pattern;
}

namespace {
// Counts the picture control's paints and whether one of them showed the picture wholly black.
class PaintWatch : public QObject {
public:
    // Watches paint events on the picture control. For each paint it scans every pixel of the
    // current picture, and an empty picture never counts as black. Returning false lets every
    // paint go on.
    explicit PaintWatch(TImage& image) : image_(image) { image.installEventFilter(this); }
    int paints = 0;
    bool sawBlack = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        ++paints;
        TBitmap shown = image_.Picture();
        bool black = !shown.Empty();
        for (int y = 0; y < shown.Height() && black; ++y)
            for (int x = 0; x < shown.Width() && black; ++x) black = shown.Canvas().Pixel(x, y) == clBlack;
        sawBlack = sawBlack || black;
        return false;
    }

private:
    TImage& image_;
};

// Index 0 is red, 1 is lime and any other is blue; Fill paints the whole bitmap with one colour.
TColor Colour(int i) { return i == 0 ? clRed : i == 1 ? clLime : clBlue; }
void Fill(TBitmap& b, TColor c) {
    b.Canvas().Brush.Color = c;
    b.Canvas().FillRect(QRect(0, 0, b.Width(), b.Height()));
}
}  // namespace

TEST_F(ViewWindow, SlideShowStepRevealsTheNextPictureAtActualSize) {
    for (int i = 0; i < 3; ++i) {
        TBitmap b(40 + 10 * i, 30);
        Fill(b, Colour(i));
        // The middle picture is a JPEG at quality 100, so its colours may drift slightly; the
        // checks below allow 3 per channel.
        if (i == 1) {
            TJPEGImage jpeg;
            jpeg.Assign(b);
            jpeg.SetCompressionQuality(100);
            jpeg.SaveToFile(Path("b.jpg"));
        } else {
            b.SaveToFile(Path(QString(QChar('a' + i)) + ".bmp"));
        }
    }
    browse->OpenFolder(root);
    ASSERT_EQ(ImageFileList->Count(), 3);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    SetScrollBoxSize(400, 300);
    for (int from = 0; from < 3; ++from) {
        SCOPED_TRACE(from);
        ShowAt(from);
        view->MenuZoomINClick();
        PaintWatch watch(*view->Image1);
        // One timer tick runs the whole transition before returning: a black-out, then the reveal.
        // The index moves to (from + 1) % 3, so 2 wraps to 0.
        view->Timer1Timer();
        // 101 steps in each phase, each drawn at once; the black-out ends wholly black.
        EXPECT_GE(watch.paints, 2 * (kWipeSteps + 1));
        EXPECT_TRUE(watch.sawBlack);
        const int to = (from + 1) % 3;
        EXPECT_EQ(ImageFileList->ItemIndex(), to);
        TBitmap shown = view->Image1->Picture();
        ASSERT_EQ(shown.Width(), 40 + 10 * to);
        // Fully revealed: every pixel of the new picture, none of the black left.
        for (int y = 0; y < shown.Height(); y += 7)
            for (int x = 0; x < shown.Width(); x += 7) {
                const TColor c = shown.Canvas().Pixel(x, y);
                EXPECT_NEAR(GetRValue(c), GetRValue(Colour(to)), 3);
                EXPECT_NEAR(GetGValue(c), GetGValue(Colour(to)), 3);
                EXPECT_NEAR(GetBValue(c), GetBValue(Colour(to)), 3);
            }
        EXPECT_EQ(view->ZoomLevel(), 9);
        EXPECT_EQ(view->Image1->geometry(), QRect(0, 0, 40 + 10 * to, 30));
        // Centred at actual size in the 400x300 box; for to = 1 that is ((400 - 50) / 2, (300 -
        // 30) / 2) = (175, 135).
        EXPECT_EQ(view->Panel1->pos(), QPoint((400 - 40 - 10 * to) / 2, (300 - 30) / 2));
        EXPECT_EQ(Panels().at(0), QString("%1/3").arg(to + 1));
        EXPECT_EQ(Panels().at(3), QString("%1x30").arg(40 + 10 * to));
        EXPECT_EQ(Panels().at(4), "100%");
    }
    // The files on disk are untouched.
    TBitmap onDisk;
    // The transition draws only on the picture shown, so the red file on disk is unchanged.
    onDisk.LoadFromFile(Path("a.bmp"));
    EXPECT_EQ(onDisk.Canvas().Pixel(0, 0), clRed);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ViewWindow, SlideShowOfOnePictureShowsItAgain) {
    Folder(1);
    ShowAt(0);
    // With one picture, the step reloads index 0, and the top-left pixel matches a fresh 10x7
    // bitmap with no black left.
    view->SlideShowStep();
    EXPECT_EQ(ImageFileList->ItemIndex(), 0);
    EXPECT_EQ(ShownWidth(), 10);
    EXPECT_EQ(view->Image1->Picture().Canvas().Pixel(0, 0), TBitmap(10, 7).Canvas().Pixel(0, 0));
}

TEST_F(ViewWindow, SlideShowDoesNothingWhileAnAlbumIsShown) {
    Folder(2);
    ShowAt(0);
    browse->SSPMode = true;
    const QStringList before = Panels();
    // In album mode the step changes neither the index, the panels nor the picture.
    view->SlideShowStep();
    browse->SSPMode = false;
    EXPECT_EQ(ImageFileList->ItemIndex(), 0);
    EXPECT_EQ(Panels(), before);
    EXPECT_EQ(view->Image1->Picture().Canvas().Pixel(5, 3), clWhite);
}

TEST_F(ViewWindow, UnreadableSlideStopsTheShowAndIsReportedOnce) {
    Folder(3);
    // Damaging 1 spoils the next slide; damaging 0 spoils the file already shown, which the
    // expected message shows the step also reads. The OnShow hook records whether the timer was
    // still running when the box appeared.
    for (int damaged : {1, 0}) {
        SCOPED_TRACE(damaged);
        ShowAt(0);
        Damage(QString(QChar('a' + damaged)) + ".bmp");
        messages.Clear();
        bool tickingWhileShown = true;
        messages.OnShow = [&](const MessageRequest&) {
            tickingWhileShown = view->Timer1->isActive();
            return 0;
        };
        view->Timer1->start();
        view->Timer1Timer();
        EXPECT_FALSE(tickingWhileShown);
        EXPECT_FALSE(view->Timer1->isActive());
        ASSERT_EQ(messages.Shown().size(), 1u);
        // Only the first 40 characters of the text are compared with ReadErrorText for the damaged
        // path.
        EXPECT_EQ(messages.Shown()[0].text.left(40), ReadErrorText(Path(QString(QChar('a' + damaged)) + ".bmp")).left(40));
        // Nothing changed: the position and the picture on show stay.
        EXPECT_EQ(ImageFileList->ItemIndex(), 0);
        EXPECT_EQ(view->Image1->Picture().Canvas().Pixel(5, 3), clWhite);
        // Rewrites the damaged file at its original width so the next round starts with a readable
        // folder.
        Bmp(QString(QChar('a' + damaged)) + ".bmp", 10 + damaged, 7);
        messages.OnShow = nullptr;
    }
}

TEST_F(ViewWindow, EditorCommandIsTheBrowseWindowsOnThePictureShown) {
    Folder(2);
    ShowAt(1);
    // N13 runs the browse window's editor command on the picture shown; with no editor installed
    // it gives the missing-editor box.
    view->N13->Click();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "文件tintwork.exe不存在！不能完成此操作！");
}
