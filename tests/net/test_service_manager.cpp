// Service managers of one process talking over real channels: discovery,
// counts, sends and their repair, the singleton rule and the protocol's
// malformed texts.
#include "net/ipc/service_manager.h"

#include <atomic>
#include <filesystem>

#include "ipc_test_support.h"

namespace quarix::QuarixRuntime {
namespace {

using test::Inbox;
using test::waitFor;

// Counts how often a manager asked for the process to end. It is atomic because the callback can
// run on a channel's thread while the test reads the count.
std::atomic<int> ends{0};
void countEnd() { ends.fetch_add(1); }

class ServiceManagers : public test::IpcFolderTest {
protected:
  void SetUp() override {
    IpcFolderTest::SetUp();
    // The counter is shared by all tests of this program, so each one starts it from zero.
    ends.store(0);
  }
};

TEST_F(ServiceManagers, DiscoverCountAndSend) {
  IpcServiceManager first(&countEnd);
  IpcServiceManager second(&countEnd);
  Inbox inbox;
  second.addIpcListener(&inbox);
  second.enableIpcDispatch();
  second.registerService("clock");
  // The announcement reaches the first manager on its own thread: a query
  // made before it lands would be answered by the announcement alone,
  // which lists no "*".
  ASSERT_TRUE(waitFor([&] { return first.instanceCount("clock") == 1; }));
  // The query returns with the answers already recorded, so the counts below are read without
  // polling. An answer lists "*" beside the services, which is why that count becomes 1 here.
  first.queryServices(1000);
  EXPECT_EQ(first.instanceCount("*"), 1u);
  EXPECT_EQ(first.instanceCount("clock"), 1u);
  EXPECT_EQ(first.instanceCount("radio"), 0u);
  EXPECT_TRUE(first.send("clock", "tick"));
  EXPECT_FALSE(first.send("radio", "x")) << "nobody offers it";
  // "*" reaches the second manager although it registered only "clock".
  EXPECT_TRUE(first.send("*", "all"));
  ASSERT_TRUE(waitFor([&] { return inbox.inBandCount() == 2; }));
  EXPECT_EQ(inbox.inBand, (std::vector<std::string>{"tick", "all"}));
  EXPECT_EQ(log().find("Did not receive enough replies"), std::string::npos);
}

TEST_F(ServiceManagers, AnnouncedServiceIsRecordedAtOnce) {
  IpcServiceManager first(&countEnd);
  IpcServiceManager second(&countEnd);
  second.registerService("clock");
  ASSERT_TRUE(waitFor([&] { return first.instanceCount("clock") == 1; }));
  EXPECT_EQ(first.instanceCount("*"), 0u) << "only answers to a query list \"*\"";
}

TEST_F(ServiceManagers, LostChannelIsForgottenAndAnnounced) {
  IpcServiceManager first(&countEnd);
  IpcServiceManager witness(&countEnd);
  std::string goneChannel;
  {
    // Leaving this block destroys the manager and its channel, but first both others must have
    // recorded the service; otherwise the send below would fail for want of an entry and not for a
    // dead channel.
    IpcServiceManager gone(&countEnd);
    goneChannel = gone.channel();
    gone.registerService("svc");
    ASSERT_TRUE(waitFor([&] { return first.instanceCount("svc") == 1 && witness.instanceCount("svc") == 1; }));
  }
  // The failed send is what repairs the table: the sender drops the entry before it returns and
  // tells the others, so only the witness needs polling.
  EXPECT_FALSE(first.send("svc", "hello"));
  EXPECT_EQ(first.instanceCount("svc"), 0u);
  ASSERT_TRUE(waitFor([&] { return witness.instanceCount("svc") == 0; })) << "the witness heard LOST_CHANNEL";
}

TEST_F(ServiceManagers, SingletonRuleEndsTheLaterStarter) {
  IpcServiceManager earlier(&countEnd);
  IpcServiceManager later(&countEnd);
  // The rule compares start stamps, and an equal stamp would end a manager too, so the test needs
  // them strictly in order.
  ASSERT_LT(earlier.startStamp(), later.startStamp());
  earlier.registerSingleton("only");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ends.load(), 0) << "the later one never registered the name";
  later.registerSingleton("only");
  ASSERT_TRUE(waitFor([] { return ends.load() == 1; }));
  // Allows time for a wrong second call to show up: the earlier manager must not be ended by the
  // later one's announcement.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ends.load(), 1);
}

TEST_F(ServiceManagers, SingletonRuleReadsOnlyNumbers) {
  IpcServiceManager manager(&countEnd);
  manager.registerSingleton("only");
  // The texts are handed straight to the handler, so its effect is visible on return. These three
  // do nothing: the first has no number, the second a sign without digits, and the third names
  // another service.
  manager.onOutOfBandMessage("ANNOUNCE_SINGLETON:abc;only");
  manager.onOutOfBandMessage("ANNOUNCE_SINGLETON: -;only");
  manager.onOutOfBandMessage("ANNOUNCE_SINGLETON:1;other");
  EXPECT_EQ(ends.load(), 0);
  // A leading blank and a minus sign are accepted. -5 is below the manager's own stamp, so the
  // sender counts as the earlier starter.
  manager.onOutOfBandMessage("ANNOUNCE_SINGLETON: -5;only");
  EXPECT_EQ(ends.load(), 1);
  manager.onOutOfBandMessage("ANNOUNCE_SINGLETON:" + std::to_string(manager.startStamp()) + ";only");
  EXPECT_EQ(ends.load(), 2) << "an equal stamp ends the receiver";
  manager.clearSingletonFlags();
  // A stamp of 1 would end a manager that held the name; after the flags are cleared it ends
  // nobody.
  manager.onOutOfBandMessage("ANNOUNCE_SINGLETON:1;only");
  EXPECT_EQ(ends.load(), 2);
}

TEST_F(ServiceManagers, MalformedTextsLogTheParseLine) {
  IpcServiceManager manager(&countEnd);
  struct Row {
    const char* text;
    const char* line;
  };
  const Row rows[] = {
      {"", "fatal: OutofBandMessage parsing failed (length:0 < minSize:1), Message:\n"},
      {"ANNOUNCE_SERVICE", "fatal: OutofBandMessage parsing failed (length:1 < minSize:2), Message:ANNOUNCE_SERVICE\n"},
      {"ANNOUNCE_SERVICE:glimmerdesk_x",
       "fatal: OutofBandMessage parsing failed (length:1 < minSize:2), Message:glimmerdesk_x\n"},
      {"UNKNOWN:a;b", ""},
  };
  for (const Row& row : rows) {
    // The log is removed before each row, so the whole log can be compared with the one expected
    // line. In the third row that line shows only the part behind the colon, and an unknown kind
    // logs nothing.
    std::filesystem::remove(logs.file("log.txt"));
    manager.onOutOfBandMessage(row.text);
    EXPECT_EQ(log(), row.line) << row.text;
  }
  EXPECT_EQ(manager.instanceCount("glimmerdesk_x"), 0u);
  manager.onOutOfBandMessage("ANNOUNCE_SERVICE:../evil;svc,");
  EXPECT_EQ(manager.instanceCount("svc"), 0u) << "a channel that is a path is not recorded";
  // The empty piece between the commas is skipped, and the repeated "a" counts once, because the
  // count is of channels and not of mentions.
  manager.onOutOfBandMessage("ANNOUNCE_SERVICE:glimmerdesk_p1_i0;a,,b,a");
  EXPECT_EQ(manager.instanceCount("a"), 1u);
  EXPECT_EQ(manager.instanceCount("b"), 1u);
  // Only the named service loses the channel; "b" keeps it.
  manager.onOutOfBandMessage("LOST_CHANNEL:a;glimmerdesk_p1_i0,");
  EXPECT_EQ(manager.instanceCount("a"), 0u);
  EXPECT_EQ(manager.instanceCount("b"), 1u);
}

TEST_F(ServiceManagers, SplitDropsEmptyPieces) {
  EXPECT_EQ(splitProtocolText(",,a,,b,", ",", 0), (std::vector<std::string>{"a", "b"}));
  // The last argument is a minimum number of pieces: one piece is padded with an empty one to make
  // two, so callers can index that far.
  EXPECT_EQ(splitProtocolText("a", ";", 2), (std::vector<std::string>{"a", ""}));
  // Each character of the second argument is a separator by itself, not the string as a whole.
  EXPECT_EQ(splitProtocolText("a:b;c", ":;", 0), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ServiceManagers, InvalidNamesAreRefused) {
  IpcServiceManager manager(&countEnd);
  // These three characters separate the parts of the protocol's texts, so a name containing one
  // would be split apart by its receiver.
  for (const char* name : {"a:b", "a;b", "a,b"}) {
    manager.registerService(name);
    manager.registerSingleton(name);
    EXPECT_FALSE(manager.send(name, "x"));
    EXPECT_NE(log().find(std::string("warning: invalid service name '") + name + "'"), std::string::npos) << name;
  }
}

TEST_F(ServiceManagers, QueryWithoutPeersReturnsAtOnce) {
  IpcServiceManager alone(&countEnd);
  const auto start = std::chrono::steady_clock::now();
  // With no peers there is no answer to wait for, so even a time-out of -1 returns at once and
  // logs no shortage of replies.
  alone.queryServices(-1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(log().find("Did not receive enough replies"), std::string::npos);
}

}  // namespace
}  // namespace quarix::QuarixRuntime
