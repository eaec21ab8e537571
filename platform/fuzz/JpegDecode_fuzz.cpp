// JPEG data from outside: header, decode and every error path must end in a platform exception.
#include "Exceptions.h"
#include "Graphics.h"
#include "Jpeg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::TJPEGImage jpeg;
    jpeg.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    platform::TBitmap bitmap;
    try {
        // Pictures larger than this only cost time here; their size checks have tests of their own.
        if (qint64(jpeg.Width()) * jpeg.Height() > 4096 * 4096) return 0;
        jpeg.AssignTo(bitmap);
    } catch (const platform::Exception&) {
    }
    return 0;
}
