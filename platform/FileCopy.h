#pragma once
// Windows' CopyFile: copies a file's bytes, permissions and modification time to a new name. The copy goes
// through ReplaceFileContents (FileBytes.h), so the target never holds half a copy.
#include <QString>

namespace platform {

// Answers false when the copy fails: the source cannot be read, the target cannot be written, or failIfExists
// is set and the target exists (then the target is left untouched, also when it appears while copying).
bool CopyFile(const QString& existingFileName, const QString& newFileName, bool failIfExists);

}  // namespace platform
