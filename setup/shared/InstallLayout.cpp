/*
 * Reads one current-user shell folder path from the Explorer key's "Shell Folders" section.
 */
#include "InstallLayout.h"

#include "Registry.h"

namespace install {

QString ReadShellFolder(const QString& value) {
    const platform::TRegIniFile explorer(kExplorerKey);
    return explorer.ReadString(kShellFoldersSection, value, QString());
}

}  // namespace install
