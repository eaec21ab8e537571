#include "FileBytes.h"

#include "Exceptions.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

QByteArray ReadFileBytes(const QString& fileName, qint64 maxBytes) {
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) throw CannotOpenFile(fileName);
    const qint64 size = file.size();
    if (size > maxBytes) throw EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != size) throw StreamReadError();
    return bytes;
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    // A writable file in a folder that is not writable is still written, as the class library would.
    file.setDirectWriteFallback(true);
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly)) throw CannotCreateFile(fileName);
    if (file.write(bytes) != bytes.size() || !file.commit()) throw StreamWriteError();
}

}  // namespace platform
