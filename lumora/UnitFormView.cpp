/*
 * Drives the picture view window. It shows one picture from either the folder list or an album
 * list, depending on the browse window's SSPMode, and steps through that list by keys, toolbar,
 * menus and a slide show. Navigation moves the list's index and loads the picture into Image1.
 * LayoutPicture or LayoutPictureSize then sizes the panel that holds Image1 and centres it in the
 * black scroll box, and UpdateStatusBar fills the status panels. FZoomLevel is a 1-based index
 * into ZoomFactors and returns to the actual-size level at every actual-size layout. Timer1 runs
 * the slide show with wipes, and the wallpaper commands write the shown picture to a BMP and point
 * the desktop at it.
 */
#include "UnitFormView.h"

#include "AlignLayout.h"
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileTime.h"
#include "IniFile.h"
#include "Registry.h"
#include "SystemParameters.h"
#include "UnitFormBrowse.h"
#include "UnitPictureHelpers.h"
#include "UnitStructureStorageFile.h"
#include "WindowsDir.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyle>
#include <cmath>

using namespace platform;

TFormView* FormView = nullptr;

// The level is 1-based, so level 1 reads ZoomFactors[0]. A factor of 1.5 gives "150%", rounded to
// the nearest whole percent.
QString ZoomPercentText(int level) {
    return QString::number(std::lround(ZoomFactors[size_t(level - 1)] * 100)) + QLatin1Char('%');
}

// The "\r" splits the message into two lines of one error box.
QString ReadErrorText(const QString& path) {
    return QStringLiteral("读取文件：") + path + QStringLiteral("时发生错误！") + QLatin1Char('\r') +
           QStringLiteral("该文件不是标准格式的文件，或者该文件已经被损坏！");
}

namespace {

constexpr int kIconSize = 20;

// Album mode applies only while a browse window exists and is in SSP mode; with no browse window
// the folder list is used.
bool AlbumMode() { return FormBrowse && FormBrowse->SSPMode; }

// One side of the displayed picture: side times the factor, cut to a whole number, computed on the factor's
// decimal digits so that 20 at 0.15 gives 3 and not 2.
int ScaledSide(int side, double factor) {
    // For example, 333 at 0.5 gives 500 per mille and 333 * 500 / 1000 = 166. The product is
    // formed in 64 bits, so a large side times a large factor does not overflow.
    const qint64 perMille = std::llround(factor * 1000);
    return int(qint64(side) * perMille / 1000);
}

QPixmap StandardPixmap(QStyle::StandardPixmap which) {
    return QApplication::style()->standardIcon(which).pixmap(kIconSize, kIconSize);
}

// A magnifier with a plus or a minus sign, or with "1:1" for the actual size.
QPixmap ZoomPixmap(const QString& sign) {
    QPixmap pm(kIconSize, kIconSize);
    // A transparent fill leaves only the drawn lens and sign visible on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(12.5, 12.5), QPointF(18, 18));
    QFont f = p.font();
    // The three characters of "1:1" need the 6-pixel font to fit the 12-pixel lens; a single sign
    // gets 11 pixels.
    f.setPixelSize(sign.size() > 1 ? 6 : 11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(20, 20, 120));
    p.drawText(QRectF(2, 2, 12, 12), Qt::AlignCenter, sign);
    return pm;
}

TToolButton* MakeToolButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon, int left) {
    auto* b = new TToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Every button shares top 2 and a size of 27 x 26; the caller supplies the left edge.
    b->setGeometry(left, 2, 27, 26);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setIcon(icon);
    return b;
}

// The virtual-key code of a key press; 0 for keys the window does not know.
int VirtualKey(const QKeyEvent& event) {
    // The keypad flag separates the keypad's plus and minus from the main keyboard's, although
    // both zoom the same way in FormKeyDown.
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash:
    // The keypad slash maps to 0 and so goes to the form's default key handling. The main-keyboard
    // slash, also reported as Question with Shift, becomes VK_OEM_2, which shows the picture at
    // actual size.
    case Qt::Key_Question: return keypad ? 0 : VK_OEM_2;
    default: return 0;
    }
}

}  // namespace

