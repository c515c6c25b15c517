// The power-supply reader on fake sysfs trees.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/temp_dir.h"
#include "platform/linux/power_supply.h"

namespace quarix::platform {
namespace {

using test::TempDir;
using test::writeFile;

using Files = std::map<std::string, std::string>;  // "supply/file" -> contents

// Each test lays out a small folder tree shaped like sysfs, one folder per supply and one file per
// figure, and has readPowerStatus turn it into a PowerStatus. makeTree writes the files and
// returns the root to read; the TempDir must outlive the reading. The cases differ in which files
// exist, since the reader has to work out times and the mains state from whatever a battery
// offers.
std::string makeTree(const TempDir& dir, const Files& files) {
  for (const auto& [path, contents] : files) {
    // The folder of a supply has to exist before a file can be written into it; creating it again
    // for the supply's next file does no harm.
    std::filesystem::create_directories(std::filesystem::path(dir.file(path)).parent_path());
    // Contents end in a line feed, so the reader has to cope with one after each figure.
    writeFile(dir.file(path), contents + "\n");
  }
  return dir.path();
}

TEST(PowerSupply, LaptopOnBatteryFromEnergyFigures) {
  TempDir dir;
  const std::string root = makeTree(dir, {{"AC/type", "Mains"},
                                          {"AC/online", "0"},
                                          {"BAT0/type", "Battery"},
                                          {"BAT0/present", "1"},
                                          {"BAT0/status", "Discharging"},
                                          {"BAT0/capacity", "42"},
                                          {"BAT0/energy_now", "21000000"},
                                          {"BAT0/energy_full", "50000000"},
                                          {"BAT0/power_now", "10000000"}});
  PowerStatus status;
  ASSERT_TRUE(readPowerStatus(root, &status));
  EXPECT_EQ(status.acLine, 0);
  EXPECT_EQ(status.batteryPercent, 42);
  // 21000000 / 10000000 = 2.1 hours, which is 7560 seconds.
  EXPECT_EQ(status.batterySeconds, 2 * 3600 + 6 * 60);  // 2.1 h
  // The same division with the full energy: 50000000 / 10000000 = 5 hours at the present draw.
  EXPECT_EQ(status.batteryFullSeconds, 5 * 3600);
  EXPECT_FALSE(status.charging);
  EXPECT_TRUE(status.hasBattery);
}

TEST(PowerSupply, ChargingOnMainsWithChargeFigures) {
  TempDir dir;
  const std::string root = makeTree(dir, {{"ADP1/type", "Mains"},
                                          {"ADP1/online", "1"},
                                          {"BAT1/type", "Battery"},
                                          {"BAT1/status", "Charging"},
                                          {"BAT1/capacity", "80"},
                                          {"BAT1/charge_now", "4000000"},
                                          {"BAT1/charge_full", "5000000"},
                                          {"BAT1/current_now", "1000000"}});
  PowerStatus status;
  ASSERT_TRUE(readPowerStatus(root, &status));
  EXPECT_EQ(status.acLine, 1);
  EXPECT_EQ(status.batteryPercent, 80);
  EXPECT_TRUE(status.charging);
  // charge_now and current_now would give 4 hours, but that figure only has a meaning while the
  // battery drains.
  EXPECT_EQ(status.batterySeconds, -1) << "no running time while charging";
}

TEST(PowerSupply, DischargingBatteryWithoutMainsAndTimeToEmpty) {
  TempDir dir;
  const std::string root = makeTree(dir, {{"BAT0/type", "Battery"},
                                          {"BAT0/status", "Discharging"},
                                          {"BAT0/capacity", "130"},
                                          {"BAT0/time_to_empty_now", "1234"}});
  PowerStatus status;
  ASSERT_TRUE(readPowerStatus(root, &status));
  // No mains supply is listed, so the state is inferred from the battery: one that is discharging
  // means the line is off.
  EXPECT_EQ(status.acLine, 0);
  EXPECT_EQ(status.batteryPercent, 100) << "clamped";
  // Without energy or charge figures the time comes straight from time_to_empty_now, already in
  // seconds.
  EXPECT_EQ(status.batterySeconds, 1234);
  // That file says nothing about a full battery, so the full time stays unknown.
  EXPECT_EQ(status.batteryFullSeconds, -1);
}

TEST(PowerSupply, DesktopWithoutSuppliesAndMissingRoot) {
  TempDir dir;
  PowerStatus status;
  ASSERT_TRUE(readPowerStatus(dir.path(), &status));
  // An existing but empty root is a successful reading with nothing known, unlike the absent root
  // below, which fails.
  EXPECT_EQ(status.acLine, kPowerUnknown);
  EXPECT_EQ(status.batteryPercent, kPowerUnknown);
  EXPECT_FALSE(status.hasBattery);
  status.batteryPercent = 7;
  EXPECT_FALSE(readPowerStatus(dir.file("absent"), &status));
  EXPECT_EQ(status.batteryPercent, 7) << "untouched on failure";
  // The tree is added to the folder that was read empty above, so the battery bay is now its only
  // supply.
  const std::string root = makeTree(dir, {{"BAT0/type", "Battery"}, {"BAT0/present", "0"}});
  ASSERT_TRUE(readPowerStatus(root, &status));
  EXPECT_FALSE(status.hasBattery) << "an empty bay is no battery";
}

}  // namespace
}  // namespace quarix::platform
