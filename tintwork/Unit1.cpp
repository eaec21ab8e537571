/*
 * Implements Tintwork's main window: a status bar, a grey scroll box holding a framed panel with
 * the picture control, and the menus, followed by loading the picture named on the command line
 * and listing the filter plug-ins found in the program folder. Each adjustment and effect item
 * carries a Tag that picks its routine; ApplyRoutine shows the progress bar, runs the routine on
 * the picture in place, then marks the window Modified and repaints. Plug-in items use their Tag
 * to index the parallel PlugInFiles and PlugInProcs lists. Undo reloads the file from disk, saving
 * picks BMP or JPEG, and closing or exiting first offers to save changes.
 */
#include "Unit1.h"

#include "AlignLayout.h"
#include "Application.h"
#include "EditorArgument.h"
#include "FileSystem.h"
#include "Jpeg.h"
#include "Dialogs.h"
#include "DynamicLibrary.h"
#include "FilterPlugIn.h"
#include "Unit2.h"
#include "Unit3.h"
#include "UnitPictureHelpers.h"

#include <QGroupBox>
#include <QPalette>
#include <cstdint>

using namespace platform;

// Global handle to the main window, set by the program body and cleared by the destructor only
// while it still points to this window.
TForm1* Form1 = nullptr;

namespace {

// The scroll box of the designed window; the picture loaded at start-up is fitted against it.
constexpr int kDesignScrollBoxWidth = 800;
constexpr int kDesignScrollBoxHeight = 515;

}  // namespace

// Scales a W×H picture into an a×a square, keeping its aspect ratio and never enlarging it, then
// centres it: top within a, left within the scroll box width. Example: W 1000, H 500, a 507, width
// 800 gives width 507, height 500*507/1000 = 253, top (507-253)/2 = 127, left (800-507)/2 = 146.
TPictureFit FitPicture(int W, int H, int a, int scrollBoxWidth) {
    TPictureFit fit;
    // A picture that already fits keeps its own size.
    if (W <= a && H <= a) {
        fit.width = W;
        fit.height = H;
    } else if (H >= W) {
        // A tall or square picture takes the full height a. The width is computed in 64 bits so
        // that W*a cannot overflow int.
        fit.height = a;
        fit.width = int(std::int64_t(W) * a / H);
    } else {
        fit.width = a;
        fit.height = int(std::int64_t(H) * a / W);
    }
    // Left turns negative when the fitted width is larger than the scroll box width.
    fit.top = (a - fit.height) / 2;
    fit.left = (scrollBoxWidth - fit.width) / 2;
    return fit;
}

TForm1::TForm1(const QStringList& arguments, const QString& programFolder, QWidget* parent) : TForm(parent) {
    // An empty folder falls back to the executable's folder. The trailing slash lets plug-in file
    // names be appended directly.
    ProgramFolder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    if (!ProgramFolder.endsWith(QLatin1Char('/'))) ProgramFolder += QLatin1Char('/');
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QString::fromLatin1(kTintworkTitle));
    CreateControls();
    CreateMenus();
    // The client area that gives the designed scroll box, whatever height menu and status bar take here.
    resize(kDesignScrollBoxWidth, kDesignScrollBoxHeight);
    Layout().Realign();
    // The second resize adds exactly what the scroll box lacks. Example: a window 515 high whose
    // scroll box came out 470 is resized to 515 + 515 - 470 = 560.
    resize(kDesignScrollBoxWidth, height() + kDesignScrollBoxHeight - ScrollBox1->height());
    // The scroll box must reach its designed size before FormCreate fits the start-up picture
    // against it.
    Layout().Realign();
    // Comes last because it needs the status bar as the progress bar's parent and the scroll box
    // at its final size.
    FormCreate(arguments);
}

