/*
 * Builds the adjustment dialog's controls in code and wires them to the preview and apply
 * handlers. The dialog has a preview group with before and after thumbnails, and three same-sized
 * option groups stacked in one place, of which only the RGB group starts visible. PreparePreview
 * fills both thumbnails before the dialog is shown. Each track bar move rewrites the
 * after-thumbnail from the before-thumbnail through the preview routines. An OK button runs the
 * full routine on the main window's picture through Apply, which closes the dialog and sets the
 * main window's Modified; every cancel button only closes.
 */
#include "Unit2.h"

#include "Application.h"
#include "Unit1.h"
#include "Unit3.h"

#include <QShowEvent>

using namespace platform;

TForm2* Form2 = nullptr;

namespace {

// The thumbnail's longer side, matching the 180 x 180 panels that frame it.
constexpr int kThumbnailSide = 180;

// A value label: positive positions carry their sign.
QString SignedValue(int position) {
    // For example, 5 gives "+5", while -5 and 0 give "-5" and "0".
    return position > 0 ? QStringLiteral("+%1").arg(position) : QString::number(position);
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    // Sizes the label to its initial text; the value labels are widened afterwards.
    label->adjustSize();
    return label;
}

// A horizontal track bar with a tick every 10 positions below it; it signals only real position changes.
QSlider* MakeTrackBar(const QString& name, QWidget* parent, const QRect& geometry, int min, int max, int position) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setGeometry(geometry);
    bar->setRange(min, max);
    // The range is set before the position: QSlider's default range would clamp a negative start
    // to its minimum.
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(10);
    bar->setSingleStep(1);
    // Clicking the groove or pressing Page Up or Page Down moves the bar two positions.
    bar->setPageStep(2);
    return bar;
}

// No button of the dialog is a default button: Enter never applies a change by itself.
QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent, int left, int top) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 75, 25);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QGroupBox* MakeGroupBox(const QString& name, const QString& title, QWidget* parent, const QRect& geometry) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QFrame* MakePanel(const QString& name, QWidget* parent, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(geometry);
    return panel;
}

}  // namespace

