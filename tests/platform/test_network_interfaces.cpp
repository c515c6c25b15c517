// MAC address texts and the online test from injected interface lists, and
// the live reader.
#include <gtest/gtest.h>

#include "platform/network_interfaces.h"

namespace quarix::platform {
namespace {

// Hand-built interface lists go through macAddressTexts, which formats hardware addresses, and
// anyInterfaceOnline, which looks at the flags. The two use different entries: an address text
// needs a link-layer entry, while the online test accepts any entry. The last test runs both live
// readers on the machine's own interfaces and checks only what holds on any host.
TEST(MacAddresses, SixByteAddressesInListOrder) {
  std::vector<InterfaceAddress> interfaces = {
      {"lo", true, {0, 0, 0, 0, 0, 0}},
      {"eth0", false, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
      {"ib0", false, std::vector<uint8_t>(20, 0x80)},  // InfiniBand: 20 bytes, skipped
      {"tun0", false, {}},                               // no hardware address
      {"wlan0", false, {0xde, 0xad, 0xbe, 0xef, 0x00, 0xff}},
  };
  for (int i = 0; i < 40; ++i) interfaces.push_back({"veth", false, {2, 0, 0, 0, 0, static_cast<uint8_t>(i)}});
  const std::vector<std::string> texts = macAddressTexts(interfaces);
  // eth0 and wlan0 give two texts and the loop adds 40, while lo, ib0 and tun0 give none.
  ASSERT_EQ(texts.size(), 42u) << "no limit of 16 adapters";
  EXPECT_EQ(texts[0], "00-1a-2b-3c-4d-5e");
  EXPECT_EQ(texts[1], "de-ad-be-ef-00-ff");
  // Index 41 is the last veth, with i = 39, which is 27 in hexadecimal.
  EXPECT_EQ(texts[41], "02-00-00-00-00-27");
  EXPECT_TRUE(macAddressTexts({}).empty());
}

TEST(MacAddresses, OnlyLinkLayerEntriesCount) {
  InterfaceAddress network{"eth0", false, {1, 2, 3, 4, 5, 6}};
  network.linkLayer = false;  // an address entry of the same interface
  EXPECT_TRUE(macAddressTexts({network}).empty());
}

TEST(Online, AnUpRunningInterfaceOtherThanTheLoopback) {
  struct Row {
    bool loopback, up, running, online;
    const char* why;
  };
  const Row rows[] = {
      {false, true, true, true, "up and running"},
      {true, true, true, false, "the loopback does not count"},
      {false, true, false, false, "up without a carrier"},
      {false, false, true, false, "down"},
  };
  for (const Row& row : rows) {
    InterfaceAddress entry;
    entry.loopback = row.loopback;
    entry.up = row.up;
    entry.running = row.running;
    entry.linkLayer = false;  // any entry of an interface carries its flags
    EXPECT_EQ(anyInterfaceOnline({entry}), row.online) << row.why;
    // The default entry is not up, so putting it first shows that the search goes on past an entry
    // that does not count.
    InterfaceAddress down;
    EXPECT_EQ(anyInterfaceOnline({down, entry}), row.online) << row.why << ", after a down one";
  }
  EXPECT_FALSE(anyInterfaceOnline({}));
}

TEST(MacAddresses, LiveListReads) {
  std::vector<InterfaceAddress> interfaces;
  ASSERT_TRUE(readInterfaceAddresses(&interfaces));
  // Six bytes of two digits and five dashes make 12 + 5 = 17 characters.
  for (const std::string& text : macAddressTexts(interfaces)) EXPECT_EQ(text.size(), 17u);
  for (const InterfaceAddress& item : interfaces) EXPECT_TRUE(item.linkLayer) << item.name;
  std::vector<InterfaceAddress> entries;
  ASSERT_TRUE(readInterfaceEntries(&entries));
  // readInterfaceAddresses yields link-layer entries only, whereas this list may hold further
  // address entries for the same interfaces.
  EXPECT_GE(entries.size(), interfaces.size());
}

}  // namespace
}  // namespace quarix::platform
