#include "Graphics.h"
#include "ImageList.h"
#include "LayoutCounter.h"
#include "ListView.h"
#include "TestPictures.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct ShownList {
    ShownList() {
        view.SetLargeImages(&images);
        view.SetIconSpacing(90, 120);
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        counter.itemsLaidOut = 0;
    }
    // Adds n items as the thumbnail build does: a tile, an item, then the pending events.
    void AddWithEvents(int n) {
        const TBitmap tile = SolidBitmap(32, 32, clRed);
        for (int i = 0; i < n; ++i) {
            view.AddItem(QString::number(i), images.Add(tile));
            QCoreApplication::processEvents();
        }
    }

    TImageList images{32, 32};
    TListView view;
    LayoutCounter counter{view};
};

}  // namespace

// While updates are suspended nothing is laid out, however often events run; the last EndUpdate lays every item
// out once, so the work per item is the same for a short and a long list.
TEST(ListView, SuspendedUpdatesLayEachItemOutOnceAtTheEnd) {
    for (const int n : {50, 400}) {
        SCOPED_TRACE(n);
        ShownList list;
        list.view.BeginUpdate();
        list.view.BeginUpdate();  // nested, as a caller inside a caller
        list.AddWithEvents(n);
        list.view.EndUpdate();
        QCoreApplication::processEvents();
        EXPECT_EQ(list.counter.itemsLaidOut, 0);
        list.view.EndUpdate();
        QCoreApplication::processEvents();
        EXPECT_GE(list.counter.itemsLaidOut, n);
        EXPECT_LE(list.counter.itemsLaidOut, 3 * n);

        // Laid out into rows of the grid, the last item below the first.
        ASSERT_EQ(list.view.Count(), n);
        const QRect first = list.view.visualItemRect(list.view.item(0));
        const QRect last = list.view.visualItemRect(list.view.item(n - 1));
        EXPECT_FALSE(first.isEmpty());
        EXPECT_FALSE(last.isEmpty());
        EXPECT_GT(last.top(), first.top());
    }
}

// The items follow their image list without being touched: a tile added or replaced after the item shows.
TEST(ListView, ItemsShowTheImageListsCurrentTiles) {
    ShownList list;
    list.view.AddItem("a", 1);
    EXPECT_TRUE(list.view.item(0)->icon().isNull());
    list.images.Add(SolidBitmap(32, 32, clRed));
    list.images.Add(SolidBitmap(32, 32, clBlue));
    EXPECT_EQ(list.view.item(0)->icon().pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::blue));
    list.images.Clear();
    EXPECT_TRUE(list.view.item(0)->icon().isNull());
    EXPECT_EQ(list.view.ImageIndex(0), 1);
}

// An added item is finished when the view hears of it: its row, caption, image index and alignment are there at
// the insertion, and no change of the item follows, since every such change sends the view to that item again.
TEST(ListView, AddedItemIsCompleteWhenItsRowIsInserted) {
    ShownList list;
    int changed = 0;
    QStringList seen;
    QObject::connect(list.view.model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(list.view.model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            const QListWidgetItem* item = list.view.item(row);
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(row)
                        .arg(list.view.Caption(row))
                        .arg(list.view.ImageIndex(row))
                        .arg(item && item->textAlignment() == (Qt::AlignHCenter | Qt::AlignTop));
        }
    });
    for (int i = 0; i < 3; ++i) list.view.AddItem(QStringLiteral("item%1").arg(i), 7 - i);
    EXPECT_EQ(seen, (QStringList{"0 item0 7 1", "1 item1 6 1", "2 item2 5 1"}));
    EXPECT_EQ(changed, 0);
}
