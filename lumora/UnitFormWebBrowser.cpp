/*
 * Builds a small browser window with back, forward, stop and refresh buttons drawn at run time, an
 * editable address box, a status bar and a web control laid out top, bottom and client. A visit
 * list, FVisited, and its position, FVisitPos, are updated only in WebBrowser1BeforeNavigate2;
 * Back and Forward just put a listed address into the box and navigate through OpenAddress, and
 * that handler then moves the position. Each action's enabled state comes from the visit list, and
 * UpdateActions copies it onto the matching button and menu item. Buttons and menu items go
 * through Execute, which recomputes the state before triggering. The readme is opened from a
 * posted event, so the first navigation runs after the constructor has returned.
 */
#include "UnitFormWebBrowser.h"

#include "AlignLayout.h"
#include "Application.h"
#include "UnitFormBrowse.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

using namespace platform;

TFormWebBrowser* FormWebBrowser = nullptr;

namespace {

// The event type is offset from QEvent::User by the form's WM_LOADREADME value, so event() can
// tell the posted readme request from any other event.
const QEvent::Type kLoadReadmeEvent = QEvent::Type(QEvent::User + TFormWebBrowser::WM_LOADREADME);

// Picture i of the navigator lists (30 x 20): 0 back, 1 forward, 2 stop, 3 refresh, 4 stop while loading.
QPixmap NavigatorPixmap(int i, const QColor& colour) {
    QPixmap pm(30, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    switch (i) {
    case 0: p.drawPolygon(QPolygonF({{7, 10}, {15, 3}, {15, 7}, {23, 7}, {23, 13}, {15, 13}, {15, 17}})); break;
    case 1: p.drawPolygon(QPolygonF({{23, 10}, {15, 3}, {15, 7}, {7, 7}, {7, 13}, {15, 13}, {15, 17}})); break;
    case 2:
    case 4:
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 5), QPointF(20, 15));
        p.drawLine(QPointF(20, 5), QPointF(10, 15));
        break;
    case 3: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2.5));
        // Arc angles are in sixteenths of a degree: starting at 60 degrees and sweeping 290 leaves
        // a 70-degree gap at the upper right, and the arrowhead drawn next sits by that gap.
        p.drawArc(QRectF(9, 3, 13, 13), 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({{17, 1}, {22, 4}, {17, 7}}));
        break;
    }
    }
    return pm;
}

// Each button is 37 x 40 at x = left on the toolbar, with icons the size of the image lists' 30 x
// 20 pictures, so lefts 0, 37, 74 and 111 place the four buttons edge to edge.
TToolButton* MakeNavigatorButton(QWidget* parent, const char* name, const QString& caption, int left) {
    auto* b = new TToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setIconSize(QSize(30, 20));
    b->setGeometry(left, 0, 37, 40);
    return b;
}

}  // namespace

// The order matters: the images come first because the controls take their icons from them.
// FormCreate comes last because UpdateActions enables the menu items that CreateMenus makes.
TFormWebBrowser::TFormWebBrowser(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormWebBrowser"));
    SetCaption(QStringLiteral("Web Browser"));
    resize(800, 534);
    // Centred on the screen when restored from maximized.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    CreateImages();
    CreateControls();
    CreateMenus();
    Layout().Realign();
    FormCreate();
}

TFormWebBrowser::~TFormWebBrowser() {
    // The controls outlive the visit list while the window is taken apart, and the address box losing the
    // focus then still signals: no handler may run on a half-destroyed window.
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children) child->disconnect(this);
}

void TFormWebBrowser::CreateImages() {
    NavigatorImages = new TImageList(30, 20, this);
    NavigatorImages->setObjectName(QStringLiteral("NavigatorImages"));
    NavigatorHotImages = new TImageList(30, 20, this);
    NavigatorHotImages->setObjectName(QStringLiteral("NavigatorHotImages"));
    // Both lists hold the same five pictures in NavigatorPixmap's order. Picture 4 is red in both
    // lists, and pictures 0 to 3 are grey in the plain list and blue in the hot one.
    for (int i = 0; i < 5; ++i) {
        NavigatorImages->AddPixmap(NavigatorPixmap(i, i == 4 ? QColor(200, 30, 30) : QColor(90, 90, 90)));
        NavigatorHotImages->AddPixmap(NavigatorPixmap(i, i == 4 ? QColor(230, 40, 40) : QColor(30, 110, 200)));
    }
}

