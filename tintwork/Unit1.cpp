#include "Unit1.h"

#include "AlignLayout.h"
#include "Application.h"
#include "EditorArgument.h"
#include "FileSystem.h"
#include "Jpeg.h"
#include "UnitPictureHelpers.h"

#include <QPalette>
#include <cstdint>

using namespace platform;

TForm1* Form1 = nullptr;

namespace {

// The scroll box of the designed window; the picture loaded at start-up is fitted against it.
constexpr int kDesignScrollBoxWidth = 800;
constexpr int kDesignScrollBoxHeight = 515;

}  // namespace

TPictureFit FitPicture(int W, int H, int a, int scrollBoxWidth) {
    TPictureFit fit;
    if (W <= a && H <= a) {
        fit.width = W;
        fit.height = H;
    } else if (H >= W) {
        fit.height = a;
        fit.width = int(std::int64_t(W) * a / H);
    } else {
        fit.width = a;
        fit.height = int(std::int64_t(H) * a / W);
    }
    fit.top = (a - fit.height) / 2;
    fit.left = (scrollBoxWidth - fit.width) / 2;
    return fit;
}

TForm1::TForm1(const QStringList& arguments, const QString& programFolder, QWidget* parent) : TForm(parent) {
    ProgramFolder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    if (!ProgramFolder.endsWith(QLatin1Char('/'))) ProgramFolder += QLatin1Char('/');
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QString::fromLatin1(kTintworkTitle));
    CreateControls();
    CreateMenus();
    // The client area that gives the designed scroll box, whatever height menu and status bar take here.
    resize(kDesignScrollBoxWidth, kDesignScrollBoxHeight);
    Layout().Realign();
    resize(kDesignScrollBoxWidth, height() + kDesignScrollBoxHeight - ScrollBox1->height());
    Layout().Realign();
    FormCreate(arguments);
}

TForm1::~TForm1() {
    // FormDestroy: the bar goes with its parent; the lists are freed here.
    PlugInFiles.reset();
    PlugInProcs.reset();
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
    Panel1->setGeometry((kDesignScrollBoxWidth - 185) / 2, (kDesignScrollBoxHeight - 41) / 2, 185, 41);

    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 0, 0);
}

void TForm1::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N10 = MainMenu1->addMenu(QStringLiteral("编辑"));
    N10->setObjectName(QStringLiteral("N10"));
    MenuEditCancel = new TMenuItem(QStringLiteral("撤消"), this);
    MenuEditCancel->setObjectName(QStringLiteral("MenuEditCancel"));
    N10->addAction(MenuEditCancel);
    SetMenu(MainMenu1);
    connect(MenuEditCancel, &TMenuItem::Click, this, [this] { MenuEditCancelClick(); });
}

void TForm1::FormCreate(const QStringList& arguments) {
    ProgressBar = new TProgressBar(StatusBar1);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    // Placed once against the status bar's size now; it does not follow later resizing.
    ProgressBar->setGeometry(StatusBar1->width() - 400, 2, 400, StatusBar1->height() - 4);

    if (!arguments.isEmpty()) {
        PictureFileName = DecodeEditorArgument(arguments.first());
        const QString ext = LowerExtension(PictureFileName);
        if (FileExists(PictureFileName) &&
            (ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))) {
            // A picture that cannot be read is reported and the start-up goes on: the window opens empty
            // with its plug-in lists made.
            Guarded([&] { LoadPicture(PictureFileName); });
        }
    }
    Modified = false;
    PlugInFiles = std::make_unique<QStringList>();
    PlugInProcs = std::make_unique<QStringList>();
    LoadFilterPlugIns();
}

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

    Image1->hide();
    Image1->SetAutoSize(false);
    Image1->SetStretch(true);
    Image1->SetPicture(bitmap);

    const int a = ScrollBox1->height() - 8;
    const TPictureFit fit = FitPicture(bitmap.Width(), bitmap.Height(), a, ScrollBox1->width());
    Image1->setGeometry(0, 0, fit.width, fit.height);
    Panel1->setGeometry(fit.left, fit.top, fit.width, fit.height);
    Image1->show();
}

void TForm1::LoadFilterPlugIns() {
    // The plug-in menu comes with the filter commands; until then the lists stay empty.
}

void TForm1::MenuEditCancelClick() {
    LoadPicture(PictureFileName);
    Modified = false;
}
