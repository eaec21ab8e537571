/*
 * Tests the adjustment dialog that previews and applies RGB, brightness and saturation changes to
 * the main window's picture. The fixture saves a 37 x 23 varied picture, opens a main window on it
 * and builds the dialog on that window; the saved picture is kept to show when the main picture is
 * left unchanged. Previews are checked against the preview routines applied to the before-image,
 * and applied changes against the full routines. RunModal drives the modal loop through a callback
 * that must close the dialog, or ShowModal would not return.
 */
#include "Application.h"
#include "Dialogs.h"
#include "PixelTestSupport.h"
#include "QtPrinters.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace tintwork_test;

namespace {

class AdjustmentDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/picture.bmp";
        picture = MakeVariedPicture(37, 23);
        picture.SaveToFile(path);
        main = std::make_unique<TForm1>(QStringList{path}, dir.path());
        main->show();
        // The dialog is built on the main window, whose picture and progress bar its OK buttons
        // work on.
        dialog = std::make_unique<TForm2>(*main);
    }
    void TearDown() override {
        dialog.reset();
        main.reset();
        Application().Reset();
    }

    // Shows the dialog modally while act works in it; act must close it.
    void RunModal(const std::function<void()>& act) {
        bool ran = false;
        // The callback runs once the dialog's modal loop is open. ran proves it did, and the
        // visibility check proves act closed the dialog.
        WhenModalOpens(dialog.get(), [&] {
            ran = true;
            act();
        });
        dialog->ShowModal();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dialog->isVisible());
    }

    ScriptedMessages messages;
    QTemporaryDir dir;
    QString path;
    TBitmap picture;
    std::unique_ptr<TForm1> main;
    std::unique_ptr<TForm2> dialog;
};

}  // namespace

TEST_F(AdjustmentDialog, LooksAsDesigned) {
    // The designed size and position, with only the RGB group box visible at first.
    EXPECT_EQ(dialog->size(), QSize(446, 464));
    EXPECT_EQ(dialog->pos(), QPoint(231, 13));
    EXPECT_TRUE(dialog->GroupBoxRGBChange->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->GroupBoxBrightnessChange->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->GroupBoxSaturationChange->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->GroupBoxRGBChange->title(), "RGB调整：");
    EXPECT_EQ(dialog->GroupBoxBrightnessChange->title(), "亮度调整：");
    EXPECT_EQ(dialog->GroupBoxSaturationChange->title(), "饱和度调整：");
    EXPECT_EQ(dialog->Panel1->geometry(), QRect(12, 16, 180, 180));
    EXPECT_EQ(dialog->Panel2->geometry(), QRect(232, 16, 180, 180));
    EXPECT_EQ(dialog->Label2->text(), "调整前");
    EXPECT_EQ(dialog->Label3->text(), "调整后");
    for (QSlider* bar : {dialog->TrackBarRed, dialog->TrackBarGreen, dialog->TrackBarBlue,
                         dialog->TrackBarBrightnessChange}) {
        // RGB and brightness bars run from -255 to 255 starting at 0, with ticks every 10.
        EXPECT_EQ(bar->minimum(), -255) << bar->objectName().toStdString();
        EXPECT_EQ(bar->maximum(), 255);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->tickInterval(), 10);
    }
    // Saturation runs from 0 to 510 and starts at 255; its value label shows the same number.
    EXPECT_EQ(dialog->TrackBarSaturationChange->minimum(), 0);
    EXPECT_EQ(dialog->TrackBarSaturationChange->maximum(), 510);
    EXPECT_EQ(dialog->TrackBarSaturationChange->value(), 255);
    EXPECT_EQ(dialog->Label9->text(), "255");
    EXPECT_EQ(dialog->LabelRedValue->text(), "0");
    // The brightness label stays empty until its bar first changes.
    EXPECT_EQ(dialog->LabelBrightnessChange->text(), "");
    for (QPushButton* b : {dialog->ButtonOKRGBChange, dialog->ButtonCancel, dialog->ButtonOKBrightnessChange,
                           dialog->Button3, dialog->ButtonOkSaturation, dialog->Button2}) {
        // No button is default or auto-default, so the Enter key clicks none of them.
        EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        EXPECT_FALSE(b->autoDefault());
        EXPECT_EQ(b->size(), QSize(75, 25));
    }
    EXPECT_EQ(dialog->ButtonOKRGBChange->text(), "确定");
    EXPECT_EQ(dialog->Button2->text(), "取消");
}

