/*
 * Tests the browse window through its own widgets and commands. Each test shows a TFormBrowse over
 * a temporary folder holding one JPEG, one BMP, an empty text file and a subfolder. It drives the
 * window by OpenFolder, keys typed into the path box, the folder tree and menu or tool-button
 * clicks. Results are read back from the shared ImageFileList and OtherFileList, the list views,
 * the status bar, widget geometry and the scripted message boxes. FormBrowse is set to the
 * fixture's form so code that uses that global reaches this window.
 */
#include "Application.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "Jpeg.h"
#include "QtPrinters.h"
#include "UnitFormBrowse.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

class BrowseWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TFormBrowse>();
        FormBrowse = form.get();
        form->show();
        // Waiting until the window is exposed lets the layout settle, so the geometry tests read
        // real sizes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        root = dir.path();
        // Real pictures: the thumbnail build reports and drops files it cannot read.
        TJPEGImage jpeg;
        jpeg.Assign(TBitmap(8, 6));
        jpeg.SaveToFile(root + "/one.jpg");
        TBitmap(6, 8).SaveToFile(root + "/two.bmp");
        // The empty text file is not a picture, so it must land in the other-files list; the
        // subfolder lands there as well.
        platform::WriteFileBytes(root + "/readme.txt", {});
        QDir(root).mkdir("sub");
    }
    void TearDown() override { form.reset(); }

    // Makes ScrollBox1 exactly h pixels high by sizing the window around it.
    void SetLeftPaneHeight(int h) {
        // Grows or shrinks the window by the difference: with ScrollBox1 at 400 and h = 486, the
        // window gets 86 pixels taller. The assertion checks that the layout passed the change on
        // in full.
        form->resize(form->width(), form->height() + h - form->ScrollBox1->height());
        ASSERT_EQ(form->ScrollBox1->height(), h);
    }

    ScriptedMessages messages;
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<TFormBrowse> form;
};

}  // namespace

// No folder has been opened yet: both lists are empty and the status text is blank, but the path
// box already mirrors the tree's path.
TEST_F(BrowseWindow, StartsEmptyWithThePathOfTheTreeSelection) {
    EXPECT_EQ(form->windowTitle(), "Lumora1.0 浏览模式");
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(form->ListView2->Count(), 0);
    EXPECT_EQ(form->Edit1->text(), form->ShellTreeView1->Path());
    EXPECT_FALSE(form->Edit1->text().isEmpty());
    EXPECT_TRUE(form->Ready());
    EXPECT_EQ(form->StatusBar1->PanelText(0), "");
}

TEST_F(BrowseWindow, OpenFolderFillsListsAndCountsPictures) {
    // The path box keeps the trailing slash as typed, while listed file paths carry a single
    // slash, as in root + "/one.jpg".
    form->OpenFolder(root + "/");
    EXPECT_EQ(form->Edit1->text(), root + "/");
    EXPECT_EQ(ImageFileList->Files(), (QStringList{root + "/one.jpg", root + "/two.bmp"}));
    EXPECT_EQ(form->StatusBar1->PanelText(0), "当前文件夹共有图片：2张");
    // Each entry carries a prefix: "0#" for the parent link and the subfolder, "1#" for the plain
    // file. The list view shows captions without the prefix and gives the file row image 1.
    EXPECT_EQ(*OtherFileList, (QStringList{"0#" + root + "/..", "1#" + root + "/readme.txt", "0#" + root + "/sub"}));
    EXPECT_EQ(form->ListView2->Count(), 3);
    EXPECT_EQ(form->ListView2->Caption(0), "..");
    EXPECT_EQ(form->ListView2->ImageIndex(1), 1);
    EXPECT_EQ(form->ListView2->Caption(2), "sub");
    // The window comes back usable.
    EXPECT_TRUE(form->Enabled());
    EXPECT_TRUE(form->Ready());
    EXPECT_EQ(Screen().Cursor(), TCursor::crDefault);
}

// For a path that does not exist, only the path box text changes. The lists and picture count from
// the earlier open stay, and no box appears.
TEST_F(BrowseWindow, OpenFolderWithMissingPathOnlyChangesThePathBox) {
    form->OpenFolder(root);
    form->OpenFolder(root + "/missing");
    EXPECT_EQ(form->Edit1->text(), root + "/missing");
    EXPECT_EQ(ImageFileList->Count(), 2);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "当前文件夹共有图片：2张");
    EXPECT_TRUE(messages.Shown().empty());
}

