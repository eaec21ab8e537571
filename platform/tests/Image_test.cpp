#include "Graphics.h"
#include "Image.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A 2 x 2 picture: red, green / blue, white.
TBitmap Quad() {
    TBitmap b(2, 2);
    b.Canvas().SetPixel(0, 0, clRed);
    b.Canvas().SetPixel(1, 0, clLime);
    b.Canvas().SetPixel(0, 1, clBlue);
    b.Canvas().SetPixel(1, 1, clWhite);
    return b;
}

TColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

}  // namespace

TEST(Image, AutoSizeTakesThePicturesSizeWhenAPictureIsGiven) {
    TImage image;
    image.resize(50, 40);
    image.SetPicture(Quad());
    EXPECT_EQ(image.size(), QSize(50, 40));
    image.SetAutoSize(true);
    EXPECT_EQ(image.size(), QSize(2, 2));
    TBitmap wide(30, 5);
    image.SetPicture(wide);
    EXPECT_EQ(image.size(), QSize(30, 5));
}

TEST(Image, StretchScalesIntoTheWholeControlWithNearestPixels) {
    TImage image;
    image.SetPicture(Quad());
    image.resize(4, 6);
    image.SetStretch(true);
    const QImage shown = image.grab().toImage();
    EXPECT_EQ(At(shown, 0, 0), clRed);
    EXPECT_EQ(At(shown, 3, 2), clLime);
    EXPECT_EQ(At(shown, 1, 3), clBlue);
    EXPECT_EQ(At(shown, 3, 5), clWhite);

    // Without Stretch the picture sits at the top left at its own size.
    image.SetStretch(false);
    const QImage plain = image.grab().toImage();
    EXPECT_EQ(At(plain, 1, 0), clLime);
    EXPECT_EQ(At(plain, 0, 1), clBlue);
}

TEST(Image, PixelsChangedInPlaceShowAtTheNextPaint) {
    TImage image;
    image.SetPicture(Quad());
    image.resize(20, 20);
    image.SetStretch(true);
    EXPECT_EQ(At(image.grab().toImage(), 0, 0), clRed);
    image.Picture().Canvas().SetPixel(0, 0, clBlack);
    EXPECT_EQ(At(image.grab().toImage(), 0, 0), clBlack);
    // A copy handed out keeps the old pixels; the control shows its own.
    TBitmap copy = image.Picture();
    image.Picture().Canvas().SetPixel(0, 0, clGray);
    EXPECT_EQ(At(image.grab().toImage(), 9, 9), clGray);
    EXPECT_EQ(copy.Canvas().Pixel(0, 0), clBlack);
}

TEST(Image, ReadingPixelsNeitherCopiesASharedPictureNorCountsAsAChange) {
    const TBitmap original = Quad();
    TBitmap copy = original;
    const qint64 key = copy.Image().cacheKey();
    EXPECT_EQ(copy.Canvas().Pixel(1, 0), clLime);
    EXPECT_EQ(copy.Image().constBits(), original.Image().constBits());
    // A changed key would make the control stretch the picture again at every paint.
    EXPECT_EQ(copy.Image().cacheKey(), key);
}
