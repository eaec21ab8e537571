// Programs and libraries from outside: the icon reader must give icons of the icon size or empty ones, and
// drawing them must stay inside the tile.
#include "Graphics.h"
#include "Icons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::TPeIconReader reader(data, qint64(size));
    platform::TBitmap tile(32, 32);
    // Every icon costs a decode; the first ones cover the same code as the rest.
    for (int i = 0; i < reader.Count() && i < 16; ++i) {
        const platform::TIcon icon = reader.Icon(i);
        if (icon.Empty()) continue;
        if (icon.Colour.size() != QSize(32, 32) || icon.Mask.size() != QSize(32, 32)) __builtin_trap();
        platform::DrawIcon(tile, 0, 0, icon);
    }
    return 0;
}
