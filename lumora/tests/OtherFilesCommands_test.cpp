// The browse window's other-files list: folders, text and web pages, Pascal sources, programs and albums, and
// the highlighter choice, with the web-browser window over its recording control.
#include "AlbumBuilder.h"
#include "Application.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "PeBuilder.h"
#include "QtPrinters.h"
#include "TestPictures.h"
#include "UnitFormBrowse.h"
#include "UnitFormExtractIco.h"
#include "UnitFormPassWord.h"
#include "UnitFormWebBrowser.h"
#include "UnitStructureStorageFile.h"
#include "WebBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Fixture for the browse window's other-files list. It builds a temporary folder holding a
// subfolder, one picture, a text file, a web page, two Pascal sources, a program and a library
// with icons, an open album, a password album and a file that is not a compound file. It creates
// the four forms, points the program's globals at them, and opens the folder so each test starts
// there.
class OtherFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // root lies inside the QTemporaryDir, which removes the whole tree when the fixture is
        // destroyed.
        root = dir.path();
        QDir(root).mkpath("folder/sub");
        QDir(root).mkpath("prog");
        folder = root + "/folder";
        // picture.bmp is the folder's only picture, which is why later checks expect the
        // thumbnails to be exactly {"picture.bmp"}.
        TBitmap(20, 10).SaveToFile(folder + "/picture.bmp");
        WriteFileBytes(folder + "/notes.txt", "notes");
        WriteFileBytes(folder + "/page.htm", "<p>page</p>");
        // unit1.pas carries a non-ASCII comment, so the highlighted output can be checked for
        // passing those characters through.
        WriteFileBytes(folder + "/unit1.pas", "unit Unit1; { 说明 }\r\ninterface\r\nend.\r\n");
        WriteFileBytes(folder + "/unit2.pas", "program P; begin end.\r\n");
        PeBuilder pe;
        // Two icons here give the icon extractor two entries when tool.exe is double-clicked.
        pe.Icon({PeBuilder::Solid(32, 32, 0xFFFF0000)}).Icon({PeBuilder::Solid(32, 32, 0xFF00FF00)});
        WriteFileBytes(folder + "/tool.exe", pe.Build());
        // The library has a single blue 16-pixel icon, whose colour the library check reads back.
        WriteFileBytes(folder + "/lib.dll", PeBuilder().Icon({PeBuilder::Solid(16, 16, 0xFF0000FF)}).Build(true));
        AlbumBuilder open;
        open.Picture("a.bmp", SolidBmp(80, 80, clRed), SolidBmp(8, 8, clRed)).Picture("b.bmp", SolidBmp(80, 80, clLime), SolidBmp(8, 8, clLime));
        open.Save(folder + "/open.ssp");
        AlbumBuilder locked(ToGbk(u"秘密"));  // the record holds code page 936 bytes
        // The right answer later is the same two characters typed into the prompt, so the prompt's
        // text must reach the album in the same encoding.
        locked.Picture("c.bmp", SolidBmp(80, 80, clBlue), SolidBmp(8, 8, clBlue));
        locked.Save(folder + "/locked.ssp");
        // Plain bytes under an album extension, which must produce the damaged-file message rather
        // than a password prompt.
        WriteFileBytes(folder + "/damaged.ssp", "not a compound file");

        // Each global is pointed at a fixture-owned form, so code that reaches the forms through
        // the globals uses these instances.
        browse = std::make_unique<TFormBrowse>();
        FormBrowse = browse.get();
        web = std::make_unique<TFormWebBrowser>();
        FormWebBrowser = web.get();
        icons = std::make_unique<TFormExtractIco>();
        FormExtractIco = icons.get();
        password = std::make_unique<TFormPassword>();
        FormPassword = password.get();
        // The highlighter writes pashtm.htm or pasxml.xml into ProgramDir, and the start page is
        // ProgramDir + "readme.htm".
        ProgramDir = root + "/prog/";
        // With the posted events delivered, the start page's navigation is already recorded, so
        // each test sees one navigation before it acts.
        QCoreApplication::sendPostedEvents(web.get());  // the start page
        // Everything below relies on the web window's control being the recording kind; the ASSERT
        // stops SetUp if it is not.
        recorder = dynamic_cast<TRecordingWebBrowser*>(web->WebBrowser1);
        ASSERT_NE(recorder, nullptr);
        browse->show();
        // The window must be exposed before the real mouse clicks in the folder-entry test can
        // reach the list.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browse.get()));
        browse->OpenFolder(folder);
    }
    // The globals are cleared before the fixture's members destroy the forms, so they never point
    // at freed windows.
    void TearDown() override {
        FormPassword = nullptr;
        FormExtractIco = nullptr;
        FormWebBrowser = nullptr;
        FormBrowse = nullptr;
    }

    // Selects the other-files item with caption and double-clicks it as the list would.
    void DoubleClick(const QString& caption) {
        // Takes the first item whose caption matches, selects it, and calls the double-click
        // handler directly, without mouse events. A missing caption only records a failure, so the
        // test goes on.
        TListView& list = *browse->ListView2;
        for (int i = 0; i < list.Count(); ++i) {
            if (list.Caption(i) != caption) continue;
            list.setCurrentRow(i);
            browse->ListView2DblClick();
            return;
        }
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
    // Double-clicks an album while act answers the password prompt; checks the prompt was shown and emptied.
    void OpenAlbumAnswering(const QString& caption, const std::function<void()>& act) {
        // The zero-delay timer fires once an event loop runs, which is the prompt's modal loop
        // started by the double click. prompted records whether the prompt was visible at that
        // moment. The references stay valid because DoubleClick returns only after that loop ends.
        bool prompted = false;
        QTimer::singleShot(0, password.get(), [&] {
            prompted = password->isVisible();
            act();
        });
        DoubleClick(caption);
        EXPECT_TRUE(prompted);
        EXPECT_FALSE(password->isVisible());
        EXPECT_EQ(password->EditPassword->text(), "") << "the password stayed in the hidden prompt";
    }
    // Captions of ListView1, the picture list, in list order.
    QStringList Thumbnails() const {
        QStringList captions;
        for (int i = 0; i < browse->ListView1->Count(); ++i) captions << browse->ListView1->Caption(i);
        return captions;
    }

    // Records each message box the code asks for instead of showing it; OnShow lets a test act
    // while a box is "open".
    ScriptedMessages messages;
    // dir is declared before the forms, so the forms are destroyed first and the folder is removed
    // last.
    QTemporaryDir dir;
    QString root, folder;
    std::unique_ptr<TFormBrowse> browse;
    std::unique_ptr<TFormWebBrowser> web;
    std::unique_ptr<TFormExtractIco> icons;
    std::unique_ptr<TFormPassword> password;
    // Non-owning; the control belongs to the web window.
    TRecordingWebBrowser* recorder = nullptr;
};

}  // namespace

