// Messaging natives, the SERVICEMANAGER record over a recording manager,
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

// Records what the natives ask of their manager.
struct RecordingManager : QuarixRuntime::ServiceManager {
  // Each recorded call adds one line, a verb followed by its arguments, so comparing the whole
  // vector checks order, number and arguments at once.
  std::vector<std::string> calls;
  uint32_t count = 0;
  bool delivered = true;
  void queryServices(int32_t wait) override { calls.push_back("query " + std::to_string(wait)); }
  uint32_t instanceCount(const std::string& service) override {
    calls.push_back("count " + service);
    return count;
  }
  void registerService(const std::string& service) override { calls.push_back("service " + service); }
  void registerSingleton(const std::string& name) override { calls.push_back("singleton " + name); }
  void clearSingletonFlags() override { calls.push_back("clear"); }
  bool send(const std::string& target, const std::string& message) override {
    calls.push_back("send " + target + " " + message);
    return delivered;
  }
  // Listener calls leave no trace, so they cannot upset an exact comparison of calls.
  // enableIpcDispatch does leave one, and no list expected below contains it.
  void addIpcListener(Ipc::IpcListener*) override {}
  void removeIpcListener(Ipc::IpcListener*) override {}
  void enableIpcDispatch() override { calls.push_back("dispatch"); }
};

struct FakeHost : MessagingHost {
  std::vector<std::string> received;
  QuarixRuntime::ServiceManager* manager = nullptr;
  std::vector<std::pair<int32_t, int32_t>> progress;
  void postReceiveToRootLayers(const std::string& utf8) override { received.push_back(utf8); }
  QuarixRuntime::ServiceManager* runningServiceManager() override { return manager; }
  // Keeps the two counts and drops the pointers, so a test sees what was posted but not with which
  // pointers.
  void postProgress(void*, void*, int32_t done, int32_t total) override { progress.emplace_back(done, total); }
  void postComplete(void*, void*) override {}
  void postError(void*, void*, const std::string&) override {}
  void postReceive(void*, void*, const std::string&) override {}
};

class MessagingTest : public ::testing::Test {
protected:
  void SetUp() override {
    setLogFilePath(dir.file("log.txt"));
    // The registry is given the address of a fixture member, so TearDown has to take it out again
    // before the host is destroyed.
    services().install<MessagingHost>(&host);
  }
  void TearDown() override {
    services().install<MessagingHost>(nullptr);
    setLogFilePath("");
  }
  std::string log() { return test::readFile(dir.file("log.txt")); }

  test::TempDir dir;
  FakeHost host;
};

TEST_F(MessagingTest, SendReachesEveryRootLayerAndIsAlwaysTrue) {
  EXPECT_TRUE(messagingSend(scriptStringFromUtf8("hello")));
  EXPECT_TRUE(messagingSend(nullptr));
  EXPECT_EQ(host.received, (std::vector<std::string>{"hello", ""}));
  // With no host installed there is nobody to post to, and the answer is still true: a caller
  // cannot learn from it whether the message went anywhere.
  services().install<MessagingHost>(nullptr);
  EXPECT_TRUE(messagingSend(scriptStringFromUtf8("nobody")));
}

TEST_F(MessagingTest, BroadcastsWarnAndGoToEveryPeer) {
  RecordingManager manager;
  host.manager = &manager;
  EXPECT_TRUE(messagingBroadcast(scriptStringFromUtf8("a")));
  EXPECT_TRUE(messagingBroadcastAsync(scriptStringFromUtf8("b")));
  EXPECT_TRUE(messagingBroadcastSync(scriptStringFromUtf8("c")));
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"send * a", "send * b", "send * c"}));
  // Three calls leave five lines, so at least one of them warns more than once. The log is
  // compared whole, which fixes both the number and the order of the warnings.
  EXPECT_EQ(log(),
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_sync() deprecated, use ServiceManager instead.\n"
            "warning: broadcast_async() deprecated, use ServiceManager instead.\n");
  manager.delivered = false;
  EXPECT_FALSE(messagingBroadcast(scriptStringFromUtf8("d"))) << "nobody reached";
  host.manager = nullptr;
  EXPECT_FALSE(messagingBroadcast(scriptStringFromUtf8("d"))) << "no manager";
}

