/*
 * Drives the main window through its menus and checks each command against the pixel routine it
 * should run. Each test writes a 29 x 17 varied BMP into a temporary folder, starts a TForm1 on
 * the given arguments with that folder as its program folder, and pairs it with a TForm2 that the
 * global Form2 points to for the length of the test. The member messages records what was shown,
 * and tests read it through Shown and Texts. A pixel command is checked by running the same
 * routine on a copy of written and comparing the pixels, the progress bar's end values and
 * Modified.
 */
#include "Application.h"
#include "Dialogs.h"
#include "Jpeg.h"
#include "PixelTestSupport.h"
#include "QtPrinters.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QGroupBox>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace tintwork_test;

namespace {

class TintworkCommands : public ::testing::Test {
protected:
    // The application is reset before anything else. The picture saved here is the file most tests
    // open, and written stays in memory as the copy that expected results are computed from.
    void SetUp() override {
        Application().Reset();
        ASSERT_TRUE(dir.isValid());
        bmpPath = dir.path() + "/picture.bmp";
        written = MakeVariedPicture(29, 17);
        written.SaveToFile(bmpPath);
    }
    // Form2 is cleared before the dialog is destroyed, so the global does not point at a freed
    // dialog. The dialog goes before the main form it was built over.
    void TearDown() override {
        Form2 = nullptr;
        dialog.reset();
        form.reset();
        Application().Reset();
    }

    // Start may run several times in one test, as the JPEG test does for each file. The old dialog
    // is dropped and Form2 cleared before a new main form replaces the old one, and the new dialog
    // is then built over the new form.
    void Start(const QStringList& arguments) {
        Form2 = nullptr;
        dialog.reset();
        form = std::make_unique<TForm1>(arguments, dir.path());
        form->show();
        dialog = std::make_unique<TForm2>(*form);
        Form2 = dialog.get();
    }

    ScriptedMessages messages;
    QTemporaryDir dir;
    QString bmpPath;
    TBitmap written;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> dialog;
};

using Routine = std::function<void(TBitmap&, TProgressSink&)>;

// Pairs a menu item with the library call it should make, so a test can make the call itself on a
// copy and compare the results.
struct PixelCommand {
    TMenuItem* item;
    Routine routine;
};

// The first 12 entries are the fixed commands. The 21 numbered effect items follow, and item i
// runs OtherEffect with index i, which is why the menu test starts at index 12 when it checks
// Tags.
std::vector<PixelCommand> PixelCommands(TForm1& f) {
    std::vector<PixelCommand> commands = {
        {f.N17, [](TBitmap& p, TProgressSink& s) { ContrastChange(p, 0, s); }},
        {f.N18, [](TBitmap& p, TProgressSink& s) { ContrastChange(p, 1, s); }},
        {f.MenuGrayAverage, GrayAverage},
        {f.MenuGrayWeightAverage, GrayWeightAverage},
        {f.N1, EffectInvert},
        {f.N2, EffectExposure},
        {f.N3, EffectEmboss},
        {f.N4, EffectEngrave},
        {f.N5, EffectBlur},
        {f.N6, EffectSharpen},
        {f.N7, EffectPurple},
        {f.N8, EffectGhost},
    };
    // These are listed in caption order 0 to 20 across both sub-menus. The loop count of 21 below
    // must match this array.
    TMenuItem* const effects[] = {f.N11,  f.N21,  f.N22,  f.N31,  f.N41,  f.N51,  f.N61,
                                  f.N71,  f.N81,  f.N91,  f.N101, f.N111, f.N121, f.N131,
                                  f.N141, f.N151, f.N161, f.N171, f.N181, f.N191, f.N201};
    for (std::uint32_t i = 0; i < 21; ++i)
        commands.push_back({effects[i], [i](TBitmap& p, TProgressSink& s) { OtherEffect(p, i, s); }});
    return commands;
}

// Separators show as "-", so a menu's whole layout, separators included, compares as one list.
QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* a : menu->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

}  // namespace

