#pragma once
// File-system services as the programs expect them from Windows: a directory listing sorted by name
// ignoring case (with "." and ".."), path lookup ignoring case, and the platform root folder.
#include "FileDescriptor.h"

#include <QString>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

struct DirEntry {
    QString name;
    bool isDirectory = false;    // after following a symbolic link
    bool isRegularFile = false;  // after following a symbolic link
    bool hidden = false;         // a leading "." ("." and ".." themselves are not hidden)
    bool readOnly = false;       // no write permission for this user
};

// Lists folder like FindFirstFile/FindNextFile on "folder\*.*": every entry, hidden ones too, with "." and
// ".." (none at "/"), sorted by name ignoring case. A folder that cannot be read gives an empty list.
std::vector<DirEntry> ListDirectory(const QString& folder);

// The lower-case extension of a file name, dot included: the text from the last "." after the last "/"
// (or ":"); empty when there is none.
QString LowerExtension(const QString& fileName);

// The file name: the part after the last "/" or ":".
QString ExtractFileName(const QString& path);

bool DirectoryExists(const QString& path);
// A regular file, or a link to one; a FIFO, a device or a folder is no file.
bool FileExists(const QString& path);

// The existing path whose components match path ignoring letter case (an exact match wins); path
// itself when nothing matches.
QString ResolvePathIgnoringCase(const QString& path);

// Whether two statuses are of one file: the same device and inode, whatever names led to them.
inline bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What a folder is opened for: only to pass through it or to name things in it (which needs no right to list
// it), or to list it.
enum class FolderUse { PassThrough, List };

// Opens the folder name inside the open folder parent (AT_FDCWD: the current folder) without following a
// link. Answers an invalid descriptor with errno set: ELOOP when name is a symbolic link, ENOTDIR when it is
// something else that is no folder, otherwise the system's reason.
TFileDescriptor OpenFolderAt(int parent, const char* name, FolderUse use);

// A folder opened without following any link: its own descriptor, its parent's (to remove it by name) and
// its name there. The parent is invalid for "/".
struct OpenedFolder {
    TFileDescriptor parent;
    TFileDescriptor self;
    std::string name;
};

// Opens the absolute folder path one component at a time from "/", never following a symbolic link, so the
// folder opened is the one the path's text names. Empty and "." components are skipped. Answers false with
// errno set: ELOOP when a component is a symbolic link, EINVAL for a relative path or a ".." component,
// otherwise the error of the component that could not be opened.
bool OpenFolderWithoutLinks(const QString& path, OpenedFolder* folder);

// The folder in which the system names each open descriptor of this process by the path that reaches it.
inline constexpr char kDescriptorNames[] = "/proc/self/fd";

// The absolute path, every link resolved, by which the open file or folder is reached now: the system's name
// for it (in descriptorNames) where it has one, otherwise (no /proc mounted) openedAs, the path it was opened
// by, with every link on the way resolved. Either counts only while it reaches this very file (the same device
// and inode). Answers "" with errno set where neither does: the file was removed, moved away or lies outside
// this process's root; without the system's names, also where openedAs no longer leads to it (the file moved,
// or a link on the way was changed).
QString RealPathOf(const TFileDescriptor& file, const QString& openedAs = {},
                   const QString& descriptorNames = QString::fromLatin1(kDescriptorNames));

// The folder that holds the emulated machine state; LUMORA_PLATFORM_ROOT moves it.
QString PlatformRoot();
inline constexpr const char* kPlatformRootVariable = "LUMORA_PLATFORM_ROOT";

}  // namespace platform
