// Two hubs of one process over real channels: naming, peers, routing, the
// pending queue, the folder's checks and what a send refuses.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ipc_test_support.h"

namespace quarix {
namespace {

using test::Inbox;
using test::waitFor;

class IpcHub : public test::IpcFolderTest {};

// The counter part of a channel name.
int counterOf(const std::string& channel) { return std::stoi(channel.substr(channel.rfind("_i") + 2)); }

// The two numbers are compared with each other and not with a fixed value, so the test does not
// depend on how many hubs this process has started before.
TEST_F(IpcHub, TwoHubsGetSuccessiveChannelsAndSeeEachOther) {
  Ipc first;
  Ipc second;
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(second.start());
  const std::string prefix = "glimmerdesk_p" + std::to_string(::getpid()) + "_i";
  // rfind with position 0 can match only at the very start, so this is a starts-with check that
  // does not scan the rest of the name.
  EXPECT_EQ(first.name().rfind(prefix, 0), 0u) << first.name();
  EXPECT_EQ(counterOf(second.name()), counterOf(first.name()) + 1);
  EXPECT_EQ(first.peers(), std::vector<std::string>{second.name()});
  EXPECT_EQ(second.peers(), std::vector<std::string>{first.name()});

  // lstat does not follow a link, so the mode read is that of the folder entry itself; the mask
  // 0777 drops the file-type bits before the comparison.
  struct stat facts{};
  ASSERT_EQ(::lstat(channelFolder().c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(channelFolder() + "/" + first.name()));
  first.stop();
  EXPECT_FALSE(std::filesystem::exists(channelFolder() + "/" + first.name())) << "teardown removes the file";
  // The peer list follows what is in the folder now: once the first hub's file is gone, the second
  // hub reports nobody, without a restart.
  EXPECT_TRUE(second.peers().empty());
}

// In-band texts need both a listener and enabled dispatch, and wait in the pending queue until
// they have both. Out-of-band texts go to their own listener at once and are not counted as
// pending.
TEST_F(IpcHub, InBandWaitsForDispatchOutOfBandNever) {
  Ipc sender;
  Ipc receiver;
  Inbox inbox;
  // The listener is added before start(), so no out-of-band text can arrive while nobody listens
  // for it.
  receiver.addOutOfBandListener(&inbox);
  ASSERT_TRUE(sender.start());
  ASSERT_TRUE(receiver.start());
  for (const char* text : {"one", "two", "three"}) EXPECT_TRUE(sender.send(receiver.name(), text, kIpcInBand));
  EXPECT_TRUE(sender.send(receiver.name(), "protocol", kIpcOutOfBand));
  // A successful send only means the datagram was handed over; the receiver takes it in on its own
  // time, so the counts are polled. Three pending and one out-of-band show that the two kinds went
  // separate ways.
  ASSERT_TRUE(waitFor([&] { return inbox.outOfBandCount() == 1 && receiver.pendingCount() == 3; }));
  receiver.addListener(&inbox);
  EXPECT_EQ(inbox.inBandCount(), 0u) << "dispatch is still off";
  // Enabling dispatch delivers the backlog before the call returns, in the order sent: the next
  // line reads the inbox without waiting.
  receiver.setDispatchEnabled(true);
  EXPECT_EQ(inbox.inBand, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(sender.send(receiver.name(), "four", kIpcInBand));
  ASSERT_TRUE(waitFor([&] { return inbox.inBandCount() == 4; }));
  // Dispatch stays enabled here, so the text that follows shows that a missing listener is enough
  // by itself to send in-band texts back to the queue.
  receiver.removeListener(&inbox);
  EXPECT_TRUE(sender.broadcast("five", kIpcInBand));
  ASSERT_TRUE(waitFor([&] { return receiver.pendingCount() == 1; })) << "no listener: queued again";
}

TEST_F(IpcHub, SendRefusals) {
  Ipc hub;
  Ipc peer;
  ASSERT_TRUE(hub.start());
  ASSERT_TRUE(peer.start());
  // 8,192 bytes is the longest text a record holds. One byte more is refused as a whole instead of
  // being cut, and the refusal is logged with the start of the text.
  EXPECT_TRUE(hub.send(peer.name(), std::string(8192, 'x'), kIpcInBand));
  EXPECT_FALSE(hub.send(peer.name(), std::string(8193, 'x'), kIpcInBand));
  // The line is cut at the log's bound: the text fills it.
  EXPECT_NE(log().find("warning: Attempting to send a string [xxxx"), std::string::npos);
  // A channel name becomes a file name in the channel folder, so these must be stopped before any
  // path is built from them: the first climbs out directly, the second hides the climb behind the
  // accepted prefix, and the third lacks the prefix.
  EXPECT_FALSE(hub.send("../x", "escape", kIpcInBand));
  EXPECT_FALSE(hub.send("glimmerdesk/../../x", "escape", kIpcInBand));
  EXPECT_FALSE(hub.send("somebody_else", "foreign", kIpcInBand));
  EXPECT_FALSE(std::filesystem::exists(runtime.path() + "/x"));
  EXPECT_NE(log().find("invalid channel name '../x'"), std::string::npos);
  // This name is well formed, so it passes the name check and fails only at sendto, which the next
  // log line confirms.
  EXPECT_FALSE(hub.send("glimmerdesk_p1_i999", "gone", kIpcInBand)) << "no such channel";
  EXPECT_NE(log().find("sendto failed with error"), std::string::npos);
}

// A monitor that never reads fills its queue after ten copies; a send
// that waited on it would take its full time-out (a second) each time.
TEST_F(IpcHub, AMonitorThatStopsReadingHoldsNoSendUp) {
  Ipc hub;
  Ipc peer;
  ASSERT_TRUE(hub.start());
  ASSERT_TRUE(peer.start());
  // A socket bound under this fixed name in the channel folder gets a copy of what the hubs send.
  // It does not follow the channel naming, which keeps it out of peers().
  const std::string monitorPath = channelFolder() + "/debugger";
  const int monitor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy leaves out the terminating zero; the zeroed address supplies it, as long as the path
  // is shorter than sun_path.
  std::memcpy(address.sun_path, monitorPath.data(), monitorPath.size());
  ASSERT_EQ(::bind(monitor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(hub.peers(), std::vector<std::string>{peer.name()}) << "a monitor is no peer";

  // With room for ten copies, 15 sends leave five that find the queue full. At a second each those
  // would take about five seconds, well over the three allowed below.
  constexpr int kSends = 15;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSends; ++i) EXPECT_TRUE(hub.send(peer.name(), "m" + std::to_string(i), kIpcInBand));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(3)) << "sends waited on the monitor's full queue";
  // The peer still gets all 15 texts: a copy the monitor cannot take does not cost the real
  // receiver its message.
  ASSERT_TRUE(waitFor([&] { return peer.pendingCount() == kSends; }));

  // Copies are counted only after the sends, since reading earlier would make room in the queue.
  // The loop ends at the first read that is not a whole record, which includes the -1 of an empty
  // queue.
  int copies = 0;
  uint8_t copy[kIpcRecordSize];
  while (::recv(monitor, copy, sizeof copy, MSG_DONTWAIT) == static_cast<ssize_t>(sizeof copy)) ++copies;
  EXPECT_GT(copies, 0) << "the monitor got no copy";
  EXPECT_LT(copies, kSends) << "the monitor's queue never filled: the case shows nothing";
  ::close(monitor);
  ::unlink(monitorPath.c_str());
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Any process of the user may flood the queue: the drops take one line,
// then a count at most once a second, and the rest when the queue drains.
TEST_F(IpcHub, QueueIsBoundedAndItsDropsDoNotFloodTheLog) {
  // The hub is not started: receive() is called directly, so the queue is filled without a channel
  // or a second thread and the drop counts are exact.
  Ipc hub;
  const auto flood = [&hub](size_t count) {
    for (size_t i = 0; i < count; ++i) hub.receive("m" + std::to_string(i), false);
  };
  // 5,000 texts exceed the limit. The first drop is logged at once and the other 4,999 are only
  // counted, provided the flood ends within the second.
  flood(kIpcPendingLimit + 5000);
  EXPECT_EQ(hub.pendingCount(), kIpcPendingLimit);
  EXPECT_EQ(occurrences(log(), "warning: IPC queue full, message dropped\n"), 1u) << log();
  EXPECT_EQ(occurrences(log(), "IPC queue full"), 1u) << "a line per drop\n" << log();
  // The pause outlasts the one-second interval, so the next drop may log again.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // The first of these ten drops brings the count to 4,999 + 1 = 5,000 and reports it; the other
  // nine fall into the new interval and stay unreported.
  flood(10);
  EXPECT_EQ(occurrences(log(), "warning: IPC queue full, 5000 more messages dropped\n"), 1u) << log();
  Inbox inbox;
  hub.addListener(&inbox);
  // Draining the queue also reports the nine drops still held back. Only the texts that fitted are
  // delivered; the dropped ones are lost.
  hub.setDispatchEnabled(true);
  EXPECT_EQ(occurrences(log(), "warning: IPC queue full, 9 more messages dropped\n"), 1u) << log();
  EXPECT_EQ(inbox.inBand.size(), kIpcPendingLimit);
  hub.removeListener(&inbox);
}

// A raw sender of datagrams to a hub, bypassing the codec.
bool sendRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int out = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const ssize_t sent = ::sendto(out, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::close(out);
  // An empty datagram counts as sent as well: sendto returns 0, which equals the size.
  return sent == static_cast<ssize_t>(bytes.size());
}

// The five datagrams to be dropped go out before the good one. The socket keeps their order, so an
// inbox holding just "ok" proves that none of them got through.
TEST_F(IpcHub, ReceiverTakesOnlyWholeRecordsWithTheMagic) {
  Ipc hub;
  Inbox inbox;
  hub.addOutOfBandListener(&inbox);
  ASSERT_TRUE(hub.start());
  const std::string path = channelFolder() + "/" + hub.name();
  IpcRecordBytes record;
  ASSERT_TRUE(encodeIpcRecord(kIpcOutOfBand, "s", "r", "ok", &record));
  std::vector<uint8_t> good(record.begin(), record.end());
  std::vector<uint8_t> shortRecord(good.begin(), good.end() - 1);
  std::vector<uint8_t> longRecord = good;
  longRecord.push_back(0);
  std::vector<uint8_t> badMagic = good;
  // Byte 1 is 0xBE in a valid record, the second byte of the little-endian magic, so zero spoils
  // the magic and leaves the length right.
  badMagic[1] = 0;
  // The codec accepts an empty text, so this record is whole and has the magic, yet the hub passes
  // no message on for it.
  IpcRecordBytes emptyPayload;
  ASSERT_TRUE(encodeIpcRecord(kIpcOutOfBand, "s", "r", "", &emptyPayload));
  for (const auto* bytes : {&shortRecord, &longRecord, &badMagic}) EXPECT_TRUE(sendRaw(path, *bytes));
  EXPECT_TRUE(sendRaw(path, std::vector<uint8_t>(emptyPayload.begin(), emptyPayload.end())));
  EXPECT_TRUE(sendRaw(path, {}));
  EXPECT_TRUE(sendRaw(path, good));
  ASSERT_TRUE(waitFor([&] { return inbox.outOfBandCount() >= 1; }));
  EXPECT_EQ(inbox.outOfBand, std::vector<std::string>{"ok"});
  EXPECT_NE(log().find("Readfile unsuccessfull"), std::string::npos) << "an empty read is logged";

  if (::geteuid() != 0) GTEST_SKIP() << "a foreign sender needs root to change its user";
  const pid_t child = ::fork();
  // The child leaves through _exit in each branch, so it does not run the test program's own exit
  // handlers. The codes 2, 3 and 4 tell which step failed.
  if (child == 0) {
    const int out = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    // The connect comes before the change of user: the folder has mode 0700, so the other user
    // could not reach the path afterwards.
    if (::connect(out, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    // The group goes first, because a process that has given up root may no longer change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(::send(out, good.data(), good.size(), 0) == static_cast<ssize_t>(good.size()) ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // An accepted record is sent after the foreign one as a marker: with the "ok" from above it
  // makes two, and a third would be the foreign record.
  ASSERT_TRUE(sendRaw(path, good));
  ASSERT_TRUE(waitFor([&] { return inbox.outOfBandCount() >= 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(inbox.outOfBandCount(), 2u) << "the foreign user's record is dropped";
}

TEST_F(IpcHub, UnsafeFoldersGiveNoChannel) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> make;
  };
  // The first case sets the mode with chmod because mkdir's mode is reduced by the umask. In the
  // second the link's target is itself a private folder, so only the link can be the reason for
  // the refusal.
  const Case cases[] = {
      {"open to everyone", [](const std::string& folder) {
         ::mkdir(folder.c_str(), 0700);
         ::chmod(folder.c_str(), 0777);
       }},
      {"a symlink", [this](const std::string& folder) {
         ::mkdir((runtime.path() + "/elsewhere").c_str(), 0700);
         ::symlink((runtime.path() + "/elsewhere").c_str(), folder.c_str());
       }},
  };
  for (const Case& row : cases) {
    // The previous case's folder must go first, or symlink would fail on the existing name.
    // remove_all deletes a link itself and leaves its target alone.
    std::filesystem::remove_all(channelFolder());
    row.make(channelFolder());
    Ipc hub;
    EXPECT_FALSE(hub.start()) << row.what;
    EXPECT_TRUE(hub.peers().empty()) << row.what;
    EXPECT_FALSE(hub.send("glimmerdesk_p1_i0", "x", kIpcInBand)) << row.what;
  }
  EXPECT_NE(log().find("error: IPC folder " + channelFolder() + " is not a private folder of this user"),
            std::string::npos)
      << log();
}

TEST_F(IpcHub, StaleChannelFilesAreReplacedAndNotPeers) {
  ::mkdir(channelFolder().c_str(), 0700);
  // A bound socket whose owner is gone leaves its file behind.
  const std::string stale = channelFolder() + "/glimmerdesk_p999999_i0";
  const int lost = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, stale.data(), stale.size());
  ASSERT_EQ(::bind(lost, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(lost);
  Ipc hub;
  ASSERT_TRUE(hub.start());
  EXPECT_TRUE(hub.peers().empty());
  // This is checked after both start() and peers(), so the test does not fix which of the two
  // removes the file.
  EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
}  // namespace quarix
