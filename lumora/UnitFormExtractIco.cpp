/*
 * Lists the icons held in a file as tiles and saves the selected tile as an icon file. LoadIcons
 * reads the file into a byte buffer that is kept between calls. It draws each icon on a white tile
 * and adds tile i to the image list together with a list item captioned "i" that uses image i, so
 * an item's row and its image index stay equal. A right press on the list lets the view select
 * first and then opens the popup, whose Save As command reads the tile back by the selected row.
 * Hiding the window drops the buffer.
 */
#include "UnitFormExtractIco.h"

#include "AlignLayout.h"
#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "Graphics.h"
#include "Icons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <new>

using namespace platform;

TFormExtractIco* FormExtractIco = nullptr;

TFormExtractIco::TFormExtractIco(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FormExtractIco"));
    SetCaption(QStringLiteral("取出应用程序的图标"));
    resize(544, 375);

    ImageList1 = new TImageList(32, 32, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->SetLargeImages(ImageList1);
    // The filter watches the viewport because that is where the list view receives its mouse
    // input, so the popup can follow the view's own selection.
    ListView1->viewport()->installEventFilter(this);
    Layout().AddControl(ListView1, TAlign::alClient);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopMenuSaveAs = new TMenuItem(QStringLiteral("另存为"), PopupMenu1);
    PopMenuSaveAs->setObjectName(QStringLiteral("PopMenuSaveAs"));
    PopupMenu1->addAction(PopMenuSaveAs);
    Connect(PopMenuSaveAs, &TMenuItem::Click, this, [this] { PopMenuSaveAsClick(); });

    SaveDialog1.Filter = QStringLiteral("图标文件(*.ico)|*.ico");
    Layout().Realign();
}

// Both lists are cleared and refilled. For a file with no icons they end empty, and the bar is
// shown and hidden again. A bad_alloc empties the lists and the buffer and is raised again as
// OutOfMemory.
void TFormExtractIco::LoadIcons(const QString& FileName, TProgressSink& Bar) {
    try {
        const TIconFile file(FileName, fileBytes_);
        const int n = file.Count();
        const TListViewUpdate update(*ListView1);
        ListView1->Clear();
        ImageList1->Clear();
        TBitmap work(kIconSize, kIconSize);
        Bar.SetVisible(true);
        Bar.SetMax(n);
        // The bar runs from 0 to n - 1, so with 5 icons it stops at 4 against a maximum of 5 just
        // before it is hidden.
        for (int i = 0; i < n; ++i) {
            const TIcon icon = file.Icon(i);
            // The same bitmap serves every icon, so it is painted white each pass; otherwise the
            // previous icon would show through a transparent one.
            work.Canvas().Brush.Color = clWhite;
            work.Canvas().FillRect(QRect(0, 0, kIconSize, kIconSize));
            DrawIcon(work, 0, 0, icon);
            ImageList1->Add(work);
            ListView1->AddItem(QString::number(i), i);
            Bar.SetPosition(i);
        }
        Bar.SetVisible(false);
    } catch (const std::bad_alloc&) {
        // A file with more icons than memory: what was loaded goes, so that the error box has room to show.
        ListView1->Clear();
        ImageList1->Clear();
        fileBytes_.clear();
        Bar.SetVisible(false);
        throw OutOfMemory();
    }
}

bool TFormExtractIco::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The view selects the item under the pointer first, as the list view does before its mouse-down event.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The filter is taken off for the resend so the press does not come back into this filter
        // again, and it is put back once the view has handled it.
        ListView1->viewport()->removeEventFilter(this);
        QCoreApplication::sendEvent(ListView1->viewport(), event);
        ListView1->viewport()->installEventFilter(this);
        const QPoint at = mouse->position().toPoint();
        Guarded([&] { ListView1MouseDown(mouse->button(), at.x(), at.y()); });
        // The press has already been delivered by hand, so it is consumed here to keep the view
        // from getting it twice.
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFormExtractIco::hideEvent(QHideEvent* event) {
    // Kept for the next file only while the window is open: a closed one holds no file's bytes.
    fileBytes_.clear();
    TForm::hideEvent(event);
}

void TFormExtractIco::ListView1MouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::RightButton || ListView1->selectedItems().isEmpty()) return;
    PopupMenu1->popup(ListView1->viewport()->mapToGlobal(QPoint(x, y)));
}

void TFormExtractIco::PopMenuSaveAsClick() {
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) return;
    // The tile as drawn: white wherever the icon is transparent.
    TBitmap icon;
    // The tile is taken before the dialog opens, while the selection still names it.
    icon.AssignImage(ImageList1->Pixmap(ListView1->row(selected.first())).toImage());
    if (!SaveDialog1.Execute()) return;
    QString target = SaveDialog1.FileName;
    // Any other extension gets ".ico" added to it, so "a.png" becomes "a.png.ico".
    if (LowerExtension(target) != QStringLiteral(".ico")) target += QStringLiteral(".ico");
    // An existing file is replaced only after Yes; No or closing the box leaves it untouched.
    if (QFileInfo::exists(target) &&
        MessageDlg(QStringLiteral("文件：") + target + QStringLiteral("已经存在，是否覆盖？"), TMsgDlgType::mtInformation,
                   mbYes | mbNo) != mrYes)
        return;
    SaveIconToFile(icon, target);
}
