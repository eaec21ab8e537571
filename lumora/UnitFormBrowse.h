#pragma once
// Lumora's main window in browse mode: folder tree with path box, thumbnails, preview, the folder's other
// files, and a status bar with a progress bar.
#include "AlignLayout.h"
#include "Forms.h"
#include "Graphics.h"
#include "ImageFileList.h"
#include "ImageList.h"
#include "Jpeg.h"
#include "ListView.h"
#include "Menus.h"
#include "ShellTreeView.h"
#include "StatusBar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <memory>


class TFormBrowse : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormBrowse(QWidget* parent = nullptr);
    ~TFormBrowse() override;

    // Controls, named as the form designer named them.
    QWidget* ToolBar1;
    QToolButton* ToolButtonFoldeTree;
    QToolButton* ToolButtonFileArea;
    QToolButton* ToolButtonPreArea;
    QToolButton* ToolButton4;
    QLineEdit* Edit1;
    platform::TStatusBar* StatusBar1;
    QWidget* ScrollBox1;
    platform::TShellTreeView* ShellTreeView1;
    platform::TSplitter* Splitter2;
    QFrame* Panel1;
    QLabel* Image1;
    platform::TSplitter* Splitter1;
    QWidget* Panel2;
    platform::TListView* ListView1;
    platform::TSplitter* Splitter3;
    platform::TListView* ListView2;
    platform::TImageList* ImageList1;
    platform::TImageList* ImageList2;
    platform::TImageList* ImageList3;

    QMenuBar* MainMenu1;
    platform::TMenuItem* MenuReturnViewMode;
    platform::TMenuItem* Exit1;
    platform::TMenuItem* MenuFolderTree;
    platform::TMenuItem* MenuPreviewArea;
    platform::TMenuItem* MenuFileArea;
    platform::TMenuItem* MenuCreateHTMLAlbum;
    platform::TMenuItem* MenuTintwork;
    platform::TMenuItem* MenuHtmlParser;
    platform::TMenuItem* MenuXmlParser;
    platform::TMenuItem* N12;
    platform::TMenuItem* N3;
    platform::TMenuItem* About1;

    // The thumbnails show an album, not a folder.
    bool SSPMode = false;
    // Inside the status bar; lent to the long operations of other windows.
    platform::TProgressBar* ProgressBar = nullptr;

    void OpenFolder(QString path);
    void BuildThumbnails();
    bool Ready() const { return FReady; }

    // Handlers.
    void FormCreate();
    void FormResize();
    void ShellTreeView1Change();
    bool ShellTreeView1KeyDown(int key);
    void Edit1KeyDown(int key);
    void ListView1Resize();
    void MenuFolderTreeClick();
    void MenuPreviewAreaClick();
    void MenuFileAreaClick();
    void ToolButtonFoldeTreeClick() { MenuFolderTreeClick(); }
    void ToolButtonPreAreaClick() { MenuPreviewAreaClick(); }
    void ToolButtonFileAreaClick() { MenuFileAreaClick(); }
    void Exit1Click();
    void About1Click();
    void ToolButton4Click();
    void N3Click();
    void N12Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void CreateIcons();

    std::unique_ptr<platform::TBitmap> FDecodedBitmap;
    std::unique_ptr<platform::TBitmap> FThumbTile;
    std::unique_ptr<platform::TBitmap> FPreviewBitmap;
    std::unique_ptr<platform::TJPEGImage> FThumbJpeg;
    std::unique_ptr<TImageFileList> FImageFileList;
    std::unique_ptr<QStringList> FOtherFileList;
    // False until the window is created and while thumbnails are being built.
    bool FReady = false;
    int FAlbumPage = 0;
    QString FAlbumFolder;
};

// The browse window and the lists it owns; ProgramDir is Lumora's folder with a trailing "/".
extern TFormBrowse* FormBrowse;
extern TImageFileList* ImageFileList;
extern QStringList* OtherFileList;
extern QString ProgramDir;

// Panel 0's text for a folder of count pictures.
QString PictureCountText(int count);