// The order matters. CreateIcons fills ImageList1 before CreateControls takes the button icons
// from it. CreatePopupMenu, called inside CreateMenus, installs filters on Image1 and the scroll
// box, which must already exist. Realign places the aligned controls, and FormCreate makes the
// decoders the loaders need.
TFormView::TFormView(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormView"));
    SetCaption(QStringLiteral("Lumora1.0 观察模式"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    // The status-bar widths are measured in this font.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    resize(800, 534);
    CreateIcons();
    CreateControls();
    CreateMenus();
    Layout().Realign();
    FormCreate();
}

TFormView::~TFormView() {
    FormDestroy();
    // The global is cleared only when it names this window, so another instance is not disowned.
    if (FormView == this) FormView = nullptr;
}

void TFormView::CreateIcons() {
    ImageList1 = new TImageList(kIconSize, kIconSize, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // The order of adding fixes the indices the toolbar uses: 0 return, 1 to 3 zoom, 4 to 7 first,
    // prior, next and last, and 8 full screen.
    ImageList1->AddPixmap(StandardPixmap(QStyle::SP_FileDialogListView));
    ImageList1->AddPixmap(ZoomPixmap(QStringLiteral("+")));
    ImageList1->AddPixmap(ZoomPixmap(QStringLiteral("-")));
    ImageList1->AddPixmap(ZoomPixmap(QStringLiteral("1:1")));
    ImageList1->AddPixmap(StandardPixmap(QStyle::SP_MediaSkipBackward));
    ImageList1->AddPixmap(StandardPixmap(QStyle::SP_MediaSeekBackward));
    ImageList1->AddPixmap(StandardPixmap(QStyle::SP_MediaSeekForward));
    ImageList1->AddPixmap(StandardPixmap(QStyle::SP_MediaSkipForward));
    ImageList1->AddPixmap(StandardPixmap(QStyle::SP_TitleBarMaxButton));
}

void TFormView::CreateControls() {
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->resize(width(), 29);
    int x = 0;
    // Each button is placed at x, which then advances by 27, and a separator adds 8. So ZoomIn
    // sits at 35 and ToolButton3 at 124.
    auto button = [&](const char* name, const char* hint, int image) {
        TToolButton* b = MakeToolButton(ToolBar1, name, QString::fromUtf8(hint), ImageList1->Icon(image), x);
        x += 27;
        return b;
    };
    auto separator = [&] { x += 8; };
    ToolButtonReturnBrowMode = button("ToolButtonReturnBrowMode", "回到浏览模式", 0);
    separator();
    ToolButtonZoomIn = button("ToolButtonZoomIn", "放大", 1);
    ToolButtonZoomOut = button("ToolButtonZoomOut", "缩小", 2);
    ToolButtonZoomOrigin = button("ToolButtonZoomOrigin", "原始大小", 3);
    separator();
    ToolButton3 = button("ToolButton3", "第一张", 4);
    ToolButton4 = button("ToolButton4", "前一张", 5);
    ToolButton5 = button("ToolButton5", "后一张", 6);
    ToolButton6 = button("ToolButton6", "最后一张", 7);
    separator();
    ToolButton8 = button("ToolButton8", "全屏", 8);
    Connect(ToolButtonReturnBrowMode, &QToolButton::clicked, this, [this] { ToolButtonReturnBrowModeClick(); });
    Connect(ToolButtonZoomIn, &QToolButton::clicked, this, [this] { ToolButtonZoomInClick(); });
    Connect(ToolButtonZoomOut, &QToolButton::clicked, this, [this] { ToolButtonZoomOutClick(); });
    Connect(ToolButtonZoomOrigin, &QToolButton::clicked, this, [this] { ToolButtonZoomOriginClick(); });
    Connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    Connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    Connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
    Connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    Connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    Layout().AddControl(ToolBar1, TAlign::alTop);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->resize(width(), 19);
    // There are five centred panels of 50, 120, 50, 50 and 50 and a last one of 50;
    // UpdateStatusBar resizes several of them to fit their text.
    for (int w : {50, 120, 50, 50, 50}) StatusBar1->AddPanel(w, Qt::AlignHCenter);
    StatusBar1->AddPanel(50);
    Layout().AddControl(StatusBar1, TAlign::alBottom);

    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // With no focus of its own, the scroll box leaves keys to the form, whose FormKeyDown scrolls
    // it by arrows and page keys.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    QPalette black = ScrollBox1->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    ScrollBox1->setPalette(black);
    ScrollBox1->viewport()->setPalette(black);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    ScrollBox1->Client()->setPalette(black);
    ScrollBox1->Client()->setAutoFillBackground(true);
    Layout().AddControl(ScrollBox1, TAlign::alClient);

    // Panel1 inside the scroll box's client carries the picture; LayoutPicture resizes it to the
    // picture and centres it.
    Panel1 = new QFrame(ScrollBox1->Client());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::NoFrame);
    QPalette grey = Panel1->palette();
    grey.setColor(QPalette::Window, ToQColor(clGray));
    Panel1->setPalette(grey);
    Panel1->setAutoFillBackground(true);
    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->SetStretch(true);
    // The filter catches double-clicks and presses on the picture itself.
    Image1->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // While running, the timer performs one slide step every 3 seconds; it starts only from the
    // slide show menu items.
    Timer1->setInterval(3000);
    Connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TFormView::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [this](QMenu* menu, const char* caption, const char* name) {
        return AddMenuItem(menu, QString::fromUtf8(caption), QLatin1String(name), this);
    };
    auto submenu = [](QMenu* parent, const char* caption, const char* name) {
        QMenu* m = parent->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    auto top = [this](const char* caption, const char* name) {
        QMenu* m = MainMenu1->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    File1 = top("文件", "File1");
    MenuReturnBrowMode = item(File1, "回到浏览模式", "MenuReturnBrowMode");
    MenuExit = item(File1, "退出", "MenuExit");
    MenuZoom = top("缩放", "MenuZoom");
    MenuZoomIN = item(MenuZoom, "放大", "MenuZoomIN");
    MenuZoomOut = item(MenuZoom, "缩小", "MenuZoomOut");
    N11 = item(MenuZoom, "原始大小", "N11");
    MenuFullScreen = item(MenuZoom, "全屏", "MenuFullScreen");
    N2 = top("查看", "N2");
    N4 = item(N2, "上一张", "N4");
    N5 = item(N2, "下一张", "N5");
    MenuFirstPage = item(N2, "第一张", "MenuFirstPage");
    MenuLastPage = item(N2, "最后一张", "MenuLastPage");
    MenuTool = top("工具", "MenuTool");
    MenuSlide = submenu(MenuTool, "幻灯片", "MenuSlide");
    MenuSlideState = item(MenuSlide, "", "MenuSlideState");
    N3 = submenu(MenuTool, "设置墙纸", "N3");
    MenuSetWallPaperCenter = item(N3, "居中", "MenuSetWallPaperCenter");
    MenuSetWallPaperTiled = item(N3, "平铺", "MenuSetWallPaperTiled");
    MenuSetWallPaperStretch = item(N3, "拉伸", "MenuSetWallPaperStretch");
    // Tag is the style index that MenuClickSetWallPaper passes to SetWallPaperStyle and uses for
    // the check marks: 0 centred, 1 tiled, 2 stretched.
    MenuSetWallPaperCenter->Tag = 0;
    MenuSetWallPaperTiled->Tag = 1;
    MenuSetWallPaperStretch->Tag = 2;
    for (TMenuItem* wallPaper : {MenuSetWallPaperCenter, MenuSetWallPaperTiled, MenuSetWallPaperStretch})
        wallPaper->setCheckable(true);  // the style chosen last shows its check mark
    N1 = top("插件", "N1");
    HTML1 = item(N1, "HTML相册生成器", "HTML1");
    N13 = item(N1, "图象编辑器", "N13");
    SetMenu(MainMenu1);
    CreatePopupMenu();

    // Return to Browse goes through Image1DblClick and so takes the same path as the Enter key.
    Connect(MenuReturnBrowMode, &TMenuItem::Click, this, [this] { Image1DblClick(); });
    Connect(MenuExit, &TMenuItem::Click, this, [this] { MenuExitClick(); });
    // aboutToShow refreshes the enabled states each time the menu opens, before it is seen.
    Connect(MenuZoom, &QMenu::aboutToShow, this, [this] { MenuZoomClick(); });
    Connect(MenuZoomIN, &TMenuItem::Click, this, [this] { MenuZoomINClick(); });
    Connect(MenuZoomOut, &TMenuItem::Click, this, [this] { MenuZoomOutClick(); });
    Connect(N11, &TMenuItem::Click, this, [this] { N11Click(); });
    Connect(MenuFullScreen, &TMenuItem::Click, this, [this] { MenuFullScreenClick(); });
    Connect(N4, &TMenuItem::Click, this, [this] { ToolButtonPreImageClick(); });
    Connect(N5, &TMenuItem::Click, this, [this] { ToolButtonNextImageClick(); });
    Connect(MenuFirstPage, &TMenuItem::Click, this, [this] { MenuFirstPageClick(); });
    Connect(MenuLastPage, &TMenuItem::Click, this, [this] { MenuLastPageClick(); });
    Connect(MenuTool, &QMenu::aboutToShow, this, [this] { MenuToolClick(); });
    Connect(MenuSlideState, &TMenuItem::Click, this, [this] { PopMenuSlideStateClick(); });
    // Each lambda captures its own item, so the handler learns which style was chosen.
    for (TMenuItem* wallPaper : {MenuSetWallPaperCenter, MenuSetWallPaperTiled, MenuSetWallPaperStretch})
        Connect(wallPaper, &TMenuItem::Click, this, [this, wallPaper] { MenuClickSetWallPaper(wallPaper); });
    Connect(N1, &QMenu::aboutToShow, this, [this] { N1Click(); });
    Connect(HTML1, &TMenuItem::Click, this, [this] { HTML1Click(); });
    Connect(N13, &TMenuItem::Click, this, [this] { N13Click(); });
}

void TFormView::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](QMenu* menu, const char* caption, const char* name) {
        return AddMenuItem(menu, QString::fromUtf8(caption), QLatin1String(name), this);
    };
    N6 = item(PopupMenu1, "上一张", "N6");
    N7 = item(PopupMenu1, "下一张", "N7");
    N8 = item(PopupMenu1, "第一张", "N8");
    N9 = item(PopupMenu1, "最后一张", "N9");
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N10"));
    PopMenuSlide = PopupMenu1->addMenu(QStringLiteral("幻灯片"));
    PopMenuSlide->setObjectName(QStringLiteral("PopMenuSlide"));
    PopMenuSlideState = item(PopMenuSlide, "", "PopMenuSlideState");
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N12"));
    PopMenuScreenState = item(PopupMenu1, "全屏", "PopMenuScreenState");
    Connect(N6, &TMenuItem::Click, this, [this] { ToolButtonPreImageClick(); });
    Connect(N7, &TMenuItem::Click, this, [this] { ToolButtonNextImageClick(); });
    Connect(N8, &TMenuItem::Click, this, [this] { MenuFirstPageClick(); });
    Connect(N9, &TMenuItem::Click, this, [this] { MenuLastPageClick(); });
    Connect(PopMenuSlideState, &TMenuItem::Click, this, [this] { PopMenuSlideStateClick(); });
    Connect(PopMenuScreenState, &TMenuItem::Click, this, [this] { PopMenuScreenStateClick(); });
    // A right press on the picture or on the black surround prepares the menu; the context-menu request
    // that follows the press opens it.
    for (QWidget* surface : {static_cast<QWidget*>(Image1), ScrollBox1->viewport(), ScrollBox1->Client()})
        surface->installEventFilter(this);
}

void TFormView::FormCreate() {
    FDecodeBitmap = std::make_unique<TBitmap>();
    FJpegImage = std::make_unique<TJPEGImage>();
    // The windows directory is cut to 255 characters, and the wallpaper file is placed directly
    // inside it.
    FWindowsDir = GetWindowsDirectory().left(255);
    FWallPaperFile = FWindowsDir + QLatin1Char('/') + kWallPaperFileName;
    // Each pictures shown starts at actual size.
    FZoomLevel = kActualSizeZoomLevel;
    FFullScreen = false;
}

void TFormView::FormDestroy() {
    // The decoders are released before the window's children go.
    FDecodeBitmap.reset();
    FJpegImage.reset();
}

// Closing this window ends the whole application.
void TFormView::FormClose() { Application().Terminate(); }

void TFormView::closeEvent(QCloseEvent* event) {
    TForm::closeEvent(event);
    // Closing the view window ends Lumora, although the browse window is the main window.
    if (event->isAccepted()) FormClose();
}

void TFormView::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    // Minimising by any means is reported as SC_MINIMIZE, so the whole application goes to the
    // task bar.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) HandleSysCommand(SC_MINIMIZE);
}

bool TFormView::HandleSysCommand(int command) {
    // The lowest four bits of the command are masked off, so a minimise that carries extra flag
    // bits still matches.
    if ((command & 0xFFF0) != SC_MINIMIZE) return false;
    // All of Lumora goes to the task bar, not only this window.
    Application().Minimize();
    return true;
}

void TFormView::keyPressEvent(QKeyEvent* event) {
    // A 0 marks a key this window does not handle, and the base class gets it.
    int key = VirtualKey(*event);
    if (key == 0) {
        TForm::keyPressEvent(event);
        return;
    }
    Guarded([&] { FormKeyDown(this, key, event->modifiers()); });
}

bool TFormView::eventFilter(QObject* watched, QEvent* event) {
    // A left double-click on the picture returns to browse mode.
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guarded([this] { Image1DblClick(); });
        return true;
    }
    const bool surface = watched == Image1 || (ScrollBox1 && (watched == ScrollBox1->viewport() || watched == ScrollBox1->Client()));
    if (surface && event->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        Guarded([&] { ScrollBox1MouseDown(button); });
        // Handled once, where it was pressed, not again on the surfaces below.
        return button == Qt::RightButton;
    }
    if (surface && event->type() == QEvent::ContextMenu) {
        // The menu opens at the screen position of the request, with captions already set by the
        // preceding right press.
        PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFormView::FormKeyDown(QObject* /*Sender*/, int& Key, Qt::KeyboardModifiers /*Shift*/) {
    switch (Key) {
    case VK_BACK:
        // Backspace and Space step like the toolbar and lay out at actual size.
        ShowPriorImage();
        LayoutPicture(true, 1.0);
        break;
    case VK_RETURN: {
        // Back to browse mode; the slide show stops and is not resumed later.
        Timer1->stop();
        // Without a browse window, Enter only stops the show and hides this window.
        if (FormBrowse) {
            // In folder mode, the browse list's selection moves to the picture shown here so the
            // browse window opens on it. Album mode leaves the browse selection as it was.
            if (!FormBrowse->SSPMode && ImageFileList) FormBrowse->ListView1->SetItemIndex(ImageFileList->ItemIndex());
            FormBrowse->show();
            if (!FormBrowse->SSPMode) FormBrowse->ListView1->setFocus();
        }
        hide();
        break;
    }
    case VK_ESCAPE:
        // In full screen, Esc only leaves full screen and the slide show keeps running; a second
        // Esc stops it.
        if (FFullScreen)
            LeaveFullScreen();
        else
            Timer1->stop();
        break;
    case VK_SPACE:
        ShowNextImage();
        LayoutPicture(true, 1.0);
        break;
    // Page keys move the vertical bar by a page and arrows move either bar by a single step.
    case VK_PRIOR: ScrollBox1->Scroll(Qt::Vertical, QAbstractSlider::SliderPageStepSub); break;
    case VK_NEXT: ScrollBox1->Scroll(Qt::Vertical, QAbstractSlider::SliderPageStepAdd); break;
    case VK_LEFT: ScrollBox1->Scroll(Qt::Horizontal, QAbstractSlider::SliderSingleStepSub); break;
    case VK_UP: ScrollBox1->Scroll(Qt::Vertical, QAbstractSlider::SliderSingleStepSub); break;
    case VK_RIGHT: ScrollBox1->Scroll(Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd); break;
    case VK_DOWN: ScrollBox1->Scroll(Qt::Vertical, QAbstractSlider::SliderSingleStepAdd); break;
    case VK_ADD:
    case VK_OEM_PLUS:
        // The plus and minus keys follow the menu items' enabled state, so they are refused
        // exactly when the menus are.
        if (MenuZoomIN->isEnabled()) MenuZoomINClick();
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        if (MenuZoomOut->isEnabled()) MenuZoomOutClick();
        break;
    // Slash brings the picture back to actual size.
    case VK_OEM_2: LayoutPicture(true, 1.0); break;
    default: break;
    }
}

void TFormView::Image1DblClick() {
    // A double-click and the return commands all go through the Enter key handling, so they leave
    // the view the same way.
    int key = VK_RETURN;
    FormKeyDown(this, key, {});
}

void TFormView::ToolButtonReturnBrowModeClick() { Image1DblClick(); }

// forward tells which way the index is moved past a file that fails to load.
void TFormView::LoadFolderPicture(const QString& path, bool forward) {
    try {
        // The callback puts the decoded picture into Image1 only on success.
        LoadPictureFile(path, *FJpegImage, *FDecodeBitmap,
                        [&](const TBitmap& picture) { Image1->SetPicture(picture); });
    } catch (...) {
        MessageDlg(ReadErrorText(path), TMsgDlgType::mtError, mbYes);
        // The unreadable picture is stepped over, so that the next step goes beyond it; the old picture stays.
        const int count = ImageFileList->Count();
        const int index = ImageFileList->ItemIndex();
        // The index moves one more step in the travel direction and wraps. With 5 files, forward
        // from index 4 goes to 0 and backward from 0 goes to 4.
        if (count > 0) ImageFileList->SetItemIndex(forward ? (index + 1 >= count ? 0 : index + 1)
                                                           : (index <= 0 ? count - 1 : index - 1));
    }
}

void TFormView::ShowNextImage() {
    if (AlbumMode()) {
        TSSPImageFileList& list = SSPImageFileList();
        // The album list is stepped, and the picture is read by that name out of the album file
        // the list belongs to.
        const QString name = list.Next();
        SSPReadLargeImage(list.FileName(), name, *Image1);
        return;
    }
    // In folder mode, a missing or empty list leaves the picture as it was.
    if (!ImageFileList || ImageFileList->Count() == 0) return;
    LoadFolderPicture(ImageFileList->Next(), true);
}

void TFormView::ShowPriorImage() {
    if (AlbumMode()) {
        TSSPImageFileList& list = SSPImageFileList();
        const QString name = list.Prior();
        SSPReadLargeImage(list.FileName(), name, *Image1);
        return;
    }
    if (!ImageFileList || ImageFileList->Count() == 0) return;
    LoadFolderPicture(ImageFileList->Prior(), false);
}

void TFormView::ShowFirstImage() {
    if (AlbumMode()) {
        TSSPImageFileList& list = SSPImageFileList();
        // First is index 0 and last is Count - 1 in both modes.
        list.SetItemIndex(0);
        SSPReadLargeImage(list.FileName(), list.CurrentName(), *Image1);
        return;
    }
    if (!ImageFileList || ImageFileList->Count() == 0) return;
    ImageFileList->SetItemIndex(0);
    LoadFolderPicture(ImageFileList->CurrentPath(), true);
}

void TFormView::ShowLastImage() {
    if (AlbumMode()) {
        TSSPImageFileList& list = SSPImageFileList();
        list.SetItemIndex(list.Count() - 1);
        SSPReadLargeImage(list.FileName(), list.CurrentName(), *Image1);
        return;
    }
    if (!ImageFileList || ImageFileList->Count() == 0) return;
    ImageFileList->SetItemIndex(ImageFileList->Count() - 1);
    LoadFolderPicture(ImageFileList->CurrentPath(), true);
}

void TFormView::ToolButtonNextImageClick() {
    ShowNextImage();
    LayoutPicture(true, 1.0);
}

void TFormView::ToolButtonPreImageClick() {
    ShowPriorImage();
    LayoutPicture(true, 1.0);
}

void TFormView::MenuFirstPageClick() {
    ShowFirstImage();
    LayoutPicture(true, 1.0);
}

void TFormView::MenuLastPageClick() {
    ShowLastImage();
    LayoutPicture(true, 1.0);
}

void TFormView::MenuExitClick() { Application().Terminate(); }

void TFormView::N1Click() {
    // The album generator and the editor work on folder pictures only.
    const bool folder = !AlbumMode();
    HTML1->setEnabled(folder);
    N13->setEnabled(folder);
}

// The HTML album generator and the picture editor are the browse window's commands; the editor works on the
// folder list's current picture, which is the one shown here.
void TFormView::HTML1Click() {
    if (FormBrowse) FormBrowse->MenuCreateHTMLAlbumClick();
}

void TFormView::N13Click() {
    if (FormBrowse) FormBrowse->MenuTintworkClick();
}

void TFormView::LayoutPicture(bool ActualSize, double Factor) {
    // The panel is hidden while its size and place change and shown again after the scroll reset.
    Panel1->hide();
    const TBitmap& picture = Image1->Picture();
    int w = 0;
    int h = 0;
    // At actual size Factor is ignored and the level returns to the actual-size level; otherwise
    // both sides are scaled by ScaledSide.
    if (ActualSize) {
        FZoomLevel = kActualSizeZoomLevel;
        w = picture.Width();
        h = picture.Height();
    } else {
        h = ScaledSide(picture.Height(), Factor);
        w = ScaledSide(picture.Width(), Factor);
    }
    Panel1->resize(w, h);
    Image1->SetAutoSize(false);
    Image1->SetStretch(true);
    Image1->setGeometry(0, 0, w, h);
    // A side smaller than the scroll box is centred and a larger one starts at 0. With an 800 x
    // 500 box and a 600 x 700 picture, left is 100, top is 0, and the extra height is reached by
    // scrolling.
    const int top = ScrollBox1->height() >= h ? (ScrollBox1->height() - h) / 2 : 0;
    const int left = ScrollBox1->width() >= w ? (ScrollBox1->width() - w) / 2 : 0;
    Panel1->move(left, top);
    // The scroll is reset before the range is updated, so a new picture starts at its top-left
    // corner.
    ScrollBox1->ScrollToOrigin();
    Panel1->show();
    ScrollBox1->UpdateRange();
    UpdateStatusBar();
}

// The text's width in the window's font plus 20 pixels, so "12" measuring 12 gives a 32-pixel
// panel.
int TFormView::TextWidth(const QString& text) const { return QFontMetrics(font()).horizontalAdvance(text) + 20; }

void TFormView::UpdateStatusBar() {
    const TBitmap& picture = Image1->Picture();
    const QString size = QString::number(picture.Width()) + QLatin1Char('x') + QString::number(picture.Height());
    // In folder mode, panels 0 to 4 hold position, file date, name, pixel size and zoom; the fifth
    // of 12 pictures shows "5/12". Without a folder list nothing is updated.
    if (!AlbumMode()) {
        if (!ImageFileList) return;
        StatusBar1->SetPanelText(0, QString::number(ImageFileList->ItemIndex() + 1) + QLatin1Char('/') +
                                        QString::number(ImageFileList->Count()));
        StatusBar1->SetPanelText(1, FormatFileDateTime(FileDateTime(ImageFileList->CurrentPath())));
        const QString name = ImageFileList->CurrentName();
        StatusBar1->SetPanelWidth(2, TextWidth(name));
        StatusBar1->SetPanelText(2, name);
        StatusBar1->SetPanelWidth(3, TextWidth(size));
        StatusBar1->SetPanelText(3, size);
        StatusBar1->SetPanelWidth(4, 50);
        StatusBar1->SetPanelText(4, ZoomPercentText(FZoomLevel));
        return;
    }
    // Albums have no file date, so name, size and zoom each move one panel left, and panel 4 is
    // shrunk to zero width.
    const TSSPImageFileList& list = SSPImageFileList();
    StatusBar1->SetPanelText(0, QString::number(list.ItemIndex() + 1) + QLatin1Char('/') + QString::number(list.Count()));
    const QString name = list.CurrentName();
    StatusBar1->SetPanelWidth(1, TextWidth(name));
    StatusBar1->SetPanelText(1, name);
    StatusBar1->SetPanelWidth(2, TextWidth(size));
    StatusBar1->SetPanelText(2, size);
    StatusBar1->SetPanelText(3, ZoomPercentText(FZoomLevel));
    // A width of 0 hides the unused fifth panel.
    StatusBar1->SetPanelWidth(4, 0);
}

void TFormView::MenuZoomINClick() {
    // Refused at the last level, so the level never leaves the table.
    if (FZoomLevel >= int(ZoomFactors.size())) return;
    // Levels are 1-based, so level k lays out at ZoomFactors[k - 1].
    ++FZoomLevel;
    LayoutPicture(false, ZoomFactors[size_t(FZoomLevel - 1)]);
    // Reaching the last level disables zooming in; from level 2 upward, zooming out is enabled
    // again.
    if (FZoomLevel == int(ZoomFactors.size())) {
        MenuZoomIN->setEnabled(false);
        ToolButtonZoomIn->setEnabled(false);
    } else if (FZoomLevel >= 2) {
        MenuZoomOut->setEnabled(true);
        ToolButtonZoomOut->setEnabled(true);
    }
}

void TFormView::MenuZoomOutClick() {
    // Zooming out stops at level 1 and disables the zoom-out commands there.
    if (FZoomLevel <= 1) return;
    --FZoomLevel;
    LayoutPicture(false, ZoomFactors[size_t(FZoomLevel - 1)]);
    if (FZoomLevel == 1) {
        MenuZoomOut->setEnabled(false);
        ToolButtonZoomOut->setEnabled(false);
    } else if (FZoomLevel <= 14) {
        MenuZoomIN->setEnabled(true);
        ToolButtonZoomIn->setEnabled(true);
    }
}

void TFormView::N11Click() {
    FZoomLevel = kActualSizeZoomLevel;
    LayoutPicture(true, 1.0);
}

void TFormView::ToolButtonZoomOriginClick() { N11Click(); }

void TFormView::MenuZoomClick() {
    const int hp = Image1->Picture().Height();
    const int hd = Image1->height();
    // The states come from the displayed height against the picture's height each time the menu
    // opens. For a picture 100 high, zoom in stays enabled up to a display height of 759 and zoom
    // out from 11 upward.
    MenuZoomIN->setEnabled(hd <= int(hp * 7.5938));
    MenuZoomOut->setEnabled(hd >= int(hp * 0.1176));
}

void TFormView::SetFrameless(bool frameless) {
    // Changing the window's frame hides a shown window; it is shown again at once.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, frameless);
    // The window is shown again only if it was visible before.
    if (shown) show();
}

void TFormView::MenuFullScreenClick() {
    // For full screen, the frame, menu, toolbar and status bar go away and the scroll box is taken
    // out of the layout's alignment, so that the layout no longer moves it.
    SetFrameless(true);
    MainMenu1->hide();
    ToolBar1->hide();
    StatusBar1->hide();
    // The scroll box's border lies just outside the screen.
    Layout().SetAlign(ScrollBox1, TAlign::alNone);
    ScrollBox1->setGeometry(-2, -2, Screen().Width() + 4, Screen().Height() + 4);
    LayoutPicture(true, 1.0);
    FFullScreen = true;
}

void TFormView::LeaveFullScreen() {
    SetFrameless(false);
    MainMenu1->show();
    ToolBar1->show();
    StatusBar1->show();
    // Client alignment is restored so the layout fills the window with the scroll box again.
    Layout().SetAlign(ScrollBox1, TAlign::alClient);
    LayoutPicture(true, 1.0);
    FFullScreen = false;
}

void TFormView::PopMenuScreenStateClick() {
    if (!FFullScreen) {
        MenuFullScreenClick();
        return;
    }
    // In full screen the command goes through the Esc handling, which leaves full screen.
    int key = VK_ESCAPE;
    FormKeyDown(this, key, {});
}

namespace {
QString SlideStateCaption(const QTimer& timer) {
    // The caption follows the timer: the stop caption while it runs, the play caption otherwise.
    return timer.isActive() ? QStringLiteral("停止") : QStringLiteral("播放");
}
}  // namespace

void TFormView::ScrollBox1MouseDown(Qt::MouseButton Button) {
    if (Button != Qt::RightButton) return;
    // Captions are refreshed on every right press, before the context-menu request opens the menu.
    PopMenuSlideState->setText(SlideStateCaption(*Timer1));
    PopMenuScreenState->setText(FFullScreen ? QStringLiteral("返回观察模式") : QStringLiteral("全屏"));
    // Albums have no slide show.
    PopMenuSlide->setEnabled(!AlbumMode());
}

void TFormView::MenuToolClick() {
    MenuSlideState->setText(SlideStateCaption(*Timer1));
    MenuSlide->setEnabled(!AlbumMode());
}

void TFormView::PopMenuSlideStateClick() {
    // The same item both starts and stops the show, as its caption says.
    if (Timer1->isActive())
        Timer1->stop();
    else
        Timer1->start();
}

// ---- Wallpaper ----

namespace {

// The two values that the desktop key receives for one style: the tile flag and the style code,
// both as text.
struct WallPaperStyle {
    const char* tile;
    const char* style;
};
// By the menu item's Tag: centred, tiled, stretched.
constexpr std::array<WallPaperStyle, 3> WallPaperStyles = {{{"0", "0"}, {"1", "0"}, {"0", "2"}}};

}  // namespace

void TFormView::MenuClickSetWallPaper(TMenuItem* Sender) {
    // The picture is saved first, so a failed save shows the error and leaves the desktop settings
    // and check marks as they were.
    if (!Sender) return;
    try {
        // Always a 24-bit BMP, also for an album's JPEG picture, since the file's name says BMP.
        Image1->Picture().SaveToFile(FWallPaperFile);
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("设置墙纸发生错误！"));
        return;
    }
    const std::array<TMenuItem*, 3> items = {MenuSetWallPaperCenter, MenuSetWallPaperTiled, MenuSetWallPaperStretch};
    // A Tag outside 0 to 2 returns after the file is written but before any setting changes.
    if (Sender->Tag < 0 || Sender->Tag >= int(items.size())) return;
    // The check marks show the style the desktop was given, so they move only once every setting is written.
    if (!SetWallPaperStyle(Sender->Tag)) {
        ShowMessage(QStringLiteral("设置墙纸发生错误！"));
        return;
    }
    // Exactly one style ends up checked.
    for (size_t i = 0; i < items.size(); ++i) items[i]->SetChecked(int(i) == Sender->Tag);
}

bool TFormView::SetWallPaperStyle(int Style) {
    if (Style < 0 || Style >= int(WallPaperStyles.size())) return true;
    // win.ini receives the full path of the file, while the registry's wallpaper value receives
    // only kWallPaperFileName.
    const WallPaperStyle& style = WallPaperStyles[size_t(Style)];
    // Each step stops the command when it cannot be written; what was written before it stays.
    if (!WritePrivateProfileString(QStringLiteral("desktop"), QStringLiteral("wallpaper"), FWallPaperFile,
                                   FWindowsDir + QStringLiteral("/win.ini")))
        return false;
    TRegistry registry(HKEY_USERS);
    // true lets the key be created when it is missing.
    if (!registry.OpenKey(QStringLiteral(".DEFAULT\\Control Panel\\desktop"), true)) return false;
    try {
        registry.WriteString(QStringLiteral("wallpaper"), kWallPaperFileName);
        registry.WriteString(QStringLiteral("TileWallpaper"), QString::fromLatin1(style.tile));
        registry.WriteString(QStringLiteral("WallpaperStyle"), QString::fromLatin1(style.style));
    } catch (const ERegistryException&) {
        return false;
    }
    registry.CloseKey();
    // The new wallpaper is applied now, and the result of this call is the command's result.
    return SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, FWallPaperFile, 0);
}

