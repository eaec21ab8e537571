/*
 * Tests the main editing window and the free helpers it uses. Covered are how a start-up argument
 * is decoded into a path, how BMP and JPEG files are chosen by extension and loaded as a 24-bit
 * picture, how the picture is fitted into the scroll box, and how undo reads the file again. The
 * fixture resets the shared Application before and after each test and works in a temporary folder
 * whose name contains a blank. Each Start replaces the form, and ScriptedMessages records every
 * message so a test can check exactly what was shown.
 */
#include "Application.h"
#include "Dialogs.h"
#include "EditorArgument.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "Jpeg.h"
#include "PixelTestSupport.h"
#include "QtPrinters.h"
#include "Tintwork.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace tintwork_test;

namespace {

// A BMP of 8 bits per pixel with a grey palette: pixel x of every row has the grey level 40 * x.
QByteArray EightBitBmp(int width, int height) {
    // Each 8-bit row is padded to a multiple of 4 bytes: width 5 gives a stride of 8.
    const int stride = (width + 3) / 4 * 4;
    // The pixel data starts after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of 4 bytes each: 1078 bytes.
    const int offset = 14 + 40 + 256 * 4;
    QByteArray b;
    // Values are written little-endian, low byte first; u32 is made of two u16 halves.
    auto u16 = [&](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](qint64 v) { u16(int(v & 0xFFFF)); u16(int((v >> 16) & 0xFFFF)); };
    b.append("BM");
    // File header: total file size, the reserved field, then the offset of the pixel data.
    u32(offset + stride * height);
    u32(0);
    u32(offset);
    // Info header: its own size, then the width and height; a positive height means rows run
    // bottom-up, which these identical rows make irrelevant.
    u32(40);
    u32(width);
    u32(height);
    u16(1);
    // 8 bits per pixel, compression 0 (uncompressed), then the size of the pixel data.
    u16(8);
    u32(0);
    u32(stride * height);
    u32(2835);
    u32(2835);
    // All 256 palette entries are in use, and none is marked important.
    u32(256);
    u32(0);
    // Palette entry i has equal blue, green and red, so index i is grey level i.
    for (int i = 0; i < 256; ++i) b.append(char(i)).append(char(i)).append(char(i)).append(char(0));
    // Column x holds index 40 * x and padding bytes are zero: x = 3 gives grey 120, the value the
    // 8-bit test expects at (3, 2).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x) b.append(char(x < width ? 40 * x : 0));
    return b;
}

class TintworkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        ASSERT_TRUE(dir.isValid());
        // No trailing slash here, so the tests append "/name" themselves.
        folder = dir.path() + "/My Photos";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override {
        form.reset();
        Application().Reset();
    }

    // Saves a varied picture as a 24-bit BMP and returns it as written.
    TBitmap SaveBmp(const QString& path, int width, int height, unsigned seed = 1) {
        TBitmap picture = MakeVariedPicture(width, height, seed);
        picture.SaveToFile(path);
        return picture;
    }

    // Uses the one-argument constructor; the previous form is destroyed when the pointer is
    // reassigned.
    void Start(const QStringList& arguments) {
        form = std::make_unique<TForm1>(arguments);
        form->show();
    }

    ScriptedMessages messages;
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TForm1> form;
};

}  // namespace

// Encoding turns every blank into a question mark and decoding reverses it. The round trip keeps
// non-Latin names and runs of blanks.
TEST(EditorArgument, BlanksTravelAsQuestionMarks) {
    EXPECT_EQ(EncodeEditorArgument("/home/a b/sea view.jpg"), "/home/a?b/sea?view.jpg");
    EXPECT_EQ(DecodeEditorArgument("/My?Photos/sea?view.JPG"), "/My Photos/sea view.JPG");
    EXPECT_EQ(DecodeEditorArgument(EncodeEditorArgument("/照片 1/图  2.bmp")), "/照片 1/图  2.bmp");
    EXPECT_FALSE(EncodeEditorArgument("/a b c").contains(' '));
}