void TFormWebBrowser::CreateControls() {
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* bands = new QVBoxLayout(CoolBar1);
    bands->setContentsMargins(2, 2, 2, 2);
    bands->setSpacing(2);

    ToolBar1 = new QWidget(CoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(40);
    BackBtn = MakeNavigatorButton(ToolBar1, "BackBtn", QStringLiteral("后退"), 0);
    ForwardBtn = MakeNavigatorButton(ToolBar1, "ForwardBtn", QStringLiteral("前进"), 37);
    StopBtn = MakeNavigatorButton(ToolBar1, "StopBtn", QStringLiteral("停止"), 74);
    RefreshBtn = MakeNavigatorButton(ToolBar1, "RefreshBtn", QStringLiteral("刷新"), 111);
    // The toolbar buttons show the hot pictures, while the actions below use the plain ones.
    BackBtn->setIcon(NavigatorHotImages->Icon(0));
    ForwardBtn->setIcon(NavigatorHotImages->Icon(1));
    StopBtn->setIcon(NavigatorHotImages->Icon(2));
    RefreshBtn->setIcon(NavigatorHotImages->Icon(3));
    bands->addWidget(ToolBar1);

    auto* addressBand = new QWidget(CoolBar1);
    auto* addressLayout = new QHBoxLayout(addressBand);
    addressLayout->setContentsMargins(2, 0, 2, 0);
    addressLayout->addWidget(new QLabel(QStringLiteral("地址"), addressBand));
    URLs = new QComboBox(addressBand);
    URLs->setObjectName(QStringLiteral("URLs"));
    URLs->setEditable(true);
    // Only navigations fill the drop-down list, never the combo box's own Enter handling.
    URLs->setInsertPolicy(QComboBox::NoInsert);
    URLs->setToolTip(QStringLiteral("URL"));
    // The combo box is its line edit's focus proxy, so a key reaches either of them first, whichever Qt picks.
    URLs->installEventFilter(this);
    URLs->lineEdit()->installEventFilter(this);
    // The combo box takes a finished edit that names a listed address as a choice from its list, so leaving
    // the box (or the window closing) would open that address: only Enter and a real choice open one.
    disconnect(URLs->lineEdit(), &QLineEdit::editingFinished, nullptr, nullptr);
    addressLayout->addWidget(URLs, 1);
    bands->addWidget(addressBand);
    // The cool bar gets the height its two bands ask for before it is docked along the top.
    CoolBar1->resize(width(), CoolBar1->sizeHint().height());
    Layout().AddControl(CoolBar1, TAlign::alTop);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // A single panel as wide as the window; WebBrowser1BeforeNavigate2 writes each address into
    // panel 0.
    StatusBar1->AddPanel(width());
    Layout().AddControl(StatusBar1, TAlign::alBottom);

    WebBrowser1 = CreateWebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    Layout().AddControl(WebBrowser1, TAlign::alClient);

    auto action = [this](const char* name, const QString& caption, int picture) {
        auto* a = new QAction(NavigatorImages->Icon(picture), caption, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    BackAction = action("BackAction", QStringLiteral("后退"), 0);
    ForwardAction = action("ForwardAction", QStringLiteral("前进"), 1);
    StopAction = action("StopAction", QStringLiteral("停止"), 2);
    RefreshAction = action("RefreshAction", QStringLiteral("刷新"), 3);
    // FormCreate's UpdateActions recomputes both actions once the visit list is empty, so this
    // only covers the time before that call.
    ForwardAction->setEnabled(false);
    Connect(BackAction, &QAction::triggered, this, [this] { BackClick(); });
    Connect(ForwardAction, &QAction::triggered, this, [this] { ForwardClick(); });
    Connect(StopAction, &QAction::triggered, this, [this] { StopClick(); });
    Connect(RefreshAction, &QAction::triggered, this, [this] { RefreshClick(); });
    // Buttons go through Execute rather than the action, so a click is dropped whenever the visit
    // list has no page in that direction. BackClick and ForwardClick index FVisited at FVisitPos -
    // 1 and + 1 and rely on that check.
    Connect(BackBtn, &QToolButton::clicked, this, [this] { Execute(BackAction); });
    Connect(ForwardBtn, &QToolButton::clicked, this, [this] { Execute(ForwardAction); });
    Connect(StopBtn, &QToolButton::clicked, this, [this] { Execute(StopAction); });
    Connect(RefreshBtn, &QToolButton::clicked, this, [this] { Execute(RefreshAction); });

    Connect(URLs, &QComboBox::activated, this, [this] { URLsClick(); });
    Connect(WebBrowser1, &TWebBrowser::BeforeNavigate2, this, &TFormWebBrowser::WebBrowser1BeforeNavigate2);
    Connect(WebBrowser1, &TWebBrowser::DownloadBegin, this, &TFormWebBrowser::WebBrowser1DownloadBegin);
    Connect(WebBrowser1, &TWebBrowser::DownloadComplete, this, &TFormWebBrowser::WebBrowser1DownloadComplete);
}

void TFormWebBrowser::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    auto item = [this](QMenu* menu, const QString& caption, const char* name, bool checkable = false) {
        return AddMenuItem(menu, caption, QLatin1String(name), this, checkable);
    };
    QMenu* file = MainMenu1->addMenu(QStringLiteral("文件"));
    Exit1 = item(file, QStringLiteral("退出"), "Exit1");
    QMenu* view = MainMenu1->addMenu(QStringLiteral("视图"));
    Toolbar3 = item(view, QStringLiteral("工具栏"), "Toolbar3", true);
    Statusbar2 = item(view, QStringLiteral("状态栏"), "Statusbar2", true);
    // Both bars start visible, and Toolbar3Click and Statusbar2Click flip these checks themselves.
    Toolbar3->SetChecked(true);
    Statusbar2->SetChecked(true);
    view->addSeparator();
    Stop1 = item(view, QStringLiteral("停止"), "Stop1");
    Refresh1 = item(view, QStringLiteral("刷新"), "Refresh1");
    QMenu* go = MainMenu1->addMenu(QStringLiteral("方向"));
    Back1 = item(go, QStringLiteral("后退"), "Back1");
    Forward1 = item(go, QStringLiteral("向前"), "Forward1");
    QMenu* help = MainMenu1->addMenu(QStringLiteral("帮助"));
    About1 = item(help, QStringLiteral("关于"), "About1");
    SetMenu(MainMenu1);

    Connect(Exit1, &TMenuItem::Click, this, [this] { Exit1Click(); });
    Connect(Toolbar3, &TMenuItem::Click, this, [this] { Toolbar3Click(); });
    Connect(Statusbar2, &TMenuItem::Click, this, [this] { Statusbar2Click(); });
    Connect(Stop1, &TMenuItem::Click, this, [this] { Execute(StopAction); });
    Connect(Refresh1, &TMenuItem::Click, this, [this] { Execute(RefreshAction); });
    Connect(Back1, &TMenuItem::Click, this, [this] { Execute(BackAction); });
    Connect(Forward1, &TMenuItem::Click, this, [this] { Execute(ForwardAction); });
    Connect(About1, &TMenuItem::Click, this, [this] { About1Click(); });
}

// A position of -1 with an empty list disables both Back and Forward until the first navigation is
// reported.
void TFormWebBrowser::FormCreate() {
    FVisitPos = -1;
    FVisited.clear();
    UpdateActions();
    QCoreApplication::postEvent(this, new QEvent(kLoadReadmeEvent));
}

bool TFormWebBrowser::event(QEvent* event) {
    if (event->type() == kLoadReadmeEvent) {
        HandleLoadReadme();
        return true;
    }
    return TForm::event(event);
}

void TFormWebBrowser::HandleLoadReadme() {
    URLs->setEditText(ProgramDir + QStringLiteral("readme.htm"));
    OpenAddress();
}

// The flag tells the next WebBrowser1BeforeNavigate2 that this window asked for the address, so
// that address goes to the top of the drop-down list. A navigation the page starts on its own
// finds the flag cleared and leaves the list as it is.
void TFormWebBrowser::OpenAddress() {
    FTypedAddress = true;
    WebBrowser1->Navigate(URLs->currentText());
}

// Example: with visits [A, B, C] at position 1 (after Back), a new address D drops C, giving [A,
// B, D] at position 2. Going to a listed address a (matched case-insensitively to A) only moves
// the position to 0, so Forward still reaches B and C.
void TFormWebBrowser::WebBrowser1BeforeNavigate2(const QString& address) {
    int k = -1;
    for (int i = 0; i < FVisited.size() && k < 0; ++i)
        if (FVisited.at(i).compare(address, Qt::CaseInsensitive) == 0) k = i;
    if (k < 0) {
        // A new address drops what Forward would have reached.
        while (FVisited.size() > FVisitPos + 1) FVisited.removeLast();
        FVisited.append(address);
        FVisitPos = int(FVisited.size()) - 1;
    } else {
        FVisitPos = k;
    }
    if (FTypedAddress) {
        FTypedAddress = false;
        // MatchFixedString compares the whole text case-insensitively. Removing the match and
        // inserting at the top keeps the list free of duplicates and newest first: [x, y] becomes
        // [y, x] when y is opened.
        const int listed = URLs->findText(address, Qt::MatchFixedString);
        if (listed >= 0) URLs->removeItem(listed);
        URLs->insertItem(0, address);
    }
    URLs->setEditText(address);
    StatusBar1->SetPanelText(0, address);
    UpdateActions();
}

// The stop button shows the red picture 4 while a page is loading.
void TFormWebBrowser::WebBrowser1DownloadBegin() { StopBtn->setIcon(NavigatorHotImages->Icon(4)); }

// The drop-down entries from top to bottom, newest opened first.
QStringList TFormWebBrowser::TypedAddresses() const {
    QStringList list;
    for (int i = 0; i < URLs->count(); ++i) list << URLs->itemText(i);
    return list;
}

void TFormWebBrowser::URLsKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) OpenAddress();
}

