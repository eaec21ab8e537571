#include "UnitPictureHelpers.h"

#include "FileSystem.h"

bool IsJpegFile(const QString& fileName) {
    const QString ext = platform::LowerExtension(fileName);
    return ext == QStringLiteral(".jpg") || ext == QStringLiteral(".jpeg");
}
