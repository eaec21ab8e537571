#pragma once
// Code page 936, the 8-bit encoding of the programs' Chinese texts, converted with iconv.
#include <QByteArray>
#include <QString>

namespace platform {

// The text in code page 936; a character the code page lacks becomes "?".
QByteArray ToGbk(const QString& text);

// The bytes read as code page 936; a byte that starts no valid character becomes U+FFFD.
QString FromGbk(const QByteArray& bytes);

}  // namespace platform
