#pragma once
// Lumora's view mode: one picture of the open folder or album large, with zoom, stepping through the list
// that the browse window shares with it, and the way back to browse mode.
#include "Forms.h"
#include "Graphics.h"
#include "Image.h"
#include "ImageList.h"
#include "Jpeg.h"
#include "Menus.h"
#include "ScrollBox.h"
#include "StatusBar.h"
#include "ToolButton.h"

#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QRect>
#include <array>
#include <memory>
#include <vector>

// Virtual-key codes of the keys the view window answers.
enum : int {
    VK_BACK = 8, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_ADD = 107, VK_SUBTRACT = 109,
    VK_OEM_PLUS = 187, VK_OEM_MINUS = 189, VK_OEM_2 = 191,
};

// The system command of a minimise request, low four bits cleared.
constexpr int SC_MINIMIZE = 0xF020;

// The zoom factor of each level 1 to 15; level 9 is the actual size.
constexpr std::array<double, 15> ZoomFactors = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7,
                                                1.0,  1.5,  2.0, 3.0,  5.0, 7.0, 10.0};
constexpr int kActualSizeZoomLevel = 9;
// "150%" for level 10: the factor times 100 as a whole number.
QString ZoomPercentText(int level);

// The slide show's wipe: the rectangles that pattern 0 to 3 covers at step 0 to 100 of a width x height
// picture (0 a box from the centre, 1 a box from the top-left corner, 2 a band from the left edge, 3 two bands
// from the vertical centre line outwards).
std::vector<QRect> WipeRects(int pattern, int width, int height, int step);
constexpr int kWipeSteps = 100;

// The file in the Windows directory that the wallpaper command writes.
inline const QString kWallPaperFileName = QStringLiteral("MyHalvixWallPaper.bmp");

