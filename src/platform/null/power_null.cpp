/*
 * A power service for which reading the status succeeds with everything unknown, while suspend
 * reports not done and gives no refusal text.
 */
#include "platform/power.h"

namespace quarix::platform {

namespace {

class NullPower final : public Power {
public:
  bool readStatus(PowerStatus* status) override {
    *status = PowerStatus{};
    return true;
  }
  SuspendResult suspend(bool) override { return {}; }
};

}  // namespace

Power& nullPower() {
  static NullPower service;
  return service;
}

}  // namespace quarix::platform
