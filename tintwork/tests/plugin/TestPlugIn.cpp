// A filter plug-in for the tests: inverts every pixel, and counts its calls so a test can see that each use
// loads the object afresh.
#include "FilterPlugIn.h"

namespace {
int calls = 0;
}

extern "C" __attribute__((visibility("default"))) void TestInvert(TintworkPicture* picture) {
    ++calls;
    for (int y = 0; y < picture->Height; ++y) {
        unsigned char* row = picture->Bits + y * picture->BytesPerLine;
        for (int i = 0; i < 3 * picture->Width; ++i) row[i] = static_cast<unsigned char>(255 - row[i]);
    }
}

// Writes the number of calls since this copy was loaded into the first pixel's blue byte.
extern "C" __attribute__((visibility("default"))) void CountCalls(TintworkPicture* picture) {
    ++calls;
    if (picture->Width > 0 && picture->Height > 0) picture->Bits[0] = static_cast<unsigned char>(calls);
}
