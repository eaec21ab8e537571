#include "Application.h"
#include "Bmp.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "Jpeg.h"
#include "PixelTestSupport.h"
#include "QtPrinters.h"
#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace tintwork_test;

namespace {

QByteArray Bytes(const QString& path) { return ReadFileBytes(path, qint64(1) << 30); }

int U32At(const QByteArray& b, int offset) {
    return int(std::uint8_t(b[offset])) | int(std::uint8_t(b[offset + 1])) << 8 |
           int(std::uint8_t(b[offset + 2])) << 16 | int(std::uint8_t(b[offset + 3])) << 24;
}

bool IsJpegData(const QByteArray& b) { return b.startsWith("\xFF\xD8"); }

class TintworkSave : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/";
    }
    void TearDown() override {
        form.reset();
        Application().Reset();
    }

    // Starts on a 24-bit BMP of a varied picture at path and changes the picture.
    void StartEdited(const QString& path) {
        MakeVariedPicture(21, 13).SaveToFile(path);
        Start(path);
        form->N1->trigger();  // invert
        ASSERT_TRUE(form->Modified);
    }
    void Start(const QString& path) {
        form = std::make_unique<TForm1>(QStringList{path}, dir.path());
        form->show();
        Application().RegisterForm(form.get());
    }

    // The JPEG file Tintwork writes for the picture.
    QByteArray JpegOf(const TBitmap& picture, int quality) {
        TJPEGImage jpeg;
        jpeg.Assign(picture);
        jpeg.SetCompressionQuality(quality);
        jpeg.Compress();
        return jpeg.Data();
    }

    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST_F(TintworkSave, SaveWritesA24BitBmpOverABmpFile) {
    const QString path = folder + "a.bmp";
    StartEdited(path);
    form->MenuSave->trigger();
    const QByteArray b = Bytes(path);
    ASSERT_GE(b.size(), 54);
    EXPECT_TRUE(b.startsWith("BM"));
    EXPECT_EQ(U32At(b, 2), b.size());
    EXPECT_EQ(U32At(b, 10), 54);
    EXPECT_EQ(U32At(b, 18), 21);
    EXPECT_EQ(U32At(b, 22), 13);
    EXPECT_EQ(int(std::uint8_t(b[28])), 24);
    EXPECT_EQ(b.size(), 54 + 64 * 13);  // rows of 63 bytes padded to 64
    EXPECT_EQ(b, EncodeBmp24(form->Picture()));
    // Saving keeps the picture modified and the file it edits.
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->PictureFileName, path);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(TintworkSave, SaveWritesJpegAtQualityFiftyOverAJpegFileOfAnyCase) {
    for (const char* name : {"a.JPG", "b.jpeg"}) {
        const QString path = folder + name;
        TJPEGImage original;
        original.Assign(MakeVariedPicture(32, 24));
        original.SaveToFile(path);
        Start(path);
        form->N17->trigger();
        form->MenuSave->trigger();
        const QByteArray b = Bytes(path);
        EXPECT_EQ(b, JpegOf(form->Picture(), 50)) << name;
        EXPECT_NE(b, JpegOf(form->Picture(), 90));
        // It decodes back close to the picture.
        TJPEGImage written;
        written.LoadFromBytes(b);
        TBitmap decoded;
        written.AssignTo(decoded);
        ASSERT_EQ(decoded.Width(), 32);
        long long error = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgb a = GetPixel(decoded, x, y), e = GetPixel(form->Picture(), x, y);
                error += std::abs(a.r - e.r) + std::abs(a.g - e.g) + std::abs(a.b - e.b);
            }
        EXPECT_LT(double(error) / (32 * 24 * 3), 60.0) << name;  // noise-like pixels, quality 50
    }
}

