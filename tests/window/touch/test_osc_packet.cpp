// OSC packets: the argument types a tracker sends, bundles, and every way a
// datagram can be cut short or lie about its lengths.
#include <gtest/gtest.h>

#include "osc_builder.h"
#include "window/touch/osc_packet.h"

namespace quarix {
namespace {

using testing::oscBundle;
using testing::oscMessage;

// The value 300 is 0x012C, with two different low bytes, so a parser that swaps the byte order
// cannot pass.
TEST(OscPacket, MessageArgumentsAreReadInOrder) {
  const auto packet = oscMessage("/tuio/2Dcur", {std::string("set"), int32_t{300}, 0.25f, 0.75f});
  std::vector<OscMessage> messages;
  std::string error;
  ASSERT_TRUE(parseOscPacket(packet, messages, error)) << error;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].address, "/tuio/2Dcur");
  ASSERT_EQ(messages[0].arguments.size(), 4u);
  EXPECT_EQ(messages[0].arguments[0].text, "set");
  EXPECT_EQ(messages[0].arguments[1].integer, 300);
  EXPECT_FLOAT_EQ(messages[0].arguments[2].real, 0.25f);
  EXPECT_FLOAT_EQ(messages[0].arguments[3].real, 0.75f);
}

// The result is one flat list in packet order, with the inner bundle's messages in the place of
// that bundle. A message without arguments, whose tag string is only ",", still counts as a
// message.
TEST(OscPacket, NestedBundlesKeepTheirMessageOrder) {
  const auto inner = oscBundle({oscMessage("/b", {int32_t{2}}), oscMessage("/c", {})});
  const auto packet = oscBundle({oscMessage("/a", {int32_t{1}}), inner});
  std::vector<OscMessage> messages;
  std::string error;
  ASSERT_TRUE(parseOscPacket(packet, messages, error)) << error;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].address, "/a");
  EXPECT_EQ(messages[1].address, "/b");
  EXPECT_EQ(messages[2].address, "/c");
}

TEST(OscPacket, ArgumentsItSkipsStillAdvanceByTheirSize) {
  // ",hsbi": a 64-bit value, a string, a 5-byte blob (padded to 8), then an int.
  std::vector<uint8_t> packet;
  testing::appendString(packet, "/x");
  // Built by hand, since oscMessage writes only i, f and s. T has no bytes in the packet but still
  // yields an argument, which makes the int number 4 of five.
  testing::appendString(packet, ",hsbTi");
  for (int i = 0; i < 8; ++i) packet.push_back(0xEE);
  testing::appendString(packet, "abc");
  testing::appendWord(packet, 5);
  // The size word says 5 and eight bytes follow. The three padding bytes are 1 as well, so the
  // parser must skip them by count and not expect zeros.
  for (int i = 0; i < 8; ++i) packet.push_back(1);
  testing::appendWord(packet, 42);
  std::vector<OscMessage> messages;
  std::string error;
  ASSERT_TRUE(parseOscPacket(packet, messages, error)) << error;
  ASSERT_EQ(messages[0].arguments.size(), 5u);
  EXPECT_EQ(messages[0].arguments[1].text, "abc");
  EXPECT_EQ(messages[0].arguments[4].integer, 42);
}

// Takes the bundle by value, so the caller's good one stays intact for the next case. The bundle
// needs at least 20 bytes.
std::vector<uint8_t> withElementSize(std::vector<uint8_t> bundle, uint32_t size) {
  // The first element's size word sits right after the 16-byte header.
  for (int i = 0; i < 4; ++i) bundle[16 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  return bundle;
}

TEST(OscPacket, MalformedPacketsAreRefusedWithAReason) {
  // This message is 28 bytes: 12 for the address, 4 for the tags, 8 for "fseq" and 4 for the int.
  // Dropping one byte breaks the alignment, while dropping four keeps it and removes exactly the
  // int. The bundle around it is 16 + 4 + 28 = 48 bytes, and its first 12 stop halfway through the
  // time tag.
  const auto good = oscMessage("/tuio/2Dcur", {std::string("fseq"), int32_t{7}});
  const auto bundle = oscBundle({good});
  struct Case {
    const char* why;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty datagram", {}},
      {"size not a multiple of four", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"int argument cut off", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"address without terminator", {'/', 'a', 'b', 'c'}},
      {"address without slash", oscMessage("tuio", {})},
      {"type tags without comma", [] {
         std::vector<uint8_t> p;
         testing::appendString(p, "/a");
         testing::appendString(p, "i");
         testing::appendWord(p, 1);
         return p;
       }()},
      {"unknown type tag", [] {
         std::vector<uint8_t> p;
         testing::appendString(p, "/a");
         testing::appendString(p, ",q");
         return p;
       }()},
      {"blob longer than the packet", [] {
         std::vector<uint8_t> p;
         testing::appendString(p, "/a");
         testing::appendString(p, ",b");
         testing::appendWord(p, 1000);
         return p;
       }()},
      {"negative blob size", [] {
         std::vector<uint8_t> p;
         testing::appendString(p, "/a");
         testing::appendString(p, ",b");
         // Read as signed this is -16, a multiple of four, so an alignment check alone lets it
         // through; added to a 32-bit position it would step backwards.
         testing::appendWord(p, 0xFFFFFFF0u);
         return p;
       }()},
      {"bytes after the arguments", [&] {
         auto p = good;
         // A whole extra word keeps the packet aligned, so it can be refused only by noticing that
         // the tags have used up their arguments.
         testing::appendWord(p, 0);
         return p;
       }()},
      {"bundle header cut short", std::vector<uint8_t>(bundle.begin(), bundle.begin() + 12)},
      {"element longer than the bundle", withElementSize(bundle, 4096)},
      {"element size zero", withElementSize(bundle, 0)},
      {"element size not a multiple of four", withElementSize(bundle, 6)},
      {"bundles nested too deeply", [&] {
         auto p = good;
         // Each round adds a 16-byte header and a size word, all of them valid, so depth is the
         // only reason to refuse. The tests fix the limit only loosely: two levels must pass and
         // twelve must not.
         for (int i = 0; i < 12; ++i) p = oscBundle({p});
         return p;
       }()},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left by an earlier packet cannot satisfy the check that
    // error is filled.
    std::vector<OscMessage> messages;
    std::string error;
    EXPECT_FALSE(parseOscPacket(c.bytes, messages, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

}  // namespace
}  // namespace quarix
