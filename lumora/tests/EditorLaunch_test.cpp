/*
 * Tests that the browse window starts the external picture editor through the shell. Each test
 * creates a temporary program folder and a temporary picture folder, writes the pictures it needs,
 * selects one and triggers the editor command. It then reads what the fixture's ScriptedShell
 * recorded as launch requests and what ScriptedMessages recorded as message boxes, so nothing is
 * really run. Pictures must be written before Select, because Select reopens the folder and looks
 * the name up in the list that OpenFolder fills. The last test covers the plug-ins menu, which
 * enables the editor entry.
 */
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "Jpeg.h"
#include "QtPrinters.h"
#include "Shell.h"
#include "UnitFormBrowse.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Writes a 6x4 BMP in the given pixel format. The indexed format needs its two-entry colour table
// before fill(1) can pick the white entry; every other format is filled with red. ASSERT_TRUE
// inside a void helper only leaves the helper, so the caller keeps running after a failed save.
void SaveBmp(const QString& path, QImage::Format format) {
    QImage image(6, 4, format);
    if (format == QImage::Format_Indexed8) {
        image.setColorCount(2);
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
        image.fill(1);
    } else {
        image.fill(Qt::red);
    }
    ASSERT_TRUE(image.save(path, "BMP")) << path.toStdString();
}

// Encodes a blank 8x8 bitmap through TJPEGImage, so the file is a real JPEG that the form can read
// and list.
void SaveJpeg(const QString& path) {
    TBitmap picture(8, 8);
    TJPEGImage jpeg;
    jpeg.Assign(picture);
    jpeg.SaveToFile(path);
}

class EditorLaunch : public ::testing::Test {
protected:
    // FormBrowse is pointed at the new form so code that reaches the window through that global
    // acts on this instance. ProgramDir gets a trailing slash because InstallEditor and the
    // expectations append file names straight onto it.
    void SetUp() override {
        form = std::make_unique<TFormBrowse>();
        FormBrowse = form.get();
        form->show();
        ProgramDir = programDir.path() + "/";
        root = pictures.path();
    }
    // Destroys the form while the scripted message and shell objects it reports to still exist.
    void TearDown() override { form.reset(); }

    // Writes a one-line shell script under the editor's executable name and gives it owner read
    // and execute rights only. This gives the launch command an existing, executable file to find.
    void InstallEditor() {
        WriteFileBytes(ProgramDir + "Tintwork.exe", "#!/bin/sh\n");
        QFile(ProgramDir + "Tintwork.exe").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Opens the folder and selects the picture named name.
    void Select(const QString& name) {
        // ImageFileList holds full paths, so the index is looked up by root + "/" + name. Both the
        // list view and ImageFileList are set to the same index so the command sees one consistent
        // selection.
        form->OpenFolder(root);
        const int index = int(ImageFileList->Files().indexOf(root + "/" + name));
        ASSERT_GE(index, 0) << name.toStdString();
        form->ListView1->SetItemIndex(index);
        ImageFileList->SetItemIndex(index);
    }

    ScriptedMessages messages;
    ScriptedShell shell;
    QTemporaryDir programDir, pictures;
    QString root;
    std::unique_ptr<TFormBrowse> form;
};

}  // namespace

// A blank in the path becomes '?' in the single argument: "sea view.JPG" is passed as
// "sea?view.JPG". The request uses verb "open" and SW_SHOWNORMAL, and no message box appears.
TEST_F(EditorLaunch, StartsTheEditorWithTheBlanksOfThePathWrittenAsQuestionMarks) {
    InstallEditor();
    SaveJpeg(root + "/sea view.JPG");
    Select("sea view.JPG");
    form->MenuTintwork->trigger();
    EXPECT_TRUE(messages.Shown().empty());
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].verb, "open");
    EXPECT_EQ(shell.Requests()[0].file, ProgramDir + "Tintwork.exe");  // found without regard to case
    EXPECT_EQ(shell.Requests()[0].arguments, QStringList{root + "/sea?view.JPG"});
    EXPECT_EQ(shell.Requests()[0].showCommand, SW_SHOWNORMAL);
}

// Only blanks are rewritten, so the double quotes pass through unchanged inside the one argument.
TEST_F(EditorLaunch, AQuoteInTheFileNameStaysInsideTheOneArgument) {
    InstallEditor();
    SaveJpeg(root + "/say \"hi\" there.jpg");
    Select("say \"hi\" there.jpg");
    form->MenuTintworkClick();
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].arguments, QStringList{root + "/say?\"hi\"?there.jpg"});
}

// Each case clears the message log and remembers the request count, so it checks only its own
// launch. The indexed BMP gets one error box with only a Yes button and no launch; the RGB888 BMP
// starts the editor.
TEST_F(EditorLaunch, BmpPicturesMustHaveTwentyFourBits) {
    InstallEditor();
    SaveBmp(root + "/grey.bmp", QImage::Format_Indexed8);
    SaveBmp(root + "/true.BMP", QImage::Format_RGB888);
    const struct { const char* name; bool starts; } cases[] = {{"grey.bmp", false}, {"true.BMP", true}};
    for (const auto& c : cases) {
        messages.Clear();
        const size_t before = shell.Requests().size();
        Select(QString::fromUtf8(c.name));
        form->MenuTintworkClick();
        EXPECT_EQ(shell.Requests().size() - before, c.starts ? 1u : 0u) << c.name;
        if (!c.starts) {
            ASSERT_EQ(messages.Shown().size(), 1u) << c.name;
            EXPECT_EQ(messages.Shown()[0].text, "此图片文件不是24位真彩色，不能完成此操作！");
            EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
            EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes));
        }
    }
}

// With no editor installed, a selected JPEG gives one message box and no request. After installing
// the editor, the list is given a BMP path that does not exist; checking its bit depth fails, the
// command throws Exception and nothing is launched.
TEST_F(EditorLaunch, MissingEditorOrUnreadableBmp) {
    SaveJpeg(root + "/a.jpg");
    Select("a.jpg");
    form->MenuTintworkClick();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "文件tintwork.exe不存在！不能完成此操作！");
    EXPECT_TRUE(shell.Requests().empty());

    InstallEditor();
    ImageFileList->Assign({root + "/gone.bmp"});
    ImageFileList->SetItemIndex(0);
    EXPECT_THROW(form->MenuTintworkClick(), Exception);
    EXPECT_TRUE(shell.Requests().empty());
}

// The album entry follows whether the folder holds pictures, and the editor entry also needs a
// selected thumbnail. SSPMode turns both off, and an empty folder turns both off again.
TEST_F(EditorLaunch, PlugInsMenuEnablesItsEntries) {
    SaveJpeg(root + "/a.jpg");
    form->OpenFolder(root);
    form->MenuPlugInsClick();
    EXPECT_TRUE(form->MenuCreateHTMLAlbum->isEnabled());
    EXPECT_FALSE(form->MenuTintwork->isEnabled());  // nothing selected yet
    form->ListView1->SetItemIndex(0);
    form->MenuPlugInsClick();
    EXPECT_TRUE(form->MenuTintwork->isEnabled());
    form->SSPMode = true;
    form->MenuPlugInsClick();
    EXPECT_FALSE(form->MenuCreateHTMLAlbum->isEnabled());
    EXPECT_FALSE(form->MenuTintwork->isEnabled());

    QTemporaryDir empty;
    form->OpenFolder(empty.path());
    form->MenuPlugInsClick();
    EXPECT_FALSE(form->MenuCreateHTMLAlbum->isEnabled());
    EXPECT_FALSE(form->MenuTintwork->isEnabled());
}