// Expected values follow integer division. Take 640 x 480 with a = 507: the longer side is bounded
// to 507, the height becomes 480 * 507 / 640 = 380, left is (800 - 507) / 2 = 146 and top is (507
// - 380) / 2 = 63. So left centres in boxWidth and top centres in a.
TEST(FitPicture, BoundsBothSidesByTheSquareAndCentresInTheBox) {
    const struct {
        int W, H, a, boxWidth;
        TPictureFit fit;
    } cases[] = {
        {640, 480, 507, 800, {507, 380, 146, 63}},
        {300, 200, 507, 800, {300, 200, 250, 153}},
        {400, 600, 507, 800, {338, 507, 231, 0}},
        {508, 100, 507, 800, {507, 99, 146, 204}},   // fraction dropped
        {507, 507, 507, 800, {507, 507, 146, 0}},    // not scaled
        {100, 2000, 507, 800, {25, 507, 387, 0}},
        {1024, 768, 507, 1000, {507, 380, 246, 63}}, // a wide box does not widen the bound
        {1, 1, 507, 800, {1, 1, 399, 253}},
        {600, 600, 507, 800, {507, 507, 146, 0}},    // square: height wins the tie
        {2000, 400, 100, 50, {100, 20, -25, 40}},    // a box narrower than the picture: left goes negative
        {70000, 1, 507, 800, {507, 0, 146, 253}},
    };
    // The last case shows a height that rounds to 0: 70000 x 1 gives 507 x 0 with top (507 - 0) /
    // 2 = 253.
    for (const auto& c : cases)
        EXPECT_EQ(FitPicture(c.W, c.H, c.a, c.boxWidth), c.fit) << c.W << " x " << c.H << " in " << c.a;
}

TEST_F(TintworkWindow, StartedWithoutArgumentOpensEmpty) {
    Start({});
    EXPECT_EQ(form->windowTitle(), "Tintwork 1.0");
    EXPECT_EQ(form->PictureFileName, "");
    EXPECT_EQ(form->Picture().Height(), 0);
    EXPECT_FALSE(form->Modified);
    // The panel keeps its designed caption and stays visible even with no picture.
    EXPECT_EQ(form->Panel1->text(), "Panel1");
    EXPECT_TRUE(form->Panel1->isVisible());
    // The plug-in lists are made even when no file is given.
    ASSERT_NE(form->PlugInFiles, nullptr);
    ASSERT_NE(form->PlugInProcs, nullptr);
    EXPECT_TRUE(form->PlugInFiles->isEmpty());
    EXPECT_FALSE(form->ProgressBar->isVisible());
    // The progress bar sits hidden inside the status bar: 400 wide at its right edge, inset 2
    // pixels top and bottom.
    EXPECT_EQ(form->ProgressBar->parentWidget(), form->StatusBar1);
    EXPECT_EQ(form->ProgressBar->geometry(),
              QRect(form->StatusBar1->width() - 400, 2, 400, form->StatusBar1->height() - 4));
    EXPECT_EQ(form->N10->title(), "编辑");
    EXPECT_EQ(form->MenuEditCancel->text(), "撤消");
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TintworkWindow, ArgumentWithQuestionMarksOpensThePathWithBlanksFittedIntoTheDesignedBox) {
    const QString path = folder + "/sea view.bmp";
    // 641 * 3 = 1923 bytes per row, padded to 1924, and 641 is wider than 507, so the picture is
    // scaled.
    const TBitmap written = SaveBmp(path, 641, 481);  // 641 x 481: rows padded, scaled
    // The path travels encoded; only the first argument is used.
    Start({EncodeEditorArgument(path), "ignored second argument"});
    EXPECT_EQ(form->PictureFileName, path);
    ASSERT_EQ(form->Picture().Width(), 641);
    ASSERT_EQ(form->Picture().Height(), 481);
    EXPECT_EQ(form->Picture().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Pixels(form->Picture()), Pixels(written));
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(messages.Shown().empty());
    // Fitted against the designed 800 x 515 scroll box (a = 507): 507 x 380 at 146, 63.
    EXPECT_EQ(form->Panel1->geometry(), QRect(146, 63, 507, 380));
    EXPECT_EQ(form->Image1->geometry(), QRect(0, 0, 507, 380));
    // Image1 stretches the picture to fill the fitted panel instead of taking its natural size.
    EXPECT_TRUE(form->Image1->Stretch());
    EXPECT_FALSE(form->Image1->AutoSize());
    EXPECT_TRUE(form->Image1->isVisible());
}

