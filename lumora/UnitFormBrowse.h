#pragma once
// Lumora's main window in browse mode: folder tree with path box, thumbnails, preview, the folder's other
// files, and a status bar with a progress bar.
#include "AlignLayout.h"
#include "Forms.h"
#include "Graphics.h"
#include "Image.h"
#include "ImageFileList.h"
#include "ImageList.h"
#include "Jpeg.h"
#include "ListView.h"
#include "Menus.h"
#include "PageProducer.h"
#include "ShellTreeView.h"
#include "StatusBar.h"
#include "ToolButton.h"

#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <memory>


class TFormBrowse : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormBrowse(QWidget* parent = nullptr);
    ~TFormBrowse() override;

    // Controls, named as the form designer named them.
    QWidget* ToolBar1 = nullptr;
    platform::TToolButton* ToolButtonFoldeTree = nullptr;
    platform::TToolButton* ToolButtonFileArea = nullptr;
    platform::TToolButton* ToolButtonPreArea = nullptr;
    platform::TToolButton* ToolButton4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    platform::TStatusBar* StatusBar1 = nullptr;
    QWidget* ScrollBox1 = nullptr;
    platform::TShellTreeView* ShellTreeView1 = nullptr;
    platform::TSplitter* Splitter2 = nullptr;
    QFrame* Panel1 = nullptr;
    platform::TImage* Image1 = nullptr;
    platform::TSplitter* Splitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    platform::TListView* ListView1 = nullptr;
    platform::TSplitter* Splitter3 = nullptr;
    platform::TListView* ListView2 = nullptr;
    platform::TImageList* ImageList1 = nullptr;
    platform::TImageList* ImageList2 = nullptr;
    platform::TImageList* ImageList3 = nullptr;
    platform::TPageProducer PageProducer1;

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    platform::TMenuItem* MenuReturnViewMode = nullptr;
    platform::TMenuItem* Exit1 = nullptr;
    platform::TMenuItem* MenuFolderTree = nullptr;
    platform::TMenuItem* MenuPreviewArea = nullptr;
    platform::TMenuItem* MenuFileArea = nullptr;
    platform::TMenuItem* MenuCreateHTMLAlbum = nullptr;
    platform::TMenuItem* MenuTintwork = nullptr;
    platform::TMenuItem* MenuHtmlParser = nullptr;
    platform::TMenuItem* MenuXmlParser = nullptr;
    platform::TMenuItem* N12 = nullptr;
    platform::TMenuItem* N3 = nullptr;
    platform::TMenuItem* About1 = nullptr;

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
    void MenuPlugInsClick();
    void MenuTintworkClick();
    void About1Click();
    void ToolButton4Click();
    void N3Click();
    void N12Click();
    // The thumbnail that is selected becomes the current picture and shows in the preview.
    void ListView1SelectItem();
    // Loads Name (a path, or a picture name of the open album) into the preview and fits it into the pane.
    void ShowPreview(const QString& Name);
    // Hands the current picture over to the view window, which takes the screen while this window hides.
    void ListView1DblClick();
    void ListView1KeyDown(int key);
    void MenuReturnViewModeClick() { ListView1DblClick(); }
    void File1Click();
    void MenuCreateHTMLAlbumClick();
    void PageProducer1HTMLTag(platform::TTag tag, const QString& tagString, const QStringList& tagParams,
                              QString& replaceText);

    // The other-files commands and the highlighter choice.
    void ListView2DblClick();
    void MenuHtmlParserClick();
    void MenuXmlParserClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void CreateIcons();
    void ConnectOtherFilesCommands();
    void HighlightPascalSource(const QString& path);
    void OpenAlbum(const QString& path);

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

// The folder that a folder entry's path P of the other-files list opens: the parent of the listed folder for
// its ".." entry, "/" when that is the root, and an empty string (nothing to open) for a "." entry.
QString FolderEntryTarget(const QString& P);

// Shows address in the web-browser window: maximized, the page focused.
void ShowInWebBrowser(const QString& address);
