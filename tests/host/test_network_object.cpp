// The network class against tests/net/tcp_peer.py on 127.0.0.1: blocks as
// events (a zero byte cuts one, a split UTF-8 sequence waits for its end),
// a peer that closes, refused and name hosts, sends while not connected,
// and a disconnect under a blocked receive.
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/frame_pump.h"
#include "host/layer_messaging.h"
#include "net/loopback_server.h"

namespace quarix::test {
namespace {

class NetworkObjectTest : public ::testing::Test {
protected:
  void SetUp() override { installLayerMessaging(); }

  bool run(const std::string& mode, const std::string& body) {
    writeFile(work.file("mode"), mode);
    const std::string source = withPlaceholders(body, {{"PORT", std::to_string(peer.port())}});
    if (!pump.load(source)) return false;
    pump.start();
    return true;
  }

  std::string turnUntil(const std::string& marker, int seconds = 10) { return pump.turnUntilPrinted(marker, seconds); }

  // What the peer's connection n received, once it wrote it down.
  std::string received(int n) {
    const std::string path = work.file("received-" + std::to_string(n));
    for (int i = 0; i < 500 && ::access(path.c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readFile(path);
  }

  TempDir work;
  LoopbackServer peer{work.path(), "tcp_peer.py"};
  FramePump pump;
};

TEST_F(NetworkObjectTest, BlocksArriveAsTextsUntilThePeerCloses) {
  QUARIX_REQUIRE_SERVER(peer);
  ASSERT_TRUE(run("talk", "INSTANCE network n\nEND\n"
                          "PRINTLN \"before \", n.socket, \" \", n.state\n"
                          "n.host = \"127.0.0.1\"\nn.port = PORT\nn.async = 1\nn.connect()\n"
                          "PRINTLN \"connected \", n.state == network.connected, \" \", n.socket < 4294967295\n"
                          "n.send_string(\"hi €\")\nn.send_string(\"bye\")\n"
                          "METHOD on_receive(network o, STRING s)\nPRINTLN \"got [\", s, \"]\"\nEND\n"
                          "METHOD on_complete(network o)\nPRINTLN \"complete \", o.state\nEND\n"));
  const std::string log = turnUntil("complete ");
  EXPECT_NE(log.find("before 4294967295 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("connected 1 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("got [hello]\ngot [ab]\ngot [€]\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Client: Connection Closed."), std::string::npos) << log;
  EXPECT_NE(log.find("complete 1\n"), std::string::npos) << "a closing peer leaves the state\n" << log;
  EXPECT_EQ(received(1), "hi €bye");
}

TEST_F(NetworkObjectTest, FailedConnectsAndIdleSendsSayWhy) {
  QUARIX_REQUIRE_SERVER(peer);
  ASSERT_TRUE(run("hold", "INSTANCE network n\nEND\nn.async = 1\n"
                          "n.send_string(\"early\")\n"
                          "n.host = \"127.0.0.1\"\nn.port = 1\nn.connect()\nPRINTLN \"refused \", n.state\n"
                          "n.host = \"localhost\"\nn.port = PORT\nn.connect()\nPRINTLN \"named \", n.state\n"
                          "n.async = 0\nPRINTLN \"quiet [\", n.send_string(\"x\"), \"]\"\n"
                          "METHOD on_error(network o, STRING s)\nPRINTLN \"on_error \", s\nEND\n"
                          "METHOD on_tick()\nPRINTLN \"tick\"\nEND\n"));
  const std::string log = turnUntil("on_error connect() failed, waserr=22");
  EXPECT_NE(log.find("on_error The network object isn't connected\n"), std::string::npos) << log;
  EXPECT_NE(log.find("connect() failed, waserr=111"), std::string::npos) << log;
  EXPECT_NE(log.find("refused 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("named 2\n"), std::string::npos) << log;
  EXPECT_NE(log.find("quiet [(null)]\n"), std::string::npos) << log;
  const size_t first = log.find("on_error The network object isn't connected");
  EXPECT_EQ(log.find("on_error The network object isn't connected", first + 1), std::string::npos)
      << "a synchronous object posts nothing\n" << log;
}

TEST_F(NetworkObjectTest, DisconnectUnderABlockedReceiveReturnsAndReconnectReplaces) {
  QUARIX_REQUIRE_SERVER(peer);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run("hold", "INSTANCE network n\nEND\n"
                          "n.host = \"127.0.0.1\"\nn.port = PORT\nn.connect()\nn.send_string(\"one\")\n"
                          "n.connect()\nn.send_string(\"two\")\n"
                          "n.disconnect()\nPRINTLN \"after \", n.state, \" \", n.socket\n"));
  const std::string log = turnUntil("after ");
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_NE(log.find("after 2 4294967295\n"), std::string::npos) << log;
  EXPECT_LT(spent, std::chrono::seconds(3)) << "disconnect waited on the receive";
  EXPECT_EQ(received(1), "one") << "a second connect closes the first";
  EXPECT_EQ(received(2), "two");
}

// The most a sending socket may buffer on this machine (its send buffer
// grows up to the kernel's limit): a text to a deaf peer must be longer.
size_t sendBufferLimit() {
  std::ifstream limits("/proc/sys/net/ipv4/tcp_wmem");
  size_t low = 0, initial = 0, most = 4u << 20;
  limits >> low >> initial >> most;
  return most;
}

// A peer that takes no data holds a send up for the time limit only: the
// window thread goes on, with the failure logged and posted.
TEST_F(NetworkObjectTest, ASendToAPeerThatStopsReadingGivesUp) {
  QUARIX_REQUIRE_SERVER(peer);
  // At least 16 MiB, and four times what the sending side may buffer (the
  // peer's receive buffer is small).
  std::string script = "INSTANCE network n\nEND\nSTRING s = \"0123456789abcdef\"\n";
  size_t length = 16;
  for (int i = 0; i < 20 || length < 4 * sendBufferLimit(); ++i, length *= 2) script += "s = s + s\n";
  script += "n.host = \"127.0.0.1\"\nn.port = PORT\nn.async = 1\nn.connect()\nn.send_string(s)\n"
            "PRINTLN \"returned \", n.state\n"
            "METHOD on_error(network o, STRING s)\nPRINTLN \"on_error \", s\nEND\n";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(run("deaf", script));
  const auto spent = std::chrono::steady_clock::now() - start;
  std::string log = turnUntil("on_error ", 30);
  // The log holds the whole text itself ("Sending: ..."): only its end is shown.
  log = log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  EXPECT_GE(spent, std::chrono::milliseconds(4500)) << length << " bytes";
  // Bounded, not blocked for good (building and logging the text is slow in
  // the sanitizer builds).
  EXPECT_LT(spent, std::chrono::seconds(60)) << length << " bytes";
  EXPECT_NE(log.find("warning: send_string: the peer took no data for 5 s; the rest is not sent.\n"),
            std::string::npos) << length << " bytes\n" << log;
  EXPECT_NE(log.find("send() failed, waserr=110\n"), std::string::npos) << log;
  EXPECT_NE(log.find("returned 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("on_error send() failed, wsaerr=110\n"), std::string::npos) << log;
}

// A free loopback port (another process may still take it in between).
int freePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

TEST_F(NetworkObjectTest, OneMebibyteReachesAFileThroughSocatExactly) {
  const int port = freePort();
  const std::string out = work.file("socat.out");
  std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1";
  std::string target = "OPEN:" + out + ",creat";
  std::string name = "socat", unidirectional = "-u";
  char* arguments[] = {name.data(), unidirectional.data(), listen.data(), target.data(), nullptr};
  pid_t socat = -1;
  if (posix_spawnp(&socat, "socat", nullptr, nullptr, arguments, environ) != 0) {
    if (std::getenv("CI") != nullptr) FAIL() << "socat is missing (scripts/setup.sh installs it)";
    GTEST_SKIP() << "socat is missing";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string script = "INSTANCE network n\nEND\nSTRING s = \"0123456789abcdef\"\n";
  for (int i = 0; i < 16; ++i) script += "s = s + s\n";
  script += "n.host = \"127.0.0.1\"\nn.port = " + std::to_string(port) +
            "\nn.connect()\nn.send_string(s)\nn.disconnect()\nPRINTLN \"sent \", length(s), \" \", n.state\n";
  ASSERT_TRUE(run("hold", script));
  const std::string log = turnUntil("sent ");
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(socat, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(socat, SIGKILL);
  ::waitpid(socat, nullptr, WNOHANG);
  EXPECT_NE(log.find("sent 1048576 2\n"), std::string::npos) << log;
  const std::string got = readFile(out);
  ASSERT_EQ(got.size(), 1048576u) << "a short send is carried on to the end";
  std::string expected = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) expected += expected;
  EXPECT_TRUE(got == expected);
}

}  // namespace
}  // namespace quarix::test