class TFormView : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormView(QWidget* parent = nullptr);
    ~TFormView() override;

    // Controls, named as the form designer named them.
    QWidget* ToolBar1 = nullptr;
    platform::TToolButton* ToolButtonReturnBrowMode = nullptr;
    platform::TToolButton* ToolButtonZoomIn = nullptr;
    platform::TToolButton* ToolButtonZoomOut = nullptr;
    platform::TToolButton* ToolButtonZoomOrigin = nullptr;
    platform::TToolButton* ToolButton3 = nullptr;
    platform::TToolButton* ToolButton4 = nullptr;
    platform::TToolButton* ToolButton5 = nullptr;
    platform::TToolButton* ToolButton6 = nullptr;
    platform::TToolButton* ToolButton8 = nullptr;
    platform::TScrollBox* ScrollBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    platform::TImage* Image1 = nullptr;
    platform::TStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    platform::TImageList* ImageList1 = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    platform::TMenuItem* MenuReturnBrowMode = nullptr;
    platform::TMenuItem* MenuExit = nullptr;
    QMenu* MenuZoom = nullptr;
    platform::TMenuItem* MenuZoomIN = nullptr;
    platform::TMenuItem* MenuZoomOut = nullptr;
    platform::TMenuItem* N11 = nullptr;
    platform::TMenuItem* MenuFullScreen = nullptr;
    QMenu* N2 = nullptr;
    platform::TMenuItem* N4 = nullptr;
    platform::TMenuItem* N5 = nullptr;
    platform::TMenuItem* MenuFirstPage = nullptr;
    platform::TMenuItem* MenuLastPage = nullptr;
    QMenu* MenuTool = nullptr;
    QMenu* MenuSlide = nullptr;
    platform::TMenuItem* MenuSlideState = nullptr;
    QMenu* N3 = nullptr;
    platform::TMenuItem* MenuSetWallPaperCenter = nullptr;
    platform::TMenuItem* MenuSetWallPaperTiled = nullptr;
    platform::TMenuItem* MenuSetWallPaperStretch = nullptr;
    QMenu* N1 = nullptr;
    platform::TMenuItem* HTML1 = nullptr;
    platform::TMenuItem* N13 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    platform::TMenuItem* N6 = nullptr;
    platform::TMenuItem* N7 = nullptr;
    platform::TMenuItem* N8 = nullptr;
    platform::TMenuItem* N9 = nullptr;
    QMenu* PopMenuSlide = nullptr;
    platform::TMenuItem* PopMenuSlideState = nullptr;
    platform::TMenuItem* PopMenuScreenState = nullptr;

    // Navigation through the current list (the folder's, or the album's while the browse window shows an
    // album); each loads the picture into Image1 and leaves the layout to the caller.
    void ShowNextImage();
    void ShowPriorImage();
    void ShowFirstImage();
    void ShowLastImage();

    // Lays Image1's picture out at its own size (zoom level 9) or at Factor, centred where it fits, and
    // writes the status bar.
    void LayoutPicture(bool ActualSize, double Factor);
    // Lays out a picture of that size at actual size, centred; the caller writes the status bar.
    void LayoutPictureSize(int AHeight, int AWidth);
    // One slide-show transition to the folder's next picture: the picture on show is wiped to black, the
    // next one revealed; nothing while an album is shown.
    void SlideShowStep();
    void UpdateStatusBar();

    int ZoomLevel() const { return FZoomLevel; }
    bool FullScreen() const { return FFullScreen; }
    const QString& WindowsDir() const { return FWindowsDir; }
    const QString& WallPaperFile() const { return FWallPaperFile; }
    platform::TJPEGImage& JpegImage() { return *FJpegImage; }

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void FormClose();
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // Answers true when the command was handled here.
    bool HandleSysCommand(int command);
    void Image1DblClick();
    void ToolButtonReturnBrowModeClick();
    void ToolButtonNextImageClick();
    void ToolButton5Click() { ToolButtonNextImageClick(); }
    void ToolButtonPreImageClick();
    void ToolButton4Click() { ToolButtonPreImageClick(); }
    void MenuFirstPageClick();
    void ToolButton3Click() { MenuFirstPageClick(); }
    void MenuLastPageClick();
    void ToolButton6Click() { MenuLastPageClick(); }
    void MenuExitClick();
    void N1Click();
    void HTML1Click();
    void N13Click();
    void MenuZoomINClick();
    void MenuZoomOutClick();
    void ToolButtonZoomInClick() { MenuZoomINClick(); }
    void ToolButtonZoomOutClick() { MenuZoomOutClick(); }
    void N11Click();
    void ToolButtonZoomOriginClick();
    void MenuZoomClick();
    void MenuFullScreenClick();
    void ToolButton8Click() { MenuFullScreenClick(); }
    void MenuToolClick();
    void MenuSlideClick() {}
    void PopMenuScreenStateClick();
    // Prepares the pop-up menu's captions on a right-button press.
    void ScrollBox1MouseDown(Qt::MouseButton Button);
    void PopMenuSlideStateClick();
    // Makes the picture on show the desktop wallpaper in the style of Sender's Tag (0 centred, 1 tiled,
    // 2 stretched); Sender null does nothing.
    void MenuClickSetWallPaper(platform::TMenuItem* Sender);
    // Records the wallpaper file and Style in win.ini and the registry and applies it; false as soon as one
    // of these cannot be written (the later ones are then not tried).
    bool SetWallPaperStyle(int Style);
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateIcons();
    void CreateControls();
    void CreateMenus();
    void CreatePopupMenu();
    void LeaveFullScreen();
    void SetFrameless(bool frameless);
    // Loads the folder picture at path into Image1; on a failure reports it and steps the list once more
    // in the direction given.
    void LoadFolderPicture(const QString& path, bool forward);
    // Text width in the window's font plus the panel's margins.
    int TextWidth(const QString& text) const;
    // Loads a slide; on a failure the slide show stops before the failure is reported once.
    bool LoadSlide(const QString& path, platform::TBitmap& into);

    std::unique_ptr<platform::TBitmap> FDecodeBitmap;
    std::unique_ptr<platform::TJPEGImage> FJpegImage;
    QString FWindowsDir;
    QString FWallPaperFile;
    int FZoomLevel = kActualSizeZoomLevel;
    bool FFullScreen = false;
};

extern TFormView* FormView;

// The text of the box that reports a picture the view window cannot read.
QString ReadErrorText(const QString& path);
