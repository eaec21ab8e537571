// BMP data from outside: the header probe and Qt's reader must end in a platform exception or a picture.
#include "Bmp.h"
#include "Exceptions.h"
#include "Graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::TBitmap bitmap;
    try {
        const platform::BmpInfo info = platform::ProbeBmp(bytes);
        // Pictures larger than this only cost time here; their size checks have tests of their own.
        if (qint64(info.width) * info.height > 4096 * 4096) return 0;
        bitmap.LoadFromBytes(bytes);
        if (bitmap.Width() != info.width || bitmap.Height() != info.height) __builtin_trap();
    } catch (const platform::Exception&) {
    }
    return 0;
}
