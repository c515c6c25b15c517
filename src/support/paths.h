#pragma once
// Path helpers shared by every subsystem. Inside the engine paths use '/'
// separators; they are UTF-16 text like all script text and become UTF-8
// only at the system-call boundary.

#include <string>
#include <string_view>

namespace quarix {

// Every backslash becomes '/', except a leading pair of backslashes.
std::u16string toForwardSlashes(std::u16string_view path);
// Every '/' becomes a backslash.
std::u16string toBackslashes(std::u16string_view path);
// toForwardSlashes without one trailing '/'; the root "/" stays "/".
std::u16string pathForStat(std::u16string_view path);

// The part before the last '/'; "." when there is none or it is the first character.
std::u16string dirName(std::u16string_view path);
// The part after the last '/'; the whole path when there is none or it is the first character.
std::u16string baseName(std::u16string_view path);
// Points at the last '.' of the path (the dot included); null for an empty
// path, a path without '.', or when a '/' follows the last '.'.
const char16_t* fileExtension(const char16_t* path);
const char16_t* fileExtension(const std::u16string& path);
const char16_t* fileExtension(std::u16string&&) = delete;  // would point into a temporary

// File-type tests on pathForStat of the path; false for an empty path or
// when the path cannot be examined. The access tests ask the system whether
// this process may read, write or execute the file.
bool isDirectory(std::u16string_view path);
bool isRegularFile(std::u16string_view path);
bool isExecutable(std::u16string_view path);
bool isReadable(std::u16string_view path);
bool isWritable(std::u16string_view path);

// Creates each directory named before a '/' of the path (not one at index 0);
// an existing one is fine. False on the first other failure. The last
// component is never created.
bool makeParentDirectories(std::u16string_view path);
// makeParentDirectories, then the path itself as a directory. False for an
// empty path, when a parent fails, or when the path cannot be made a
// directory (an existing directory counts as success).
bool makeDirectories(std::u16string_view path);

// The absolute form of the path against the current directory, with '.'
// and '..' resolved and '/' separators. Logs "conversion to a fullpath
// failed." at level 2 and gives "" on failure.
std::u16string fullPath(std::u16string_view path);
// Linux has no short (8.3) names: the path itself.
std::u16string shortPath(std::u16string_view path);
// ASCII letters lower-cased; every other unit unchanged.
std::u16string toLowerPath(std::u16string_view path);
// Makes the path the current directory: 0, or -1 for an empty path or on failure.
int setCurrentDirectory(std::u16string_view path);

// True when pattern and name have the same dirName and the whole name
// matches the pattern without regard to ASCII case: '*' any run of units,
// '?' any one unit except '.'.
bool matchWildcard(std::u16string_view pattern, std::u16string_view name);

// True when the file system at the root path answers a status query.
bool probeVolume(std::string_view rootPath);

namespace detail {
// UTF-8 <-> UTF-16 for path text at the system boundary (the conversions
// of text_encoding.h). Ill-formed input becomes U+FFFD.
std::string pathToUtf8(std::u16string_view path);
std::u16string pathFromUtf8(std::string_view path);
}  // namespace detail

}  // namespace quarix