TForm1::~TForm1() {
    // FormDestroy: the bar goes with its parent; the lists are freed here.
    PlugInFiles.reset();
    PlugInProcs.reset();
    // Checked so that destroying any other instance leaves the global alone.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->SimplePanel = true;
    Layout().AddControl(StatusBar1, TAlign::alBottom);

    ScrollBox1 = new QWidget(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    QPalette grey = ScrollBox1->palette();
    grey.setColor(QPalette::Window, ToQColor(clGray));
    ScrollBox1->setPalette(grey);
    ScrollBox1->setAutoFillBackground(true);
    Layout().AddControl(ScrollBox1, TAlign::alClient);

    // The caption shows only while no picture covers the panel.
    Panel1 = new QLabel(QStringLiteral("Panel1"), ScrollBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    QPalette face = Panel1->palette();
    face.setColor(QPalette::Window, ToQColor(clBtnFace));
    Panel1->setPalette(face);
    // Centred in the designed scroll box at 185×41; LoadPicture later moves and resizes it to the
    // fitted picture.
    Panel1->setGeometry((kDesignScrollBoxWidth - 185) / 2, (kDesignScrollBoxHeight - 41) / 2, 185, 41);

    // A child of the panel, so it moves with the panel. It stays at zero size until a picture is
    // loaded.
    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 0, 0);
}

namespace {

// The click handlers read Tag to pick a routine or plug-in, so items sharing a handler need
// distinct tags.
TMenuItem* AddItem(QMenu* menu, const QString& name, const QString& caption, QObject* owner, int tag = 0) {
    TMenuItem* item = AddMenuItem(menu, caption, name, owner);
    item->Tag = tag;
    return item;
}

// There are two overloads because submenus hang off a QMenu and top-level menus off the menu bar.
QMenu* AddMenu(QMenu* parent, const QString& name, const QString& caption) {
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

QMenu* AddMenu(QMenuBar* bar, const QString& name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

}  // namespace

// Each item's click is connected to a lambda that passes the item itself as Sender to the handler.
void TForm1::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    MenuFile = AddMenu(MainMenu1, QStringLiteral("MenuFile"), QStringLiteral("文件"));
    MenuSave = AddItem(MenuFile, QStringLiteral("MenuSave"), QStringLiteral("保存"), this);
    MenuSaveAs = AddItem(MenuFile, QStringLiteral("MenuSaveAs"), QStringLiteral("另存为 ..."), this);
    N15 = MenuFile->addSeparator();
    N15->setObjectName(QStringLiteral("N15"));
    N16 = AddItem(MenuFile, QStringLiteral("N16"), QStringLiteral("退出"), this);
    Connect(MenuSave, &TMenuItem::Click, this, [this] { MenuSaveClick(); });
    Connect(MenuSaveAs, &TMenuItem::Click, this, [this] { MenuSaveAsClick(); });
    Connect(N16, &TMenuItem::Click, this, [this] { N16Click(); });

    N10 = AddMenu(MainMenu1, QStringLiteral("N10"), QStringLiteral("编辑"));
    MenuEditCancel = AddItem(N10, QStringLiteral("MenuEditCancel"), QStringLiteral("撤消"), this);
    Connect(MenuEditCancel, &TMenuItem::Click, this, [this] { MenuEditCancelClick(); });

    MenuAdjust = AddMenu(MainMenu1, QStringLiteral("MenuAdjust"), QStringLiteral("调整"));
    MenuRGBChange = AddItem(MenuAdjust, QStringLiteral("MenuRGBChange"), QStringLiteral("RGB"), this);
    MenuBrightness = AddItem(MenuAdjust, QStringLiteral("MenuBrightness"), QStringLiteral("亮度"), this);
    N19 = AddItem(MenuAdjust, QStringLiteral("N19"), QStringLiteral("饱和度"), this);
    Connect(MenuRGBChange, &TMenuItem::Click, this, [this] { MenuRGBChangeClick(); });
    Connect(MenuBrightness, &TMenuItem::Click, this, [this] { MenuBrightnessClick(); });
    Connect(N19, &TMenuItem::Click, this, [this] { N19Click(); });

    MenuContrastAdd = AddMenu(MenuAdjust, QStringLiteral("MenuContrastAdd"), QStringLiteral("对比度"));
    N17 = AddItem(MenuContrastAdd, QStringLiteral("N17"), QStringLiteral("加强"), this, 0);
    N18 = AddItem(MenuContrastAdd, QStringLiteral("N18"), QStringLiteral("减弱"), this, 1);
    // N17 carries tag 0 and N18 tag 1; ContrastChange receives that tag.
    for (TMenuItem* item : {N17, N18})
        Connect(item, &TMenuItem::Click, this, [this, item] { MenuContrastChange(item); });

    MenuGray = AddMenu(MenuAdjust, QStringLiteral("MenuGray"), QStringLiteral("灰度"));
    MenuGrayAverage = AddItem(MenuGray, QStringLiteral("MenuGrayAverage"), QStringLiteral("平均"), this, 0);
    MenuGrayWeightAverage =
        AddItem(MenuGray, QStringLiteral("MenuGrayWeightAverage"), QStringLiteral("加权平均"), this, 1);
    for (TMenuItem* item : {MenuGrayAverage, MenuGrayWeightAverage})
        Connect(item, &TMenuItem::Click, this, [this, item] { MenuClickAdjust(item); });

    MenuEffect = AddMenu(MainMenu1, QStringLiteral("MenuEffect"), QStringLiteral("滤镜"));
    const char* const filterCaptions[] = {"反色", "曝光", "浮雕", "雕刻", "模糊", "锐化", "紫色", "幽灵"};
    TMenuItem** filterItems[] = {&N1, &N2, &N3, &N4, &N5, &N6, &N7, &N8};
    // Tags 0 to 7 follow the caption order and select the case in MenuClickFilter, so both arrays
    // must keep the same order.
    for (int i = 0; i < 8; ++i) {
        TMenuItem* item = AddItem(MenuEffect, QStringLiteral("N%1").arg(i + 1), QString::fromUtf8(filterCaptions[i]),
                                  this, i);
        *filterItems[i] = item;
        Connect(item, &TMenuItem::Click, this, [this, item] { MenuClickFilter(item); });
    }

    // The numbered effects: each item's caption is its Tag.
    auto addEffects = [this](QMenu* menu, std::initializer_list<std::pair<TMenuItem**, const char*>> items, int first) {
        // The tag counts on from first, so the eleven rd1 items get 0 to 10 and the ten N9 items
        // 11 to 20, one continuous range for OtherEffect.
        int tag = first;
        for (const auto& [field, name] : items) {
            TMenuItem* item = AddItem(menu, QString::fromLatin1(name), QString::number(tag), this, tag);
            *field = item;
            Connect(item, &TMenuItem::Click, this, [this, item] { MenuClickOtherEffect(item); });
            ++tag;
        }
    };
    rd1 = AddMenu(MenuEffect, QStringLiteral("rd1"), QStringLiteral("其他滤镜1"));
    addEffects(rd1,
               {{&N11, "N11"}, {&N21, "N21"}, {&N22, "N22"}, {&N31, "N31"}, {&N41, "N41"}, {&N51, "N51"},
                {&N61, "N61"}, {&N71, "N71"}, {&N81, "N81"}, {&N91, "N91"}, {&N101, "N101"}},
               0);
    N9 = AddMenu(MenuEffect, QStringLiteral("N9"), QStringLiteral("其他滤镜2"));
    addEffects(N9,
               {{&N111, "N111"}, {&N121, "N121"}, {&N131, "N131"}, {&N141, "N141"}, {&N151, "N151"},
                {&N161, "N161"}, {&N171, "N171"}, {&N181, "N181"}, {&N191, "N191"}, {&N201, "N201"}},
               11);
    // Left empty here; LoadFilterPlugIns fills it after reading the program folder.
    MenuItemFilterPlugIn = AddMenu(MenuEffect, QStringLiteral("MenuItemFilterPlugIn"), QStringLiteral("滤镜插件"));

    SetMenu(MainMenu1);

    // Filter index 1 is BMP and 2 is JPEG; MenuSaveAsClick relies on this order.
    SaveDialog1.Filter = QStringLiteral("Bmp文件(*.bmp)|*.bmp|Jpg Jpeg文件(*.jpg *.jpeg)|*.jpg;*.jpeg");
}

void TForm1::FormCreate(const QStringList& arguments) {
    ProgressBar = new TProgressBar(StatusBar1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    // Placed once against the status bar's size now; it does not follow later resizing.
    ProgressBar->setGeometry(StatusBar1->width() - 400, 2, 400, StatusBar1->height() - 4);

    // Only the first argument is used, decoded back from its blanks-as-"?" form.
    if (!arguments.isEmpty()) {
        PictureFileName = DecodeEditorArgument(arguments.first());
        const QString ext = LowerExtension(PictureFileName);
        // PictureFileName is kept even when the file is missing or has another extension, in which
        // case the window stays empty.
        if (FileExists(PictureFileName) &&
            (ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))) {
            // A picture that cannot be read is reported and the start-up goes on: the window opens empty,
            // with its plug-ins listed as usual.
            Guarded([&] { LoadPicture(PictureFileName); });
        }
    }
    // The window starts unmodified even after a successful load.
    Modified = false;
    // Both lists must exist before LoadFilterPlugIns appends to them and before FilterPlugInClick
    // reads them.
    PlugInFiles = std::make_unique<QStringList>();
    PlugInProcs = std::make_unique<QStringList>();
    LoadFilterPlugIns();
}

// JPEG files are decoded through a JPEG object into the bitmap and other files are read directly.
// The result goes to the picture control, and both control and panel are resized to the fitted
// rectangle.
void TForm1::LoadPicture(const QString& FileName) {
    TBitmap bitmap;
    if (IsJpegFile(FileName)) {
        TJPEGImage jpeg;
        LoadJpegAsBitmap(FileName, jpeg, bitmap);
    } else {
        bitmap.LoadFromFile(FileName);
    }
    // Every picture is edited at 24 bits, whatever depth its file had.
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);

    // The control stays hidden until its new picture and geometry are set, and is shown again at
    // the end.
    Image1->hide();
    // Stretch without auto-size draws the picture scaled to the fitted rectangle instead of at its
    // own size.
    Image1->SetAutoSize(false);
    Image1->SetStretch(true);
    Image1->SetPicture(bitmap);

    // The square the picture fits into is the scroll box height less 8.
    const int a = ScrollBox1->height() - 8;
    const TPictureFit fit = FitPicture(bitmap.Width(), bitmap.Height(), a, ScrollBox1->width());
    Image1->setGeometry(0, 0, fit.width, fit.height);
    // The panel takes the fitted rectangle, and the picture fills it from the corner, covering the
    // panel's caption.
    Panel1->setGeometry(fit.left, fit.top, fit.width, fit.height);
    Image1->show();
}

// Splits at the first "_" and the first ".": "Blur_Run.dll" gives caption "Blur" and export "Run".
// Empty parts are returned when "_" is the first character or missing, or when nothing lies
// between "_" and the next ".". A "." before the "_" also fails, as in "a.b_c.dll".
TPlugInName SplitPlugInName(const QString& fileName) {
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'));
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (underscore <= 0 || dot <= underscore + 1) return {};
    return {fileName.left(underscore), fileName.mid(underscore + 1, dot - underscore - 1)};
}

// Strips every character up to the space code, blanks and control characters alike, from both
// ends: " Run\t" gives "Run". A text made only of such characters gives an empty string.
QString TrimControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= ' ') ++first;
    while (last > first && text[last - 1].unicode() <= ' ') --last;
    return text.mid(first, last - first);
}

