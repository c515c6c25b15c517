/*
 * Works out the user's folders from environment variables, the password entry and user-dirs.dirs,
 * reading them afresh on each call and keeping no state between calls. For the home, data and
 * config folders the environment is asked first, while userDirectory lets the file win over the
 * environment. The file's text goes through parseUserDirsEntry, which unquotes the value of a
 * matching line and then resolves its $HOME. An empty string tells the caller that no folder could
 * be determined; commonDataFolder has a fixed fallback instead.
 */
#include "platform/linux/xdg_folders.h"
#include "platform/user_folders.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace quarix::platform {

namespace {

// user-dirs.dirs is a few lines; anything far larger is not one.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

std::string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string absoluteEnvironmentPath(const char* name) {
  std::string value = environmentText(name);
  return (!value.empty() && value.front() == '/') ? value : std::string();
}

// A path made of slashes alone keeps one, so the root stays "/" and never turns into an empty
// string, which callers read as "no folder".
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string_view trimmedLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The text of a double-quoted value with its backslash escapes undone, or
// the bare word when the value is not quoted.
std::optional<std::string> unquotedValue(std::string_view value) {
  value = trimmedLeft(value);
  if (value.empty() || value.front() != '"') {
    // Stopping at \r keeps the carriage return of a CRLF line out of a bare word; when nothing is
    // found, end is npos and substr takes the whole rest.
    const size_t end = value.find_first_of(" \t\r");
    return std::string(value.substr(0, end));
  }
  std::string result;
  for (size_t i = 1; i < value.size(); ++i) {
    const char unit = value[i];
    if (unit == '"') return result;
    if (unit == '\\' && i + 1 < value.size()) {
      result += value[++i];
      continue;
    }
    result += unit;
  }
  return std::nullopt;  // no closing quote
}

std::optional<std::string> resolvedUserDir(std::string_view value, std::string_view home) {
  constexpr std::string_view kHome = "$HOME";
  // $HOME must be followed by a slash or the end of the value, so "$HOMER/x" is not taken for the
  // home folder; it fails the absolute-path test below as well.
  if (value.substr(0, kHome.size()) == kHome &&
      (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    if (home.empty()) return std::nullopt;
    std::string base = withoutTrailingSlashes(std::string(home));
    // With home "/", "$HOME/Music" becomes "/Music" and not "//Music"; a plain "$HOME" then leaves
    // an empty path, which the return turns back into "/".
    if (base == "/") base.clear();
    const std::string path = withoutTrailingSlashes(base + std::string(value.substr(kHome.size())));
    return path.empty() ? std::string("/") : path;
  }
  if (!value.empty() && value.front() == '/') return withoutTrailingSlashes(std::string(value));
  return std::nullopt;
}

std::optional<std::string> readSmallFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string text;
  std::vector<char> chunk(4096);
  size_t count;
  // A longer file is cut, not refused: after 16 full chunks text holds 65536 bytes, and the next
  // chunk is read but dropped.
  while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0 && text.size() < kMaxUserDirsBytes) {
    text.append(chunk.data(), count);
  }
  std::fclose(file);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
  return text;
}

}  // namespace

std::string homeFolder() {
  std::string home = environmentText("HOME");
  if (!home.empty()) return home;

  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::string();
  }
  // pw_dir points into buffer, so the text has to be copied out before buffer is destroyed.
  return std::string(found->pw_dir);
}

std::string userDataFolder() {
  std::string path = absoluteEnvironmentPath("XDG_DATA_HOME");
  if (!path.empty()) return withoutTrailingSlashes(path);
  const std::string home = homeFolder();
  return home.empty() ? std::string() : withoutTrailingSlashes(home) + "/.local/share";
}

std::string userConfigFolder() {
  std::string path = absoluteEnvironmentPath("XDG_CONFIG_HOME");
  if (!path.empty()) return withoutTrailingSlashes(path);
  const std::string home = homeFolder();
  return home.empty() ? std::string() : withoutTrailingSlashes(home) + "/.config";
}

std::string commonDataFolder() {
  const std::string list = environmentText("XDG_DATA_DIRS");
  // Empty and relative entries are passed over: ":share:/usr/share/" skips "" and "share" and
  // gives "/usr/share".
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') return withoutTrailingSlashes(entry);
    start = end + 1;
  }
  return "/usr/local/share";
}

std::optional<std::string> parseUserDirsEntry(std::string_view fileText, std::string_view key,
                                              std::string_view home) {
  const std::string name = "XDG_" + std::string(key) + "_DIR";
  std::optional<std::string> found;
  for (size_t start = 0; start < fileText.size();) {
    size_t end = fileText.find('\n', start);
    if (end == std::string_view::npos) end = fileText.size();
    std::string_view line = trimmedLeft(fileText.substr(start, end - start));
    start = end + 1;

    if (line.substr(0, name.size()) != name) continue;
    line.remove_prefix(name.size());
    line = trimmedLeft(line);
    // Requiring '=' right after the name and optional blanks rejects longer names that merely
    // begin with this one.
    if (line.empty() || line.front() != '=') continue;
    const std::optional<std::string> value = unquotedValue(line.substr(1));
    if (!value) continue;
    // Only a value that resolves replaces found, so a malformed later line leaves an earlier valid
    // one in force.
    if (std::optional<std::string> path = resolvedUserDir(*value, home)) found = std::move(path);
  }
  return found;
}

std::string userDirectory(std::string_view key) {
  const std::string home = homeFolder();
  const std::string configHome = userConfigFolder();
  if (!configHome.empty()) {
    if (const std::optional<std::string> text = readSmallFile(configHome + "/user-dirs.dirs")) {
      if (std::optional<std::string> path = parseUserDirsEntry(*text, key, home)) return *path;
    }
  }
  const std::string variable = "XDG_" + std::string(key) + "_DIR";
  const std::string fromEnvironment = absoluteEnvironmentPath(variable.c_str());
  if (!fromEnvironment.empty()) return withoutTrailingSlashes(fromEnvironment);
  return home.empty() ? std::string() : withoutTrailingSlashes(home);
}

}  // namespace quarix::platform
