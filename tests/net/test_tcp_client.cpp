// The cutting of received blocks into texts, the connect's refusals, and a
// send to a peer that reads slowly.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/socket/tcp_client.h"

namespace quarix::net {
namespace {

TEST(ReceivedText, ZeroBytesCutAndSplitSequencesWait) {
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> texts;
  };
  const std::string euro = "\xE2\x82\xAC";
  const std::string smile = "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {"plain", {"abc", "def"}, {"abc", "def"}},
      {"zero cuts its block", {std::string("ab\0cd", 5), "ef"}, {"ab", "ef"}},
      {"zero first", {std::string("\0x", 2)}, {""}},
      {"euro over two", {"a" + euro.substr(0, 1), euro.substr(1)}, {"a", euro}},
      {"euro over three", {euro.substr(0, 1), euro.substr(1, 1), euro.substr(2)}, {"", "", euro}},
      {"four bytes", {smile.substr(0, 3), smile.substr(3) + "!"}, {"", smile + "!"}},
      {"whole sequences stay", {euro + smile}, {euro + smile}},
      {"stray continuation passes", {"\x80z"}, {"\x80z"}},
  };
  for (const Case& c : cases) {
    ReceivedText text;
    std::vector<std::string> out;
    for (const std::string& block : c.blocks) out.push_back(text.take(block.data(), block.size()));
    EXPECT_EQ(out, c.texts) << c.name;
  }
}

TEST(TcpClient, ConnectRefusesNamesAndClosedPorts) {
  int error = -1;
  const int a = openTcpSocket(error);
  ASSERT_GE(a, 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(connectIpv4(a, "localhost", 80), EINVAL) << "no name is looked up";
  EXPECT_EQ(connectIpv4(a, "127.0.0.1", 1), ECONNREFUSED);
  ::close(a);
}

// A peer whose reads leave the sender's buffer full for longer than the
// limit in all, but never the limit in one stretch, gets every byte.
TEST(TcpClient, ASlowReaderIsServedToTheEnd) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 16384;
  ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  int error = 0;
  const int sender = openTcpSocket(error);
  ASSERT_EQ(connectIpv4(sender, "127.0.0.1", ntohs(address.sin_port)), 0);
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  // The sender's own buffer is kept small too, so the reads set the pace.
  ::setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string text(1 << 20, 'q');
  std::atomic<size_t> got{0};
  std::thread reader([&] {
    char block[4096];
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      // Steady reads, about 1 MiB over 7 s.
      const auto due = start + std::chrono::microseconds(got.load() * 7);
      std::this_thread::sleep_until(due);
      const ssize_t n = ::recv(peer, block, sizeof block, 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const int result = sendAll(sender, text);
  const auto spent = std::chrono::steady_clock::now() - start;
  ::close(sender);
  reader.join();
  ::close(peer);
  ::close(listener);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(got.load(), text.size());
  EXPECT_GT(spent, kSendTimeLimit) << "the reads took longer than the limit";
}

}  // namespace
}  // namespace quarix::net