void TForm1::LoadFilterPlugIns() {
    // k counts only accepted files, so the tags run 0 to n-1 and index both lists in step.
    int k = 0;
    for (const DirEntry& entry : ListDirectory(ProgramFolder)) {
        // "*.dll" matched as the platform matched it: plain, visible files, the extension in any case.
        if (!entry.isRegularFile || entry.hidden || !entry.name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
            continue;
        const TPlugInName parts = SplitPlugInName(entry.name);
        if (parts.caption.isEmpty() || parts.exportName.isEmpty()) continue;
        // The two lists grow together; entry k of each belongs to the item tagged k.
        PlugInFiles->append(entry.name);
        PlugInProcs->append(TrimControls(parts.exportName));
        // The caption is the index followed by the caption part, for example "0Blur".
        auto* item = new TMenuItem(QString::number(k) + parts.caption, this);
        item->setObjectName(QStringLiteral("PlugIn%1").arg(k));
        item->Tag = k;
        MenuItemFilterPlugIn->addAction(item);
        Connect(item, &TMenuItem::Click, this, [this, item] { FilterPlugInClick(item); });
        ++k;
    }
}

void TForm1::FilterPlugInClick(QObject* Sender) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    // The tag is range-checked before either list is read.
    if (!item || item->Tag < 0 || item->Tag >= PlugInFiles->size()) return;
    const int k = item->Tag;
    {
        // Loaded for this one call and unloaded on every path out of the block.
        TDynamicLibrary library(ProgramFolder + PlugInFiles->at(k));
        if (!library.Loaded()) {
            ShowMessage(QStringLiteral("loading Dll file error!"));
        } else {
            const QString name = TrimControls(PlugInProcs->at(k));
            // The routine is looked up by its stored export name; a missing symbol is reported
            // with that name.
            if (auto proc = reinterpret_cast<TFilterPlugInProc>(library.Symbol(name))) {
                TBitmap& picture = Picture();
                // Zero-initialised, so with no picture Width, Height and BytesPerLine stay 0 and
                // Bits null, as the plug-in interface lays down.
                TintworkPicture view{};
                if (!picture.Empty()) {
                    view.Width = picture.Width();
                    view.Height = picture.Height();
                    view.BytesPerLine = picture.BytesPerLine();
                    view.Bits = picture.ScanLine(0);  // rows follow each other BytesPerLine apart
                }
                // The routine writes straight into the bitmap's pixels; nothing is copied back.
                proc(&view);
            } else {
                ShowMessage(QStringLiteral("can not found") + name);
            }
        }
    }
    // By now the library is unloaded. The repaint and the Modified mark follow on every path
    // through the block.
    Image1->Repaint();
    repaint();
    Modified = true;
}