TEST_F(MessagingTest, ServiceManagerRecordForwardsToItsManager) {
  auto manager = std::make_shared<RecordingManager>();
  manager->count = 2;
  // GC_MALLOC hands out zeroed memory and runs no constructor, so serviceManagerInit must come
  // before the record is used.
  auto* record = static_cast<ServiceManagerRecord*>(GC_MALLOC(sizeof(ServiceManagerRecord)));
  serviceManagerInit(record);
  EXPECT_EQ(serviceManagerInstanceCount(record, scriptStringFromUtf8("clock")), 0u) << "unbound: 0";
  EXPECT_FALSE(serviceManagerSend(record, scriptStringFromUtf8("*"), scriptStringFromUtf8("x")));
  serviceManagerDiscover(record);

  // The calls above had no manager to go to. The list expected below begins with a single "query
  // 1000", so the earlier discover was not saved up and replayed on binding.
  bindServiceManager(record, manager);
  serviceManagerDiscover(record);
  serviceManagerDiscoverWithin(record, -1);
  EXPECT_EQ(serviceManagerInstanceCount(record, scriptStringFromUtf8("clock")), 2u);
  serviceManagerRegisterService(record, scriptStringFromUtf8("clock"));
  serviceManagerRegisterSingleton(record, scriptStringFromUtf8("only-one"));
  serviceManagerRemoveSingleton(record);
  EXPECT_TRUE(serviceManagerSend(record, scriptStringFromUtf8("clock"), scriptStringFromUtf8("tick")));
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"query 1000", "query -1", "count clock", "service clock",
                                                      "singleton only-one", "clear", "send clock tick"}));

  // The collector reclaims GC_MALLOC memory without running a destructor, so the shared reference
  // has to be released explicitly; the local pointer is then the one owner left.
  serviceManagerDestroy(record);
  EXPECT_EQ(manager.use_count(), 1) << "the record's reference is dropped";
}

TEST_F(MessagingTest, ProgressRelayStopsPendingUploads) {
  int32_t state = 1;
  bool async = true;
  int marker = 0;
  // The view holds the addresses of the locals, so later changes to async and state are seen by
  // the next relay call, and the relay can write the state back.
  const HttpProgressView view{&state, &async, nullptr};
  EXPECT_EQ(relayTransferProgress(nullptr, view, 1, 2, 3, 4), 0);
  // The sums are formed first and then cut to whole numbers: 10.7 + 20.9 = 31.6 gives 31 done, and
  // 100.9 + 50.2 = 151.1 gives 151 in total. Cutting each term first would give 30 and 150.
  EXPECT_EQ(relayTransferProgress(&marker, view, 100.9, 10.7, 50.2, 20.9), 0);
  ASSERT_EQ(host.progress.size(), 1u);
  EXPECT_EQ(host.progress[0], std::make_pair(31, 151));
  async = false;
  relayTransferProgress(&marker, view, 1, 1, 1, 1);
  EXPECT_EQ(host.progress.size(), 1u);
  // A pending stop is honoured although async is still false: the relay answers -1 instead of 0
  // and moves the state on.
  state = kHttpStopPending;
  EXPECT_EQ(relayTransferProgress(&marker, view, 1, 1, 1, 1), -1);
  EXPECT_EQ(state, kHttpStopped);
}

TEST(ProgramRecord, FilledFromTheStartUpFacts) {
  ProgramRecord* program = newProgramRecord(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->header.nameRef, -1);
  EXPECT_EQ(program->args, nullptr);
  // The first element becomes exe and is counted in args as well, hence the length of 3.
  fillProgramRecord(program, {u"\\\\server\\share\\quarix", u"--renderer=null", u"start.q"}, u"C:\\work\\dir");
  EXPECT_EQ(toUtf8OrEmpty(program->exe), "\\\\server/share/quarix") << "a leading pair of backslashes is kept";
  EXPECT_EQ(toUtf8OrEmpty(program->workingDirectory), "C:/work/dir");
  EXPECT_EQ(mapLength(program->args), 3);
  EXPECT_EQ(program->manifest, nullptr);
}

}  // namespace
}  // namespace quarix
