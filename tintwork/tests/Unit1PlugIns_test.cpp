/*
 * Tests how the main window finds, lists and runs filter plug-ins, which are files in its program
 * folder named as a caption, an underscore and an export name. Each test gets its own program
 * folder, kept apart from the 19 x 11 picture it opens, so only files the test puts there are
 * seen. Touch writes a file that cannot load, and CopyPlugIn copies the built test plug-in under a
 * chosen name. Menu items are read back in order, and Mapped reads /proc/self/maps to tell whether
 * a run left the library loaded.
 */
#include "Application.h"
#include "Dialogs.h"
#include "FileBytes.h"
#include "PixelTestSupport.h"
#include "QtPrinters.h"
#include "Unit1.h"
#include "Unit3.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using namespace tintwork_test;

namespace {

class TintworkPlugIns : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        ASSERT_TRUE(dir.isValid());
        programFolder = dir.path() + "/program/";
        ASSERT_TRUE(QDir().mkpath(programFolder));
        picturePath = dir.path() + "/picture.bmp";
        written = MakeVariedPicture(19, 11);
        written.SaveToFile(picturePath);
    }
    void TearDown() override {
        form.reset();
        Application().Reset();
    }

    // The content is not a library, so only the name decides whether the file is listed.
    void Touch(const QString& name) { WriteFileBytes(programFolder + name, "not a plug-in"); }
    void CopyPlugIn(const QString& name) {
        // One test library serves every case; the name it is copied under decides its caption and
        // which export is looked up.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TINTWORK_TEST_PLUGIN), programFolder + name)) << name.toStdString();
    }
    void Start(const QStringList& arguments) {
        form = std::make_unique<TForm1>(arguments, programFolder);
        form->show();
    }
    QStringList ItemCaptions() const {
        QStringList captions;
        for (const QAction* a : form->MenuItemFilterPlugIn->actions()) captions << a->text();
        return captions;
    }
    // Returns null for an index past the end, since value() gives a default for a bad index.
    TMenuItem* Item(int k) const {
        return qobject_cast<TMenuItem*>(form->MenuItemFilterPlugIn->actions().value(k));
    }
    // Whether the process has the file mapped, that is whether it is still loaded.
    static bool Mapped(const QString& path) {
        QFile maps("/proc/self/maps");
        // If the maps file cannot be opened, this reports the library as not mapped.
        if (!maps.open(QIODevice::ReadOnly)) return false;
        return maps.readAll().contains(QFile::encodeName(path));
    }

    ScriptedMessages messages;
    QTemporaryDir dir;
    QString programFolder;
    QString picturePath;
    TBitmap written;
    std::unique_ptr<TForm1> form;
};

}  // namespace

TEST(PlugInName, SplitsAtTheFirstUnderscoreAndTheFirstDot) {
    const struct {
        const char* name;
        const char* caption;
        const char* exportName;
    } cases[] = {
        {"Blur_DoBlur.dll", "Blur", "DoBlur"},
        {"Soft_Blur_Run.dll", "Soft", "Blur_Run"},
        {"Blur_Run.old.dll", "Blur", "Run"},
        {"Blur_ Run .dll", "Blur", " Run "},
        {"NoUnderscore.dll", "", ""},
        {"_Run.dll", "", ""},
        {"Blur_.dll", "", ""},
        {"a.b_c.dll", "", ""},
    };
    // A name gives two empty parts when it has no underscore, when either part would be empty, or
    // when its first dot comes before the underscore. Spaces inside the export part are kept.
    for (const auto& c : cases) {
        const TPlugInName parts = SplitPlugInName(c.name);
        EXPECT_EQ(parts.caption, c.caption) << c.name;
        EXPECT_EQ(parts.exportName, c.exportName) << c.name;
    }
    // Spaces, tabs, line ends and control characters are stripped from both ends, and a string of
    // spaces alone becomes empty.
    EXPECT_EQ(TrimControls(QString(" \t Run\r\n \x01")), "Run");
    EXPECT_EQ(TrimControls("   "), "");
}