// The rectangles to paint at one step, where step is a percentage of each side. For 400 x 300 at
// step 50, a = 200 and b = 150, and pattern 0 gives a 200 x 150 rectangle from (100,75), centred
// on (200,150). Any other pattern gives no rectangles.
std::vector<QRect> WipeRects(int pattern, int width, int height, int step) {
    // The step's extents are formed in extended precision and rounded half to even.
    const auto round = [](long double x) { return int(std::nearbyintl(x)); };
    const double qw = double(width) / 100;
    const double qh = double(height) / 100;
    const long double a = static_cast<long double>(step) * qw;
    const long double b = static_cast<long double>(step) * qh;
    const int cx = width / 2;
    const int cy = height / 2;
    switch (pattern) {
    case 0: return {QRect(cx - round(a * 0.5L), cy - round(b * 0.5L), round(a), round(b))};
    // Pattern 1 grows from the top-left corner, and pattern 2 is a full-height strip growing from
    // the left edge.
    case 1: return {QRect(0, 0, round(a), round(b))};
    case 2: return {QRect(0, 0, round(a), height)};
    // Pattern 3 is two full-height halves spreading out from the centre line. With a = 201,
    // half-to-even rounding gives each half round(100.5) = 100.
    case 3: return {QRect(cx - round(a * 0.5L), 0, round(a * 0.5L), height), QRect(cx, 0, round(a * 0.5L), height)};
    default: return {};
    }
}