TEST_F(TintworkCommands, MenuBarHoldsTheFourMenusInOrder) {
    Start({});
    QStringList titles;
    for (const QAction* a : form->MainMenu1->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"文件", "编辑", "调整", "滤镜"}));
    EXPECT_EQ(Captions(form->MenuFile), QStringList({"保存", "另存为 ...", "-", "退出"}));
    EXPECT_EQ(Captions(form->N10), QStringList({"撤消"}));
    EXPECT_EQ(Captions(form->MenuAdjust), QStringList({"RGB", "亮度", "饱和度", "对比度", "灰度"}));
    EXPECT_EQ(Captions(form->MenuContrastAdd), QStringList({"加强", "减弱"}));
    EXPECT_EQ(Captions(form->MenuGray), QStringList({"平均", "加权平均"}));
    EXPECT_EQ(Captions(form->MenuEffect), QStringList({"反色", "曝光", "浮雕", "雕刻", "模糊", "锐化", "紫色", "幽灵",
                                                       "其他滤镜1", "其他滤镜2", "滤镜插件"}));
    // The numbered effects are split between two sub-menus: 0 to 10 in rd1 and 11 to 20 in N9.
    QStringList first, second;
    for (int i = 0; i <= 10; ++i) first << QString::number(i);
    for (int i = 11; i <= 20; ++i) second << QString::number(i);
    EXPECT_EQ(Captions(form->rd1), first);
    EXPECT_EQ(Captions(form->N9), second);
    // The Tag chooses the routine: it must follow the caption through both sub-menus.
    const auto commands = PixelCommands(*form);
    // commands[12 + t] is the effect whose Tag and caption are both t. For example, commands[15]
    // must carry Tag 3 and caption "3".
    for (size_t i = 12; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].item->Tag, int(i - 12));
        EXPECT_EQ(commands[i].item->text(), QString::number(i - 12));
    }
    // The Tag also picks the variant for the other items. The second item of each pair carries 1,
    // and N8, eighth in the effect list, carries 7.
    EXPECT_EQ(form->N18->Tag, 1);
    EXPECT_EQ(form->MenuGrayWeightAverage->Tag, 1);
    EXPECT_EQ(form->N8->Tag, 7);
    // The plug-in menu stays empty because this program folder holds only the picture.
    EXPECT_TRUE(form->MenuItemFilterPlugIn->actions().isEmpty());
}

