// Messaging natives, the SERVICEMANAGER record over the in-process hub,
// the PROGRAM record and the upload progress relay.
#include <gtest/gtest.h>

#include <gc/gc.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "objects/core/map_support.h"
#include "objects/messaging/messaging.h"
#include "objects/core/program_record.h"
#include "support/log.h"
#include "support/service_registry.h"

namespace quarix {
namespace {

using QuarixRuntime::InProcessServiceManager;
using QuarixRuntime::MessageHub;

struct FakeHost : MessagingHost {
  std::vector<std::string> received;
  QuarixRuntime::ServiceManager* manager = nullptr;
  std::vector<std::pair<int32_t, int32_t>> progress;
  void postReceiveToRootLayers(const std::string& utf8) override { received.push_back(utf8); }
  QuarixRuntime::ServiceManager* runningServiceManager() override { return manager; }
  void postProgress(void*, void*, int32_t done, int32_t total) override { progress.emplace_back(done, total); }
};

class MessagingTest : public ::testing::Test {
protected:
  void SetUp() override {
    setLogFilePath(dir.file("log.txt"));
    services().install<MessagingHost>(&host);
  }
  void TearDown() override {
    services().install<MessagingHost>(nullptr);
    setLogFilePath("");
  }
  std::string log() { return test::readFile(dir.file("log.txt")); }

  test::TempDir dir;
  FakeHost host;
  MessageHub hub;
};

TEST_F(MessagingTest, SendReachesEveryRootLayerAndIsAlwaysTrue) {
  EXPECT_TRUE(messagingSend(scriptStringFromUtf8("hello")));
  EXPECT_TRUE(messagingSend(nullptr));
  EXPECT_EQ(host.received, (std::vector<std::string>{"hello", ""}));
  services().install<MessagingHost>(nullptr);
  EXPECT_TRUE(messagingSend(scriptStringFromUtf8("nobody")));
}

TEST_F(MessagingTest, BroadcastsWarnAndGoToEveryPeer) {
  std::vector<std::string> inbox;
  auto sender = InProcessServiceManager::create(hub, nullptr);
  auto peer = InProcessServiceManager::create(hub, [&inbox](const std::string& m) { inbox.push_back(m); });
  peer->enableIpcDispatch();
  host.manager = sender.get();
  EXPECT_TRUE(messagingBroadcast(scriptStringFromUtf8("a")));
  EXPECT_TRUE(messagingBroadcastAsync(scriptStringFromUtf8("b")));
  EXPECT_TRUE(messagingBroadcastSync(scriptStringFromUtf8("c")));
  EXPECT_EQ(inbox, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(log(),
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_sync() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n");
  host.manager = nullptr;
  EXPECT_FALSE(messagingBroadcast(scriptStringFromUtf8("d"))) << "no manager";
}

TEST_F(MessagingTest, ServiceManagerRecordOverTheHub) {
  std::vector<std::string> inbox;
  auto first = InProcessServiceManager::create(hub, nullptr);
  auto second = InProcessServiceManager::create(hub, [&inbox](const std::string& m) { inbox.push_back(m); });
  auto third = InProcessServiceManager::create(hub, nullptr);

  auto* record = static_cast<ServiceManagerRecord*>(GC_MALLOC(sizeof(ServiceManagerRecord)));
  serviceManagerInit(record);
  EXPECT_EQ(serviceManagerInstanceCount(record, scriptStringFromUtf8("clock")), 0u) << "unbound: 0";
  EXPECT_FALSE(serviceManagerSend(record, scriptStringFromUtf8("*"), scriptStringFromUtf8("x")));
  serviceManagerDiscover(record);

  bindServiceManager(record, first);
  serviceManagerRegisterService(record, scriptStringFromUtf8("clock"));  // first offers it: not counted by itself
  second->registerService("clock");
  third->registerService("clock");
  EXPECT_EQ(serviceManagerInstanceCount(record, scriptStringFromUtf8("clock")), 2u);
  EXPECT_EQ(serviceManagerInstanceCount(record, scriptStringFromUtf8("radio")), 0u);
  serviceManagerDiscoverWithin(record, -1);

  EXPECT_TRUE(serviceManagerSend(record, scriptStringFromUtf8("clock"), scriptStringFromUtf8("tick")));
  EXPECT_TRUE(inbox.empty()) << "queued until dispatch is on";
  second->enableIpcDispatch();
  EXPECT_EQ(inbox, (std::vector<std::string>{"tick"}));
  EXPECT_FALSE(serviceManagerSend(record, scriptStringFromUtf8("radio"), scriptStringFromUtf8("x")));

  serviceManagerRegisterSingleton(record, scriptStringFromUtf8("only-one"));
  EXPECT_TRUE(first->hasSingleton("only-one"));
  serviceManagerRemoveSingleton(record);
  EXPECT_FALSE(first->hasSingleton("only-one"));

  serviceManagerDestroy(record);
  EXPECT_EQ(first.use_count(), 1) << "the record's reference is dropped";
  third.reset();
  EXPECT_EQ(hub.peersOf(nullptr).size(), 2u);
}

TEST_F(MessagingTest, ProgressRelayStopsPendingUploads) {
  int32_t state = 1;
  bool async = true;
  int marker = 0;
  const HttpProgressView view{&state, &async, nullptr};
  EXPECT_EQ(relayTransferProgress(nullptr, view, 1, 2, 3, 4), 0);
  EXPECT_EQ(relayTransferProgress(&marker, view, 100.9, 10.7, 50.2, 20.9), 0);
  ASSERT_EQ(host.progress.size(), 1u);
  EXPECT_EQ(host.progress[0], std::make_pair(31, 151));
  async = false;
  relayTransferProgress(&marker, view, 1, 1, 1, 1);
  EXPECT_EQ(host.progress.size(), 1u);
  state = kHttpStopPending;
  EXPECT_EQ(relayTransferProgress(&marker, view, 1, 1, 1, 1), -1);
  EXPECT_EQ(state, kHttpStopped);
}

TEST(ProgramRecord, FilledFromTheStartUpFacts) {
  ProgramRecord* program = newProgramRecord(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->header.nameRef, -1);
  EXPECT_EQ(program->args, nullptr);
  fillProgramRecord(program, {u"\\\\server\\share\\quarix", u"--renderer=null", u"start.q"}, u"C:\\work\\dir");
  EXPECT_EQ(toUtf8OrEmpty(program->exe), "\\\\server/share/quarix") << "a leading pair of backslashes is kept";
  EXPECT_EQ(toUtf8OrEmpty(program->workingDirectory), "C:/work/dir");
  EXPECT_EQ(mapLength(program->args), 3);
  EXPECT_EQ(program->manifest, nullptr);
}

}  // namespace
}  // namespace quarix