// Same centring as LayoutPicture, but for a size given height first. It neither scales nor updates
// the status bar, and it marks the level as actual size.
void TFormView::LayoutPictureSize(int AHeight, int AWidth) {
    Panel1->hide();
    Panel1->setGeometry(0, 0, AWidth, AHeight);
    Image1->SetAutoSize(false);
    Image1->SetStretch(true);
    Image1->setGeometry(0, 0, AWidth, AHeight);
    const int top = ScrollBox1->height() >= AHeight ? (ScrollBox1->height() - AHeight) / 2 : 0;
    const int left = ScrollBox1->width() >= AWidth ? (ScrollBox1->width() - AWidth) / 2 : 0;
    Panel1->move(left, top);
    ScrollBox1->ScrollToOrigin();
    Panel1->show();
    ScrollBox1->UpdateRange();
    FZoomLevel = kActualSizeZoomLevel;
}

bool TFormView::LoadSlide(const QString& path, TBitmap& into) {
    try {
        // JPEG files go through the shared decoder and other files through the bitmap loader.
        // Returns false after showing the error.
        if (IsJpegFile(path))
            LoadJpegAsBitmap(path, *FJpegImage, into);
        else
            into.LoadFromFile(path);
        return true;
    } catch (...) {
        // Stopped first: no tick runs while the box is open, and the failure is not repeated on every tick.
        Timer1->stop();
        MessageDlg(ReadErrorText(path), TMsgDlgType::mtError, mbYes);
        return false;
    }
}

