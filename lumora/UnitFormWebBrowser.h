#pragma once
// Lumora's own web-browser window, which shows text files, web pages, highlighted sources and the read-me
// page: an address box whose drop-down list collects the addresses opened through it, a visit list with Back
// and Forward, Stop, Refresh, and a status bar with the address being opened.
#include "Forms.h"
#include "ImageList.h"
#include "Menus.h"
#include "StatusBar.h"
#include "ToolButton.h"
#include "WebBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QStringList>

class TFormWebBrowser : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormWebBrowser(QWidget* parent = nullptr);
    ~TFormWebBrowser() override;

    // The private message the window posts to itself to open its start page once the message loop runs.
    static constexpr int WM_LOADREADME = 0x1400;

    QWidget* CoolBar1 = nullptr;
    QWidget* ToolBar1 = nullptr;
    platform::TToolButton* BackBtn = nullptr;
    platform::TToolButton* ForwardBtn = nullptr;
    platform::TToolButton* StopBtn = nullptr;
    platform::TToolButton* RefreshBtn = nullptr;
    QComboBox* URLs = nullptr;
    platform::TWebBrowser* WebBrowser1 = nullptr;
    platform::TStatusBar* StatusBar1 = nullptr;
    platform::TImageList* NavigatorImages = nullptr;
    platform::TImageList* NavigatorHotImages = nullptr;
    QAction* BackAction = nullptr;
    QAction* ForwardAction = nullptr;
    QAction* StopAction = nullptr;
    QAction* RefreshAction = nullptr;

    QMenuBar* MainMenu1 = nullptr;
    platform::TMenuItem* Exit1 = nullptr;
    platform::TMenuItem* Toolbar3 = nullptr;
    platform::TMenuItem* Statusbar2 = nullptr;
    platform::TMenuItem* Stop1 = nullptr;
    platform::TMenuItem* Refresh1 = nullptr;
    platform::TMenuItem* Back1 = nullptr;
    platform::TMenuItem* Forward1 = nullptr;
    platform::TMenuItem* About1 = nullptr;

    // Navigates to the text of the address box.
    void OpenAddress();

    int VisitPos() const { return FVisitPos; }
    const QStringList& Visited() const { return FVisited; }
    // The addresses of the address box's drop-down list, top first.
    QStringList TypedAddresses() const;

    // Handlers.
    void FormCreate();
    void HandleLoadReadme();
    void URLsKeyDown(int key);
    void URLsClick();
    void RefreshClick();
    void StopClick();
    void BackClick();
    void ForwardClick();
    void BackActionUpdate();
    void ForwardActionUpdate();
    // Answers whether the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void Toolbar3Click();
    void Statusbar2Click();
    void Exit1Click();
    void About1Click() {}
    void WebBrowser1BeforeNavigate2(const QString& address);
    void WebBrowser1DownloadBegin();
    void WebBrowser1DownloadComplete() {}

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateImages();
    void CreateControls();
    void CreateMenus();
    // Runs the actions' update rules and gives their enabled state to the buttons and menu items.
    void UpdateActions();
    void Execute(QAction* action);

    int FVisitPos = -1;
    QStringList FVisited;
    bool FTypedAddress = false;
};

extern TFormWebBrowser* FormWebBrowser;
