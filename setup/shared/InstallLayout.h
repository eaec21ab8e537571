#pragma once
// What LumoraSetup writes and Uninstall removes: the installed files, the install record, the shell folders
// and the links. Both programs link this one definition.
#include <QString>
#include <QStringList>

namespace install {

// The install folder's name inside the chosen folder, and the program group's name.
inline const QString kProductFolder = QStringLiteral("Lumora");

// The files copied into the install folder, in copy order.
inline const QStringList kInstallFiles{
    QStringLiteral("Lumora.exe"), QStringLiteral("Tintwork.exe"), QStringLiteral("templet.htm"),
    QStringLiteral("1.ico"),      QStringLiteral("readme.txt"),   QStringLiteral("Uninstall.exe"),
};
inline const QString kProgramFile = QStringLiteral("Lumora.exe");
inline const QString kReadmeFile = QStringLiteral("readme.txt");
inline const QString kUninstallFile = QStringLiteral("Uninstall.exe");

// The install record: under HKEY_LOCAL_MACHINE, key "SOFTWARE\Lumora", string value "Install".
inline const QString kSoftwareKey = QStringLiteral("SOFTWARE");
inline const QString kRecordKey = QStringLiteral("SOFTWARE\\Lumora");
inline const QString kRecordValue = QStringLiteral("Install");

// The current user's shell folders: HKEY_CURRENT_USER key, section and values.
inline const QString kExplorerKey = QStringLiteral("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer");
inline const QString kShellFoldersSection = QStringLiteral("Shell Folders");
inline const QString kProgramsFolder = QStringLiteral("Programs");
inline const QString kDesktopFolder = QStringLiteral("Desktop");
inline const QString kStartMenuFolder = QStringLiteral("Start Menu");

// The links: three in the program group, one on the desktop and one in the Start Menu.
inline const QString kGroupProgramLink = QStringLiteral("璐摩拉");
inline const QString kGroupReadmeLink = QStringLiteral("说明");
inline const QString kGroupUninstallLink = QStringLiteral("卸载程序");
inline const QString kFolderLink = QStringLiteral("Lumora");
inline const QString kLinkExtension = QStringLiteral(".lnk");

inline const QString kVersionText = QStringLiteral("版本信息:Lumora--1--001--20030711");

}  // namespace install

namespace install {

// A current user's shell folder ("Programs", "Desktop", "Start Menu"), read afresh from the Explorer key
// (created when missing); "" when the value is missing.
QString ReadShellFolder(const QString& value);

}  // namespace install