TEST(FolderEntryTarget, ParentEntriesOpenTheParentAndTheRoot) {
    // A trailing ".." resolves to the parent, and for a top-level folder to the root "/".
    EXPECT_EQ(FolderEntryTarget("/photos/2003/.."), "/photos");
    EXPECT_EQ(FolderEntryTarget("/photos/.."), "/");
    EXPECT_EQ(FolderEntryTarget("/photos/2003"), "/photos/2003");
    // A trailing "." yields an empty result, unlike a plain path, which comes back unchanged.
    EXPECT_EQ(FolderEntryTarget("/photos/."), "");
}

// With no selection the handler leaves the path box alone, the start page stays the only
// navigation, and the web window stays hidden.
TEST_F(OtherFiles, NothingSelectedDoesNothing) {
    browse->ListView2->clearSelection();
    browse->ListView2DblClick();
    EXPECT_EQ(browse->Edit1->text(), folder);
    EXPECT_EQ(recorder->Navigations().size(), 1);
    EXPECT_FALSE(web->isVisible());
}

TEST_F(OtherFiles, FolderEntriesOpenTheSubFolderAndTheParent) {
    DoubleClick("sub");
    EXPECT_EQ(browse->Edit1->text(), folder + "/sub");
    // The subfolder has no files of its own, so the list holds just its parent entry, in its
    // stored form.
    EXPECT_EQ(*OtherFileList, QStringList{"0#" + folder + "/sub/.."});
    DoubleClick("..");
    EXPECT_EQ(browse->Edit1->text(), folder);
    // Back in the folder, the picture list again holds only picture.bmp.
    EXPECT_EQ(ImageFileList->Count(), 1);

    // A real double click on the item runs the command.
    QTest::qWait(20);
    TListView& list = *browse->ListView2;
    int sub = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Caption(i) == "sub") sub = i;
    ASSERT_GE(sub, 0);
    // Scrolling first puts the item's rectangle inside the viewport, so the clicks at its centre
    // land on it.
    list.scrollToItem(list.item(sub));
    const QPoint at = list.visualItemRect(list.item(sub)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(browse->Edit1->text(), folder + "/sub");
}