// The thumbnail scales the longer side to 180 and the other by integer division, then centres the
// result in the 180 x 180 panel. For 360 x 240 the height is 240 * 180 / 360 = 120 and the top is
// (180 - 120) / 2 = 30; for 100 x 200 the width is 90 at left 45.
TEST_F(AdjustmentDialog, PreviewIsA180PixelThumbnailCentredInEachPanel) {
    const struct {
        int w, h;
        QRect geometry;
    } cases[] = {
        {360, 240, {0, 30, 180, 120}},  // wide: 180 wide
        {100, 200, {45, 0, 90, 180}},   // tall: 180 high
        {7, 7, {0, 0, 180, 180}},       // small pictures are enlarged
        {181, 179, {0, 1, 180, 178}},   // 180 * 179 div 181 = 178, truncated
    };
    for (const auto& c : cases) {
        const TBitmap source = MakeVariedPicture(c.w, c.h, unsigned(c.w));
        dialog->PreparePreview(source);
        EXPECT_EQ(dialog->ImageBeforeChange->geometry(), c.geometry) << c.w << " x " << c.h;
        EXPECT_EQ(dialog->ImageAfterChange->geometry(), c.geometry);
        TBitmap expected(c.geometry.width(), c.geometry.height());
        // Expected pixels come from stretching the source onto a bitmap of the thumbnail's size,
        // the same way for both previews.
        expected.Canvas().StretchDraw(0, 0, expected.Width(), expected.Height(), source);
        EXPECT_EQ(Pixels(dialog->ImageBeforeChange->Picture()), Pixels(expected));
        EXPECT_EQ(Pixels(dialog->ImageAfterChange->Picture()), Pixels(expected));
    }
    // An empty picture leaves both previews as they were.
    const auto before = Pixels(dialog->ImageBeforeChange->Picture());
    // An empty picture keeps the previous thumbnail and the geometry of the last case, 181 x 179.
    dialog->PreparePreview(TBitmap());
    EXPECT_EQ(Pixels(dialog->ImageBeforeChange->Picture()), before);
    EXPECT_EQ(dialog->ImageBeforeChange->geometry(), QRect(0, 1, 180, 178));
}

TEST_F(AdjustmentDialog, TrackBarsRecomputeTheAfterImageFromTheUnchangedBeforeImage) {
    dialog->PreparePreview(main->Picture());
    const TBitmap before = dialog->ImageBeforeChange->Picture();

    dialog->TrackBarRed->setValue(50);
    dialog->TrackBarGreen->setValue(-25);
    // Labels show positive values with a plus sign and zero as a plain "0".
    dialog->TrackBarRed->setValue(20);  // not 50 + 20: the preview never accumulates
    EXPECT_EQ(dialog->LabelRedValue->text(), "+20");
    EXPECT_EQ(dialog->LabelGreenValue->text(), "-25");
    EXPECT_EQ(dialog->LabelBlueValue->text(), "0");
    TBitmap expected = before;
    // The RGB preview uses all three bars' current values together, applied to the before-image.
    RGBChangePreview(before, expected, 20, -25, 0);
    EXPECT_EQ(Pixels(dialog->ImageAfterChange->Picture()), Pixels(expected));
    EXPECT_EQ(Pixels(dialog->ImageBeforeChange->Picture()), Pixels(before));

    dialog->TrackBarBrightnessChange->setValue(-70);
    EXPECT_EQ(dialog->LabelBrightnessChange->text(), "-70");
    // Brightness is previewed from the before-image alone, so moving it replaces the RGB preview
    // rather than stacking on it.
    BrightnessChangePreview(before, expected, -70);
    EXPECT_EQ(Pixels(dialog->ImageAfterChange->Picture()), Pixels(expected));

    dialog->TrackBarSaturationChange->setValue(400);
    EXPECT_EQ(dialog->Label9->text(), "400");
    SaturationChangePreview(before, expected, 400);
    EXPECT_EQ(Pixels(dialog->ImageAfterChange->Picture()), Pixels(expected));
    // The before-image is never modified by any bar.
    EXPECT_EQ(Pixels(dialog->ImageBeforeChange->Picture()), Pixels(before));
}

