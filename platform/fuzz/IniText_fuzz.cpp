// Ini text from disk: it comes back byte for byte, and an entry set in it reads back as set.
#include "IniFile.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::TIniText ini(bytes);
    if (ini.Bytes() != bytes) __builtin_trap();
    // Names and a value taken from the input's first line, so that the fuzzer can reach odd ones.
    const QStringList parts = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).split(QLatin1Char('|'));
    const QString section = parts.value(0, QStringLiteral("desktop"));
    const QString key = parts.value(1, QStringLiteral("wallpaper"));
    const QString value = parts.value(2);
    if (ini.SetValue(section, key, value) && ini.Value(section, key) != value) __builtin_trap();
    if (platform::TIniText(ini.Bytes()).Value(section, key) != ini.Value(section, key)) __builtin_trap();
    return 0;
}
