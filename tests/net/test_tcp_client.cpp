// The cutting of received blocks into texts, and the connect's refusals.
#include <cerrno>
#include <string>
#include <unistd.h>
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

}  // namespace
}  // namespace quarix::net