TEST_F(AdjustmentDialog, ShowingResetsTheBarsAndWithThemLabelsAndPreview) {
    dialog->PreparePreview(main->Picture());
    const TBitmap before = dialog->ImageBeforeChange->Picture();
    dialog->TrackBarBlue->setValue(99);
    dialog->TrackBarBrightnessChange->setValue(12);
    dialog->TrackBarSaturationChange->setValue(3);
    // Showing the dialog resets every bar. The reset fires each bar's change handler, which is why
    // the brightness label reads "0" here instead of staying empty.
    RunModal([&] {
        EXPECT_EQ(dialog->TrackBarBlue->value(), 0);
        EXPECT_EQ(dialog->LabelBlueValue->text(), "0");
        EXPECT_EQ(dialog->LabelBrightnessChange->text(), "0");
        EXPECT_EQ(dialog->TrackBarSaturationChange->value(), 255);
        EXPECT_EQ(dialog->Label9->text(), "255");
        // The last reset is saturation's: its preview at 255 is what the after-image shows.
        TBitmap expected = before;
        SaturationChangePreview(before, expected, 255);
        EXPECT_EQ(Pixels(dialog->ImageAfterChange->Picture()), Pixels(expected));
        dialog->ButtonCancel->click();
    });
}

TEST_F(AdjustmentDialog, OkAppliesToTheWholePictureWithProgressAndMarksItModified) {
    const struct {
        const char* name;
        std::function<void(TForm2&)> set;
        std::function<QPushButton*(TForm2&)> ok;
        std::function<void(TBitmap&)> routine;
    } cases[] = {
        {"RGB", [](TForm2& d) { d.TrackBarRed->setValue(40); d.TrackBarBlue->setValue(-200); },
         [](TForm2& d) { return d.ButtonOKRGBChange; },
         [](TBitmap& p) { RecordingProgress n; RGBChange(p, 40, 0, -200, n); }},
        {"brightness", [](TForm2& d) { d.TrackBarBrightnessChange->setValue(-33); },
         [](TForm2& d) { return d.ButtonOKBrightnessChange; },
         [](TBitmap& p) { RecordingProgress n; BrightnessChange(p, -33, n); }},
        {"saturation", [](TForm2& d) { d.TrackBarSaturationChange->setValue(90); },
         [](TForm2& d) { return d.ButtonOkSaturation; },
         [](TBitmap& p) { RecordingProgress n; SaturationChange(p, 90, n); }},
    };
    for (const auto& c : cases) {
        // Undo before each case reloads the saved picture and clears Modified, so every case
        // starts from the file's pixels.
        main->MenuEditCancelClick();
        ASSERT_FALSE(main->Modified);
        TBitmap expected = main->Picture();
        c.routine(expected);
        dialog->PreparePreview(main->Picture());
        // ShowCounter, installed as an event filter, counts the progress bar's show events during
        // the run.
        ShowCounter counter;
        main->ProgressBar->installEventFilter(&counter);
        RunModal([&] {
            c.set(*dialog);
            // A position set before OK shows that the run sets its own positions; the bar is still
            // hidden while the dialog is open.
            main->ProgressBar->SetPosition(7);
            EXPECT_FALSE(main->ProgressBar->isVisible());
            QPushButton* ok = c.ok(*dialog);
            ok->show();  // its group box is hidden here; the handler does not care
            ok->click();
        });
        // Shown for the run, hidden again with the routine's last row.
        EXPECT_EQ(counter.shows, 1) << c.name;
        EXPECT_EQ(Pixels(main->Picture()), Pixels(expected)) << c.name;
        EXPECT_TRUE(main->Modified) << c.name;
        EXPECT_FALSE(main->ProgressBar->isVisible());
        // The last position reported is the last row index: 22 for the 23-row picture.
        EXPECT_EQ(main->ProgressBar->Position(), main->Picture().Height() - 1) << c.name;
    }
}

TEST_F(AdjustmentDialog, CancelAndTheCloseBoxChangeNothing) {
    dialog->PreparePreview(main->Picture());
    // Three cancel buttons, one per group box, all leave the main picture and its Modified flag
    // untouched.
    for (QPushButton* cancel : {dialog->ButtonCancel, dialog->Button3, dialog->Button2}) {
        RunModal([&] {
            dialog->TrackBarRed->setValue(100);
            dialog->TrackBarBrightnessChange->setValue(100);
            cancel->show();
            cancel->click();
        });
        EXPECT_EQ(Pixels(main->Picture()), Pixels(picture)) << cancel->objectName().toStdString();
        EXPECT_FALSE(main->Modified);
    }
    // Closing through the window's close box behaves like cancel.
    RunModal([&] {
        dialog->TrackBarGreen->setValue(-100);
        dialog->close();
    });
    EXPECT_EQ(Pixels(main->Picture()), Pixels(picture));
    EXPECT_FALSE(main->Modified);
    EXPECT_TRUE(messages.Shown().empty());
}
