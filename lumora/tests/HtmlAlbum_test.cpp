/*
 * Tests the browse form's HTML album command end to end through scripted dialogs. A run reads
 * templet.htm from ProgramDir, asks the folder chooser for an output folder, writes each thumbnail
 * of ImageList1 as small/<n>.bmp while a progress bar counts, copies the pictures into large/
 * under their own names, and writes one page<p>.html per 36 pictures by replacing the template's
 * IMAGE and LinkPage tags. It ends with a Yes/No question whose Yes opens page 0 through the
 * shell. The fixture's scripted messages, chooser and shell take answers queued before a run and
 * record each request, so a test queues answers in the order the command asks for them.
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
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// The two labels of the page bar; each is a link on pages that have a page on that side and plain
// text otherwise.
const QString kNext = QStringLiteral("[下一页]");
const QString kPrior = QStringLiteral("[前一页]");

// A file that cannot be opened reads as "<missing>", which no expected content equals, so a
// missing file fails the comparison instead of matching an empty expectation.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The IMAGE replacement for picture n named name.
QString ImageHtml(int n, const QString& name) {
    // n is the picture's index in the whole folder, not its place on the page, so picture 36 links
    // small/36.bmp on page 1; the size attributes stay 80 whatever the thumbnail's size.
    return "<a href=\"large/" + name + "\">\r\n<IMG border=\"0\" alt=\"" + name + "\" src=\"small/" +
           QString::number(n) + ".bmp\" width=\"80\" height=\"80\"></a>";
}

class HtmlAlbum : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TFormBrowse>();
        // The global FormBrowse points at this form for the test, and ProgramDir gets a trailing
        // "/" because the template path is built by appending the file name to it.
        FormBrowse = form.get();
        form->show();
        ProgramDir = programDir.path() + "/";
        pictures = picturesDir.path();
        out = outDir.path();
    }
    void TearDown() override { form.reset(); }

    void WriteTemplate(const QByteArray& text) { WriteFileBytes(ProgramDir + "templet.htm", text); }

    // count small JPEGs of different colours, named by pattern (%1 is the number, two digits).
    void MakePictures(int count, const QString& pattern = QStringLiteral("p%1.jpg")) {
        for (int i = 0; i < count; ++i) {
            // Widths run 8 to 12 and the colour changes with i so the tiles differ; e.g. i = 7
            // gives a 10 x 8 picture of RGB(42, 213, 24), the blue being 280 masked to 24, saved
            // as p07.jpg.
            TBitmap b(8 + i % 5, 8);
            b.Canvas().Brush.Color = RGB(i * 6, 255 - i * 6, (i * 40) & 0xFF);
            b.Canvas().FillRect(QRect(0, 0, b.Width(), b.Height()));
            TJPEGImage jpeg;
            jpeg.Assign(b);
            jpeg.SaveToFile(pictures + "/" + pattern.arg(i, 2, 10, QLatin1Char('0')));
        }
        // Opening the folder builds the file list and the thumbnails the album reads, so it must
        // follow the writing of the pictures; a second call rescans and picks up added files.
        form->OpenFolder(pictures);
        ASSERT_TRUE(messages.Shown().empty());
    }

    // Runs the command into the output folder and answers "No" to opening the album.
    void Run() {
        // Both answers are queued before the command runs, in the order it asks: the folder first,
        // then the closing question.
        chooser.Answer(out);
        messages.Answer(mrNo);
        form->MenuCreateHTMLAlbumClick();
    }
    QString Page(int p) const { return QString::fromUtf8(Read(out + "/page" + QString::number(p) + ".html")); }
    QString Name(int i) const { return QFileInfo(ImageFileList->Files().at(i)).fileName(); }

    ScriptedMessages messages;
    ScriptedSelectDirectory chooser;
    ScriptedShell shell;
    QTemporaryDir programDir, picturesDir, outDir;
    QString pictures, out;
    std::unique_ptr<TFormBrowse> form;
};

}  // namespace

TEST_F(HtmlAlbum, FortyPicturesMakeTwoPagesWithTilesCopiesAndPageBars) {
    // Tag names differ in case, the ID may be quoted, an unknown tag is dropped and a bare CR ends
    // a line like LF; the expected pages show every line ending in CR LF and only one page bar.
    WriteTemplate("<p><#IMAGE ImageID=0>|<#image ImageID=\"2\">|<#IMAGE ImageID=4>|<#IMAGE ImageID=35></p>\n"
                  "<#LinkPage>\r<#linkpage><#Other a=1>end");
    MakePictures(40);
    // The index is moved away from the start so the check after the run shows the command puts the
    // current picture back.
    ImageFileList->SetItemIndex(7);
    Run();

    for (int i = 0; i < 40; ++i) {
        const QString tile = out + "/small/" + QString::number(i) + ".bmp";
        TBitmap saved;
        saved.LoadFromFile(tile);
        // Each tile must equal the list's thumbnail as 24-bit BGR, and each large copy must match
        // byte for byte the picture it came from.
        EXPECT_EQ(saved.Image(), form->ImageList1->Pixmap(i).toImage().convertToFormat(QImage::Format_BGR888)) << i;
        EXPECT_EQ(Read(out + "/large/" + Name(i)), Read(ImageFileList->Files().at(i))) << i;
    }
    // Forty pictures give tiles 0 to 39 and only two pages.
    EXPECT_FALSE(QFile::exists(out + "/small/40.bmp"));
    EXPECT_FALSE(QFile::exists(out + "/page2.html"));

    // On page p ImageID k stands for picture 36p + k; page 0's bar shows a plain prior label, its
    // own number in bold and links to page 1.
    const QString page0 = "<p>" + ImageHtml(0, "p00.jpg") + "|" + ImageHtml(2, "p02.jpg") + "|" +
                          ImageHtml(4, "p04.jpg") + "|" + ImageHtml(35, "p35.jpg") + "</p>\r\n\r\n" +
                          "<p align=\"center\"><span lang=\"zh-cn\">" + kPrior + "</span>\r\n" +
                          "<b> 0</b>\r\n<a href=\"page1.html\"><u>1</u></a>\r\n" +
                          "<span lang=\"zh-cn\"> <a href=\"page1.html\">" + kNext + "</a></span></p>\r\n" +
                          "\r\nend\r\n";
    EXPECT_EQ(Page(0), page0);
    // Page 1 holds pictures 36 to 39: ImageID 2 is picture 38, ImageID 4 and 35 stay empty.
    const QString page1 = "<p>" + ImageHtml(36, "p36.jpg") + "|" + ImageHtml(38, "p38.jpg") + "||</p>\r\n\r\n" +
                          "<p align=\"center\"><span lang=\"zh-cn\"><a href=\"page0.html\">" + kPrior +
                          "</a></span>\r\n" + "<a href=\"page0.html\"><u>0</u></a>\r\n<b> 1</b>\r\n" +
                          "<span lang=\"zh-cn\">" + kNext + "</span></p>\r\n" + "\r\nend\r\n";
    EXPECT_EQ(Page(1), page1);

    // The progress ran over the tiles and is gone; the current picture is back.
    EXPECT_FALSE(form->ProgressBar->Visible());
    // Max is one less than the picture count and Position ends there, so the bar went over every
    // tile before being hidden.
    EXPECT_EQ(form->ProgressBar->Max(), 39);
    EXPECT_EQ(form->ProgressBar->Position(), 39);
    EXPECT_EQ(ImageFileList->ItemIndex(), 7);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "已经成功生成Html相册，是否现在打开？");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes | mbNo));
    // Answering No leaves the shell untouched.
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(HtmlAlbum, PageCountsAndBars) {
    WriteTemplate("<#IMAGE ImageID=0><#IMAGE ImageID=35>\n<#LinkPage>");
    // 36 pictures make a last page without pictures; 37 put one picture on page 1.
    const struct { int count; int pages; QString lastPageImages; } cases[] = {
        {1, 1, ImageHtml(0, "p00.jpg")},
        {36, 2, ""},
        {37, 2, ImageHtml(36, "p36.jpg")},
    };
    for (const auto& c : cases) {
        // Both folders are emptied and recreated and the messages cleared so each case starts
        // without the previous case's files or answers.
        QDir(out).removeRecursively();
        messages.Clear();
        QDir(pictures).removeRecursively();
        QDir().mkpath(out);
        QDir().mkpath(pictures);
        MakePictures(c.count);
        Run();
        // Pages come to count / 36 + 1 by integer division: 1 gives 1, 36 gives 2, 37 gives 2; on
        // the last page ImageID 0 is picture 36 x last and ImageID 35 is beyond every count here,
        // so it is empty.
        const int last = c.pages - 1;
        EXPECT_FALSE(QFile::exists(out + "/page" + QString::number(c.pages) + ".html")) << c.count;
        // The expected bar has a prior link unless on page 0, a link for each earlier page, the
        // last page's number in bold and a plain next label since no page follows.
        QString bar = "\r\n<p align=\"center\"><span lang=\"zh-cn\">";
        bar += last == 0 ? kPrior + "</span>\r\n"
                         : "<a href=\"page" + QString::number(last - 1) + ".html\">" + kPrior + "</a></span>\r\n";
        for (int i = 0; i < last; ++i) bar += QStringLiteral("<a href=\"page%1.html\"><u>%1</u></a>\r\n").arg(i);
        bar += "<b> " + QString::number(last) + "</b>\r\n<span lang=\"zh-cn\">" + kNext + "</span></p>\r\n";
        EXPECT_EQ(Page(last), c.lastPageImages + "\r\n" + bar) << c.count;
        // One tile and one copy per picture.
        EXPECT_EQ(QDir(out + "/small").entryList(QDir::Files).size(), c.count);
        EXPECT_EQ(QDir(out + "/large").entryList(QDir::Files).size(), c.count);
    }
}

TEST_F(HtmlAlbum, MissingTemplateOrCancelledDialogWriteNothing) {
    MakePictures(2);
    // Without a template the command stops with an error before asking for a folder.
    form->MenuCreateHTMLAlbumClick();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "文件templet.htm不存在，无法完成此操作！");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes));
    EXPECT_TRUE(chooser.Requests().empty());

    messages.Clear();
    WriteTemplate("<#LinkPage>");
    // A cancelled chooser ends the command without messages or files; the chooser is expected to
    // open on "/" with the create and prompt options.
    chooser.AnswerCancel();
    form->MenuCreateHTMLAlbum->trigger();  // the menu item runs the command
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].directory, "/");
    EXPECT_EQ(chooser.Requests()[0].options, unsigned(sdAllowCreate | sdPerformCreate | sdPrompt));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(QDir(out).isEmpty());
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(HtmlAlbum, SecondRunRewritesTilesAndPagesButKeepsCopies) {
    WriteTemplate("<#IMAGE ImageID=0>");
    MakePictures(2);
    Run();
    // The copy, tile and page from the first run are overwritten by hand so the third run shows
    // which of them get written again.
    WriteFileBytes(out + "/large/p00.jpg", "edited copy");
    WriteFileBytes(out + "/small/0.bmp", "stale");
    WriteFileBytes(out + "/page0.html", "stale");
    // The folder comes back with its "/" and the dialog opens on it; a new name is made after the question.
    const QString fresh = out + "/new/album";
    chooser.Answer(fresh);
    messages.Answer(mrYes);  // create it
    messages.Answer(mrNo);   // do not open it
    form->MenuCreateHTMLAlbumClick();
    chooser.Answer(out);
    messages.Answer(mrNo);
    form->MenuCreateHTMLAlbumClick();
    ASSERT_EQ(chooser.Requests().size(), 3u);
    // The second request opens on the folder chosen by the first run and the third on the fresh
    // folder, each with "/" appended.
    EXPECT_EQ(chooser.Requests()[1].directory, out + "/");
    EXPECT_EQ(chooser.Requests()[2].directory, fresh + "/");
    EXPECT_EQ(Read(fresh + "/page0.html"), ImageHtml(0, "p00.jpg").toUtf8() + "\r\n");
    // An existing copy in large is left as it is, while the page and the tile are written again.
    EXPECT_EQ(Read(out + "/large/p00.jpg"), "edited copy");
    EXPECT_EQ(Read(out + "/page0.html"), ImageHtml(0, "p00.jpg").toUtf8() + "\r\n");
    EXPECT_NE(Read(out + "/small/0.bmp"), "stale");
}

TEST_F(HtmlAlbum, NamesReachThePageWithoutBreakingIt) {
    WriteTemplate("<#IMAGE ImageID=0>\n<#IMAGE ImageID=1>");
    // The second MakePictures adds one more picture and reopens the folder, so the list holds both
    // names with the odd one first.
    MakePictures(1, QStringLiteral("a \"x\"><b onload=1>&amp;%20#?\\%1.jpg"));
    MakePictures(1, QStringLiteral("海边 %1.jpg"));
    Run();
    // Blanks and Chinese stay as they are; quotes, markup, entities, escapes, fragments and queries do not.
    const QString odd = ImageFileList->Files().at(0).section('/', -1);
    ASSERT_EQ(odd, "a \"x\"><b onload=1>&amp;%20#?\\00.jpg");
    EXPECT_EQ(Page(0), QString("<a href=\"large/a &quot;x&quot;&gt;&lt;b onload=1&gt;&amp;amp;%2520%23%3F%5C00.jpg\">\r\n"
                               "<IMG border=\"0\" alt=\"a &quot;x&quot;&gt;&lt;b onload=1&gt;&amp;amp;%20#?\\00.jpg\" "
                               "src=\"small/0.bmp\" width=\"80\" height=\"80\"></a>\r\n") +
                           ImageHtml(1, QStringLiteral("海边 00.jpg")) + "\r\n");
    // The copy keeps the raw name on disk.
    EXPECT_EQ(Read(out + "/large/" + odd), Read(pictures + "/" + odd));
}

TEST_F(HtmlAlbum, AnUnreadablePictureIsLeftOutOfTheCopies) {
    WriteTemplate("<#IMAGE ImageID=0><#IMAGE ImageID=1><#IMAGE ImageID=2>");
    MakePictures(3);
    // Deleting after OpenFolder leaves the picture in the list with its thumbnail built.
    ASSERT_TRUE(QFile::remove(pictures + "/p01.jpg"));  // gone since the thumbnails were built
    Run();
    EXPECT_TRUE(QFile::exists(out + "/large/p00.jpg"));
    EXPECT_FALSE(QFile::exists(out + "/large/p01.jpg"));
    EXPECT_TRUE(QFile::exists(out + "/large/p02.jpg"));
    // Its tile is still written and linked from the page; only the copy is skipped, and no error
    // is shown.
    EXPECT_TRUE(QFile::exists(out + "/small/1.bmp"));
    EXPECT_TRUE(Page(0).contains("small/1.bmp"));
    // Hidden entries are counted too, so any leftover entry under another name would show up.
    EXPECT_EQ(QDir(out + "/large").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    ASSERT_EQ(messages.Shown().size(), 1u);  // only the closing question
}

TEST_F(HtmlAlbum, ErrorsStopTheCommandButRestoreBarAndPosition) {
    MakePictures(3);
    ImageFileList->SetItemIndex(1);
    // A tile that cannot be written: "small" is a file.
    WriteTemplate("<#LinkPage>");
    // A file named small stops the tile writing with EFCreateError; the progress bar is hidden and
    // the current item restored even so, and no page is written.
    WriteFileBytes(out + "/small", "not a folder");
    chooser.Answer(out);
    EXPECT_THROW(form->MenuCreateHTMLAlbumClick(), EFCreateError);
    EXPECT_FALSE(form->ProgressBar->Visible());
    EXPECT_EQ(ImageFileList->ItemIndex(), 1);
    EXPECT_FALSE(QFile::exists(out + "/page0.html"));
    QFile::remove(out + "/small");

    // An ImageID that is not a number; a negative one is an empty place.
    WriteTemplate("<#IMAGE ImageID=-1>|<#IMAGE ImageID=x>");
    chooser.Answer(out);
    try {
        form->MenuCreateHTMLAlbumClick();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        // The message quotes the value as written in the template.
        EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    }
    EXPECT_FALSE(form->ProgressBar->Visible());
    EXPECT_EQ(ImageFileList->ItemIndex(), 1);
    WriteTemplate("<#IMAGE ImageID=99999999999>");
    chooser.Answer(out);
    EXPECT_THROW(form->MenuCreateHTMLAlbumClick(), EConvertError);  // beyond the integers
    // A quoted ID with a leading blank still reads as 2, and -1 yields nothing, leaving only the
    // separator.
    WriteTemplate("<#IMAGE ImageID=-1>|<#IMAGE ImageID=\" 2\">");
    Run();
    EXPECT_EQ(Page(0), "|" + ImageHtml(2, "p02.jpg") + "\r\n");
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(HtmlAlbum, AnswerYesOpensTheFirstPage) {
    WriteTemplate("<#LinkPage>");
    MakePictures(1);
    chooser.Answer(out);
    messages.Answer(mrYes);
    form->MenuCreateHTMLAlbumClick();
    ASSERT_EQ(shell.Requests().size(), 1u);
    // Yes asks the shell to open page 0 with no parameters and a normal window.
    EXPECT_EQ(shell.Requests()[0].verb, "open");
    EXPECT_EQ(shell.Requests()[0].file, out + "/page0.html");
    EXPECT_EQ(shell.Requests()[0].parameters, "");
    EXPECT_EQ(shell.Requests()[0].showCommand, SW_SHOWNORMAL);
}

TEST_F(HtmlAlbum, TheShippedTemplateHoldsThirtySixPlacesAndThePageBar) {
    // LUMORA_TEMPLATE_FILE is the path of the template shipped with the program, copied in as
    // templet.htm.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_TEMPLATE_FILE), ProgramDir + "templet.htm"));
    MakePictures(37);
    Run();
    const QString page0 = Page(0);
    // 37 pictures put places 0 to 35 on page 0 and picture 36 alone on page 1, with no template
    // tag left unreplaced.
    for (int i = 0; i < 36; ++i) EXPECT_TRUE(page0.contains(QString("src=\"small/%1.bmp\"").arg(i))) << i;
    EXPECT_FALSE(page0.contains("small/36.bmp"));
    EXPECT_FALSE(page0.contains("<#"));
    EXPECT_TRUE(page0.contains("<b> 0</b>"));
    EXPECT_TRUE(page0.contains(QStringLiteral("<title>我的相册</title>")));
    EXPECT_TRUE(Page(1).contains("src=\"small/36.bmp\""));
    EXPECT_FALSE(Page(1).contains("\n\n"));  // every line ends in CR LF
}
