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
#include "PageProducer.h"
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
    QWidget* ToolBar1 = nullptr;
    QToolButton* ToolButtonFoldeTree = nullptr;
    QToolButton* ToolButtonFileArea = nullptr;
    QToolButton* ToolButtonPreArea = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    platform::TStatusBar* StatusBar1 = nullptr;
    QWidget* ScrollBox1 = nullptr;
    platform::TShellTreeView* ShellTreeView1 = nullptr;
    platform::TSplitter* Splitter2 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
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
    void MenuCreateHTMLAlbumClick();
    void PageProducer1HTMLTag(platform::TTag tag, const QString& tagString, const QStringList& tagParams,
                              QString& replaceText);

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