TEST_F(TintworkWindow, JpegIsRecognisedByItsExtensionInAnyCase) {
    const QString path = folder + "/sea view.JPG";
    TBitmap picture = MakePicture(64, 48, {200, 40, 90});
    TJPEGImage jpeg;
    jpeg.Assign(picture);
    // The extension ".JPG" is upper case, so recognition must ignore case.
    jpeg.SaveToFile(path);
    Start({EncodeEditorArgument(path)});
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(" | ").toStdString();
    ASSERT_EQ(form->Picture().Width(), 64);
    ASSERT_EQ(form->Picture().Height(), 48);
    const Rgb centre = GetPixel(form->Picture(), 32, 24);
    // JPEG is lossy, so each channel is allowed a difference of 6.
    EXPECT_NEAR(centre.r, 200, 6);
    EXPECT_NEAR(centre.g, 40, 6);
    EXPECT_NEAR(centre.b, 90, 6);
    // 64 x 48 is under the bound, so it is not scaled: left (800 - 64) / 2 = 368, top (507 - 48) /
    // 2 = 229.
    EXPECT_EQ(form->Panel1->geometry(), QRect(368, 229, 64, 48));
}

TEST_F(TintworkWindow, EightBitBmpIsEditedAtTwentyFourBits) {
    const QString path = folder + "/grey.bmp";
    platform::WriteFileBytes(path, EightBitBmp(5, 3));
    Start({path});
    ASSERT_EQ(form->Picture().Width(), 5);
    // The palette picture is converted to 24 bits on load; pixel (3, 2) reads back grey 120.
    EXPECT_EQ(form->Picture().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(GetPixel(form->Picture(), 3, 2), (Rgb{120, 120, 120}));
}

TEST_F(TintworkWindow, OtherExtensionsAndMissingFilesOpenEmptyWithoutAWord) {
    const QString png = folder + "/picture.png";
    // The file holds BMP data, but the ".png" name alone decides that it is not loaded.
    SaveBmp(png, 10, 10);  // a readable picture, but not by its name
    const QString noExtension = folder + "/picture";
    SaveBmp(noExtension, 10, 10);
    for (const QString& path : {png, noExtension, folder + "/missing.bmp", folder + "/missing.jpg"}) {
        Start({EncodeEditorArgument(path)});
        // Even when nothing loads, the path is kept as the picture's file name, and no message is
        // shown.
        EXPECT_EQ(form->PictureFileName, path);
        EXPECT_EQ(form->Picture().Height(), 0) << path.toStdString();
        EXPECT_FALSE(form->Modified);
        EXPECT_NE(form->PlugInFiles, nullptr);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// Only a regular file is a picture to load: a FIFO would block the start-up before the window shows, and a
// device would be read without end.
TEST_F(TintworkWindow, AFifoOrADeviceNamedAsThePictureOpensTheWindowEmptyAtOnce) {
    const QString fifo = folder + "/x.bmp";
    // Makes a FIFO and a link to /dev/zero under picture names, so only a check for a regular file
    // keeps the start-up from blocking or reading forever.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString zero = folder + "/zero.jpg";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const platform_test::Deadline deadline(20);
    for (const QString& path : {fifo, zero}) {
        Start({EncodeEditorArgument(path)});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->PictureFileName, path);
        EXPECT_EQ(form->Picture().Height(), 0) << path.toStdString();
        EXPECT_NE(form->PlugInFiles, nullptr);
    }
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(" | ").toStdString();

    // Undo reads without looking first: the same files are turned away with the read error, at once.
    const QString path = folder + "/a.bmp";
    SaveBmp(path, 30, 20);
    Start({path});
    const auto loaded = Pixels(form->Picture());
    // The link targets are relative, so they resolve inside the folder: a.bmp becomes the FIFO and
    // then the zero device.
    for (const QString& target : {QStringLiteral("x.bmp"), QStringLiteral("zero.jpg")}) {
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(target, path));
        messages.Clear();
        Guarded([&] { form->MenuEditCancel->trigger(); });
        // Undo reports the open failure with the path and leaves the loaded pixels untouched.
        EXPECT_EQ(messages.Texts(), QStringList({"Cannot open file " + path}));
        EXPECT_EQ(Pixels(form->Picture()), loaded);
    }
}

// A picture that cannot be read is reported and the start-up goes on: the window opens empty, unmodified,
// with its plug-in lists made.
TEST_F(TintworkWindow, DamagedPictureIsReportedAndTheStartUpGoesOn) {
    const QString bmp = folder + "/broken.bmp";
    // Both files begin like their format (the BMP signature, the JPEG start marker) but are cut
    // short, so decoding fails instead of the extension check.
    platform::WriteFileBytes(bmp, QByteArray("BM this is no bitmap at all"));
    const QString jpg = folder + "/broken.jpeg";
    platform::WriteFileBytes(jpg, QByteArray("\xFF\xD8\xFF\xE0 cut short"));
    for (const QString& path : {bmp, jpg}) {
        messages.Clear();
        Start({EncodeEditorArgument(path)});
        // Exactly one non-empty report, after which the window still comes up with its designed
        // panel text and both plug-in lists.
        ASSERT_EQ(messages.Shown().size(), 1u) << path.toStdString();
        EXPECT_FALSE(messages.Shown()[0].text.isEmpty());
        EXPECT_EQ(form->Picture().Height(), 0);
        EXPECT_EQ(form->Panel1->text(), "Panel1");
        EXPECT_FALSE(form->Modified);
        ASSERT_NE(form->PlugInFiles, nullptr) << path.toStdString();
        ASSERT_NE(form->PlugInProcs, nullptr);
    }
}

TEST_F(TintworkWindow, UndoReadsTheFileAgainAndRefitsWithTheCurrentSize) {
    const QString path = folder + "/a b.bmp";
    const TBitmap written = SaveBmp(path, 300, 200);
    Start({EncodeEditorArgument(path)});
    RecordingProgress progress;
    // Inverting directly and setting Modified stands in for an edit made through the menu.
    EffectInvert(form->Picture(), progress);
    form->Modified = true;

    // The window changing size moves nothing; an undo fits against the size it has then.
    const QRect before = form->Panel1->geometry();
    const QRect barBefore = form->ProgressBar->geometry();
    // Shrinks the window; the following checks show that neither the panel nor the progress bar is
    // refitted on resize.
    form->resize(form->width() - 200, form->height() - 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Panel1->geometry(), before);
    EXPECT_EQ(form->ProgressBar->geometry(), barBefore);

    // Undo reloads the file, clears Modified and refits against the scroll box as it is now, with
    // a = height - 8 and the box width as the centring width.
    form->MenuEditCancel->trigger();
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(Pixels(form->Picture()), Pixels(written));
    const TPictureFit fit = FitPicture(300, 200, form->ScrollBox1->height() - 8, form->ScrollBox1->width());
    // The check confirms the shrunken box really scales the 300-wide picture, so the refit can be
    // told apart from the original fit.
    EXPECT_LT(fit.width, 300);
    EXPECT_EQ(form->Panel1->geometry(), QRect(fit.left, fit.top, fit.width, fit.height));
    EXPECT_EQ(form->Image1->geometry(), QRect(0, 0, fit.width, fit.height));

    // After the file was overwritten (as Save does), undo brings back what is in the file now.
    const TBitmap saved = SaveBmp(path, 30, 20, 99);
    form->MenuEditCancel->trigger();
    EXPECT_EQ(Pixels(form->Picture()), Pixels(saved));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TintworkWindow, UndoThatCannotReadIsReportedAndChangesNothing) {
    const QString path = folder + "/gone.bmp";
    SaveBmp(path, 30, 20);
    Start({path});
    RecordingProgress progress;
    EffectInvert(form->Picture(), progress);
    form->Modified = true;
    const auto inverted = Pixels(form->Picture());
    ASSERT_TRUE(QFile::remove(path));
    // The file is gone: one report, the inverted pixels are kept, and Modified stays true.
    form->MenuEditCancel->trigger();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(Pixels(form->Picture()), inverted);
    EXPECT_TRUE(form->Modified);

    // Started without an argument: the same report, nothing changes.
    messages.Clear();
    Start({});
    // Without an argument the name is empty, so undo reports the failed read the same way.
    form->MenuEditCancel->trigger();
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(form->Picture().Height(), 0);
    EXPECT_FALSE(form->Modified);
}

TEST_F(TintworkWindow, ProgramStartMakesTheMainWindowUnderTheTitle) {
    const QString path = folder + "/start up.bmp";
    SaveBmp(path, 40, 30);
    TTintworkProgram program;
    // Starting the program sets the application title, makes Form1 the main form and creates Form2
    // hidden.
    program.Start({EncodeEditorArgument(path)});
    EXPECT_EQ(Application().Title(), "Tintwork 1.0");
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application().MainForm(), Form1);
    ASSERT_NE(Form2, nullptr);
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(Form1->Picture().Width(), 40);
    // Fitted before the window was maximised, against the designed box.
    EXPECT_EQ(Form1->Panel1->geometry(), QRect(380, 238, 40, 30));
    // The picture is unmodified, so closing asks nothing and terminates the application.
    EXPECT_TRUE(Form1->close());
    EXPECT_TRUE(Application().Terminated());
}
