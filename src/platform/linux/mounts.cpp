// Drives from /proc/self/mountinfo: every mount whose source is a block
// device, removable as sysfs says, CD-ROMs by their device name.
#include "platform/mounts.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace quarix::platform {

namespace {

// Turns a backslash and three octal digits back into one byte: \040 gives 0*64 + 4*8 + 0 = 32, a
// space. A backslash without three octal digits after it is kept as it stands.
std::string unescapeOctal(std::string_view field) {
  std::string text;
  for (size_t at = 0; at < field.size(); ++at) {
    if (field[at] == '\\' && at + 3 < field.size()) {
      const std::string_view digits = field.substr(at + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
        text.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        // Skips the digits; the loop's own step moves past the backslash.
        at += 3;
        continue;
      }
    }
    text.push_back(field[at]);
  }
  return text;
}

// Splitting at blanks is sound because the kernel escapes blanks inside paths; unescaping must
// therefore come after it.
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A file that cannot be opened gives an empty string, which isRemovable takes as no flag.
std::string readFirstLine(const std::string& path) {
  std::ifstream input(path);
  std::string line;
  std::getline(input, line);
  return line;
}

class MountTable final : public Mounts {
public:
  MountTable(std::string mountInfoPath, std::string sysfsRoot)
      : mountInfoPath_(std::move(mountInfoPath)), sysfsRoot_(std::move(sysfsRoot)) {}

  // Reads the table afresh on every call, so the result follows mounts and unmounts.
  std::vector<MountedVolume> blockVolumes() override {
    std::ifstream input(mountInfoPath_);
    std::stringstream text;
    text << input.rdbuf();
    std::vector<MountedVolume> volumes;
    for (const MountInfoRow& row : parseMountInfo(text.str())) {
      MountedVolume volume;
      // Mount points end in exactly one added or existing slash: "/" stays, "/home" becomes
      // "/home/".
      volume.mountPoint = row.mountPoint.ends_with('/') ? row.mountPoint : row.mountPoint + "/";
      volume.device = row.device;
      volume.cdrom = row.device.starts_with("/dev/sr");
      volume.removable = isRemovable(row.majorMinor);
      volumes.push_back(std::move(volume));
    }
    return volumes;
  }

private:
  // A partition carries no flag of its own; its disk (the parent) does.
  bool isRemovable(const std::string& majorMinor) {
    // The entry is a symbolic link into the device tree, so for a partition such as 8:1 the ".."
    // below leads to its disk.
    const std::string device = sysfsRoot_ + "/dev/block/" + majorMinor;
    const std::string own = readFirstLine(device + "/removable");
    if (!own.empty()) return own == "1";
    return readFirstLine(device + "/../removable") == "1";
  }

  std::string mountInfoPath_;
  std::string sysfsRoot_;
};

}  // namespace

std::vector<MountInfoRow> parseMountInfo(std::string_view text) {
  std::vector<MountInfoRow> rows;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> words = wordsOf(line);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    size_t separator = 6;
    while (separator < words.size() && words[separator] != "-") ++separator;
    // In "36 35 8:1 / /mnt rw - ext4 /dev/sda1 rw" the dash is word 6 and the source word 8. Each
    // optional field moves both up by one, so the source is counted from the dash. Lines too short
    // for that are skipped.
    if (words.size() < 7 || separator + 2 >= words.size()) continue;
    const std::string source = unescapeOctal(words[separator + 2]);
    // Drops sources such as tmpfs or proc, and mounts with major number 0, which have no block
    // device of that number.
    if (!source.starts_with("/dev/") || words[2].starts_with("0:")) continue;
    rows.push_back({unescapeOctal(words[4]), source, words[2]});
  }
  return rows;
}

Mounts& systemMounts() {
  static MountTable table("/proc/self/mountinfo", "/sys");
  return table;
}

// Returns the same table for the same pair of paths. The tables are held by pointer and never
// removed, so a returned reference stays valid as the map grows.
Mounts& mountsReadingFrom(const std::string& mountInfoPath, const std::string& sysfsRoot) {
  static std::map<std::string, std::unique_ptr<MountTable>> tables;
  std::unique_ptr<MountTable>& table = tables[mountInfoPath + '\n' + sysfsRoot];
  if (!table) table = std::make_unique<MountTable>(mountInfoPath, sysfsRoot);
  return *table;
}

}  // namespace quarix::platform
