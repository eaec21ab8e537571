/*
 * Reads a file's modification time in local time, trimmed to whole seconds, and formats such a
 * time as text.
 */
#include "FileTime.h"

#include "Exceptions.h"

#include <QFileInfo>

namespace platform {

QDateTime FileDateTime(const QString& path, bool dosResolution) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    QDateTime time = info.lastModified().toLocalTime();
    const QTime t = time.time();
    // Integer halving rounds down to an even number: 37 seconds become 36. The milliseconds are
    // dropped in both modes.
    const int seconds = dosResolution ? t.second() / 2 * 2 : t.second();
    time.setTime(QTime(t.hour(), t.minute(), seconds));
    return time;
}

QString FormatFileDateTime(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace platform