// Undo drops all changes at once by reading PictureFileName again; there is no step history.
void TForm1::MenuEditCancelClick() {
    LoadPicture(PictureFileName);
    Modified = false;
}

// Does nothing when Sender is not a menu item or the picture has height 0. Otherwise it runs the
// routine with the item's Tag while the progress bar shows.
template <class Routine>
void TForm1::ApplyRoutine(QObject* Sender, Routine routine) {
    auto* item = qobject_cast<TMenuItem*>(Sender);
    if (!item || Picture().Height() == 0) return;
    ProgressBar->SetVisible(true);
    // A routine may refuse (blur on a JPEG file): then nothing is marked or repainted.
    const bool ran = routine(item->Tag);
    ProgressBar->SetVisible(false);
    if (!ran) return;
    Modified = true;
    Image1->Repaint();
    repaint();
}

// Passes tag 0 from N17 or tag 1 from N18 to ContrastChange.
void TForm1::MenuContrastChange(QObject* Sender) {
    ApplyRoutine(Sender, [this](int tag) {
        ContrastChange(Picture(), tag, *ProgressBar);
        return true;
    });
}

void TForm1::MenuClickAdjust(QObject* Sender) {
    ApplyRoutine(Sender, [this](int tag) {
        // Tag 0 comes from MenuGrayAverage and 1 from MenuGrayWeightAverage; any other tag changes
        // nothing but still counts as run.
        if (tag == 0)
            GrayAverage(Picture(), *ProgressBar);
        else if (tag == 1)
            GrayWeightAverage(Picture(), *ProgressBar);
        return true;
    });
}