void TFormView::SlideShowStep() {
    // The slide show serves folder lists only, and an index outside the list, such as -1, skips
    // the tick.
    if (AlbumMode() || !ImageFileList || ImageFileList->Count() == 0) return;
    const int count = ImageFileList->Count();
    const int index = ImageFileList->ItemIndex();
    if (index < 0 || index >= count) return;

    // Both pictures are read before anything changes, so an unreadable one leaves the show as it was.
    TBitmap shownCopy;
    // The current file is read again, and its size shapes the first wipe.
    if (!LoadSlide(ImageFileList->CurrentPath(), shownCopy)) return;
    TBitmap next;
    // The next file wraps, so with 5 files and index 4 it is Files()[0].
    if (!LoadSlide(ImageFileList->Files().at(index + 1 == count ? 0 : index + 1), next)) return;

    // The first wipe paints black over the shown picture in kWipeSteps + 1 growing steps,
    // repainting after each one so the wipe can be seen.
    TCanvas& canvas = Image1->Picture().Canvas();
    canvas.Brush.Color = clBlack;
    int pattern = QRandomGenerator::global()->bounded(4);
    for (int i = 0; i <= kWipeSteps; ++i) {
        for (const QRect& r : WipeRects(pattern, shownCopy.Width(), shownCopy.Height(), i))
            canvas.FillRect(r);
        Image1->Repaint();
    }

    // The list advances only after both loads have succeeded and the first wipe has run.
    ImageFileList->Next();

    // The panel is resized to the next picture before the black picture is put in.
    LayoutPictureSize(next.Height(), next.Width());
    Image1->hide();
    // A black picture of the next size replaces the old one; the second wipe uncovers it by
    // copying the same rectangles from next.
    TBitmap black(next.Width(), next.Height());
    black.Canvas().Brush.Color = clBlack;
    black.Canvas().FillRect(QRect(0, 0, next.Width(), next.Height()));
    Image1->SetPicture(black);
    Image1->show();
    UpdateStatusBar();
    // The second wipe draws a fresh pattern, independent of the first.
    pattern = QRandomGenerator::global()->bounded(4);
    for (int i = 0; i <= kWipeSteps; ++i) {
        for (const QRect& r : WipeRects(pattern, next.Width(), next.Height(), i))
            Image1->Picture().Canvas().CopySameRect(r, next);
        Image1->Repaint();
    }
}

// Each tick of the 3-second timer performs one full step.
void TFormView::Timer1Timer() { SlideShowStep(); }
