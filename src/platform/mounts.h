#pragma once
// The mounted file systems that live on block devices: the drives of the
// engine's first system.

#include <string>
#include <string_view>
#include <vector>

namespace quarix::platform {

struct MountedVolume {
  std::string mountPoint;  // with a '/' at the end
  std::string device;      // "/dev/sda1"
  bool removable = false;
  bool cdrom = false;
};

class Mounts {
public:
  virtual ~Mounts() = default;
  virtual std::vector<MountedVolume> blockVolumes() = 0;
};

Mounts& systemMounts();
// Reads another mount table and sysfs tree (a fake one in tests).
Mounts& mountsReadingFrom(const std::string& mountInfoPath, const std::string& sysfsRoot);

// The mount points of block devices in a mountinfo text, in its order, with
// "\040"-style escapes undone; `device` and the major:minor pair filled.
struct MountInfoRow {
  std::string mountPoint;
  std::string device;
  std::string majorMinor;
};
std::vector<MountInfoRow> parseMountInfo(std::string_view text);

}  // namespace quarix::platform
