#pragma once
// Tintwork's main window: the picture named on the command line, fitted into a grey scroll box, with a
// status bar whose progress bar the pixel routines advance.
#include "Dialogs.h"
#include "Forms.h"
#include "Image.h"
#include "Menus.h"
#include "StatusBar.h"

#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QStringList>
#include <memory>

// Where a W x H picture goes in a scroll box: bounded by the square of side a (the box's height minus 8),
// scaled with the fraction dropped, centred in the box's width and in a.
struct TPictureFit {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    friend bool operator==(const TPictureFit&, const TPictureFit&) = default;
};
TPictureFit FitPicture(int W, int H, int a, int scrollBoxWidth);

class QGroupBox;
class TForm2;

class TForm1 : public platform::TForm {
    Q_OBJECT
public:
    // arguments: the command line without the program name; programFolder: where the filter plug-ins are
    // looked for, the program's own folder when empty.
    explicit TForm1(const QStringList& arguments, const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named as the form designer named them.
    QWidget* ScrollBox1;
    QLabel* Panel1;
    platform::TImage* Image1;
    platform::TStatusBar* StatusBar1;
    QMenuBar* MainMenu1;
    QMenu* MenuFile;
    platform::TMenuItem* MenuSave;
    platform::TMenuItem* MenuSaveAs;
    QAction* N15;
    platform::TMenuItem* N16;
    QMenu* N10;
    platform::TMenuItem* MenuEditCancel;
    QMenu* MenuAdjust;
    platform::TMenuItem* MenuRGBChange;
    platform::TMenuItem* MenuBrightness;
    platform::TMenuItem* N19;
    QMenu* MenuContrastAdd;
    platform::TMenuItem *N17, *N18;
    QMenu* MenuGray;
    platform::TMenuItem* MenuGrayAverage;
    platform::TMenuItem* MenuGrayWeightAverage;
    QMenu* MenuEffect;
    platform::TMenuItem *N1, *N2, *N3, *N4, *N5, *N6, *N7, *N8;
    QMenu* rd1;
    platform::TMenuItem *N11, *N21, *N22, *N31, *N41, *N51, *N61, *N71, *N81, *N91, *N101;
    QMenu* N9;
    platform::TMenuItem *N111, *N121, *N131, *N141, *N151, *N161, *N171, *N181, *N191, *N201;
    QMenu* MenuItemFilterPlugIn;
    platform::TSaveDialog SaveDialog1;

    // The picture's path from the command line; empty without an argument. Never changes afterwards.
    QString PictureFileName;
    // The folder of the filter plug-ins, with a trailing "/".
    QString ProgramFolder;
    // Inside the status bar, hidden except while a pixel routine runs.
    platform::TProgressBar* ProgressBar = nullptr;
    // The picture has changed since it was last read from its file.
    bool Modified = false;
    // Filter plug-ins: file names and export names at the same index.
    std::unique_ptr<QStringList> PlugInFiles;
    std::unique_ptr<QStringList> PlugInProcs;

    // The picture every command works on: 24 bits per pixel once loaded, empty before.
    platform::TBitmap& Picture() { return Image1->Picture(); }

    // Reads the file into Image1 and fits it into the window; raises the picture classes' errors, and then
    // nothing of the picture has changed.
    void LoadPicture(const QString& FileName);
    void LoadFilterPlugIns();
    // Runs the plug-in whose index is the Sender's Tag on the picture.
    void FilterPlugInClick(QObject* Sender);

    // Handlers.
    void FormCreate(const QStringList& arguments);
    void MenuEditCancelClick();
    // The pixel commands: the routine is chosen by the Tag of the Sender, which must be a menu item.
    void MenuContrastChange(QObject* Sender);
    void MenuClickAdjust(QObject* Sender);
    void MenuClickFilter(QObject* Sender);
    void MenuClickOtherEffect(QObject* Sender);
    // Writing the picture: over its own file, or under a name chosen in SaveDialog1.
    void MenuSaveClick();
    void MenuSaveAsClick();
    void FormCloseQuery(bool& CanClose);
    void N16Click();
    // The adjustment dialog with the command's own controls.
    void MenuRGBChangeClick();
    void MenuBrightnessClick();
    void N19Click();

protected:
    bool CloseQuery() override;

private:
    void CreateControls();
    // Writes the picture to fileName as JPEG at quality 50 or as a 24-bit BMP.
    void WritePicture(const QString& fileName, bool jpeg);
    // The question asked on closing while the picture is modified, with Save As on Yes; false when the
    // chosen save failed, so that the changes are not dropped with the window.
    bool AskToSaveChanges();
    void CreateMenus();
    // Runs routine(tag) on the picture with the progress bar shown, then marks the picture modified.
    template <class Routine>
    void ApplyRoutine(QObject* Sender, Routine routine);
    void ShowAdjustDialog(QGroupBox* TForm2::*shown, const QString& caption);
};

// A plug-in file name "Caption_Export.rest" split at its first "_" and first "."; both parts empty when the
// name does not follow that form. The export part is as written, not yet trimmed.
struct TPlugInName {
    QString caption;
    QString exportName;
};
TPlugInName SplitPlugInName(const QString& fileName);
// Removes leading and trailing blanks and control characters.
QString TrimControls(const QString& text);

// The one main window of the program.
extern TForm1* Form1;

inline constexpr const char* kTintworkTitle = "Tintwork 1.0";
