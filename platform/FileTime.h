#pragma once
// The class library's file age: a file's last-write time in local time, whole seconds.
#include <QDateTime>
#include <QString>

namespace platform {

// Raises EConvertError, as the class library's conversion of a missing file's age does, when the file does not
// exist. With dosResolution the seconds are cut to an even number, as the file-date format stores them.
QDateTime FileDateTime(const QString& path, bool dosResolution = false);

// "yyyy-mm-dd hh:nn:ss": four-digit year, then two digits each, the hour 0-23.
QString FormatFileDateTime(const QDateTime& time);

}  // namespace platform