// MenuEditCancelClick brings back the loaded picture and clears Modified before each command, so
// every routine starts from written. Running the routine on expected with a RecordingProgress
// gives both the pixels and the bar values to expect.
TEST_F(TintworkCommands, EveryPixelCommandRunsItsRoutineWithTheBarAndMarksThePictureModified) {
    Start({bmpPath});
    ShowCounter counter;
    form->ProgressBar->installEventFilter(&counter);
    for (const PixelCommand& c : PixelCommands(*form)) {
        const std::string name = c.item->objectName().toStdString();
        form->MenuEditCancelClick();
        ASSERT_FALSE(form->Modified);
        TBitmap expected = written;
        RecordingProgress progress;
        c.routine(expected, progress);
        // Exactly one show event means the command made the bar visible once; the check below
        // confirms it was hidden again afterwards.
        counter.shows = 0;

        c.item->trigger();
        EXPECT_EQ(Pixels(form->Picture()), Pixels(expected)) << name;
        EXPECT_TRUE(form->Modified) << name;
        EXPECT_EQ(counter.shows, 1) << name;
        EXPECT_FALSE(form->ProgressBar->isVisible()) << name;
        // The bar was the routine's own progress: it ends where the routine's progress ends.
        EXPECT_EQ(form->ProgressBar->Max(), progress.Max()) << name;
        EXPECT_EQ(form->ProgressBar->Position(), progress.Position()) << name;
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// Averaging a grey pixel leaves it grey, yet Modified is still set. The flag follows the command,
// not a comparison of pixels.
TEST_F(TintworkCommands, CommandThatChangesNoPixelStillMarksThePictureModified) {
    const QString greyPath = dir.path() + "/grey.bmp";
    MakePicture(6, 4, {90, 90, 90}).SaveToFile(greyPath);
    Start({greyPath});
    form->MenuGrayAverage->trigger();
    EXPECT_EQ(GetPixel(form->Picture(), 5, 3), (Rgb{90, 90, 90}));
    EXPECT_TRUE(form->Modified);
}

// The named file does not exist, so no picture loads. Every pixel command and the three dialog
// commands must then leave the bar and the dialog unshown and show no message.
TEST_F(TintworkCommands, WithoutAPictureNoCommandDoesAnything) {
    // Named as a JPEG, so that blur would be refused if it looked at the name first.
    Start({dir.path() + "/missing.jpg"});
    ShowCounter barShows, dialogShows;
    form->ProgressBar->installEventFilter(&barShows);
    dialog->installEventFilter(&dialogShows);
    for (const PixelCommand& c : PixelCommands(*form)) c.item->trigger();
    for (TMenuItem* item : {form->MenuRGBChange, form->MenuBrightness, form->N19}) {
        // Should the dialog open after all, close it rather than block.
        QTimer::singleShot(0, dialog.get(), [this] { dialog->close(); });
        item->trigger();
    }
    EXPECT_EQ(form->Picture().Height(), 0);
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(barShows.shows, 0);
    EXPECT_EQ(dialogShows.shows, 0);
    EXPECT_TRUE(messages.Shown().empty());
    // This lets the zero-delay timers queued above run now, while the dialog they close still
    // exists.
    QCoreApplication::processEvents();
}

// Each handler gets a sender that is not a TMenuItem: the form, null, a QMenu or the dialog. None
// of these calls may change the picture or set Modified.
TEST_F(TintworkCommands, SenderThatIsNoMenuItemDoesNothing) {
    Start({bmpPath});
    form->MenuClickFilter(form.get());
    form->MenuClickOtherEffect(nullptr);
    form->MenuContrastChange(form->MenuEffect);
    form->MenuClickAdjust(dialog.get());
    EXPECT_EQ(Pixels(form->Picture()), Pixels(written));
    EXPECT_FALSE(form->Modified);
}

// Each spelling of the jpg and jpeg extensions is tried. Blur shows one message and leaves the
// picture alone, while sharpen still runs, so the message count stays at one.
TEST_F(TintworkCommands, BlurIsRefusedForJpegFileNamesInAnyCaseAndRunsForBmp) {
    const TBitmap picture = MakeVariedPicture(16, 16);
    for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.JpEg"}) {
        const QString path = dir.path() + "/" + name;
        TJPEGImage jpeg;
        jpeg.Assign(picture);
        jpeg.SaveToFile(path);
        Start({path});
        ASSERT_EQ(form->Picture().Height(), 16) << name;
        // loaded is what decoding produced, not picture, because JPEG compression changes the
        // pixels.
        const auto loaded = Pixels(form->Picture());
        messages.Clear();
        form->N5->trigger();
        EXPECT_EQ(messages.Texts(), QStringList({"此功能对于jpg格式的文件尚存在bug!"})) << name;
        EXPECT_EQ(messages.Shown()[0].kind, MessageKind::ShowMessage);
        EXPECT_EQ(Pixels(form->Picture()), loaded);
        EXPECT_FALSE(form->Modified);
        EXPECT_FALSE(form->ProgressBar->isVisible());
        // Other filters run on a JPEG picture as usual.
        form->N6->trigger();
        EXPECT_TRUE(form->Modified);
        EXPECT_EQ(messages.Shown().size(), 1u);
    }
    // Restarting on the BMP shows that blur itself runs, with no message.
    Start({bmpPath});
    messages.Clear();
    form->N5->trigger();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(form->Modified);
}

TEST_F(TintworkCommands, DialogCommandsShowExactlyTheirOwnGroupBoxUnderTheirCaption) {
    Start({bmpPath});
    // The saturation case comes both first and last, so the test sees the other boxes hidden again
    // when a command returns to an earlier box.
    const struct {
        TMenuItem* item;
        QGroupBox* shown;
        const char* caption;
    } cases[] = {
        {form->N19, dialog->GroupBoxSaturationChange, "饱和度调整"},
        {form->MenuRGBChange, dialog->GroupBoxRGBChange, "RGB调整"},
        {form->MenuBrightness, dialog->GroupBoxBrightnessChange, "亮度调整"},
        {form->N19, dialog->GroupBoxSaturationChange, "饱和度调整"},
    };
    for (const auto& c : cases) {
        // The preview is emptied before each opening, so the size checked inside can only come
        // from this opening.
        dialog->ImageBeforeChange->SetPicture(TBitmap());
        // The checks run while the dialog is open, and closing it lets trigger return.
        WhenModalOpens(dialog.get(), [&] {
            EXPECT_EQ(dialog->windowTitle(), c.caption);
            for (QGroupBox* box : {dialog->GroupBoxRGBChange, dialog->GroupBoxBrightnessChange,
                                   dialog->GroupBoxSaturationChange})
                EXPECT_EQ(box->isVisible(), box == c.shown) << c.caption << " " << box->objectName().toStdString();
            // The previews were made from the picture before the dialog opened.
            EXPECT_EQ(dialog->ImageBeforeChange->Picture().Width(), 180);
            // The preview is 180 pixels wide and keeps the picture's shape: 180 * 17 / 29 is 105
            // with integer division.
            EXPECT_EQ(dialog->ImageBeforeChange->Picture().Height(), 180 * 17 / 29);
            dialog->close();
        });
        c.item->trigger();
        EXPECT_FALSE(dialog->isVisible());
    }
    // Through the menu and OK: the dialog applies the change.
    TBitmap expected = written;
    RecordingProgress progress;
    // The expected picture uses brightness 60, the value set on the track bar before OK is
    // clicked.
    BrightnessChange(expected, 60, progress);
    WhenModalOpens(dialog.get(), [&] {
        dialog->TrackBarBrightnessChange->setValue(60);
        dialog->ButtonOKBrightnessChange->click();
    });
    form->MenuBrightness->trigger();
    EXPECT_EQ(Pixels(form->Picture()), Pixels(expected));
    EXPECT_TRUE(form->Modified);
}
