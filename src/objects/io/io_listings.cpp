// get_files and get_directories: a directory read in place (the current
// directory is never changed) followed by the mounted packages' names; and
// the listings of the user's library folders.
#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/package.h"
#include "objects/io/io_natives.h"
#include "objects/io/io_paths.h"
#include "platform/user_folders.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {

namespace {

enum class EntryKind : uint8_t { file, directory, system };

// Anything other than a regular file or a directory (devices, sockets,
// pipes, dangling links) is what the listings call a system entry.
EntryKind kindOf(int directoryFd, const char* name) {
  // The name is resolved against the open directory, so neither a joined path nor the current
  // directory matters. With flags of 0 links are followed: a link to a folder counts as a
  // directory.
  struct stat status {};
  if (::fstatat(directoryFd, name, &status, 0) != 0) return EntryKind::system;
  if (S_ISDIR(status.st_mode)) return EntryKind::directory;
  if (S_ISREG(status.st_mode)) return EntryKind::file;
  return EntryKind::system;
}

// Lets unique_ptr close the listing on each way out, including an exception thrown by the visitor.
struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// A directory that cannot be opened gives no visits and no error, so callers see it as empty.
// Entries arrive in the order readdir yields them, unsorted.
template <typename Visit>
void forEachEntry(const std::u16string& directory, Visit visit) {
  std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(pathToUtf8(directory).c_str()));
  if (!listing) return;
  while (dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The kind is looked up with the raw bytes from readdir, so it does not depend on the name
    // surviving the conversion to UTF-16 and back.
    visit(pathFromUtf8(name), kindOf(::dirfd(listing.get()), entry->d_name));
  }
}

// The extension is compared with its dot and in lower case, so "Data.QVX" qualifies.
bool hasPackageExtension(const std::u16string& name) {
  const char16_t* extension = fileExtension(name);
  if (extension == nullptr) return false;
  return toLowerPath(extension) == u".qvx";
}

// With no names the handle stays null, so an empty listing and a null result are the same to the
// caller.
MapHandle* listOf(const std::vector<std::u16string>& names) {
  MapHandle* list = nullptr;
  for (const std::u16string& name : names) appendString(&list, scriptStringFromWide(name));
  return list;
}

// Disk entries come first, then names from mounted packages that the disk did not already supply.
// Both are matched by their path but returned as bare names.
MapHandle* listDisk(ScriptString* patternText, bool directories) {
  if (isEmptyString(patternText)) return nullptr;
  const std::u16string pattern(stringView(patternText));
  const std::u16string directory = dirName(pattern);
  const bool bare = pattern.find(u'/') == std::u16string::npos;
  std::set<std::u16string> seen;
  std::vector<std::u16string> names;
  forEachEntry(directory, [&](const std::u16string& name, EntryKind kind) {
    bool taken = false;
    if (directories) {
      // In a directory listing a package file stands beside real folders, and folders whose names
      // begin with a dot are left out. The file listing below has no such rule for dots.
      taken = (kind == EntryKind::directory && name[0] != u'.') ||
              (kind == EntryKind::file && hasPackageExtension(name));
    } else {
      taken = kind == EntryKind::file;
    }
    if (!taken) return;
    // A pattern without a folder is matched against bare names.
    const std::u16string path = bare ? name : directory + u"/" + name;
    // Recorded before the pattern is tested and in lower case, so "maps/A.txt" on disk hides
    // "maps/a.txt" from a package.
    seen.insert(toLowerPath(path));
    if (matchWildcard(pattern, path)) names.push_back(name);
  });
  const std::vector<std::u16string> candidates = directories ? mountedDirectories() : mountedResourceKeys();
  for (const std::u16string& candidate : candidates) {
    if (!matchWildcard(pattern, candidate)) continue;
    // The insertion also records the candidate, so the same path in a second package is listed
    // once.
    if (!seen.insert(toLowerPath(candidate)).second) continue;
    names.push_back(baseName(candidate));
  }
  return listOf(names);
}

// The libraries' names, and the user folder that stands for each here.
struct Library {
  const char* name;
  const char* userFolder;  // null: no counterpart, always empty
};
constexpr Library kLibraries[] = {
    {"FOLDERID_DocumentsLibrary", "DOCUMENTS"}, {"FOLDERID_MusicLibrary", "MUSIC"},
    {"FOLDERID_PicturesLibrary", "PICTURES"},   {"FOLDERID_VideosLibrary", "VIDEOS"},
    {"FOLDERID_RecordedTVLibrary", nullptr},
};

// The library name must match the table exactly, including case. Unlike listDisk, this returns
// full paths. A library without a user folder gives null quietly, while an unknown name is also
// logged.
MapHandle* listLibrary(ScriptString* libraryName, bool directories) {
  const std::string name = toUtf8OrEmpty(libraryName);
  for (const Library& library : kLibraries) {
    if (name != library.name) continue;
    if (library.userFolder == nullptr) return nullptr;
    const std::string folder = platform::userDirectory(library.userFolder);
    if (folder.empty()) return nullptr;
    const std::u16string root = pathFromUtf8(folder);
    std::vector<std::u16string> paths;
    forEachEntry(root, [&](const std::u16string& entry, EntryKind kind) {
      // Comparing the two truth values sends directories to one listing and everything else to the
      // other, so system entries such as sockets and dangling links appear among the files.
      if ((kind == EntryKind::directory) == directories) paths.push_back(root + u"/" + entry);
    });
    return listOf(paths);
  }
  logPrintf(kLogWarning, "unknown library '%s'.", name.c_str());
  return nullptr;
}

}  // namespace

MapHandle* ioGetFiles(IoRecord*, ScriptString* pattern) { return listDisk(pattern, false); }
MapHandle* ioGetDirectories(IoRecord*, ScriptString* pattern) { return listDisk(pattern, true); }
MapHandle* ioGetFilesFromLibrary(IoRecord*, ScriptString* library) { return listLibrary(library, false); }
MapHandle* ioGetDirectoriesFromLibrary(IoRecord*, ScriptString* library) { return listLibrary(library, true); }

}  // namespace quarix
