// Registry store text from disk: parsing never fails, and what is parsed formats and parses back the same,
// values that are not text included.
#include "Registry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto keys = platform::ParseRegistryText(bytes);
    const auto again = platform::ParseRegistryText(platform::FormatRegistryText(keys));
    if (again.size() != keys.size()) __builtin_trap();
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (again[i].path != keys[i].path || again[i].names != keys[i].names || again[i].values != keys[i].values) __builtin_trap();
    // Bytes that are not text are written back as they were read.
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (qsizetype n = 0; n < keys[i].values.size(); ++n)
            if (again[i].rawValues.value(n) != keys[i].rawValues.value(n)) __builtin_trap();
    return 0;
}
