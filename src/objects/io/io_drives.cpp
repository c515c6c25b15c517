// The drives: the mount points of block devices. There are no drive
// letters here, so a drive is named by its mount point.
#include <sys/statvfs.h>

#include "objects/io/io_natives.h"
#include "platform/mounts.h"
#include "support/service_registry.h"

namespace quarix {

namespace {

platform::Mounts& mounts() {
  platform::Mounts* installed = services().find<platform::Mounts>();
  return installed ? *installed : platform::systemMounts();
}

bool volumeAnswers(const std::string& mountPoint) {
  struct statvfs status {};
  return ::statvfs(mountPoint.c_str(), &status) == 0;
}

template <typename Keep>
MapHandle* drivesWhere(Keep keep) {
  MapHandle* list = nullptr;
  for (const platform::MountedVolume& volume : mounts().blockVolumes()) {
    if (keep(volume)) appendString(&list, scriptStringFromStdString(volume.mountPoint));
  }
  return list;
}

}  // namespace

MapHandle* ioAllDrives(IoRecord*) {
  return drivesWhere([](const platform::MountedVolume& volume) { return volumeAnswers(volume.mountPoint); });
}

MapHandle* ioRemovableDrives(IoRecord*) {
  return drivesWhere(
      [](const platform::MountedVolume& volume) { return volume.removable && volumeAnswers(volume.mountPoint); });
}

MapHandle* ioCdromDrives(IoRecord*) {
  return drivesWhere([](const platform::MountedVolume& volume) { return volume.cdrom; });
}

// Ejecting belongs to the window manager, which this layer cannot reach.
int32_t ioDriveUnmount(IoRecord*, ScriptString*) { return -1; }

}  // namespace quarix