// Return with an unknown folder shows one error box with a Yes button and loads nothing.
TEST_F(BrowseWindow, EnterInThePathBox) {
    form->Edit1->setText(root + "/nowhere");
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "您输入的目录不存在！");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes));
    EXPECT_EQ(ImageFileList->Count(), 0);

    form->Edit1->setText(root);
    // Enter with Shift held is also accepted: the existing folder opens and no second box appears.
    QTest::keyClick(form->Edit1, Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(ImageFileList->Count(), 2);
    EXPECT_EQ(form->StatusBar1->PanelText(0), "当前文件夹共有图片：2张");
}

TEST_F(BrowseWindow, SelectingAFolderInTheTreeOpensIt) {
    // Selecting a path in the tree opens it through the tree's own selection handling, with no
    // call to OpenFolder.
    ASSERT_TRUE(form->ShellTreeView1->SelectPath(root));
    EXPECT_EQ(form->Edit1->text(), root);
    EXPECT_EQ(ImageFileList->Count(), 2);
}

// All numbers follow from a left pane 486 pixels high. With the tree shown beside the preview, the
// tree gets 270 and Panel1 starts at 273. With the preview off, the tree gets 486 - 7.
TEST_F(BrowseWindow, LeftPaneGeometry) {
    SetLeftPaneHeight(486);
    form->MenuFolderTreeClick();  // tree off
    EXPECT_TRUE(form->ShellTreeView1->isHidden());
    EXPECT_FALSE(form->MenuFolderTree->Checked());
    EXPECT_FALSE(form->ToolButtonFoldeTree->isChecked());
    form->MenuFolderTreeClick();  // tree on beside the preview
    EXPECT_EQ(form->ShellTreeView1->height(), 270);
    EXPECT_EQ(form->Panel1->y(), 273);

    form->ToolButtonPreArea->click();  // preview off through its tool button
    EXPECT_FALSE(form->MenuPreviewArea->Checked());
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_EQ(form->ShellTreeView1->height(), 486 - 7);

    form->MenuFolderTreeClick();  // both off: the whole left pane goes
    EXPECT_TRUE(form->ScrollBox1->isHidden());
    // With the tree and the preview both off, ScrollBox1 is hidden and Panel2 starts right after
    // Splitter1 at the window's left edge.
    EXPECT_EQ(form->Panel2->x(), form->Splitter1->width());

    form->MenuPreviewAreaClick();  // preview back brings the pane back
    EXPECT_FALSE(form->ScrollBox1->isHidden());
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_TRUE(form->ShellTreeView1->isHidden());
    // Bringing the preview back shows the pane with only Panel1, which takes the height minus
    // Splitter2; the splitter is still counted even though the tree stays hidden.
    EXPECT_EQ(form->Panel1->height(), 486 - form->Splitter2->height());  // the splitter stays
}

// With ListView2 hidden, ListView1's bottom plus Splitter3's height equals Panel2's height, so the
// splitter stays at the bottom under the first list. Shown again, ListView2 sits right under the
// splitter, 142 pixels high.
TEST_F(BrowseWindow, FileAreaToggleKeepsTheSplitterAboveTheList) {
    form->MenuFileAreaClick();
    EXPECT_TRUE(form->ListView2->isHidden());
    EXPECT_FALSE(form->ToolButtonFileArea->isChecked());
    EXPECT_EQ(form->ListView1->geometry().bottom() + 1 + form->Splitter3->height(), form->Panel2->height());
    form->MenuFileAreaClick();
    EXPECT_FALSE(form->ListView2->isHidden());
    EXPECT_EQ(form->Splitter3->y() + form->Splitter3->height(), form->ListView2->y());
    EXPECT_EQ(form->ListView2->height(), 142);
}

// At 1200x800, Edit1 starts right after ToolButton4 and its width is the toolbar width minus four
// button widths minus 3. The progress bar keeps a fixed rectangle at x = 600, 4 pixels shorter
// than the status bar, and stays hidden.
TEST_F(BrowseWindow, PathBoxFillsTheToolBarAndProgressBarStaysWhereItWasPlaced) {
    form->resize(1200, 800);
    EXPECT_EQ(form->Edit1->x(), form->ToolButton4->x() + form->ToolButton4->width());
    EXPECT_EQ(form->Edit1->width(), form->ToolBar1->width() - 4 * form->ToolButton4->width() - 3);
    EXPECT_EQ(form->ProgressBar->geometry(), QRect(600, 2, 200, form->StatusBar1->height() - 4));
    EXPECT_TRUE(form->ProgressBar->isHidden());
}

// While disabled, close() returns false and the window stays visible, and Return in the path box
// opens nothing. The text set meanwhile is kept, so the same key opens the folder once the window
// is enabled again.
TEST_F(BrowseWindow, DisabledWindowRefusesToCloseAndDropsInput) {
    form->SetEnabled(false);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    form->Edit1->setText(root);
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(ImageFileList->Count(), 0);
    form->SetEnabled(true);
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(ImageFileList->Count(), 2);
}
