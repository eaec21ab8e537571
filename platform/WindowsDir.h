#pragma once
// The Windows directory of the emulated machine: the folder "windows" under the platform root.
#include <QString>

namespace platform {

// The folder without a trailing "/"; made when it does not exist yet.
QString GetWindowsDirectory();

}  // namespace platform
