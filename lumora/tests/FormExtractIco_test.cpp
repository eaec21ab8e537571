// The icon extractor over programs made by PeBuilder: the icon list, the pop-up menu and saving ".ico" files.
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "LayoutCounter.h"
#include "PeBuilder.h"
#include "QtPrinters.h"
#include "RecordingProgress.h"
#include "UnitFormExtractIco.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Opaque ARGB values with full alpha, compared later with tile pixels through QColor.
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// An icon of one colour whose left quarter is transparent.
PeBuilder::Image Quartered(QRgb colour) {
    // The colour function paints columns x < 8 black and the mask marks the same columns
    // transparent. A tile that reads white at (2, 2) therefore shows the mask was applied over a
    // white background rather than the black pixels being drawn.
    return PeBuilder::Dib(32, 32, 24, [colour](int x, int) { return x < 8 ? 0xFF000000u : colour; },
                          [](int x, int) { return x < 8; });
}

class ExtractIcoWindow : public ::testing::Test {
protected:
    // Builds two modules with PeBuilder: three.dll with red, green and blue quartered icons, and
    // one.exe with a single solid blue icon. The form is created but only shown by the tests that
    // need mouse input.
    void SetUp() override {
        PeBuilder three;
        three.Icon({Quartered(kRed)}).Icon({Quartered(kGreen)}).Icon({Quartered(kBlue)});
        library = dir.filePath("three.dll");
        WriteFileBytes(library, three.Build(true));
        PeBuilder one;
        one.Icon({PeBuilder::Solid(32, 32, kBlue)});
        program = dir.filePath("one.exe");
        WriteFileBytes(program, one.Build());
        form = std::make_unique<TFormExtractIco>();
    }
    // Reads a pixel of item's tile from the form's image list, which is exactly what the list
    // shows.
    QColor TileColour(int item, int x, int y) const { return form->ImageList1->Pixmap(item).toImage().pixelColor(x, y); }
    // Only sets the current row; the save command works on that row.
    void Select(int item) { form->ListView1->setCurrentRow(item); }

    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    QTemporaryDir dir;
    QString library, program;
    std::unique_ptr<TFormExtractIco> form;
    RecordingProgress bar;
};

// A progress bar during whose first step something else cuts the file being listed short.
class CuttingProgress : public RecordingProgress {
public:
    // Logs each step like RecordingProgress, and when the loader reports position 0 it cuts file
    // down to size bytes. EXPECT_EQ on truncate's result makes a failed cut show up as a test
    // failure.
    CuttingProgress(QString file, qint64 size) : file_(std::move(file)), size_(size) {}
    void SetPosition(int value) override {
        RecordingProgress::SetPosition(value);
        if (value == 0) EXPECT_EQ(::truncate(QFile::encodeName(file_).constData(), off_t(size_)), 0);
    }

private:
    QString file_;
    qint64 size_;
};

}  // namespace

// Loading a second file replaces the list rather than appending. Captions are the icon indices,
// each row uses the image of the same index, and the transparent quarter reads white.
TEST_F(ExtractIcoWindow, ListsEveryIconAsAWhiteBackedTileAndReplacesTheList) {
    EXPECT_EQ(form->windowTitle(), "取出应用程序的图标");
    EXPECT_EQ(form->size(), QSize(544, 375));
    form->LoadIcons(library, bar);
    ASSERT_EQ(form->ListView1->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->ListView1->Caption(i), QString::number(i));
        EXPECT_EQ(form->ListView1->ImageIndex(i), i);
        EXPECT_EQ(TileColour(i, 2, 2), QColor(Qt::white));
    }
    EXPECT_EQ(TileColour(0, 20, 20), QColor(Qt::red));
    EXPECT_EQ(TileColour(2, 20, 20), QColor(Qt::blue));
    // The bar protocol is: shown, maximum set to the icon count, one position per icon from 0,
    // then hidden. With three icons that is positions 0, 1 and 2.
    EXPECT_EQ(bar.Log, (QStringList{"visible 1", "max 3", "position 0", "position 1", "position 2", "visible 0"}));

    form->LoadIcons(program, bar);
    ASSERT_EQ(form->ListView1->Count(), 1);
    EXPECT_EQ(form->ImageList1->Count(), 1);
    EXPECT_EQ(TileColour(0, 2, 2), QColor(Qt::blue));

    // A file without icons: an empty list, the bar shown and hidden at once.
    bar.Log.clear();
    WriteFileBytes(dir.filePath("plain.exe"), "MZ but nothing else");
    form->LoadIcons(dir.filePath("plain.exe"), bar);
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_EQ(form->ImageList1->Count(), 0);
    // With no icons the maximum is 0 and no position is reported between showing and hiding.
    EXPECT_EQ(bar.Log, (QStringList{"visible 1", "max 0", "visible 0"}));
}