TEST_F(TintworkSave, SaveOfAMissingFileSaysSoAndOtherExtensionsWriteNothing) {
    const QString path = folder + "gone.bmp";
    StartEdited(path);
    ASSERT_TRUE(QFile::remove(path));
    form->MenuSave->trigger();
    EXPECT_EQ(messages.Texts(), QStringList({"文件：" + path + "不存在！"}));
    EXPECT_EQ(messages.Shown()[0].kind, MessageKind::ShowMessage);
    EXPECT_FALSE(QFile::exists(path));

    // Without an argument the message has nothing between its two parts.
    messages.Clear();
    form = std::make_unique<TForm1>(QStringList{}, dir.path());
    form->MenuSave->trigger();
    EXPECT_EQ(messages.Texts(), QStringList({"文件：不存在！"}));

    // An existing file with another extension: nothing written, nothing shown.
    messages.Clear();
    const QString png = folder + "picture.png";
    WriteFileBytes(png, "not touched");
    Start(png);
    form->MenuSave->trigger();
    EXPECT_EQ(Bytes(png), QByteArray("not touched"));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TintworkSave, SaveAsAppendsTheFiltersExtensionAndWritesItsFormat) {
    StartEdited(folder + "start.bmp");
    const struct {
        const char* chosen;
        int filterIndex;
        const char* target;
        bool jpeg;
    } cases[] = {
        {"photo", 1, "photo.bmp", false},
        {"photo2.BMP", 1, "photo2.BMP", false},
        {"photo3.jpg", 1, "photo3.jpg.bmp", false},
        {"photo4", 2, "photo4.jpg", true},
        {"photo5.jpeg", 2, "photo5.jpeg", true},
        {"photo6.JPG", 2, "photo6.JPG", true},
        {"photo7.bmp", 2, "photo7.bmp.jpg", true},
    };
    for (const auto& c : cases) {
        dialogs.Choose(folder + c.chosen, c.filterIndex);
        form->MenuSaveAs->trigger();
        const QByteArray b = Bytes(folder + c.target);
        if (c.jpeg)
            EXPECT_EQ(b, JpegOf(form->Picture(), 50)) << c.target;
        else
            EXPECT_EQ(b, EncodeBmp24(form->Picture())) << c.target;
        if (QString(c.chosen) != c.target) EXPECT_FALSE(QFile::exists(folder + c.chosen)) << c.chosen;
    }
    // Every dialog opened on the picture's own name with the two filters, the last filter offered again.
    ASSERT_EQ(dialogs.Shown().size(), std::size(cases));
    EXPECT_EQ(dialogs.Shown()[0].fileName, folder + "start.bmp");
    EXPECT_EQ(dialogs.Shown()[0].filter, "Bmp文件(*.bmp)|*.bmp|Jpg Jpeg文件(*.jpg *.jpeg)|*.jpg;*.jpeg");
    EXPECT_EQ(dialogs.Shown()[0].filterIndex, 1);
    EXPECT_EQ(dialogs.Shown()[4].filterIndex, 2);
    EXPECT_EQ(dialogs.Shown()[6].fileName, folder + "start.bmp");
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(form->PictureFileName, folder + "start.bmp");
    EXPECT_TRUE(form->Modified);
}

