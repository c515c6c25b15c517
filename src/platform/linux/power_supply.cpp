/*
 * Builds one power status from a tree holding a folder per supply. Each folder's type decides its
 * path: batteries set charge, state and remaining time, while mains and USB supplies only decide
 * whether line power is present. The line state is settled after the loop, because it may depend
 * on all the supplies together.
 */
#include "platform/linux/power_supply.h"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace quarix::platform {

namespace {

std::optional<std::string> readValue(const std::string& folder, const char* name) {
  std::ifstream file(folder + "/" + name);
  std::string value;
  // An empty file fails here too, so it counts as missing.
  if (!file || !std::getline(file, value)) return std::nullopt;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
  return value;
}

std::optional<int64_t> readNumber(const std::string& folder, const char* name) {
  const std::optional<std::string> text = readValue(folder, name);
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  // Text without leading digits is no number, which keeps it distinct from a real 0.
  if (end == text->c_str()) return std::nullopt;
  return value;
}

// Energy (µWh over µW) or charge (µAh over µA) figures, whichever the
// battery reports, as seconds of running at the present drain.
struct Capacity {
  std::optional<int64_t> now, full, drain;
};

Capacity readCapacity(const std::string& folder) {
  Capacity energy{readNumber(folder, "energy_now"), readNumber(folder, "energy_full"),
                  readNumber(folder, "power_now")};
  // Both amounts must come from the same family, as energy and charge units cannot be mixed. A
  // missing drain is accepted and only makes the times unknown.
  if (energy.now && energy.full) return energy;
  return Capacity{readNumber(folder, "charge_now"), readNumber(folder, "charge_full"),
                  readNumber(folder, "current_now")};
}

// Gives -1 for an unknown time. A drain of 0 stops here as well, before the division. For example,
// 40000000 µWh at 10000000 µW gives 14400 seconds, or four hours.
int64_t secondsAt(std::optional<int64_t> amount, std::optional<int64_t> drain) {
  if (!amount || !drain || *drain <= 0) return -1;
  return *amount * 3600 / *drain;
}

void readBattery(const std::string& folder, PowerStatus* status, bool* discharging) {
  // A battery without this file counts as present; only an explicit 0 marks an empty bay.
  if (readValue(folder, "present").value_or("1") == "0") return;
  status->hasBattery = true;
  if (const std::optional<int64_t> percent = readNumber(folder, "capacity")) {
    status->batteryPercent = static_cast<int32_t>(*percent < 0 ? 0 : *percent > 100 ? 100 : *percent);
  }
  const std::string state = readValue(folder, "status").value_or("Unknown");
  status->charging = status->charging || state == "Charging";
  if (state != "Discharging") return;
  *discharging = true;
  const Capacity capacity = readCapacity(folder);
  status->batterySeconds = secondsAt(capacity.now, capacity.drain);
  status->batteryFullSeconds = secondsAt(capacity.full, capacity.drain);
  // The battery's own estimate, where it has one, replaces the computed time.
  if (const std::optional<int64_t> toEmpty = readNumber(folder, "time_to_empty_now")) {
    status->batterySeconds = *toEmpty;
  }
}

}  // namespace

bool readPowerStatus(const std::string& root, PowerStatus* status) {
  DIR* directory = opendir(root.c_str());
  if (!directory) return false;
  // Collected apart from the caller's status, which stays untouched when the root cannot be
  // opened.
  PowerStatus result;
  bool sawMains = false, mainsOnline = false, discharging = false;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string folder = root + "/" + name;
    const std::string type = readValue(folder, "type").value_or("");
    if (type == "Battery") {
      readBattery(folder, &result, &discharging);
    } else if (type == "Mains" || type == "USB") {
      sawMains = true;
      mainsOnline = mainsOnline || readNumber(folder, "online").value_or(0) != 0;
    }
  }
  closedir(directory);
  if (sawMains) {
    result.acLine = mainsOnline ? 1 : 0;
  } else if (result.hasBattery) {
    // With no line supply listed, a battery that is not discharging is taken as a sign of line
    // power.
    result.acLine = discharging ? 0 : 1;
  }
  *status = result;
  return true;
}

}  // namespace quarix::platform
