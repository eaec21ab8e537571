#pragma once
// The icon extractor: shows the icons of a program or library as 32 x 32 tiles and saves a chosen one as an
// ".ico" file.
#include "Dialogs.h"
#include "Forms.h"
#include "ImageList.h"
#include "ListView.h"
#include "Menus.h"
#include "Progress.h"

#include <QByteArray>
#include <QMenu>

class TFormExtractIco : public platform::TForm {
    Q_OBJECT
public:
    explicit TFormExtractIco(QWidget* parent = nullptr);

    platform::TListView* ListView1 = nullptr;
    platform::TImageList* ImageList1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::TMenuItem* PopMenuSaveAs = nullptr;
    platform::TSaveDialog SaveDialog1;

    // Replaces the list with the icons of FileName; Bar is lent by the caller.
    void LoadIcons(const QString& FileName, platform::TProgressSink& Bar);

    // Handlers.
    void ListView1MouseDown(Qt::MouseButton button, int x, int y);
    void PopMenuSaveAsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The last file listed, its memory read into again by the next: fresh memory for a large file would have
    // the system map and clear each of its pages again at every listing.
    QByteArray fileBytes_;
};

extern TFormExtractIco* FormExtractIco;