TEST_F(TintworkPlugIns, MenuListsTheAcceptedFilesNumberedInTheOrderFound) {
    for (const char* name : {"Sharpen_Run.dll", "Blur_DoBlur.dll", "NoUnderscore.dll", "_Run.dll", "Blur_.dll",
                             "a.b_c.dll", "Soft_Blur_Run.dll", "Tidy_ Run .dll", "Space_   .dll", "Other_X.txt",
                             ".Hidden_X.dll"})
        Touch(name);
    ASSERT_TRUE(QDir().mkpath(programFolder + "Folder_X.dll"));
    Start({picturePath});
    // The list comes out in name order although Sharpen was written first. The folder, the .txt
    // file and the dot-named file are left out. "Space_   .dll" passes the split and its export of
    // spaces is trimmed to empty afterwards, while "Blur_.dll" is not listed.
    EXPECT_EQ(*form->PlugInFiles, QStringList({"Blur_DoBlur.dll", "Sharpen_Run.dll", "Soft_Blur_Run.dll",
                                               "Space_   .dll", "Tidy_ Run .dll"}));
    EXPECT_EQ(*form->PlugInProcs, QStringList({"DoBlur", "Run", "Blur_Run", "", "Run"}));
    // Each caption is the item's index followed by the name part, and Tag holds the same index.
    EXPECT_EQ(ItemCaptions(), QStringList({"0Blur", "1Sharpen", "2Soft", "3Space", "4Tidy"}));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Item(k)->Tag, k);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TintworkPlugIns, ChoosingAnItemRunsItsExportOnThePictureAndUnloadsIt) {
    CopyPlugIn("Invert_TestInvert.dll");
    CopyPlugIn("Count_CountCalls.dll");
    Start({picturePath});
    ASSERT_EQ(ItemCaptions(), QStringList({"0Count", "1Invert"}));

    Item(1)->trigger();
    TBitmap expected = written;
    RecordingProgress progress;
    EffectInvert(expected, progress);
    EXPECT_EQ(Pixels(form->Picture()), Pixels(expected));
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Texts().join(" | ").toStdString();
    // The invert plug-in must match EffectInvert exactly and leave nothing mapped once it returns.
    EXPECT_FALSE(Mapped(programFolder + "Invert_TestInvert.dll"));

    // Each use loads the object afresh: its count starts again every time.
    for (int i = 0; i < 3; ++i) {
        Item(0)->trigger();
        // The first byte is 1 after every run, so the count starts again with each load.
        EXPECT_EQ(form->Picture().ScanLine(0)[0], 1);
    }
    EXPECT_FALSE(Mapped(programFolder + "Count_CountCalls.dll"));
    EXPECT_FALSE(form->ProgressBar->isVisible());
}

TEST_F(TintworkPlugIns, FailuresAreShownAndThePictureIsStillMarkedModified) {
    CopyPlugIn("Missing_NoSuchExport.dll");
    CopyPlugIn("Blank_  .dll");
    Touch("Broken_Run.dll");
    CopyPlugIn("Gone_TestInvert.dll");
    Start({picturePath});
    ASSERT_EQ(ItemCaptions(), QStringList({"0Blank", "1Broken", "2Gone", "3Missing"}));
    // The file is removed after Start, so its item exists but loading it fails.
    ASSERT_TRUE(QFile::remove(programFolder + "Gone_TestInvert.dll"));

    const struct {
        int k;
        const char* message;
    } cases[] = {
        {3, "can not foundNoSuchExport"},
        {0, "can not found"},
        {1, "loading Dll file error!"},
        {2, "loading Dll file error!"},  // deleted after the start: still listed
    };
    for (const auto& c : cases) {
        messages.Clear();
        // Cancel restores the picture and clears Modified before each item, so each case is judged
        // on its own.
        form->MenuEditCancelClick();
        Item(c.k)->trigger();
        EXPECT_EQ(messages.Texts(), QStringList({c.message})) << c.k;
        EXPECT_EQ(Pixels(form->Picture()), Pixels(written));
        EXPECT_TRUE(form->Modified) << c.k;
    }
}

// With no picture loaded the plug-in still runs on the empty picture and sets Modified, unlike the
// built-in commands.
TEST_F(TintworkPlugIns, PlugInRunsOnTheEmptyPictureWhenNothingIsLoaded) {
    CopyPlugIn("Invert_TestInvert.dll");
    Start({});
    Item(0)->trigger();
    EXPECT_EQ(form->Picture().Height(), 0);
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TintworkPlugIns, StartUpThatFailsToReadThePictureStillListsThePlugIns) {
    CopyPlugIn("Invert_TestInvert.dll");
    const QString broken = dir.path() + "/broken.bmp";
    // The file starts like a bitmap but is not one, so start-up shows one message; the plug-ins
    // are listed all the same.
    WriteFileBytes(broken, "BM broken");
    Start({broken});
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(ItemCaptions(), QStringList{"0Invert"});
}