TEST_F(OtherFiles, TextAndWebPagesShowInTheMaximizedWebBrowser) {
    // Both kinds go the same way: each is shown maximized, navigated to, and written into the
    // address box.
    for (const char* name : {"notes.txt", "page.htm"}) {
        DoubleClick(name);
        const QString path = folder + "/" + name;
        EXPECT_TRUE(web->isVisible());
        EXPECT_TRUE(web->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(recorder->Navigations().last(), path);
        EXPECT_EQ(web->URLs->currentText(), path);
    }
    // The start page stays the first visit, so Back leads there.
    EXPECT_EQ(web->Visited(), (QStringList{ProgramDir + "readme.htm", folder + "/notes.txt", folder + "/page.htm"}));
}

TEST_F(OtherFiles, PascalSourcesAreHighlightedAsTheMenuChoosesAndShown) {
    EXPECT_TRUE(browse->MenuHtmlParser->Checked());
    EXPECT_FALSE(browse->MenuXmlParser->Checked());
    DoubleClick("unit1.pas");
    // Reads at most 1 MiB (1 << 20 bytes) of the generated page.
    const QByteArray html = ReadFileBytes(ProgramDir + "pashtm.htm", 1 << 20);
    EXPECT_TRUE(html.contains("unit1.pas")) << html.constData();
    EXPECT_TRUE(html.contains("说明"));
    EXPECT_EQ(recorder->Navigations().last(), ProgramDir + "pashtm.htm");
    EXPECT_TRUE(web->isVisible());
    // Even after a successful conversion, the progress bar is hidden and the cursor is back to
    // default.
    EXPECT_TRUE(browse->ProgressBar->isHidden());
    EXPECT_EQ(Screen().Cursor(), TCursor::crDefault);

    // A second source overwrites the same file, and the window opens it again.
    const qsizetype before = recorder->Navigations().size();
    DoubleClick("unit2.pas");
    EXPECT_TRUE(ReadFileBytes(ProgramDir + "pashtm.htm", 1 << 20).contains("unit2.pas"));
    EXPECT_EQ(recorder->Navigations().size(), before + 1);
    EXPECT_EQ(recorder->Navigations().last(), ProgramDir + "pashtm.htm");

    browse->MenuHtmlParser->trigger();  // the checked item hands the check over
    EXPECT_FALSE(browse->MenuHtmlParser->Checked());
    EXPECT_TRUE(browse->MenuXmlParser->Checked());
    DoubleClick("unit1.pas");
    EXPECT_TRUE(ReadFileBytes(ProgramDir + "pasxml.xml", 1 << 20).startsWith("<?xml"));
    EXPECT_EQ(recorder->Navigations().last(), ProgramDir + "pasxml.xml");

    browse->MenuHtmlParser->trigger();  // the unchecked item takes it
    EXPECT_TRUE(browse->MenuHtmlParser->Checked());
    EXPECT_FALSE(browse->MenuXmlParser->Checked());
    // HTML is checked at this point, so this hands the check to XML and the next trigger hands it
    // back: the two items behave as a toggle pair and never end up both checked or both unchecked.
    browse->MenuHtmlParser->trigger();
    browse->MenuXmlParser->trigger();
    EXPECT_TRUE(browse->MenuHtmlParser->Checked());
    EXPECT_FALSE(browse->MenuXmlParser->Checked());
}

TEST_F(OtherFiles, FailedConversionReachesTheDefaultHandlerAndShowsNothing) {
    // The output folder does not exist, so the highlighted file cannot be created.
    ProgramDir = root + "/no such folder/";
    const qsizetype before = recorder->Navigations().size();
    // Guarded gives false because the exception reached the default handler, which shows exactly
    // one message.
    EXPECT_FALSE(Guarded([&] { DoubleClick("unit1.pas"); }));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "Cannot create file " + ProgramDir + "pashtm.htm");
    // No navigation and no window follow the failure, and the progress bar and cursor are restored
    // anyway.
    EXPECT_EQ(recorder->Navigations().size(), before);
    EXPECT_FALSE(web->isVisible());
    EXPECT_TRUE(browse->ProgressBar->isHidden());
    EXPECT_EQ(Screen().Cursor(), TCursor::crDefault);
}

