#pragma once
// Tintwork's main window: the picture named on the command line, fitted into a grey scroll box, with a
// status bar whose progress bar the pixel routines advance.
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
    QMenu* N10;
    platform::TMenuItem* MenuEditCancel;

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

    // Handlers.
    void FormCreate(const QStringList& arguments);
    void MenuEditCancelClick();

private:
    void CreateControls();
    void CreateMenus();
};

// The one main window of the program.
extern TForm1* Form1;

inline constexpr const char* kTintworkTitle = "Tintwork 1.0";