TForm2::TForm2(TForm1& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      main_(main) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    // The window is modal, and ShowModal also runs its own event loop through exec.
    setModal(true);
    CreateControls();
    // 446 x 464 leaves room for the 425-wide groups at x = 8 and the option groups ending near y =
    // 425.
    setFixedSize(446, 464);
    move(231, 13);

    // All three RGB bars share one handler, which reads every bar, so moving any one recomputes
    // the preview from all three offsets.
    for (QSlider* bar : {TrackBarRed, TrackBarGreen, TrackBarBlue})
        Connect(bar, &QSlider::valueChanged, this, [this] { TrackBarRGBChange(); });
    Connect(TrackBarBrightnessChange, &QSlider::valueChanged, this, [this] { TrackBarBrightnessChangeChange(); });
    Connect(TrackBarSaturationChange, &QSlider::valueChanged, this, [this] { TrackBarSaturationChangeChange(); });
    Connect(ButtonOKRGBChange, &QPushButton::clicked, this, [this] { ButtonOKRGBChangeClick(); });
    Connect(ButtonOKBrightnessChange, &QPushButton::clicked, this, [this] { ButtonOKBrightnessChangeClick(); });
    Connect(ButtonOkSaturation, &QPushButton::clicked, this, [this] { ButtonOkSaturationClick(); });
    // There is one cancel button per option group, and all three only close the dialog.
    for (QPushButton* cancel : {ButtonCancel, Button3, Button2})
        Connect(cancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
}

void TForm2::CreateControls() {
    GroupBox1 = MakeGroupBox(QStringLiteral("GroupBox1"), QString(), this, QRect(8, 8, 425, 238));
    Panel1 = MakePanel(QStringLiteral("Panel1"), GroupBox1, QRect(12, 16, 180, 180));
    ImageBeforeChange = new TImage(Panel1);
    ImageBeforeChange->setObjectName(QStringLiteral("ImageBeforeChange"));
    // A zero size until PreparePreview centres the image on its thumbnail.
    ImageBeforeChange->setGeometry(0, 0, 0, 0);
    Panel2 = MakePanel(QStringLiteral("Panel2"), GroupBox1, QRect(232, 16, 180, 180));
    ImageAfterChange = new TImage(Panel2);
    ImageAfterChange->setObjectName(QStringLiteral("ImageAfterChange"));
    ImageAfterChange->setGeometry(0, 0, 0, 0);
    Label2 = MakeLabel(QStringLiteral("Label2"), QStringLiteral("调整前"), GroupBox1, 80, 208);
    Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("调整后"), GroupBox1, 305, 208);

    // The three option groups share a place and size (the saturation group is one pixel higher).
    // Whichever is not hidden is the command the dialog offers.
    GroupBoxRGBChange =
        MakeGroupBox(QStringLiteral("GroupBoxRGBChange"), QStringLiteral("RGB调整："), this, QRect(8, 248, 425, 177));
    Label1 = MakeLabel(QStringLiteral("Label1"), QStringLiteral("红："), GroupBoxRGBChange, 48, 30);
    Label4 = MakeLabel(QStringLiteral("Label4"), QStringLiteral("绿："), GroupBoxRGBChange, 48, 65);
    Label5 = MakeLabel(QStringLiteral("Label5"), QStringLiteral("蓝："), GroupBoxRGBChange, 48, 99);
    LabelRedValue = MakeLabel(QStringLiteral("LabelRedValue"), QStringLiteral("0"), GroupBoxRGBChange, 100, 30);
    LabelGreenValue = MakeLabel(QStringLiteral("LabelGreenValue"), QStringLiteral("0"), GroupBoxRGBChange, 100, 65);
    LabelBlueValue = MakeLabel(QStringLiteral("LabelBlueValue"), QStringLiteral("0"), GroupBoxRGBChange, 100, 100);
    TrackBarRed = MakeTrackBar(QStringLiteral("TrackBarRed"), GroupBoxRGBChange, QRect(128, 24, 281, 33), -255, 255, 0);
    TrackBarGreen =
        MakeTrackBar(QStringLiteral("TrackBarGreen"), GroupBoxRGBChange, QRect(128, 60, 281, 25), -255, 255, 0);
    TrackBarBlue = MakeTrackBar(QStringLiteral("TrackBarBlue"), GroupBoxRGBChange, QRect(128, 96, 281, 33), -255, 255, 0);
    ButtonOKRGBChange = MakeButton(QStringLiteral("ButtonOKRGBChange"), QStringLiteral("确定"), GroupBoxRGBChange, 200, 144);
    ButtonCancel = MakeButton(QStringLiteral("ButtonCancel"), QStringLiteral("取消"), GroupBoxRGBChange, 320, 144);

    GroupBoxBrightnessChange = MakeGroupBox(QStringLiteral("GroupBoxBrightnessChange"), QStringLiteral("亮度调整："),
                                            this, QRect(8, 248, 425, 177));
    GroupBoxBrightnessChange->hide();
    Label6 = MakeLabel(QStringLiteral("Label6"), QStringLiteral("亮度："), GroupBoxBrightnessChange, 43, 72);
    LabelBrightnessChange = MakeLabel(QStringLiteral("LabelBrightnessChange"), QString(), GroupBoxBrightnessChange, 89, 72);
    // The label starts empty, and adjustSize on empty text leaves almost no width, so it gets room
    // for "-255".
    LabelBrightnessChange->resize(40, LabelBrightnessChange->height());
    TrackBarBrightnessChange = MakeTrackBar(QStringLiteral("TrackBarBrightnessChange"), GroupBoxBrightnessChange,
                                            QRect(128, 64, 281, 33), -255, 255, 0);
    ButtonOKBrightnessChange = MakeButton(QStringLiteral("ButtonOKBrightnessChange"), QStringLiteral("确定"),
                                          GroupBoxBrightnessChange, 200, 144);
    Button3 = MakeButton(QStringLiteral("Button3"), QStringLiteral("取消"), GroupBoxBrightnessChange, 320, 144);

    GroupBoxSaturationChange = MakeGroupBox(QStringLiteral("GroupBoxSaturationChange"), QStringLiteral("饱和度调整："),
                                            this, QRect(8, 247, 425, 177));
    GroupBoxSaturationChange->hide();
    Label7 = MakeLabel(QStringLiteral("Label7"), QStringLiteral("饱和度："), GroupBoxSaturationChange, 19, 72);
    Label9 = MakeLabel(QStringLiteral("Label9"), QStringLiteral("255"), GroupBoxSaturationChange, 80, 72);
    // Saturation runs from 0 to 510 and starts at 255, which Label9's initial "255" matches.
    TrackBarSaturationChange = MakeTrackBar(QStringLiteral("TrackBarSaturationChange"), GroupBoxSaturationChange,
                                            QRect(128, 64, 281, 33), 0, 510, 255);
    ButtonOkSaturation =
        MakeButton(QStringLiteral("ButtonOkSaturation"), QStringLiteral("确定"), GroupBoxSaturationChange, 200, 144);
    Button2 = MakeButton(QStringLiteral("Button2"), QStringLiteral("取消"), GroupBoxSaturationChange, 320, 144);

    // Value labels grow with their text ("-255", "+255") without clipping.
    for (QLabel* value : {LabelRedValue, LabelGreenValue, LabelBlueValue, Label9})
        value->resize(28, value->height());
}