void TForm1::MenuClickFilter(QObject* Sender) {
    ApplyRoutine(Sender, [this](int tag) {
        TBitmap& picture = Picture();
        // The cases match the tags 0 to 7 assigned in CreateMenus.
        switch (tag) {
        case 0: EffectInvert(picture, *ProgressBar); break;
        case 1: EffectExposure(picture, *ProgressBar); break;
        case 2: EffectEmboss(picture, *ProgressBar); break;
        case 3: EffectEngrave(picture, *ProgressBar); break;
        case 4: {
            // Judged by the file's name, not by the picture.
            const QString ext = LowerExtension(PictureFileName);
            if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) {
                ShowMessage(QStringLiteral("此功能对于jpg格式的文件尚存在bug!"));
                // Returning false makes ApplyRoutine skip the Modified mark and the repaint.
                return false;
            }
            EffectBlur(picture, *ProgressBar);
            break;
        }
        case 5: EffectSharpen(picture, *ProgressBar); break;
        case 6: EffectPurple(picture, *ProgressBar); break;
        case 7: EffectGhost(picture, *ProgressBar); break;
        default: break;
        }
        return true;
    });
}

void TForm1::MenuClickOtherEffect(QObject* Sender) {
    ApplyRoutine(Sender, [this](int tag) {
        // Tags 0 to 20 from the two numbered submenus select the effect.
        OtherEffect(Picture(), std::uint32_t(tag), *ProgressBar);
        return true;
    });
}

