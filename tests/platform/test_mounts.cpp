// Block-device mounts read out of a mountinfo text.
#include <gtest/gtest.h>

#include "platform/mounts.h"

namespace quarix::platform {
namespace {

// A six-line mountinfo text goes through parseMountInfo, and the three rows with a /dev/ source
// must come back in file order. The optional fields before the lone "-" number none, one or two
// here, so the device cannot be found at a fixed column. The octal escape \040 in a mount point
// must turn back into a space.
TEST(MountInfo, KeepsBlockDevicesOnlyAndUndoesEscapes) {
  const char* text =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:21 / /proc rw - proc proc rw\n"
      "24 22 0:5 / /dev rw shared:2 - devtmpfs udev rw\n"
      "25 22 8:17 / /media/usb\\040stick rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw\n"
      "26 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
      "broken line\n";
  const std::vector<MountInfoRow> rows = parseMountInfo(text);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].mountPoint, "/");
  EXPECT_EQ(rows[0].device, "/dev/sda1");
  EXPECT_EQ(rows[0].majorMinor, "8:1");
  EXPECT_EQ(rows[1].mountPoint, "/media/usb stick");
  EXPECT_EQ(rows[1].device, "/dev/sdb1");
  EXPECT_EQ(rows[2].device, "/dev/sr0");
}

}  // namespace
}  // namespace quarix::platform
