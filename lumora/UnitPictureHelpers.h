#pragma once
// Picture helpers shared by Lumora's windows and by Tintwork.
#include <QString>

// True when the file name's extension, in lower case, is ".jpg" or ".jpeg"; only the name is examined.
bool IsJpegFile(const QString& fileName);