TEST_F(OtherFiles, ProgramsAndLibrariesFillTheIconExtractor) {
    DoubleClick("tool.exe");
    EXPECT_TRUE(icons->isVisible());
    EXPECT_EQ(icons->ListView1->Count(), 2);
    EXPECT_TRUE(browse->ProgressBar->isHidden());
    DoubleClick("lib.dll");
    // The library's single icon replaces the program's two entries rather than being added to
    // them.
    EXPECT_EQ(icons->ListView1->Count(), 1);
    // Reading pixel (31, 31) shows that the 16-pixel icon is drawn at least 32 pixels wide.
    EXPECT_EQ(icons->ImageList1->Pixmap(0).toImage().pixelColor(31, 31), QColor(Qt::blue));
}

TEST_F(OtherFiles, AlbumWithoutPasswordOpensAtOnce) {
    // An album without a password opens with no prompt and no message, and the thumbnails come
    // from the album's records.
    DoubleClick("open.ssp");
    EXPECT_TRUE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), (QStringList{"a.bmp", "b.bmp"}));
    EXPECT_EQ(SSPImageFileList().FileName(), folder + "/open.ssp");
    EXPECT_TRUE(messages.Shown().empty());
    // The folder stays in the path box and the other-files list.
    EXPECT_EQ(browse->Edit1->text(), folder);
    EXPECT_EQ(ImageFileList->Count(), 1);
    // Opening the folder again shows its pictures and leaves album mode.
    DoubleClick("sub");
    DoubleClick("..");
    EXPECT_FALSE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), QStringList{"picture.bmp"});
}

TEST_F(OtherFiles, AlbumPasswordCancelWrongAndRight) {
    // Text left in the field must be cleared before the prompt shows; the first action checks
    // this.
    password->EditPassword->setText("left over");
    OpenAlbumAnswering("locked.ssp", [&] {
        EXPECT_EQ(password->EditPassword->text(), "") << "the prompt was not cleared";
        // Cancel leaves the folder's pictures in place and shows no message.
        password->CancelBtn->click();
    });
    EXPECT_FALSE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), QStringList{"picture.bmp"});
    EXPECT_TRUE(messages.Shown().empty());

    OpenAlbumAnswering("locked.ssp", [&] {
        QTest::keyClicks(password->EditPassword, "wrong");
        password->OKBtn->click();
    });
    ASSERT_EQ(messages.Shown().size(), 1u);
    // A wrong password gives one plain ShowMessage box, and the browse window stays on the folder.
    EXPECT_EQ(messages.Shown()[0].text, "密码错误！");
    EXPECT_EQ(messages.Shown()[0].kind, MessageKind::ShowMessage);
    EXPECT_FALSE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), QStringList{"picture.bmp"});

    OpenAlbumAnswering("locked.ssp", [&] {
        password->EditPassword->setText("秘密");
        password->OKBtn->click();
    });
    // Still one message, so the right password adds none, and the album's single picture is shown.
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), QStringList{"c.bmp"});
}

TEST_F(OtherFiles, DamagedAlbumIsReportedAndChangesNothing) {
    DoubleClick("damaged.ssp");
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "该文件可能已经被损坏！");
    // The damaged album gets one error box with only an OK button, and the window's mode and
    // pictures are unchanged.
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbOK));
    EXPECT_FALSE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), QStringList{"picture.bmp"});
}

TEST_F(OtherFiles, AlbumDuringAThumbnailBuildDoesNothing) {
    // Reopening the folder with a damaged picture stops the build at its error box; the album entry is
    // double-clicked while the box is open.
    WriteFileBytes(folder + "/broken.bmp", "BM broken");
    // The album entry is selected before the folder is reopened, so the handler called inside the
    // error box has a selection to act on.
    for (int i = 0; i < browse->ListView2->Count(); ++i)
        if (browse->ListView2->Caption(i) == "open.ssp") browse->ListView2->setCurrentRow(i);
    bool ready = true;
    // Runs inside the error box for broken.bmp, while the thumbnail build is still in progress. It
    // records Ready() and tries to open the album there.
    messages.OnShow = [&](const MessageRequest&) {
        ready = browse->Ready();
        browse->ListView2DblClick();
        return 0;
    };
    browse->OpenFolder(folder);
    // Cleared right away, so later boxes are not answered by re-entering the handler.
    messages.OnShow = nullptr;
    EXPECT_FALSE(ready);
    EXPECT_FALSE(browse->SSPMode);
    EXPECT_EQ(Thumbnails(), QStringList{"picture.bmp"});
    // The one message is broken.bmp's; the album neither opened nor reported anything.
    EXPECT_EQ(messages.Shown().size(), 1u);
}
