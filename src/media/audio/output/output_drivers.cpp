/*
 * Gathers facts about the machine's sound setup and decides from them whether the null driver is
 * wanted. readOutputMachine fills an OutputMachine from environment variables, configuration
 * files, server sockets and the kernel's card list, and wantsNullDriver judges that result. The
 * two text checks take plain text and touch no files, so they can be called without the machine's
 * own.
 */
#include "media/audio/output/output_drivers.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quarix {
namespace {

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool readText(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool fileNamesDrivers(const std::string& path) {
  std::string text;
  return !path.empty() && readText(path, text) && configurationNamesDrivers(text);
}

bool isSocket(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The configuration files the library reads, in its order: the system's,
// the XDG folders', the user's, the one beside the program and the one
// ALSOFT_CONF names.
std::vector<std::string> configurationFiles() {
  std::vector<std::string> files = {"/etc/openal/alsoft.conf"};
  std::string dirs = environment("XDG_CONFIG_DIRS");
  if (dirs.empty()) dirs = "/etc/xdg";
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    if (!dir.empty()) files.push_back(dir + "/alsoft.conf");
  }
  const std::string home = environment("HOME");
  if (!home.empty()) files.push_back(home + "/.alsoftrc");
  std::string config = environment("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (!config.empty()) files.push_back(config + "/alsoft.conf");
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no terminating zero, so the length bounds the string. The cut keeps the last
  // slash: /opt/app/run gives /opt/app/alsoft.conf.
  if (length > 0) {
    std::string path(self, static_cast<size_t>(length));
    files.push_back(path.substr(0, path.rfind('/') + 1) + "alsoft.conf");
  }
  // Empty when the variable is not set; fileNamesDrivers turns an empty path down.
  files.push_back(environment("ALSOFT_CONF"));
  return files;
}

}  // namespace

bool wantsNullDriver(const OutputMachine& machine) {
  return !machine.driversNamed && !machine.soundServer && !machine.soundCard;
}

bool configurationNamesDrivers(std::string_view text) {
  bool general = true;
  size_t start = 0;
  // A last line without a newline is read too: end becomes the text's size, and start then passes
  // it and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Without a closing bracket the count runs past the line and substr cuts it there, so
      // "[general" still opens the general section.
      general = trimmed(line.substr(1, line.find(']') - 1)) == "general";
      continue;
    }
    const size_t equals = line.find('=');
    if (!general || equals == std::string_view::npos) continue;
    // "drivers = pulse" counts, while "drivers =" does not, and the search goes on.
    if (trimmed(line.substr(0, equals)) == "drivers" && !trimmed(line.substr(equals + 1)).empty()) return true;
  }
  return false;
}

bool cardsTextListsCard(std::string_view text) {
  // The kernel's file exists even without a card and then says "no soundcards", so being readable
  // is not enough.
  return !trimmed(text).empty() && text.find("no soundcards") == std::string_view::npos;
}

OutputMachine readOutputMachine() {
  OutputMachine machine;
  machine.driversNamed = !environment("ALSOFT_DRIVERS").empty();
  for (const std::string& file : configurationFiles()) {
    // Once something has named drivers, the remaining files are not opened.
    if (!machine.driversNamed) machine.driversNamed = fileNamesDrivers(file);
  }
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  machine.soundServer = !environment("PULSE_SERVER").empty() || (!runtime.empty() && isSocket(runtime + "/pulse/native")) ||
                        isSocket("/run/user/" + std::to_string(getuid()) + "/pulse/native");
  std::string cards;
  machine.soundCard = readText("/proc/asound/cards", cards) && cardsTextListsCard(cards);
  return machine;
}

}  // namespace quarix