TEST_F(TintworkSave, SaveAsOntoAnExistingFileAsksAndNoLeavesItAlone) {
    StartEdited(folder + "start.bmp");
    const QString target = folder + "old.jpg";
    WriteFileBytes(target, "old picture");

    // Chosen as "old" with the JPEG filter: the question names the target with the appended extension.
    dialogs.Choose(folder + "old", 2);
    messages.Answer(mrNo);
    form->MenuSaveAs->trigger();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "文件：" + target + "已经存在，是否覆盖？");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(messages.Shown()[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(Bytes(target), QByteArray("old picture"));

    dialogs.Choose(folder + "old", 2);
    messages.Answer(mrYes);
    form->MenuSaveAs->trigger();
    EXPECT_EQ(Bytes(target), JpegOf(form->Picture(), 50));

    // Cancelling the dialog writes nothing and asks nothing.
    messages.Clear();
    dialogs.Cancel();
    form->MenuSaveAs->trigger();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(TintworkSave, FailedSaveIsReportedAndLeavesTheFolderEntryAsItWas) {
    StartEdited(folder + "start.bmp");
    // A folder where the file should go: the write fails and the folder stays.
    ASSERT_TRUE(QDir().mkpath(folder + "taken.bmp"));
    dialogs.Choose(folder + "taken.bmp", 1);
    EXPECT_FALSE(Guarded([&] { form->MenuSaveAsClick(); }));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(QFileInfo(folder + "taken.bmp").isDir());
    EXPECT_TRUE(form->Modified);
}

TEST_F(TintworkSave, ClosingAsksOnlyWhileModifiedAndYesOpensSaveAs) {
    const QString path = folder + "start.bmp";
    StartEdited(path);
    form->MenuSave->trigger();  // saved, but still counted as modified

    dialogs.Choose(folder + "kept", 1);
    messages.Answer(mrYes);
    EXPECT_TRUE(form->close());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "文件：" + path + "已经被更改，是否保存？");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(messages.Shown()[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(Bytes(folder + "kept.bmp"), EncodeBmp24(form->Picture()));
    EXPECT_TRUE(Application().Terminated());

    // No: closed without a dialog. Yes and a cancelled dialog: closed all the same.
    for (const int answer : {int(mrNo), int(mrYes)}) {
        messages.Clear();
        Application().Reset();
        StartEdited(path);
        messages.Answer(answer);
        const size_t dialogsBefore = dialogs.Shown().size();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown().size(), dialogsBefore + (answer == mrYes ? 1 : 0));
        EXPECT_TRUE(Application().Terminated());
    }

    // Unmodified: no question.
    messages.Clear();
    Application().Reset();
    Start(path);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(TintworkSave, ExitAsksOnceAndTerminates) {
    const QString path = folder + "start.bmp";
    StartEdited(path);
    dialogs.Choose(folder + "out.jpg", 2);
    messages.Answer(mrYes);
    form->N16->trigger();
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(QFile::exists(folder + "out.jpg"));
    EXPECT_TRUE(Application().Terminated());

    Application().Reset();
    messages.Clear();
    Start(path);
    form->N16->trigger();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(Application().Terminated());
}

// Losing the changes because the save chosen on closing failed would be the one outcome the question is
// there to prevent: the error is shown and the window stays open.
TEST_F(TintworkSave, SaveThatFailsOnClosingKeepsTheWindowOpen) {
    StartEdited(folder + "start.bmp");
    ASSERT_TRUE(QDir().mkpath(folder + "taken.bmp"));
    for (int i = 0; i < 2; ++i) {
        dialogs.Choose(folder + "taken.bmp", 1);
        messages.Answer(mrYes);
    }
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    form->N16->trigger();
    EXPECT_FALSE(Application().Terminated());
    ASSERT_EQ(messages.Shown().size(), 4u);  // question, error, question, error
    EXPECT_EQ(messages.Shown()[1].caption, Application().Title());
}

TEST_F(TintworkSave, NothingIsWrittenWithoutAPicture) {
    const QString path = folder + "broken.bmp";
    WriteFileBytes(path, "BM damaged");
    Start(path);  // reported, the window opens empty
    ASSERT_EQ(form->Picture().Height(), 0);
    messages.Clear();
    form->MenuSave->trigger();
    EXPECT_EQ(Bytes(path), QByteArray("BM damaged"));
    dialogs.Choose(folder + "new", 2);
    form->MenuSaveAs->trigger();
    EXPECT_FALSE(QFile::exists(folder + "new.jpg"));
    EXPECT_TRUE(messages.Shown().empty());
}

// A full disk stops the save part-way: the picture's old file stays as it was and the error is shown, for a
// small JPEG and for a BMP larger than a stream's 16 KiB buffer.
TEST_F(TintworkSave, SaveOnAFullDiskKeepsTheOldFileAndShowsTheError) {
    for (const char* name : {"small.jpg", "large.bmp"}) {
        const QString path = folder + name;
        if (QString(name).endsWith(".jpg")) {
            TJPEGImage original;
            original.Assign(MakeVariedPicture(120, 80));
            original.SaveToFile(path);
        } else {
            MakeVariedPicture(120, 80).SaveToFile(path);
        }
        const QByteArray old = Bytes(path);
        Start(path);
        form->N1->trigger();  // invert
        messages.Clear();
        {
            const platform_test::FileSizeLimit full(1000);
            Guarded([&] { form->MenuSave->trigger(); });
        }
        ASSERT_EQ(messages.Texts(), QStringList({"Stream write error"})) << name;
        EXPECT_EQ(messages.Shown()[0].caption, Application().Title());
        EXPECT_EQ(Bytes(path), old) << name;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << name;
        EXPECT_TRUE(form->Modified);

        // With room on the disk the same save goes through.
        form->MenuSave->trigger();
        EXPECT_NE(Bytes(path), old) << name;
        ASSERT_TRUE(QFile::remove(path));
    }
}
