// The null services know nothing and do nothing, and say so.
#include <gtest/gtest.h>

#include "platform/display_info.h"
#include "platform/power.h"

namespace quarix::platform {
namespace {

// Output structures are filled with telltale values before the null services are called, which
// shows whether a call left them alone or overwrote them. The display service fails and keeps its
// hands off the area, while the power service succeeds and writes "unknown" into the status.
TEST(NullServices, DisplayInfoHasNoDisplay) {
  WorkArea area{1, 2, 3, 4};
  EXPECT_FALSE(nullDisplayInfo().readWorkArea(&area));
  EXPECT_EQ(area.right, 3) << "the area is left untouched";
  EXPECT_TRUE(nullDisplayInfo().displayDeviceNames().empty());
}

TEST(NullServices, PowerIsUnknownAndNeverSuspends) {
  PowerStatus status;
  // Set to true so that the false below can only come from readStatus.
  status.hasBattery = true;
  ASSERT_TRUE(nullPower().readStatus(&status));
  EXPECT_FALSE(status.hasBattery);
  EXPECT_EQ(status.acLine, kPowerUnknown);
  EXPECT_EQ(status.batteryPercent, kPowerUnknown);
  EXPECT_EQ(status.batterySeconds, -1);
  const SuspendResult result = nullPower().suspend(false);
  EXPECT_FALSE(result.done);
  EXPECT_TRUE(result.refusal.empty());
}

}  // namespace
}  // namespace quarix::platform
