/*
 * An IPC delegate that never connects: start and sendRecord fail and there are no peers. Each
 * instance still takes a channel name when constructed, so name and ownPath answer before start,
 * and the events object is ignored.
 */
#include "platform/ipc_delegate.h"

namespace quarix::platform {

namespace {

class NullIpcDelegate final : public IpcDelegate {
public:
  NullIpcDelegate() : name_(nextIpcChannelName()) {}
  bool start() override { return false; }
  void stop() override {}
  std::vector<std::string> peers() override { return {}; }
  const std::string& name() const override { return name_; }
  std::string ownPath() const override { return name_; }
  std::string pathOf(const std::string& channel) const override { return channel; }
  bool sendRecord(const std::string&, const uint8_t*, size_t) override { return false; }

private:
  std::string name_;
};

}  // namespace

std::unique_ptr<IpcDelegate> createNullIpcDelegate(IpcEvents&) { return std::make_unique<NullIpcDelegate>(); }

}  // namespace quarix::platform
