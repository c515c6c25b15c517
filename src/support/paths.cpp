/*
 * Rewrites and splits UTF-16 path text, and carries it to the POSIX file calls as UTF-8. The
 * splitting functions look for '/' alone, so text with backslashes has to pass through
 * toForwardSlashes first. File tests go through one private helper that normalizes and converts
 * the path, with an empty result standing for failure. Directory creation walks the path from left
 * to right, while fullPath resolves components purely as text. The one state involved is the
 * process's current directory, which setCurrentDirectory changes and fullPath reads.
 */
#include "support/paths.h"

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "support/log.h"
#include "support/text_encoding.h"

namespace quarix {

namespace {

constexpr char16_t kSlash = u'/';
constexpr char16_t kBackslash = u'\\';

char16_t asciiLower(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// The index of the last '/', or npos when it is absent or the first character.
size_t splittingSlash(std::u16string_view path) {
  // A '/' at index 0 counts as no split, so "/file" has the dirName "." and the baseName "/file",
  // while "/a/b" splits into "/a" and "b".
  const size_t slash = path.rfind(kSlash);
  return (slash == 0) ? std::u16string_view::npos : slash;
}

// The path as stat and access want it; "" for an empty path.
std::string nativeStatPath(std::u16string_view path) {
  return path.empty() ? std::string() : detail::pathToUtf8(pathForStat(path));
}

// The status is filled in only when the result is true, so callers test the result before reading
// it.
bool statPath(std::u16string_view path, struct stat& status) {
  const std::string native = nativeStatPath(path);
  return !native.empty() && ::stat(native.c_str(), &status) == 0;
}

// No file type is checked, so a directory passes too when its permission bits allow the mode.
// access judges by the real user and group ids, not the effective ones.
bool mayAccess(std::u16string_view path, int mode) {
  const std::string native = nativeStatPath(path);
  struct stat status;
  return !native.empty() && ::stat(native.c_str(), &status) == 0 && ::access(native.c_str(), mode) == 0;
}

bool makeOneDirectory(std::u16string_view path) {
  const std::string native = detail::pathToUtf8(path);
  // The umask narrows the 0777. EEXIST is reported for a file of any type, so success here does
  // not prove that a directory is there.
  return ::mkdir(native.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

std::u16string toForwardSlashes(std::u16string_view path) {
  std::u16string result(path);
  // A leading pair of backslashes is kept as a network prefix: "\\host\share" becomes
  // "\\host/share".
  const bool unc = result.size() >= 2 && result[0] == kBackslash && result[1] == kBackslash;
  for (size_t i = unc ? 2 : 0; i < result.size(); ++i) {
    if (result[i] == kBackslash) result[i] = kSlash;
  }
  return result;
}

std::u16string toBackslashes(std::u16string_view path) {
  std::u16string result(path);
  for (char16_t& unit : result) {
    if (unit == kSlash) unit = kBackslash;
  }
  return result;
}

// With a trailing '/', stat would demand a directory, so "file.txt/" is examined as "file.txt".
// Just one '/' is removed: "a//" becomes "a/".
std::u16string pathForStat(std::u16string_view path) {
  std::u16string result = toForwardSlashes(path);
  // The root keeps its only '/': without it there is nothing to examine.
  if (result.size() > 1 && result.back() == kSlash) result.pop_back();
  return result;
}

std::u16string dirName(std::u16string_view path) {
  const size_t slash = splittingSlash(path);
  if (slash == std::u16string_view::npos) return u".";
  return std::u16string(path.substr(0, slash));
}

std::u16string baseName(std::u16string_view path) {
  const size_t slash = splittingSlash(path);
  if (slash == std::u16string_view::npos) return std::u16string(path);
  return std::u16string(path.substr(slash + 1));
}

const char16_t* fileExtension(const char16_t* path) {
  if (path == nullptr) return nullptr;
  const char16_t* lastDot = nullptr;
  // One pass suffices because each '/' forgets the dots before it: "a.b/c" gives null and
  // "x.tar.gz" gives ".gz". The result points into the caller's text and lives no longer than it.
  for (const char16_t* unit = path; *unit != 0; ++unit) {
    if (*unit == u'.') lastDot = unit;
    if (*unit == kSlash) lastDot = nullptr;
  }
  return lastDot;
}

const char16_t* fileExtension(const std::u16string& path) { return fileExtension(path.c_str()); }

// stat follows symbolic links, so a link to a directory counts as one; the same holds for
// isRegularFile.
bool isDirectory(std::u16string_view path) {
  struct stat status;
  return statPath(path, status) && S_ISDIR(status.st_mode);
}

bool isRegularFile(std::u16string_view path) {
  struct stat status;
  return statPath(path, status) && S_ISREG(status.st_mode);
}

bool isExecutable(std::u16string_view path) { return mayAccess(path, X_OK); }
bool isReadable(std::u16string_view path) { return mayAccess(path, R_OK); }
bool isWritable(std::u16string_view path) { return mayAccess(path, W_OK); }

bool makeParentDirectories(std::u16string_view path) {
  // The search starts at 1 to skip the root's '/'. For "a/b/c.txt" it makes "a" and then "a/b",
  // each parent before its child. Directories made before a failure stay in place.
  for (size_t slash = path.find(kSlash, 1); slash != std::u16string_view::npos;
       slash = path.find(kSlash, slash + 1)) {
    if (!makeOneDirectory(path.substr(0, slash))) return false;
  }
  return true;
}

bool makeDirectories(std::u16string_view path) {
  if (path.empty()) return false;
  if (!makeParentDirectories(path)) return false;
  // EEXIST alone is not enough: a file of that name is no directory.
  return makeOneDirectory(path) && isDirectory(path);
}

std::u16string fullPath(std::u16string_view path) {
  std::u16string absolute = toForwardSlashes(path);
  if (absolute.empty() || absolute.front() != kSlash) {
    std::vector<char> buffer(4096);
    // getcwd also fails when the directory and its terminator do not fit the buffer.
    if (path.empty() || ::getcwd(buffer.data(), buffer.size()) == nullptr) {
      logPrintf(kLogWarning, "conversion to a fullpath failed.");
      return u"";
    }
    absolute = detail::pathFromUtf8(buffer.data()) + u"/" + absolute;
  }

  // Resolve the components by text, as the file need not exist.
  std::vector<std::u16string_view> components;
  // The components are views into absolute, which must stay unchanged until the result is built.
  const std::u16string_view text(absolute);
  // The bound includes text.size(), where the last component is empty and dropped; doubled slashes
  // vanish the same way.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(kSlash, start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view component = text.substr(start, end - start);
    if (component == u"..") {
      // A ".." at the root has nothing to remove and is ignored: "/a/../../b" gives "/b". Symbolic
      // links are not followed, so "link/.." is the directory that holds the link.
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != u".") {
      components.push_back(component);
    }
    start = end + 1;
  }

  std::u16string result;
  for (const std::u16string_view component : components) {
    result += kSlash;
    result += component;
  }
  // No components left means the root itself. Otherwise a trailing '/' in the input is kept:
  // "/a/./b/" gives "/a/b/".
  if (result.empty() || absolute.back() == kSlash) result += kSlash;
  return result;
}

std::u16string shortPath(std::u16string_view path) { return std::u16string(path); }

std::u16string toLowerPath(std::u16string_view path) {
  std::u16string result(path);
  for (char16_t& unit : result) unit = asciiLower(unit);
  return result;
}

// The current directory belongs to the whole process, so a change affects relative paths in every
// thread.
int setCurrentDirectory(std::u16string_view path) {
  if (path.empty()) return -1;
  const std::string native = detail::pathToUtf8(toForwardSlashes(path));
  return ::chdir(native.c_str()) == 0 ? 0 : -1;
}

bool matchWildcard(std::u16string_view pattern, std::u16string_view name) {
  if (dirName(pattern) != dirName(name)) return false;

  size_t p = 0;
  size_t n = 0;
  size_t starPattern = std::u16string_view::npos;  // pattern position after the last '*' run
  size_t starName = 0;                              // name position that run started at
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      while (p < pattern.size() && pattern[p] == u'*') ++p;
      // A '*' at the end takes the whole rest of the name, dots included.
      if (p == pattern.size()) return true;
      starPattern = p;
      starName = n;
      continue;
    }
    const bool matches =
        p < pattern.size() &&
        (pattern[p] == u'?' ? name[n] != u'.' : asciiLower(pattern[p]) == asciiLower(name[n]));
    if (matches) {
      ++p;
      ++n;
      continue;
    }
    if (starPattern == std::u16string_view::npos) return false;
    // On a mismatch the last '*' takes one more unit and matching resumes after it: for "*ab" and
    // "aab" the first try fails at index 1, the second starts there and succeeds. Earlier '*' runs
    // need no retry, since the last one can absorb whatever they would have.
    p = starPattern;
    n = ++starName;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up, so the pattern may have nothing but '*' left: "a*" matches "a".
  return p == pattern.size();
}

bool probeVolume(std::string_view rootPath) {
  if (rootPath.empty()) return false;
  // The copy supplies the terminator that statvfs needs and a string_view does not promise. The
  // text goes to the system without any slash conversion.
  const std::string native(rootPath);
  struct statvfs volume;
  return ::statvfs(native.c_str(), &volume) == 0;
}

namespace detail {

std::string pathToUtf8(std::u16string_view path) { return wideStringToUtf8(path); }
std::u16string pathFromUtf8(std::string_view path) { return utf8StringToWide(path); }

}  // namespace detail

}  // namespace quarix
