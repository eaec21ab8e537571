#pragma once
// The window settings that every page of LumoraSetup and the Uninstall window share: centred, no border
// icons, button-face background, the small dialog font and the same window icon; and the pictures they show.
#include "Forms.h"

#include <QPixmap>

class QGroupBox;
class QLabel;

class QLabel;

namespace install {

class TSetupPage : public platform::TForm {
    Q_OBJECT
public:
    // fontPixels is the font height in pixels (the form's negative font height).
    TSetupPage(const QString& name, const QString& caption, int width, int height, int fontPixels = 11,
               QWidget* parent = nullptr);

    // Shows the page modal to the application, above the page that showed it. It returns at once: the page's
    // buttons do the rest, and nothing ever waits for a modal result.
    void ShowModal();

protected:
    void showEvent(QShowEvent* event) override;
};

// The product logo and the window icon (32 x 32), and the green check mark (20 x 20).
QPixmap ProductLogo();
QPixmap CheckMark();

// A picture control at place showing pixmap at its top left.
QLabel* MakePicture(QWidget* parent, const char* name, const QPixmap& pixmap, int left, int top, int width, int height);
// A label at place with caption followed by blanks, sized to its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int blanks, int left, int top);
// Sets a control's font height in pixels (optionally bold) and keeps the Chinese fallback.
void SetFontPixels(QWidget* control, int pixels, bool bold = false);
// The header label's 3D-light background.
void SetLightBackground(QWidget* control);

// The first page's frame of both programs: the outer group box and, inside it, the header with the logo, the
// title and the version line.
struct TProductHeader {
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
};
TProductHeader MakeProductHeader(QWidget* page, const QString& frameCaption, const QString& title);

}  // namespace install
