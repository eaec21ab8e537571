/*
 * Runs the browse window: a folder tree, a preview pane, a thumbnail list of the folder's pictures
 * and a list of its other entries, with the menus that act on them. A folder reaches OpenFolder
 * from the tree or the address edit. LoadFolder splits it into the shared ImageFileList and
 * OtherFileList, and BuildThumbnails fills ListView1 and ListView2 from them. Selecting a
 * thumbnail previews it, a double click or Enter shows it in the view window, and a double click
 * on another entry opens it by its kind digit. SSPMode switches the thumbnails and their commands
 * to an album file, and FReady turns folder changes away while thumbnails are being built.
 */
#include "UnitFormBrowse.h"

#include "Application.h"
#include "BuildConstants.h"
#include "Dialogs.h"
#include "EditorArgument.h"
#include "FileSystem.h"
#include "FileTime.h"
#include "Shell.h"
#include "UnitFormExtractIco.h"
#include "UnitFormFlash.h"
#include "UnitFormPassWord.h"
#include "UnitFormView.h"
#include "UnitFormWebBrowser.h"
#include "UnitPas2Html.h"
#include "UnitPas2Xml.h"
#include "UnitPictureHelpers.h"
#include "UnitStructureStorageFile.h"
#include "UnitUp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace platform;

TFormBrowse* FormBrowse = nullptr;
// Points at this window's picture list from FormCreate until the destructor, so other windows can
// read the folder's pictures and the current position.
TImageFileList* ImageFileList = nullptr;
// Holds the other entries of the open folder as "digit#path"; ListView2 shows them row for row.
QStringList* OtherFileList = nullptr;
// Set in FormCreate with a trailing "/", so the editor and the highlighter output file names are
// appended to it directly.
QString ProgramDir;

// The text of status panel 0, rewritten after each folder load and each selection.
QString PictureCountText(int count) {
    return QStringLiteral("当前文件夹共有图片：") + QString::number(count) + QStringLiteral("张");
}

namespace {

// The design's client area: the progress bar is placed against it once, at creation.
constexpr int kDesignClientWidth = 800;
constexpr int kDesignClientHeight = 534;

// check both makes the button checkable and presses it, so the three area buttons start down,
// matching their checked menu items. Buttons are 23 wide, and the callers place them at lefts 0,
// 23, 46 and 69.
TToolButton* MakeToolButton(QWidget* parent, const QString& name, const QString& hint, bool check, int left) {
    auto* b = new TToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setCheckable(check);
    b->setChecked(check);
    b->setGeometry(left, 2, 23, 22);
    b->setIconSize(QSize(16, 16));
    return b;
}

QPixmap StandardPixmap(QStyle::StandardPixmap which, int size) {
    return QApplication::style()->standardIcon(which).pixmap(size, size);
}

// A sheet of paper with a coloured band and a short label, for the kinds without a standard icon.
QPixmap DocumentPixmap(const QColor& band, const QString& label, int size) {
    // The pixmap starts transparent, so only the drawn sheet shows on the list's background.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    // For size 32 the sheet runs from x 5.76 with width 20.48; the band below starts at y 17.6 and
    // is 9.6 high.
    p.drawRect(QRectF(size * 0.18, 1.5, size * 0.64, size - 3));
    p.fillRect(QRectF(size * 0.18 + 1, size * 0.55, size * 0.64 - 1, size * 0.3), band);
    QFont f = p.font();
    // The label's pixel size is a quarter of the icon, but at least 6: 8 for a 32-pixel icon.
    f.setPixelSize(std::max(6, size / 4));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(size * 0.18, size * 0.55, size * 0.64, size * 0.3), Qt::AlignCenter, label);
    return pm;
}

}  // namespace

// The order matters: the controls take their icons from the image lists, the menus use ImageList3
// too, FormCreate needs the status bar, the lists and the tree, and the last step connects
// ListView2 and the highlighter menu items.
TFormBrowse::TFormBrowse(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormBrowse"));
    SetCaption(QStringLiteral("Lumora1.0 浏览模式"));
    resize(kDesignClientWidth, kDesignClientHeight);
    CreateIcons();
    CreateControls();
    CreateMenus();
    Layout().Realign();
    FormCreate();
    ConnectOtherFilesCommands();
}

// Each global is cleared only when it still points at this window's object, so a pointer that
// refers to something else is left as it is.
TFormBrowse::~TFormBrowse() {
    // FormDestroy: the lists go with the window.
    if (ImageFileList == FImageFileList.get()) ImageFileList = nullptr;
    if (OtherFileList == FOtherFileList.get()) OtherFileList = nullptr;
    if (FormBrowse == this) FormBrowse = nullptr;
}

