// MAC address texts from an injected interface list, and the live reader.
#include <gtest/gtest.h>

#include "platform/linux/network_interfaces.h"

namespace quarix::platform {
namespace {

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
  ASSERT_EQ(texts.size(), 42u) << "no limit of 16 adapters";
  EXPECT_EQ(texts[0], "00-1a-2b-3c-4d-5e");
  EXPECT_EQ(texts[1], "de-ad-be-ef-00-ff");
  // The two real adapters take places 0 and 1, so place 41 is the veth with i = 39, which is 0x27.
  // Loopback, the 20-byte address and the empty one add no text, leaving 2 + 40 = 42.
  EXPECT_EQ(texts[41], "02-00-00-00-00-27");
  EXPECT_TRUE(macAddressTexts({}).empty());
}

TEST(MacAddresses, LiveListReads) {
  std::vector<InterfaceAddress> interfaces;
  ASSERT_TRUE(readInterfaceAddresses(&interfaces));
  // Six bytes of two hex digits and five dashes make 17 characters. A machine with loopback alone
  // gives no texts, and then only the successful read is tested.
  for (const std::string& text : macAddressTexts(interfaces)) EXPECT_EQ(text.size(), 17u);
}

}  // namespace
}  // namespace quarix::platform
