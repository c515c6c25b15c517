/*
 * Turns a texture name into a path below the model's folder, or into none when the name is
 * refused. The name is first checked and reduced purely as text; the disk is consulted only
 * afterwards, for the exact spelling and then, step by step, for one that differs in case. A
 * returned path may still name no existing file, as none is kept for refused names.
 */
#include "scene3d/model_texture_paths.h"

#include <dirent.h>

#include <vector>

#include "support/log.h"
#include "support/paths.h"

namespace quarix {
namespace {

// Empty pieces are dropped, so "a//b/" gives "a" and "b".
std::vector<std::u16string> stepsOf(std::u16string_view path) {
  std::vector<std::u16string> steps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) steps.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return steps;
}

// The entry of the folder whose name equals `step` without regard to ASCII
// case; none when the folder cannot be read or holds no such entry.
std::optional<std::u16string> caselessEntry(const std::u16string& folder, const std::u16string& step) {
  DIR* directory = opendir(detail::pathToUtf8(folder).c_str());
  if (directory == nullptr) return std::nullopt;
  const std::u16string wanted = toLowerPath(step);
  std::optional<std::u16string> found;
  while (const dirent* entry = readdir(directory)) {
    std::u16string name = detail::pathFromUtf8(entry->d_name);
    // The first match in directory order wins when several entries differ only in case.
    if (toLowerPath(name) != wanted) continue;
    found = std::move(name);
    break;
  }
  closedir(directory);
  return found;
}

// The path spelled as the disk has it, each step matched without case; none
// when a step has no match.
std::optional<std::u16string> caselessPath(const std::u16string& folder, const std::vector<std::u16string>& steps) {
  std::u16string path = folder;
  for (const std::u16string& step : steps) {
    std::optional<std::u16string> entry = caselessEntry(path.empty() ? u"." : path, step);
    if (!entry) return std::nullopt;
    path += u'/';
    path += *entry;
  }
  return path;
}

}  // namespace

std::optional<std::u16string> modelTexturePath(const std::u16string& modelName, std::u16string_view textureName,
                                               const char* caller) {
  std::u16string name(textureName);
  // This has to come before the checks: "\a" becomes "/a" and is refused, and "..\a" splits into
  // two steps.
  for (char16_t& unit : name) {
    if (unit == u'\\') unit = u'/';
  }
  const std::string shown = detail::pathToUtf8(textureName);
  if (name.empty() || name.front() == u'/' || name.find(u':') != std::u16string::npos) {
    logPrintf(kLogWarning, "%s: the texture '%s' is not a name inside the model's folder; it is not loaded", caller,
              shown.c_str());
    return std::nullopt;
  }
  std::vector<std::u16string> steps;
  for (std::u16string& step : stepsOf(name)) {
    if (step == u".") continue;
    if (step != u"..") {
      steps.push_back(std::move(step));
      continue;
    }
    // Depth is checked at each step, not at the end: "a/../b" reduces to "b", while "a/../../b" is
    // refused at the second "..", although a name follows.
    if (steps.empty()) {
      logPrintf(kLogWarning, "%s: the texture '%s' leaves the model's folder; it is not loaded", caller,
                shown.c_str());
      return std::nullopt;
    }
    steps.pop_back();
  }
  if (steps.empty()) {
    logPrintf(kLogWarning, "%s: the texture '%s' names no file; it is not loaded", caller, shown.c_str());
    return std::nullopt;
  }
  const std::u16string folder = dirName(toForwardSlashes(modelName));
  std::u16string path = folder;
  for (const std::u16string& step : steps) {
    path += u'/';
    path += step;
  }
  // An exact match avoids reading directories, and without the folder there is nothing to search.
  if (isRegularFile(path) || !isDirectory(folder)) return path;
  if (std::optional<std::u16string> found = caselessPath(folder, steps); found && isRegularFile(*found)) return found;
  return path;
}

}  // namespace quarix