void TFormBrowse::CreateIcons() {
    ImageList1 = new TImageList(80, 80, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList2 = new TImageList(32, 32, this);
    ImageList2->setObjectName(QStringLiteral("ImageList2"));
    // Folder, text file, web page, Pascal source, program, library, album.
    ImageList2->AddPixmap(StandardPixmap(QStyle::SP_DirIcon, 32));
    ImageList2->AddPixmap(DocumentPixmap(QColor(100, 100, 100), QStringLiteral("TXT"), 32));
    ImageList2->AddPixmap(DocumentPixmap(QColor(30, 110, 200), QStringLiteral("HTM"), 32));
    ImageList2->AddPixmap(DocumentPixmap(QColor(150, 60, 160), QStringLiteral("PAS"), 32));
    ImageList2->AddPixmap(StandardPixmap(QStyle::SP_ComputerIcon, 32));
    ImageList2->AddPixmap(DocumentPixmap(QColor(200, 120, 20), QStringLiteral("DLL"), 32));
    ImageList2->AddPixmap(DocumentPixmap(QColor(30, 150, 70), QStringLiteral("SSP"), 32));
    // ImageList3 order: folder tree, file area, preview area, about; the tool buttons and view
    // menu items take their icons from it by these indexes.
    ImageList3 = new TImageList(16, 16, this);
    ImageList3->setObjectName(QStringLiteral("ImageList3"));
    ImageList3->AddPixmap(StandardPixmap(QStyle::SP_DirOpenIcon, 16));
    ImageList3->AddPixmap(StandardPixmap(QStyle::SP_FileDialogListView, 16));
    ImageList3->AddPixmap(StandardPixmap(QStyle::SP_FileDialogContentsView, 16));
    ImageList3->AddPixmap(StandardPixmap(QStyle::SP_MessageBoxInformation, 16));
}

void TFormBrowse::CreateControls() {
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->resize(kDesignClientWidth, 29);
    ToolButtonFoldeTree = MakeToolButton(ToolBar1, QStringLiteral("ToolButtonFoldeTree"), QStringLiteral("文件树图"), true, 0);
    ToolButtonFileArea = MakeToolButton(ToolBar1, QStringLiteral("ToolButtonFileArea"), QStringLiteral("文件子目录"), true, 23);
    ToolButtonPreArea = MakeToolButton(ToolBar1, QStringLiteral("ToolButtonPreArea"), QStringLiteral("单一图片"), true, 46);
    ToolButton4 = MakeToolButton(ToolBar1, QStringLiteral("ToolButton4"), QStringLiteral("版权说明"), false, 69);
    ToolButtonFoldeTree->setIcon(ImageList3->Icon(0));
    ToolButtonFileArea->setIcon(ImageList3->Icon(1));
    ToolButtonPreArea->setIcon(ImageList3->Icon(2));
    ToolButton4->setIcon(ImageList3->Icon(3));
    Edit1 = new QLineEdit(ToolBar1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(92, 2, 400, 22);
    // The filter lets eventFilter turn Enter in the address edit into Edit1KeyDown.
    Edit1->installEventFilter(this);
    Connect(ToolButtonFoldeTree, &QToolButton::clicked, this, [this] { ToolButtonFoldeTreeClick(); });
    Connect(ToolButtonFileArea, &QToolButton::clicked, this, [this] { ToolButtonFileAreaClick(); });
    Connect(ToolButtonPreArea, &QToolButton::clicked, this, [this] { ToolButtonPreAreaClick(); });
    Connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    // Docked at the top before the status bar and the left pane, so these take the space that
    // remains.
    Layout().AddControl(ToolBar1, TAlign::alTop);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(170, Qt::AlignHCenter);
    StatusBar1->AddPanel(170);
    StatusBar1->AddPanel(50);
    Layout().AddControl(StatusBar1, TAlign::alBottom);

    ScrollBox1 = new QWidget(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->resize(273, 400);
    auto* leftLayout = new TAlignLayout(ScrollBox1);
    ShellTreeView1 = new TShellTreeView(ScrollBox1);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    // 273 is the tree's design height; MenuFolderTreeClick keeps it at 273/486 of the left pane
    // while the preview also shows.
    ShellTreeView1->resize(273, 273);
    QFont treeFont = ShellTreeView1->font();
    treeFont.setPixelSize(12);
    ShellTreeView1->setFont(treeFont);
    // The filter lets the tree's keys be dropped while thumbnails are built.
    ShellTreeView1->installEventFilter(this);
    leftLayout->AddControl(ShellTreeView1, TAlign::alTop);
    Splitter2 = new TSplitter(ScrollBox1, TAlign::alTop);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    leftLayout->AddControl(Splitter2, TAlign::alTop);
    Panel1 = new QFrame(ScrollBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The panel's client area lies inside its border and clips the picture, so a picture as large as the
    // whole panel leaves the border visible.
    auto* panelClient = new QWidget(Panel1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(panelClient);
    Image1 = new TImage(panelClient);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetAutoSize(true);
    Image1->SetStretch(true);
    leftLayout->AddControl(Panel1, TAlign::alClient);
    Layout().AddControl(ScrollBox1, TAlign::alLeft);

    Splitter1 = new TSplitter(this, TAlign::alLeft);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Layout().AddControl(Splitter1, TAlign::alLeft);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* rightLayout = new TAlignLayout(Panel2);
    ListView2 = new TListView(Panel2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->resize(400, 142);
    QFont listFont = ListView2->font();
    listFont.setPixelSize(12);
    ListView2->setFont(listFont);
    ListView2->SetLargeImages(ImageList2);
    rightLayout->AddControl(ListView2, TAlign::alBottom);
    Splitter3 = new TSplitter(Panel2, TAlign::alBottom);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    rightLayout->AddControl(Splitter3, TAlign::alBottom);
    ListView1 = new TListView(Panel2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    QPalette pal = ListView1->palette();
    pal.setColor(QPalette::Base, ToQColor(clBtnFace));
    ListView1->setPalette(pal);
    Connect(ListView1, &TListView::Resized, this, [this] { ListView1Resize(); });
    // A failing preview is reported where the selection changed, also when another window changed it.
    Connect(ListView1, &QListWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
    ListView1->installEventFilter(this);
    // Double clicks arrive at the viewport, not at the list itself, so the viewport is filtered as
    // well.
    ListView1->viewport()->installEventFilter(this);
    rightLayout->AddControl(ListView1, TAlign::alClient);
    Layout().AddControl(Panel2, TAlign::alClient);

    Connect(ShellTreeView1, &TShellTreeView::Change, this, [this] { ShellTreeView1Change(); });
}

void TFormBrowse::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Every menu item is made with this window as its owner; checkable only for the view and
    // highlighter items.
    auto item = [this](QMenu* menu, const QString& caption, const char* name, bool checkable = false) {
        return AddMenuItem(menu, caption, QLatin1String(name), this, checkable);
    };
    QMenu* file = MainMenu1->addMenu(QStringLiteral("文件"));
    file->setObjectName(QStringLiteral("File1"));
    File1 = file;
    MenuReturnViewMode = item(file, QStringLiteral("回到观察模式"), "MenuReturnViewMode");
    Exit1 = item(file, QStringLiteral("退出"), "Exit1");
    QMenu* view = MainMenu1->addMenu(QStringLiteral("视图"));
    view->setObjectName(QStringLiteral("N1"));
    MenuFolderTree = item(view, QStringLiteral("目录树"), "MenuFolderTree", true);
    MenuPreviewArea = item(view, QStringLiteral("预览区"), "MenuPreviewArea", true);
    MenuFileArea = item(view, QStringLiteral("文件区"), "MenuFileArea", true);
    // The three areas start visible, so their items start checked.
    MenuFolderTree->SetChecked(true);
    MenuPreviewArea->SetChecked(true);
    MenuFileArea->SetChecked(true);
    MenuFolderTree->setIcon(ImageList3->Icon(0));
    MenuPreviewArea->setIcon(ImageList3->Icon(2));
    MenuFileArea->setIcon(ImageList3->Icon(1));
    QMenu* plugins = MainMenu1->addMenu(QStringLiteral("插件"));
    plugins->setObjectName(QStringLiteral("MenuPlugIns"));
    // The plug-in items are enabled or disabled each time the menu opens, from the state at that
    // moment.
    Connect(plugins, &QMenu::aboutToShow, this, [this] { MenuPlugInsClick(); });
    MenuCreateHTMLAlbum = item(plugins, QStringLiteral("HTML相册生成器"), "MenuCreateHTMLAlbum");
    MenuTintwork = item(plugins, QStringLiteral("图象编辑器"), "MenuTintwork");
    QMenu* settings = MainMenu1->addMenu(QStringLiteral("设置"));
    settings->setObjectName(QStringLiteral("N2"));
    MenuHtmlParser = item(settings, QStringLiteral("用Html实现高亮显示"), "MenuHtmlParser", true);
    MenuXmlParser = item(settings, QStringLiteral("用Xml 实现高亮显示"), "MenuXmlParser", true);
    // HTML highlighting is the starting choice; the two click handlers then keep exactly one of
    // the two checked.
    MenuHtmlParser->SetChecked(true);
    QMenu* help = MainMenu1->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("Help1"));
    N12 = item(help, QStringLiteral("主页"), "N12");
    N3 = item(help, QStringLiteral("系统帮助"), "N3");
    About1 = item(help, QStringLiteral("关于"), "About1");
    SetMenu(MainMenu1);

    Connect(Exit1, &TMenuItem::Click, this, [this] { Exit1Click(); });
    // Return-to-view is enabled again on each opening of the File menu.
    Connect(File1, &QMenu::aboutToShow, this, [this] { File1Click(); });
    Connect(MenuReturnViewMode, &TMenuItem::Click, this, [this] { MenuReturnViewModeClick(); });
    Connect(About1, &TMenuItem::Click, this, [this] { About1Click(); });
    Connect(MenuTintwork, &TMenuItem::Click, this, [this] { MenuTintworkClick(); });
    Connect(MenuCreateHTMLAlbum, &TMenuItem::Click, this, [this] { MenuCreateHTMLAlbumClick(); });
    PageProducer1.OnHTMLTag = [this](TTag tag, const QString& name, const QStringList& params, QString& text) {
        PageProducer1HTMLTag(tag, name, params, text);
    };
    Connect(N3, &TMenuItem::Click, this, [this] { N3Click(); });
    Connect(N12, &TMenuItem::Click, this, [this] { N12Click(); });
    Connect(MenuFolderTree, &TMenuItem::Click, this, [this] { MenuFolderTreeClick(); });
    Connect(MenuPreviewArea, &TMenuItem::Click, this, [this] { MenuPreviewAreaClick(); });
    Connect(MenuFileArea, &TMenuItem::Click, this, [this] { MenuFileAreaClick(); });
}

void TFormBrowse::FormCreate() {
    ListView1->SetIconSpacing(90, 120);
    // Decoding and preview use separate bitmaps, so a preview does not overwrite the picture being
    // decoded for a thumbnail or the view window.
    FDecodedBitmap = std::make_unique<TBitmap>();
    FPreviewBitmap = std::make_unique<TBitmap>();
    FThumbJpeg = std::make_unique<TJPEGImage>();
    // One 80x80 tile is reused for every thumbnail before it is copied into ImageList1.
    FThumbTile = std::make_unique<TBitmap>(80, 80);
    ImageList1->SetSize(80, 80);
    ListView1->SetLargeImages(ImageList1);
    FImageFileList = std::make_unique<TImageFileList>();
    FOtherFileList = std::make_unique<QStringList>();
    // The globals are published only after both lists exist.
    ImageFileList = FImageFileList.get();
    OtherFileList = FOtherFileList.get();

    // The bar is a child of the status bar and starts hidden; the thumbnail build, the highlighter
    // and the icon extractor show it while they work.
    ProgressBar = new TProgressBar(StatusBar1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    // Placed once against the status bar's width now; it does not follow later resizing.
    ProgressBar->setGeometry(StatusBar1->width() - 200, 2, 200, StatusBar1->height() - 4);

    FReady = true;
    SSPMode = false;
    // The address edit starts with the tree's current path.
    Edit1->setText(ShellTreeView1->Path());
    ProgramDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    FAlbumFolder = QStringLiteral("/");
    // Runs once now, so Edit1 fits the toolbar before the first resize event.
    FormResize();
}

void TFormBrowse::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    // Realign comes first, so FormResize sees the toolbar's new width.
    Layout().Realign();
    FormResize();
}

void TFormBrowse::FormResize() {
    // Returns when Edit1 is not yet made, for a resize before CreateControls.
    if (!Edit1) return;
    Edit1->move(ToolButton4->x() + ToolButton4->width(), Edit1->y());
    // The edit starts right of the fourth button (69 + 23 = 92) and takes what remains: a toolbar
    // 800 wide gives 800 - 4*23 - 3 = 705.
    Edit1->resize(std::max(0, ToolBar1->width() - 4 * ToolButton4->width() - 3), Edit1->height());
}

bool TFormBrowse::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key, so the tree cannot change folder while FReady is false.
        if (watched == ShellTreeView1) return ShellTreeView1KeyDown(key);
        if (watched == ListView1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter reaches the handlers as key 13, the only key they act on; returning true keeps
            // the event from the list.
            Guarded([this] { ListView1KeyDown(13); });
            return true;
        }
        if (watched == Edit1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Guarded([this] { Edit1KeyDown(13); });
            return true;
        }
    }
    // Only a left double click on the thumbnails opens the view window; the event is consumed.
    if (event->type() == QEvent::MouseButtonDblClick && ListView1 && watched == ListView1->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guarded([this] { ListView1DblClick(); });
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFormBrowse::OpenFolder(QString path) {
    // A folder change during a build is ignored.
    if (!FReady) return;
    // The edit shows the path even when it does not exist; nothing else changes then.
    Edit1->setText(path);
    if (!DirectoryExists(path)) return;
    // LoadFolder wants no trailing "/": "/photos/" becomes "/photos", and "/" becomes "", which
    // LoadFolder lists as the root.
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    ImageFileList->LoadFolder(path, *OtherFileList);
    StatusBar1->SetPanelText(0, PictureCountText(ImageFileList->Count()));
    // Whatever the build does, the window comes back enabled with the default cursor and ready.
    struct Restore {
        TFormBrowse* form;
        ~Restore() {
            form->SetEnabled(true);
            Screen().SetCursor(TCursor::crDefault);
            form->FReady = true;
        }
    };
    // The Restore object is made after the window is disabled, so its destructor undoes exactly
    // these steps when BuildThumbnails returns or throws.
    Screen().SetCursor(TCursor::crHourGlass);
    SetEnabled(false);
    const Restore restore{this};
    BuildThumbnails();
}

// Two passes: thumbnails into ListView1, then the other entries into ListView2. Each pass ends its
// list update and hides the bar in a destructor, so an exception from either pass still leaves the
// lists drawable.
void TFormBrowse::BuildThumbnails() {
    FReady = false;
    SSPMode = false;
    Screen().SetCursor(TCursor::crHourGlass);
    ProgressBar->SetMax(ImageFileList->Count());
    ProgressBar->SetVisible(true);

    // kept collects the paths that were read; a failed one is removed again, so kept ends in the
    // order of the thumbnails actually added.
    QStringList kept;
    bool dropped = false;
    {
        // Also when the loop ends by an error: the list is drawn again, the bar goes, and the picture list
        // keeps only what could be read.
        struct Finish {
            TFormBrowse* form;
            const QStringList& kept;
            const bool& dropped;
            ~Finish() {
                form->ListView1->EndUpdate();
                form->ProgressBar->SetVisible(false);
                // The list is replaced only after the loop, because the loop still indexes the
                // original list by i. Afterwards row n of ListView1 and entry n of the list are
                // the same picture, as ListView1SelectItem expects.
                if (dropped) ImageFileList->Assign(kept);
            }
        };
        ListView1->BeginUpdate();
        const Finish finish{this, kept, dropped};
        ListView1->Clear();
        ImageList1->Clear();
        for (int i = 0; i < ImageFileList->Count(); ++i) {
            // The position is set first, because CurrentPath and CurrentName read it.
            ImageFileList->SetItemIndex(i);
            const QString path = ImageFileList->CurrentPath();
            kept.append(path);
            try {
                LoadPictureFile(path, *FThumbJpeg, *FDecodedBitmap, [&](const TBitmap& picture) {
                    PaintThumbTile(*FThumbTile, picture);
                    const int index = ImageList1->Add(*FThumbTile);
                    // JPEG files get "<X>" after their name in the thumbnail list.
                    ListView1->AddItem(
                        ImageFileList->CurrentName() + (IsJpegFile(path) ? QStringLiteral("<X>") : QString()), index);
                });
            } catch (...) {
                // A file that cannot be read is reported and left out, and the loop goes on with
                // the next one.
                MessageDlg(QStringLiteral("读取文件：") + path + QStringLiteral("时发生错误！") + QLatin1Char('\r') +
                               QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！"),
                           TMsgDlgType::mtError, mbYes);
                kept.removeLast();
                dropped = true;
            }
            // The bar is set to i, so it reaches Count()-1 at the end.
            ProgressBar->SetPosition(i);
            // Keeps the window painting during a long build; the window is disabled and FReady is
            // false meanwhile.
            Application().ProcessMessages();
        }
    }

    {
        struct Finish {
            TFormBrowse* form;
            ~Finish() {
                form->ProgressBar->SetVisible(false);
                form->ListView2->EndUpdate();
            }
        };
        ListView2->BeginUpdate();
        const Finish finish{this};
        ListView2->Clear();
        ProgressBar->SetMax(int(OtherFileList->size()));
        ProgressBar->SetVisible(true);
        for (int i = 0; i < int(OtherFileList->size()); ++i) {
            const QString& entry = OtherFileList->at(i);
            const QChar kind = entry.isEmpty() ? QChar() : entry.at(0);
            // LoadFolder writes only digits 0 to 6, so every entry gets a row, and ListView2's row
            // numbers equal OtherFileList's indexes, as ListView2DblClick expects.
            if (kind >= QLatin1Char('0') && kind <= QLatin1Char('6'))
                ListView2->AddItem(entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1), kind.unicode() - '0');
            ProgressBar->SetPosition(i);
        }
    }

    Screen().SetCursor(TCursor::crDefault);
    // The build sets FReady again itself, and OpenFolder's Restore does the same once
    // BuildThumbnails returns.
    FReady = true;
}

void TFormBrowse::ShellTreeView1Change() { OpenFolder(ShellTreeView1->Path()); }

// The return value goes back to eventFilter, where true drops the key.
bool TFormBrowse::ShellTreeView1KeyDown(int /*key*/) {
    // While thumbnails are being built the tree's keys are discarded.
    return !FReady;
}

void TFormBrowse::Edit1KeyDown(int key) {
    if (!FReady || key != 13) return;
    // Checked here too, so a wrong path gets a message; OpenFolder alone would return silently.
    if (DirectoryExists(Edit1->text()))
        OpenFolder(Edit1->text());
    else
        MessageDlg(QStringLiteral("您输入的目录不存在！"), TMsgDlgType::mtError, mbYes);
}

// Arranges the icons again to the list's new width.
void TFormBrowse::ListView1Resize() { ListView1->Arrange(); }

void TFormBrowse::MenuFolderTreeClick() {
    // The item is toggled here and the tool button is set from it, so both show the same state.
    MenuFolderTree->SetChecked(!MenuFolderTree->Checked());
    const bool c = MenuFolderTree->Checked();
    if (c) {
        ScrollBox1->show();
        if (!Panel1->isHidden())
            ShellTreeView1->resize(ShellTreeView1->width(), ScrollBox1->height() * 273 / 486 - 3);
        else
            ShellTreeView1->resize(ShellTreeView1->width(), ScrollBox1->height() - 7);
    }
    ShellTreeView1->setVisible(c);
    ToolButtonFoldeTree->setChecked(c);
    // The left pane hides only when both the tree and the preview are hidden.
    if (Panel1->isHidden() && ShellTreeView1->isHidden()) ScrollBox1->hide();
    repaint();
}

void TFormBrowse::MenuPreviewAreaClick() {
    MenuPreviewArea->SetChecked(!MenuPreviewArea->Checked());
    const bool c = MenuPreviewArea->Checked();
    if (c) {
        ScrollBox1->show();
        // The preview comes back, so a tree that had the full height goes back to its share.
        if (!ShellTreeView1->isHidden())
            ShellTreeView1->resize(ShellTreeView1->width(), ScrollBox1->height() * 273 / 486 - 3);
    }
    Panel1->setVisible(c);
    ToolButtonPreArea->setChecked(c);
    // The preview has gone, so a visible tree takes the whole pane.
    if (Panel1->isHidden() && !ShellTreeView1->isHidden())
        ShellTreeView1->resize(ShellTreeView1->width(), ScrollBox1->height() - 7);
    if (Panel1->isHidden() && ShellTreeView1->isHidden()) ScrollBox1->hide();
    repaint();
}

void TFormBrowse::MenuFileAreaClick() {
    MenuFileArea->SetChecked(!MenuFileArea->Checked());
    const bool c = MenuFileArea->Checked();
    ListView2->setVisible(c);
    ToolButtonFileArea->setChecked(c);
    // The splitter is moved back to just above the reappearing list.
    if (!ListView2->isHidden()) Splitter3->move(Splitter3->x(), ListView2->y() - Splitter3->height());
}

void TFormBrowse::Exit1Click() { Application().Terminate(); }

namespace {
// Shows a window that lives for the whole run, or brings it to the front when it already shows.
void ShowWindow(QWidget* window) {
    // No window, no action: a global that is null leaves the command without effect.
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

// About and the fourth tool button both show the splash window.
void TFormBrowse::About1Click() { ShowWindow(FormFlash); }

void TFormBrowse::ToolButton4Click() { ShowWindow(FormFlash); }

void TFormBrowse::N3Click() { ShowWindow(Form1); }

void TFormBrowse::N12Click() {
    // Hands the home page address to ShellExecute.
    ShellExecute(this, QString(), QString::fromUtf8(HomePageAddress), QString(), QString(), SW_SHOWNORMAL);
}

void TFormBrowse::ListView1SelectItem() {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) return;
    // The row number serves as the index into the picture list, or in album mode into the album's
    // list.
    const int index = ListView1->row(selected.first());
    if (SSPMode) {
        // In album mode the preview is read from the album by the item's text, and the status bar
        // is not updated.
        SSPImageFileList().SetItemIndex(index);
        ShowPreview(selected.first()->text());
        return;
    }
    // Returns when the folder holds no pictures.
    if (ImageFileList->Count() == 0) return;
    ImageFileList->SetItemIndex(index);
    StatusBar1->SetPanelText(0, PictureCountText(ImageFileList->Count()));
    // Panel 1 shows the file's modification time, panel 2 its name.
    StatusBar1->SetPanelText(1, QStringLiteral("修改时间:") +
                                    FormatFileDateTime(FileDateTime(ImageFileList->CurrentPath(), true)));
    StatusBar1->SetPanelText(2, ImageFileList->CurrentName());
    ShowPreview(ImageFileList->CurrentPath());
}

void TFormBrowse::ShowPreview(const QString& Name) {
    // Hidden while the new picture loads and is sized, so the old one does not show at the new
    // size.
    Image1->hide();
    if (SSPMode)
        SSPReadLargeImage(SSPImageFileList().FileName(), Name, *Image1);
    else
        LoadPictureFile(Name, *FThumbJpeg, *FPreviewBitmap,
                        [&](const TBitmap& picture) { Image1->SetPicture(picture); });
    const int pw = Image1->Picture().Width();
    const int ph = Image1->Picture().Height();
    const int panW = Panel1->width();
    const int panH = Panel1->height();
    // A picture that fits the pane keeps its own size.
    if (ph <= panH && pw <= panW) {
        Image1->SetStretch(true);
        Image1->SetAutoSize(true);
        Image1->resize(pw, ph);
    } else {
        // The long side of the picture gets the pane's shorter side.
        Image1->SetAutoSize(false);
        Image1->SetStretch(true);
        // s is the pane's shorter side. Pane 270x200 and picture 800x600: s = 200, the picture is
        // wider, so 200x150, placed at ((270-200)/2, (200-150)/2) = (35, 25).
        const int s = panH >= panW ? panW : panH;
        if (ph >= pw)
            Image1->resize(pw * s / ph, s);
        else
            Image1->resize(s, ph * s / pw);
    }
    Image1->move((panW - Image1->width()) / 2, (panH - Image1->height()) / 2);
    Image1->show();
}

void TFormBrowse::ListView1DblClick() {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    // Does nothing without a selection or without the view window.
    if (selected.isEmpty() || !FormView) return;
    if (SSPMode)
        SSPReadLargeImage(SSPImageFileList().FileName(), selected.first()->text(), *FormView->Image1);
    else
        LoadPictureFile(ImageFileList->CurrentPath(), *FThumbJpeg, *FDecodedBitmap,
                        [&](const TBitmap& picture) { FormView->Image1->SetPicture(picture); });
    // The view window gets the whole screen before the layout and the picture placement.
    FormView->resize(Screen().Width(), Screen().Height());
    // A hidden window lays out its controls only when shown; the picture is centred in the new size now.
    FormView->Layout().Realign();
    FormView->LayoutPicture(true, 1.0);
    // The picture is then moved to the top-left corner.
    FormView->Image1->move(0, 0);
    FormView->show();
    FormView->raise();
    FormView->activateWindow();
    // The browse window hides once the view window shows.
    hide();
}

void TFormBrowse::ListView1KeyDown(int key) {
    if (key == 13) ListView1DblClick();
}

// Return-to-view is offered only while a thumbnail is selected.
void TFormBrowse::File1Click() { MenuReturnViewMode->setEnabled(!ListView1->selectedItems().isEmpty()); }

void TFormBrowse::MenuPlugInsClick() {
    // Album mode offers no plug-ins.
    if (SSPMode) {
        MenuCreateHTMLAlbum->setEnabled(false);
        MenuTintwork->setEnabled(false);
        return;
    }
    MenuCreateHTMLAlbum->setEnabled(ImageFileList->Count() > 0);
    // The album generator needs pictures in the folder; the editor needs a selected one.
    MenuTintwork->setEnabled(!ListView1->selectedItems().isEmpty());
}

void TFormBrowse::MenuTintworkClick() {
    // The setup installs "Tintwork.exe"; the editor is looked for by name without regard to letter case.
    const QString program = ResolvePathIgnoringCase(ProgramDir + QStringLiteral("tintwork.exe"));
    if (!FileExists(program)) {
        MessageDlg(QStringLiteral("文件tintwork.exe不存在！不能完成此操作！"), TMsgDlgType::mtError, mbYes);
        return;
    }
    const QString path = ImageFileList->CurrentPath();
    // Only BMP files are checked for 24 bits per pixel; other pictures go to the editor unchecked.
    if (LowerExtension(path) == QLatin1String(".bmp")) {
        TBitmap bitmap;
        bitmap.LoadFromFile(path);
        if (bitmap.PixelFormat() != TPixelFormat::pf24bit) {
            MessageDlg(QStringLiteral("此图片文件不是24位真彩色，不能完成此操作！"), TMsgDlgType::mtError, mbYes);
            return;
        }
    }
    // One argument, handed over as such: a quote in a file name cannot split it.
    ShellExecuteWithArguments(this, QStringLiteral("open"), program, {EncodeEditorArgument(path)}, QString(),
                              SW_SHOWNORMAL);
}

// The other-files commands: what a double click on an entry of ListView2 does, by the entry's kind.

QString FolderEntryTarget(const QString& P) {
    // Walks up two levels from ".." entries: "/home/a/.." gives "/home/a", then "/home", and
    // "/a/.." gives "", which becomes "/".
    if (P.endsWith(QStringLiteral(".."))) {
        QString parent = P.left(P.lastIndexOf(QLatin1Char('/')));
        parent = parent.left(std::max(0, int(parent.lastIndexOf(QLatin1Char('/')))));
        return parent.isEmpty() ? QStringLiteral("/") : parent;
    }
    // Any other name ending in "." gives an empty result, which ListView2DblClick ignores.
    if (P.endsWith(QLatin1Char('.'))) return {};
    return P;
}

void ShowInWebBrowser(const QString& address) {
    if (!FormWebBrowser) return;
    // The address is put into the address box before the window opens, and OpenAddress then loads
    // it.
    FormWebBrowser->URLs->setEditText(address);
    // Without a window manager nothing maximises a window: give it the screen's working area first.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        FormWebBrowser->setGeometry(screen->availableGeometry());
    FormWebBrowser->setWindowState(FormWebBrowser->windowState() | Qt::WindowMaximized);
    FormWebBrowser->show();
    FormWebBrowser->WebBrowser1->setFocus();
    FormWebBrowser->OpenAddress();
}

void TFormBrowse::ConnectOtherFilesCommands() {
    // Connected after CreateControls and CreateMenus, when ListView2 and both menu items exist.
    Connect(ListView2, &QListWidget::itemDoubleClicked, this, [this] { ListView2DblClick(); });
    Connect(MenuHtmlParser, &TMenuItem::Click, this, [this] { MenuHtmlParserClick(); });
    Connect(MenuXmlParser, &TMenuItem::Click, this, [this] { MenuXmlParserClick(); });
}

void TFormBrowse::MenuHtmlParserClick() {
    MenuHtmlParser->SetChecked(!MenuHtmlParser->Checked());
    // Each click sets the other item to the opposite state, so exactly one stays checked: HTML
    // checked, a click on it leaves XML checked.
    MenuXmlParser->SetChecked(!MenuHtmlParser->Checked());
}

void TFormBrowse::MenuXmlParserClick() {
    MenuXmlParser->SetChecked(!MenuXmlParser->Checked());
    MenuHtmlParser->SetChecked(!MenuXmlParser->Checked());
}

void TFormBrowse::ListView2DblClick() {
    const QList<QListWidgetItem*> selected = ListView2->selectedItems();
    if (selected.isEmpty()) return;
    const int index = ListView2->row(selected.first());
    // The row is checked against the list, because the row serves as the index into OtherFileList.
    if (index < 0 || index >= OtherFileList->size()) return;
    const QString& entry = OtherFileList->at(index);
    if (entry.size() < 2) return;
    // The path follows the kind digit and "#": "3#/src/a.pas" gives "/src/a.pas".
    const QString P = entry.mid(2);
    switch (entry.at(0).unicode()) {
    case '0': {
        const QString target = FolderEntryTarget(P);
        if (!target.isEmpty()) OpenFolder(target);
        break;
    }
    case '1':
    // Text files and web pages are both opened in the web browser window.
    case '2': ShowInWebBrowser(P); break;
    case '3': HighlightPascalSource(P); break;
    case '4':
    case '5':
        // Programs and libraries are opened by the icon extractor window, which reports its
        // progress on this window's bar.
        if (!FormExtractIco) return;
        FormExtractIco->LoadIcons(P, *ProgressBar);
        FormExtractIco->show();
        break;
    case '6': OpenAlbum(P); break;
    default: break;
    }
}

void TFormBrowse::HighlightPascalSource(const QString& path) {
    std::unique_ptr<TParser> HighlightParser;
    QString outputName;
    // The highlighter menu handlers keep one of the two items checked, so one of the first two
    // branches is taken.
    if (MenuHtmlParser->Checked()) {
        HighlightParser = std::make_unique<TPas2Html>();
        outputName = QStringLiteral("pashtm.htm");
    } else if (MenuXmlParser->Checked()) {
        HighlightParser = std::make_unique<TPas2Xml>();
        outputName = QStringLiteral("pasxml.xml");
    } else {
        return;
    }
    HighlightParser->SetInputFile(path);
    // The output goes to a fixed name in the program folder and overwrites the result of the
    // previous run.
    HighlightParser->SetOutputFile(ProgramDir + outputName);
    {
        // Also when the conversion fails, the cursor and the progress bar do not stay behind.
        struct Restore {
            TProgressBar* bar;
            ~Restore() {
                Screen().SetCursor(TCursor::crDefault);
                bar->SetVisible(false);
            }
        };
        ProgressBar->SetVisible(true);
        Screen().SetCursor(TCursor::crHourGlass);
        // The cursor and bar are restored when the scope ends. An exception from ConvertFile
        // passes on after that, and the result is then not shown.
        const Restore restore{ProgressBar};
        HighlightParser->ConvertFile(*ProgressBar);
    }
    ShowInWebBrowser(ProgramDir + outputName);
}

void TFormBrowse::OpenAlbum(const QString& path) {
    // An album is not opened during a thumbnail build.
    if (!FReady) return;
    try {
        if (SSPHasPassword(path)) {
            if (!FormPassword) return;
            FormPassword->EditPassword->clear();
            // Modal, so the password is read only after the prompt closes.
            FormPassword->ShowModal();
            // Taken at once, so the password does not stay in the hidden prompt.
            const QString password = FormPassword->TakePassword();
            // A cancelled prompt leaves the folder view as it was.
            if (FormPassword->Cancelled) return;
            if (!SSPCheckPassword(path, password)) {
                ShowMessage(QStringLiteral("密码错误！"));
                return;
            }
        }
    } catch (...) {
        MessageDlg(QStringLiteral("该文件可能已经被损坏！"), TMsgDlgType::mtError, mbOK);
        return;
    }
    // From here on selection, preview and double click read from the album, and the plug-ins are
    // disabled.
    SSPMode = true;
    SSPReadSmallImages(path, *ImageList1, *ListView1);
}
