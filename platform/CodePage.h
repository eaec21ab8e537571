#pragma once
// Code page 936 (GBK), the 8-bit encoding of the programs' Chinese texts in files, converted through iconv.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// text in code page 936; a character the code page lacks becomes "?" and clears *ok.
QByteArray ToGbk(QStringView text, bool* ok = nullptr);

// bytes read as code page 936; an invalid or cut-off sequence becomes U+FFFD and clears *ok.
QString FromGbk(QByteArrayView bytes, bool* ok = nullptr);

}  // namespace platform
