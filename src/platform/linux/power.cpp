/*
 * Serves power status and suspend requests by handing both to free functions. The object holds
 * only the folder to read, so the shared system service and one aimed at another folder run the
 * same code.
 */
#include "platform/power.h"

#include "platform/linux/power_supply.h"

namespace quarix::platform {

namespace {

class LinuxPower final : public Power {
public:
  explicit LinuxPower(std::string supplyRoot) : supplyRoot_(std::move(supplyRoot)) {}
  bool readStatus(PowerStatus* status) override { return readPowerStatus(supplyRoot_, status); }
  SuspendResult suspend(bool hibernate) override { return suspendThroughLoginManager(hibernate); }

private:
  const std::string supplyRoot_;
};

}  // namespace

Power& systemPower() {
  static LinuxPower service(kPowerSupplyRoot);
  return service;
}

std::unique_ptr<Power> systemPowerReadingFrom(const std::string& supplyFolder) {
  // An empty folder name selects the system root.
  return std::make_unique<LinuxPower>(supplyFolder.empty() ? std::string(kPowerSupplyRoot) : supplyFolder);
}

}  // namespace quarix::platform