// Requires a picture and the dialog. It gives the dialog the picture to preview, shows only the
// group box passed in, hiding the other two, and runs the dialog modally.
void TForm1::ShowAdjustDialog(QGroupBox* TForm2::*shown, const QString& caption) {
    if (Picture().Height() == 0 || !Form2) return;
    Form2->PreparePreview(Picture());
    for (QGroupBox* TForm2::*box :
         {&TForm2::GroupBoxRGBChange, &TForm2::GroupBoxBrightnessChange, &TForm2::GroupBoxSaturationChange})
        (Form2->*box)->setVisible(box == shown);
    Form2->setWindowTitle(caption);
    Form2->ShowModal();
}

void TForm1::MenuRGBChangeClick() { ShowAdjustDialog(&TForm2::GroupBoxRGBChange, QStringLiteral("RGB调整")); }

void TForm1::MenuBrightnessClick() {
    ShowAdjustDialog(&TForm2::GroupBoxBrightnessChange, QStringLiteral("亮度调整"));
}

void TForm1::N19Click() { ShowAdjustDialog(&TForm2::GroupBoxSaturationChange, QStringLiteral("饱和度调整")); }

namespace {

bool IsJpegExtension(const QString& ext) { return ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"); }

}  // namespace

// The jpeg flag chooses the format whatever fileName's extension is; JPEG is written at quality
// 50.
void TForm1::WritePicture(const QString& fileName, bool jpeg) {
    // With no picture there is nothing to write: an empty file must never replace a picture.
    if (Picture().Empty()) return;
    // Both writers go through a temporary file, so a failed write leaves the old file whole.
    if (jpeg) {
        TJPEGImage image;
        image.Assign(Picture());
        image.SetCompressionQuality(50);
        image.Compress();
        image.SaveToFile(fileName);
    } else {
        Picture().SaveToFile(fileName);
    }
}

// Writes back to PictureFileName in its own format. A missing file is refused, and an extension
// other than .bmp, .jpg or .jpeg writes nothing.
void TForm1::MenuSaveClick() {
    if (!FileExists(PictureFileName)) {
        ShowMessage(QStringLiteral("文件：") + PictureFileName + QStringLiteral("不存在！"));
        return;
    }
    const QString ext = LowerExtension(PictureFileName);
    if (ext == QLatin1String(".bmp"))
        WritePicture(PictureFileName, false);
    else if (IsJpegExtension(ext))
        WritePicture(PictureFileName, true);
}

// The format comes from the chosen filter, not from the typed name. With the JPEG filter "a.bmp"
// becomes "a.bmp.jpg", and with any other filter "a.png" becomes "a.png.bmp". PictureFileName
// itself is left unchanged.
void TForm1::MenuSaveAsClick() {
    SaveDialog1.FileName = PictureFileName;
    if (!SaveDialog1.Execute()) return;
    const QString chosen = SaveDialog1.FileName;
    const QString ext = LowerExtension(chosen);
    const bool jpeg = SaveDialog1.FilterIndex == 2;
    QString target = chosen;
    if (jpeg) {
        if (!IsJpegExtension(ext)) target += QStringLiteral(".jpg");
    } else if (ext != QLatin1String(".bmp")) {
        target += QStringLiteral(".bmp");
    }
    // Overwriting is asked only when the target exists; any answer but Yes cancels the write.
    if (FileExists(target) &&
        MessageDlg(QStringLiteral("文件：") + target + QStringLiteral("已经存在，是否覆盖？"), TMsgDlgType::mtInformation,
                   mbYes | mbNo) != mrYes)
        return;
    WritePicture(target, jpeg);
}

// Returns true when closing may go on: nothing was modified, or the user declines to save.
// Otherwise it runs Save As and returns what Guarded reports for it.
bool TForm1::AskToSaveChanges() {
    if (!Modified) return true;
    if (MessageDlg(QStringLiteral("文件：") + PictureFileName + QStringLiteral("已经被更改，是否保存？"),
                   TMsgDlgType::mtInformation, mbYes | mbNo) != mrYes)
        return true;
    return Guarded([this] { MenuSaveAsClick(); });
}

void TForm1::FormCloseQuery(bool& CanClose) { CanClose = AskToSaveChanges(); }

// Starts as true so that FormCloseQuery alone decides.
bool TForm1::CloseQuery() {
    bool canClose = true;
    FormCloseQuery(canClose);
    return canClose;
}

// The application ends only when AskToSaveChanges allows it.
void TForm1::N16Click() {
    if (AskToSaveChanges()) Application().Terminate();
}