// Each icon costs the same whatever the file holds: adding a tile touches no item already in the list.
TEST_F(ExtractIcoWindow, ManyIconsCostTheSameEachAsAFew) {
    // Icons alternate green and red by index parity, so the last one, 299, is odd and red.
    constexpr int n = 300;
    PeBuilder many;
    for (int i = 0; i < n; ++i) many.Icon({PeBuilder::Solid(32, 32, i % 2 ? kRed : kGreen)});
    WriteFileBytes(dir.filePath("many.dll"), many.Build(true));
    const LayoutCounter counter(*form->ListView1);
    int itemsChanged = 0;
    // Each dataChanged signal adds the size of its inclusive row range; rows 5 to 7 count as 3.
    // The bounds of 2n changed rows and 3n laid-out items only hold if adding a tile leaves
    // earlier items alone.
    QObject::connect(form->ListView1->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) { itemsChanged += to.row() - from.row() + 1; });
    form->LoadIcons(dir.filePath("many.dll"), bar);
    // Flushes queued layout work, so the layout count covers everything the load caused.
    QCoreApplication::processEvents();
    ASSERT_EQ(form->ListView1->Count(), n);
    EXPECT_LE(itemsChanged, 2 * n);
    EXPECT_LE(counter.itemsLaidOut, 3 * n);
    EXPECT_EQ(form->ListView1->Caption(n - 1), QString::number(n - 1));
    EXPECT_EQ(TileColour(n - 1, 20, 20), QColor(Qt::red));
}

// The window must be shown and exposed for mouse events to reach the viewport. A point 5 pixels
// inside the bottom-right corner is empty with only three tiles. A right click there opens no
// menu; on item 1 it selects the item and opens the menu; a left click does not.
TEST_F(ExtractIcoWindow, RightClickOpensTheMenuOnlyWithAnItemSelected) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->LoadIcons(library, bar);
    QWidget* viewport = form->ListView1->viewport();
    const QPoint empty(viewport->width() - 5, viewport->height() - 5);
    QTest::mouseClick(viewport, Qt::RightButton, {}, empty);
    EXPECT_FALSE(form->PopupMenu1->isVisible());

    const QPoint onItem = form->ListView1->visualItemRect(form->ListView1->item(1)).center();
    QTest::mouseClick(viewport, Qt::RightButton, {}, onItem);
    EXPECT_EQ(form->ListView1->currentRow(), 1);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->hide();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onItem);
    EXPECT_FALSE(form->PopupMenu1->isVisible());
}

// ".ico" is appended unless the chosen name already ends in it, in any letter case: "b.ICO" is
// kept as is, while "c.png" becomes "c.png.ico". Each file holds the selected green tile with
// white where the icon was transparent.
TEST_F(ExtractIcoWindow, SaveAddsTheExtensionUnlessItIsIcoInAnyCase) {
    form->LoadIcons(library, bar);
    Select(1);
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"a", "a.ico"}, {"b.ICO", "b.ICO"}, {"c.png", "c.png.ico"}, {"d.ico", "d.ico"}};
    for (const Case& c : cases) {
        dialogs.Choose(dir.filePath(c.chosen), 1);
        form->PopMenuSaveAs->trigger();
        QImage saved;
        ASSERT_TRUE(saved.load(dir.filePath(c.written), "ICO")) << c.written;
        EXPECT_EQ(saved.size(), QSize(32, 32));
        EXPECT_EQ(saved.pixelColor(2, 2), QColor(Qt::white)) << "the tile's white stays where the icon was transparent";
        EXPECT_EQ(saved.pixelColor(20, 20), QColor(Qt::green));
    }
    // Shows the case-insensitive match: no doubled extension is written.
    EXPECT_FALSE(QFile::exists(dir.filePath("b.ICO.ico")));
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_EQ(dialogs.Shown()[0].filter, "图标文件(*.ico)|*.ico");
    EXPECT_TRUE(messages.Shown().empty());

    // Cancelled: nothing is written.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // No choice is queued this time, so the dialog counts as cancelled and the folder listing is
    // unchanged.
    form->PopMenuSaveAs->trigger();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