void TFormWebBrowser::URLsClick() { OpenAddress(); }
void TFormWebBrowser::RefreshClick() { OpenAddress(); }
void TFormWebBrowser::StopClick() { WebBrowser1->Stop(); }

// This goes through OpenAddress, so WebBrowser1BeforeNavigate2 finds the address already visited,
// moves only the position and keeps the entries Forward can reach.
void TFormWebBrowser::BackClick() {
    URLs->setEditText(FVisited.at(FVisitPos - 1));
    OpenAddress();
}

void TFormWebBrowser::ForwardClick() {
    URLs->setEditText(FVisited.at(FVisitPos + 1));
    OpenAddress();
}

// Example: with visits [A, B] at position 1, Back is enabled and Forward is not, since 1 < 2 - 1
// is false.
void TFormWebBrowser::BackActionUpdate() { BackAction->setEnabled(!FVisited.isEmpty() && FVisitPos > 0); }

void TFormWebBrowser::ForwardActionUpdate() {
    ForwardAction->setEnabled(!FVisited.isEmpty() && FVisitPos < FVisited.size() - 1);
}

// The buttons and menu items are not bound to the actions, so their enabled state is copied here
// after each recompute.
void TFormWebBrowser::UpdateActions() {
    BackActionUpdate();
    ForwardActionUpdate();
    BackBtn->setEnabled(BackAction->isEnabled());
    Back1->setEnabled(BackAction->isEnabled());
    ForwardBtn->setEnabled(ForwardAction->isEnabled());
    Forward1->setEnabled(ForwardAction->isEnabled());
}

