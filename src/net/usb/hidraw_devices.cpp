/*
 * Finds a raw HID device by vendor and product in the sysfs tree and opens its node. The search
 * lists the node names, matches the ids in each one's uevent, and parses the report descriptor of
 * a match before accepting it. The sysfs root and the opener come from one shared seam, which the
 * search and the opening copy under its lock and then use with the lock released.
 */
#include "net/usb/hidraw_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace quarix::net {

namespace {

std::mutex seamLock;
HidrawSeam& currentSeam() {
  static HidrawSeam seam;
  return seam;
}

// Reads to the end of the stream instead of asking for a size, which sysfs files don't report
// truly. A file that can't be opened gives an empty string.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Eight digits at most, so the value fits 32 bits, and the whole text must be used up: "0000046D"
// gives 0x46D, while "46D " fails.
bool parseHex(std::string_view text, uint32_t* value) {
  if (text.empty() || text.size() > 8) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> hidrawNames(const std::string& root) {
  std::vector<std::string> names;
  DIR* folder = ::opendir((root + "/class/hidraw").c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    // Only names the kernel gives; nothing that could climb out of the tree.
    if (name.rfind("hidraw", 0) == 0 && name.size() > 6 &&
        std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      names.push_back(name);
    }
  }
  ::closedir(folder);
  // The order is that of text, not of numbers: hidraw10 comes before hidraw2.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void setHidrawSeam(HidrawSeam seam) {
  std::lock_guard<std::mutex> guard(seamLock);
  currentSeam() = std::move(seam);
}

const HidrawSeam& hidrawSeam() { return currentSeam(); }

// The first line with the key decides, even if it is malformed. On false the outputs may already
// be partly written.
bool parseHidId(std::string_view uevent, uint32_t* bus, uint32_t* vendor, uint32_t* product) {
  constexpr std::string_view kKey = "HID_ID=";
  size_t at = 0;
  while (at < uevent.size()) {
    size_t end = uevent.find('\n', at);
    if (end == std::string_view::npos) end = uevent.size();
    const std::string_view line = uevent.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    const std::string_view value = line.substr(kKey.size());
    const size_t first = value.find(':');
    const size_t second = first == std::string_view::npos ? first : value.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    return parseHex(value.substr(0, first), bus) && parseHex(value.substr(first + 1, second - first - 1), vendor) &&
           parseHex(value.substr(second + 1), product);
  }
  return false;
}

bool findHidraw(uint32_t vendor, uint32_t product, HidrawMatch* match) {
  std::string root;
  {
    std::lock_guard<std::mutex> guard(seamLock);
    root = currentSeam().sysfsRoot;
  }
  for (const std::string& name : hidrawNames(root)) {
    const std::string device = root + "/class/hidraw/" + name + "/device";
    uint32_t bus = 0, foundVendor = 0, foundProduct = 0;
    if (!parseHidId(readWhole(device + "/uevent"), &bus, &foundVendor, &foundProduct)) continue;
    if (foundVendor != vendor || foundProduct != product) continue;
    const std::string descriptor = readWhole(device + "/report_descriptor");
    const HidParse parse = parseReportDescriptor(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(descriptor.data()), descriptor.size()));
    // A match with an unreadable layout is passed over, so a later node with the same ids can
    // still be taken. The result is written only on success.
    if (!parse.ok) continue;
    match->node = "/dev/" + name;
    match->caps = parse.caps;
    return true;
  }
  return false;
}

int openHidrawNode(const std::string& node, int flags) {
  std::function<int(const std::string&, int)> opener;
  {
    std::lock_guard<std::mutex> guard(seamLock);
    // Called from a copy after the lock is released, so an opener may use the seam's functions
    // itself without waiting on its own lock.
    opener = currentSeam().open;
  }
  if (opener) return opener(node, flags);
  return ::open(node.c_str(), flags | O_CLOEXEC);
}

}  // namespace quarix::net