// Example: a 400 x 300 picture is wider than tall, so the thumbnail is 180 x (180 * 300 / 400) =
// 180 x 135. It is placed at ((180 - 180) / 2, (180 - 135) / 2) = (0, 22) in each panel.
void TForm2::PreparePreview(const TBitmap& picture) {
    if (picture.Height() == 0 || picture.Width() == 0) return;
    TBitmap copy(picture);
    // The preview routines read 3 bytes per pixel, so the copy is converted to 24 bits and the
    // main picture keeps its own format.
    copy.SetPixelFormat(TPixelFormat::pf24bit);
    TBitmap thumbnail;
    // Smaller pictures are enlarged the same way; the products fit in 64 bits for any bitmap we hold.
    if (copy.Height() >= copy.Width())
        thumbnail.SetSize(int(std::int64_t(kThumbnailSide) * copy.Width() / copy.Height()), kThumbnailSide);
    else
        thumbnail.SetSize(kThumbnailSide, int(std::int64_t(kThumbnailSide) * copy.Height() / copy.Width()));
    // Scales the whole copy into the thumbnail, shrinking or enlarging it.
    thumbnail.Canvas().StretchDraw(0, 0, thumbnail.Width(), thumbnail.Height(), copy);

    const int w = thumbnail.Width();
    const int h = thumbnail.Height();
    // Each image holds its own pixels, so writing the after-image never reaches the before-image.
    ImageBeforeChange->SetPicture(thumbnail);
    ImageAfterChange->SetPicture(thumbnail);
    ImageBeforeChange->setGeometry((Panel1->width() - w) / 2, (Panel1->height() - h) / 2, w, h);
    ImageAfterChange->setGeometry((Panel2->width() - w) / 2, (Panel2->height() - h) / 2, w, h);
}

// Only shows requested by the program reset the bars. Spontaneous shows come from the window
// system, for example when a minimised window is restored, and they keep the settings.
void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// setValue signals only a real change. A bar already at its start position leaves its label and
// the after-thumbnail as they are, so the brightness label stays empty until its bar first moves.
// A bar moved back triggers one preview at the neutral value, which copies the before-thumbnail
// unchanged.
void TForm2::FormShow() {
    TrackBarRed->setValue(0);
    TrackBarGreen->setValue(0);
    TrackBarBlue->setValue(0);
    TrackBarBrightnessChange->setValue(0);
    TrackBarSaturationChange->setValue(255);
}

void TForm2::TrackBarRGBChange() {
    const int r = TrackBarRed->value();
    const int g = TrackBarGreen->value();
    const int b = TrackBarBlue->value();
    LabelRedValue->setText(SignedValue(r));
    LabelGreenValue->setText(SignedValue(g));
    LabelBlueValue->setText(SignedValue(b));
    // The after-thumbnail is always computed afresh from the before-thumbnail, so successive moves
    // do not pile up.
    RGBChangePreview(ImageBeforeChange->Picture(), ImageAfterChange->Picture(), r, g, b);
    // The pixels were rewritten in place, so the image is repainted to show them.
    ImageAfterChange->Repaint();
}

void TForm2::TrackBarBrightnessChangeChange() {
    const int position = TrackBarBrightnessChange->value();
    LabelBrightnessChange->setText(SignedValue(position));
    BrightnessChangePreview(ImageBeforeChange->Picture(), ImageAfterChange->Picture(), position);
    ImageAfterChange->Repaint();
}

void TForm2::TrackBarSaturationChangeChange() {
    const int position = TrackBarSaturationChange->value();
    // No sign here, because the range 0..510 has no negative positions.
    Label9->setText(QString::number(position));
    SaturationChangePreview(ImageBeforeChange->Picture(), ImageAfterChange->Picture(), position);
    ImageAfterChange->Repaint();
}

template <class Routine>
void TForm2::Apply(Routine routine) {
    // The main window's progress bar must exist by now, because it is dereferenced without a
    // check.
    TProgressBar& bar = *main_.ProgressBar;
    bar.SetPosition(0);
    bar.SetVisible(true);
    // The routine works in place on the main picture and advances the bar itself.
    routine(main_.Picture(), bar);
    bar.SetVisible(false);
    // Closing ends the exec in ShowModal. The main window is marked modified afterwards and is
    // repainted with the new pixels.
    close();
    main_.Modified = true;
    main_.Image1->Repaint();
    main_.repaint();
}

void TForm2::ButtonOKRGBChangeClick() {
    const int r = TrackBarRed->value();
    const int g = TrackBarGreen->value();
    const int b = TrackBarBlue->value();
    // Capturing by reference is enough here, since Apply runs the routine before it returns.
    Apply([&](TBitmap& picture, TProgressBar& bar) { RGBChange(picture, r, g, b, bar); });
}

void TForm2::ButtonOKBrightnessChangeClick() {
    const int position = TrackBarBrightnessChange->value();
    Apply([&](TBitmap& picture, TProgressBar& bar) { BrightnessChange(picture, position, bar); });
}

void TForm2::ButtonOkSaturationClick() {
    const int position = TrackBarSaturationChange->value();
    Apply([&](TBitmap& picture, TProgressBar& bar) { SaturationChange(picture, position, bar); });
}

// Cancel leaves the main picture and its Modified flag untouched; only the thumbnails were ever
// changed.
void TForm2::ButtonCancelClick() { close(); }