// The enabled state is recomputed first, so a trigger never acts on a state left over from before
// the last navigation.
void TFormWebBrowser::Execute(QAction* action) {
    UpdateActions();
    if (action->isEnabled()) action->trigger();
}

// Only Alt on its own counts, so Alt+Shift+Right returns false. Clicking the button goes through
// Execute, as a mouse click would. The result tells keyPressEvent whether the key was used.
bool TFormWebBrowser::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    if ((shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::AltModifier)
        return false;
    if (key == Qt::Key_Right && ForwardBtn->isEnabled()) {
        ForwardBtn->click();
        return true;
    }
    if (key == Qt::Key_Left && BackBtn->isEnabled()) {
        BackBtn->click();
        return true;
    }
    return false;
}

void TFormWebBrowser::keyPressEvent(QKeyEvent* event) {
    // The form does not preview the address box's keys: Alt+Left there stops in the box. The page is where the
    // window puts the focus and tool buttons never take it, so the Alt+arrow keys that the page leaves unused go
    // back and forward, as the browser control the window was designed with did by itself.
    const QWidget* focus = focusWidget();
    const bool inAddressBox = focus && (URLs->isAncestorOf(focus) || focus == URLs);
    bool handled = false;
    // A handler that fails has shown its error box, and the key ends there.
    if (!inAddressBox && !Guarded([&] { handled = FormKeyDown(event->key(), event->modifiers()); })) handled = true;
    if (!handled) TForm::keyPressEvent(event);
}

// Both the combo box and its line edit are watched. Keys other than Enter go on to the usual
// handling after URLsKeyDown has seen them.
bool TFormWebBrowser::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == URLs || watched == URLs->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Guarded([&] { URLsKeyDown(key); });
        // Enter ends here: the line edit leaves it unused, and it would come back to the combo box's filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return TForm::eventFilter(watched, event);
}

// The menu's check decides whether the cool bar is shown, and Realign lays the docked controls out
// again, so the web control takes the space that is freed or given up.
void TFormWebBrowser::Toolbar3Click() {
    Toolbar3->SetChecked(!Toolbar3->Checked());
    CoolBar1->setVisible(Toolbar3->Checked());
    Layout().Realign();
}

// The same as for the toolbar: the check decides whether the status bar is shown, then the layout
// is redone.
void TFormWebBrowser::Statusbar2Click() {
    Statusbar2->SetChecked(!Statusbar2->Checked());
    StatusBar1->setVisible(Statusbar2->Checked());
    Layout().Realign();
}

void TFormWebBrowser::Exit1Click() { close(); }