// The existing "a.ico" triggers one information box with Yes and No buttons, naming the path with
// the extension added. No leaves the old bytes. The second round names the file in full, answers
// Yes and overwrites it with icon 0, which is red.
TEST_F(ExtractIcoWindow, ExistingFileIsOverwrittenOnlyAfterYes) {
    form->LoadIcons(library, bar);
    Select(0);
    const QString target = dir.filePath("a.ico");
    WriteFileBytes(target, "old");
    dialogs.Choose(dir.filePath("a"), 1);
    messages.Answer(mrNo);
    form->PopMenuSaveAs->trigger();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, "文件：" + target + "已经存在，是否覆盖？");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(ReadFileBytes(target, 100), "old");

    dialogs.Choose(target, 1);
    messages.Answer(mrYes);
    form->PopMenuSaveAs->trigger();
    QImage saved;
    ASSERT_TRUE(saved.load(target, "ICO"));
    EXPECT_EQ(saved.pixelColor(20, 20), QColor(Qt::red));

    // No write access or no such folder: the file error goes to the default handler.
    dialogs.Choose(dir.filePath("missing/x.ico"), 1);
    // A target in a folder that does not exist raises EFCreateError, which is not caught by the
    // click handler.
    EXPECT_THROW(form->PopMenuSaveAsClick(), EFCreateError);
}

TEST_F(ExtractIcoWindow, LibraryListingTheIconGroupTypeOverAndOverGivesOneListOfItsGroups) {
    // 4,096 type entries that each lead to the same 512 group names: read once, not 4,096 times.
    PeBuilder crafted;
    crafted.Icon({Quartered(kRed)}).Icon({Quartered(kGreen)});
    // Two icons with 4096 repeats of the group type and 256 repeats of the group names give 512
    // entries. The maximum of 512 shows the repeats were merged before the bar's range was set.
    // Index 511 is odd, so it is the green icon.
    crafted.groupTypeRepeats = 4096;
    crafted.groupNameRepeats = 256;
    const QString file = dir.filePath("crafted.dll");
    WriteFileBytes(file, crafted.Build(true));
    form->LoadIcons(file, bar);
    EXPECT_EQ(form->ListView1->Count(), 512);
    EXPECT_EQ(form->ImageList1->Count(), 512);
    EXPECT_EQ(TileColour(511, 20, 20), QColor(Qt::green));
    EXPECT_EQ(bar.Log.mid(0, 2), (QStringList{"visible 1", "max 512"}));
    EXPECT_EQ(bar.Log.last(), "visible 0");
}

TEST_F(ExtractIcoWindow, LibraryCutShortWhileListedKeepsTheIconsAsReadAndAFifoIsNoLibrary) {
    // Another program rewrites the library after its first icon is drawn.
    ASSERT_GT(QFileInfo(library).size(), 3 * 3000);
    // The cut happens at the first reported position; the test expects the icons drawn after it to
    // keep their colours.
    CuttingProgress cutting(library, 1000);
    form->LoadIcons(library, cutting);
    ASSERT_EQ(form->ListView1->Count(), 3);
    EXPECT_EQ(TileColour(1, 20, 20), QColor(Qt::green));
    EXPECT_EQ(TileColour(2, 20, 20), QColor(Qt::blue));
    EXPECT_EQ(cutting.Log.last(), "visible 0");
    EXPECT_EQ(QFileInfo(library).size(), 1000);

    // Listed again, the 1,000 bytes left still list the icons but hold none of their pictures: white tiles.
    form->LoadIcons(library, bar);
    ASSERT_EQ(form->ListView1->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TileColour(i, 20, 20), QColor(Qt::white)) << i;

    // A FIFO named like a program has no writer: it is refused at once instead of waiting for one.
    const QString fifo = dir.filePath("pipe.exe");
    // Loading one.exe first makes the list non-empty, so the later count of 0 shows the FIFO
    // cleared it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    form->LoadIcons(program, bar);
    {
        // The scoped Deadline bounds how long LoadIcons on the FIFO may take, so blocking on a
        // missing writer fails the test instead of hanging it.
        const platform_test::Deadline deadline(10);
        form->LoadIcons(fifo, bar);
    }
    EXPECT_EQ(form->ListView1->Count(), 0);
    EXPECT_TRUE(messages.Shown().empty());
}
