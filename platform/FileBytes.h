#pragma once
// Whole-file reads and writes with the class library's stream errors, for the picture classes.
#include <QByteArray>
#include <QString>

namespace platform {

// The file's bytes. Raises EFOpenError when it cannot be opened (a folder cannot), EReadError when it cannot
// be read whole, and EOutOfResources when it is larger than maxBytes.
QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes);

// Replaces the file's content with bytes, through a temporary file where the folder allows it, so that a
// failed write never leaves a half-written picture in place of the old one. Raises EFCreateError when the
// file cannot be created and EWriteError when the write fails.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);

}  // namespace platform
