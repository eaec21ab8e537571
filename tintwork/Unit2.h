#pragma once
// Tintwork's adjustment dialog: RGB offsets, brightness or saturation, with the picture before and after the
// change side by side as 180-pixel thumbnails; OK applies the change to the main window's picture.
#include "Image.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

class TForm1;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    // main: the window whose picture, progress bar and Modified the OK buttons use.
    explicit TForm2(TForm1& main, QWidget* parent = nullptr);

    // Controls, named as the form designer named them.
    QGroupBox* GroupBox1;
    QFrame* Panel1;
    platform::TImage* ImageBeforeChange;
    QFrame* Panel2;
    platform::TImage* ImageAfterChange;
    QLabel* Label2;
    QLabel* Label3;

    QGroupBox* GroupBoxRGBChange;
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* LabelRedValue;
    QLabel* LabelGreenValue;
    QLabel* LabelBlueValue;
    QSlider* TrackBarRed;
    QSlider* TrackBarGreen;
    QSlider* TrackBarBlue;
    QPushButton* ButtonOKRGBChange;
    QPushButton* ButtonCancel;

    QGroupBox* GroupBoxBrightnessChange;
    QLabel* Label6;
    QLabel* LabelBrightnessChange;
    QSlider* TrackBarBrightnessChange;
    QPushButton* ButtonOKBrightnessChange;
    QPushButton* Button3;

    QGroupBox* GroupBoxSaturationChange;
    QLabel* Label7;
    QLabel* Label9;
    QSlider* TrackBarSaturationChange;
    QPushButton* ButtonOkSaturation;
    QPushButton* Button2;

    // Builds the before and after thumbnails from picture; an empty picture leaves both as they were.
    void PreparePreview(const platform::TBitmap& picture);
    // Shows the dialog modally; returns when OK or cancel closed it.
    int ShowModal() { return exec(); }

    // Handlers.
    void FormShow();
    void TrackBarRGBChange();
    void TrackBarBrightnessChangeChange();
    void TrackBarSaturationChangeChange();
    void ButtonOKRGBChangeClick();
    void ButtonOKBrightnessChangeClick();
    void ButtonOkSaturationClick();
    void ButtonCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    // Runs an in-place routine on the main window's picture with its progress bar, then closes the dialog
    // and marks the picture modified.
    template <class Routine>
    void Apply(Routine routine);

    TForm1& main_;
};

// The one adjustment dialog of the program, made after the main window.
extern TForm2* Form2;
