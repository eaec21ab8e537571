// The album reader pointed at the browse window's thumbnail list, as the album command will use it.
#include "AlbumBuilder.h"
#include "Dialogs.h"
#include "QtPrinters.h"
#include "TestPictures.h"
#include "UnitFormBrowse.h"
#include "UnitStructureStorageFile.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Whether the list view, as drawn, shows colour somewhere inside item's rectangle.
bool ItemShows(TListView& view, int item, TColor colour) {
    // The viewport is grabbed as it is drawn, so the check sees what the list actually paints
    // rather than the icons stored in the model.
    const QImage shot = view.viewport()->grab().toImage();
    // The item's rectangle is clipped to the grabbed image, so pixelColor is only asked for points
    // inside the shot, even for an item partly out of view.
    const QRect rect = view.visualItemRect(view.item(item)) & QRect(QPoint(0, 0), shot.size());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (FromQColor(shot.pixelColor(x, y)) == colour) return true;
    // Reached when no pixel matches, which includes an item whose clipped rectangle is empty.
    return false;
}

}  // namespace

// Opening the folder first gives one blue tile; reading the album into the same list must drop it
// and leave the album's two thumbnails, listed as b.bmp then 春天.jpg, the reverse of the order they
// were added.
TEST(AlbumInBrowseWindow, AlbumThumbnailsReplaceTheFoldersThumbnails) {
    ScriptedMessages messages;
    QTemporaryDir dir;
    TBitmap folderPicture(120, 90);
    folderPicture.Canvas().Brush.Color = clBlue;
    folderPicture.Canvas().FillRect(QRect(0, 0, 120, 90));
    folderPicture.SaveToFile(dir.filePath(QStringLiteral("folder.bmp")));

    AlbumBuilder album;
    // The full-picture stream is empty; only the thumbnail stream is read here.
    album.Picture(QStringLiteral("春天.jpg"), SolidBmp(80, 80, clRed), {});
    album.Picture(QStringLiteral("b.bmp"), SolidBmp(80, 80, clLime), SolidBmp(8, 8, clLime));
    const QString path = dir.filePath(QStringLiteral("album.ssp"));
    album.Save(path);

    auto form = std::make_unique<TFormBrowse>();
    FormBrowse = form.get();
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->OpenFolder(dir.path());
    ASSERT_EQ(form->ListView1->Count(), 1);

    SSPReadSmallImages(path, *form->ImageList1, *form->ListView1);
    // Lets queued painting run before the viewport is grabbed.
    QTest::qWait(20);

    TListView& view = *form->ListView1;
    ASSERT_EQ(view.Count(), 2);
    EXPECT_EQ(view.Caption(0), "b.bmp");
    EXPECT_EQ(view.Caption(1), "春天.jpg");
    EXPECT_EQ(form->ImageList1->Count(), 2);
    EXPECT_EQ(SSPImageFileList().FileName(), path);
    EXPECT_TRUE(ItemShows(view, 0, clLime));
    EXPECT_TRUE(ItemShows(view, 1, clRed));
    // Blue is the colour of folder.bmp, the tile shown before the album was read.
    EXPECT_FALSE(ItemShows(view, 0, clBlue)) << "the folder's tile is still drawn";
    EXPECT_TRUE(messages.Shown().empty());
    // Cleared before the unique_ptr destroys the form, so the global is not left pointing at a
    // destroyed window.
    FormBrowse = nullptr;
}
