/*
 * Checks three widgets. A scroll box's bars follow how far its client's children reach. Status-bar
 * panel widths read as 0 when set to zero, set negative or asked of a panel that is not there. A
 * file's last-write time is formatted to the second, and with the second argument true the same
 * write reads one second earlier.
 */
#include "Exceptions.h"
#include "FileTime.h"
#include "ScrollBox.h"
#include "StatusBar.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(ScrollBox, ScrollBarsReachControlsBeyondTheEdge) {
    TScrollBox box;
    box.resize(200, 100);
    box.show();
    auto* control = new QWidget(box.Client());
    control->setGeometry(10, 10, 50, 50);
    control->show();
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 0);
    // Now larger than the 200 by 100 box, the control reaches past both edges, so each bar gets a
    // range above 0.
    control->setGeometry(0, 0, 500, 300);
    EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(box.verticalScrollBar()->maximum(), 0);
    // From 0, one page step moves the bar by exactly its pageStep.
    box.Scroll(Qt::Vertical, QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->pageStep());
    box.ScrollToOrigin();
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
    // Shrunk again, nothing is left to scroll to.
    control->setGeometry(0, 0, 20, 20);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
    // With no range left, a step to the right stays at 0.
    box.Scroll(Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(box.horizontalScrollBar()->value(), 0);
}

TEST(StatusBar, PanelWidthsCanBeSetAndZeroHidesAPanel) {
    TStatusBar bar;
    bar.AddPanel(50);
    bar.AddPanel(60);
    // Zero hides panel 0, a negative width reads back as 0, and index 5, past the two panels, is
    // expected to be ignored without failing.
    bar.SetPanelWidth(0, 0);
    bar.SetPanelWidth(1, -3);
    bar.SetPanelWidth(5, 10);
    EXPECT_EQ(bar.PanelWidth(0), 0);
    EXPECT_EQ(bar.PanelWidth(1), 0);
    EXPECT_EQ(bar.PanelWidth(5), 0);
    // The bar must still paint with a hidden panel.
    bar.resize(200, 19);
    EXPECT_FALSE(bar.grab().isNull());
}

TEST(FileTime, LocalTimeOfTheLastWriteOrAConversionError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 700)), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(FormatFileDateTime(FileDateTime(path)), "2023-12-31 23:59:59");
    EXPECT_EQ(FormatFileDateTime(FileDateTime(path, true)), "2023-12-31 23:59:58");
    // A missing file and an empty path both raise EConvertError instead of giving a time.
    EXPECT_THROW(FileDateTime(dir.filePath("missing")), EConvertError);
    EXPECT_THROW(FileDateTime(QString()), EConvertError);
}
