// 2-D cursor frames into contacts: downs, moves and ups per frame, session
// ids kept whole, late frames dropped, malformed messages refused, and the
// mapping of normalised positions to client pixels.
#include <gtest/gtest.h>

#include <limits>

#include "osc_builder.h"
#include "window/touch/tuio_cursors.h"
#include "window/touch/tuio_touch_manager.h"

namespace quarix {
namespace {

using testing::Cursor;
using testing::tuioFrame;

// Feeds encoded TUIO packets to a TuioCursors and compares the contacts that come out, rendered as
// text, with an expected string. feed starts each packet with an empty contact list and describe
// flattens the result, so a comparison covers the kind, id, position and order of the contacts at
// once. The cursors object remembers sessions and frame numbers between packets, so within a test
// the packets depend on the ones before them. The last test needs no packets: it checks the
// arithmetic of tuioToClient alone.
std::vector<TuioContact> feed(TuioCursors& cursors, const std::vector<uint8_t>& packet) {
  std::vector<TuioContact> contacts;
  readTuioPacket(cursors, packet, contacts);
  return contacts;
}

// One entry per contact in list order, with the position in hundredths cut to whole numbers:
// session 1 at (0.1, 0.2) reads "down 1 10,20;". No contacts give an empty string, which the tests
// use to say that nothing was reported.
std::string describe(const std::vector<TuioContact>& contacts) {
  std::string text;
  for (const TuioContact& c : contacts) {
    // Indexed by the numeric value of the change, so down, move and up must stay 0, 1 and 2. A
    // value added to the enum needs a name here, or the lookup runs past the array.
    static constexpr const char* kNames[] = {"down", "move", "up"};
    text += std::string(kNames[static_cast<int>(c.change)]) + " " + std::to_string(c.sessionId) + " " +
            std::to_string(static_cast<int>(c.x * 100)) + "," + std::to_string(static_cast<int>(c.y * 100)) + ";";
  }
  return text;
}

TEST(TuioCursors, FramesBecomeDownsMovesAndUps) {
  TuioCursors cursors;
  struct Step {
    std::vector<uint8_t> packet;
    const char* expected;
    const char* why;
  };
  // The steps share one cursors object and must run in this order. Session 3 turns up alive in
  // frame 5 but never gets a set, so it had no down, and the empty frame 6 lifts only session 2.
  const std::vector<Step> steps = {
      {tuioFrame({1}, {{1, 0.1f, 0.2f}}, 1), "down 1 10,20;", "a new session is a down"},
      {tuioFrame({1}, {{1, 0.1f, 0.2f}}, 2), "", "an unchanged position is no move"},
      {tuioFrame({1, 2}, {{1, 0.3f, 0.2f}, {2, 0.5f, 0.5f}}, 3), "move 1 30,20;down 2 50,50;",
       "a move of one and the down of another"},
      {tuioFrame({2}, {}, 4), "up 1 30,20;", "leaving the alive list is an up at the last position"},
      {tuioFrame({2, 3}, {}, 5), "", "an alive session without a set has no position yet"},
      {tuioFrame({}, {}, 6), "up 2 50,50;", "the empty alive list lifts everyone"},
  };
  for (const Step& step : steps) EXPECT_EQ(describe(feed(cursors, step.packet)), step.expected) << step.why;
  EXPECT_EQ(cursors.liveCount(), 0u);
}

// 300 - 256 is 44, so ids cut to one byte would make these two sessions the same contact.
TEST(TuioCursors, SessionIdsAboveAByteStayApart) {
  TuioCursors cursors;
  EXPECT_EQ(describe(feed(cursors, tuioFrame({44, 300}, {{44, 0.1f, 0.1f}, {300, 0.2f, 0.2f}}, 1))),
            "down 44 10,10;down 300 20,20;");
  // The largest int32 id arrives in a frame that no longer lists 44 and 300: their ups are
  // expected ahead of the new down.
  EXPECT_EQ(describe(feed(cursors, tuioFrame({2147483647}, {{2147483647, 0.5f, 0.5f}}, 2))),
            "up 44 10,10;up 300 20,20;down 2147483647 50,50;");
}

TEST(TuioCursors, LateFramesAreDroppedAndRestartsAccepted) {
  TuioCursors cursors;
  // Sets the last seen frame number to 50, against which the following frames are judged.
  feed(cursors, tuioFrame({1}, {{1, 0.1f, 0.1f}}, 50));
  EXPECT_EQ(describe(feed(cursors, tuioFrame({1}, {{1, 0.9f, 0.9f}}, 49))), "") << "a datagram that arrived late";
  EXPECT_EQ(describe(feed(cursors, tuioFrame({1}, {{1, 0.2f, 0.1f}}, -1))), "move 1 20,10;") << "fseq -1 always counts";
  EXPECT_EQ(describe(feed(cursors, tuioFrame({1}, {{1, 0.3f, 0.1f}}, 1000))), "move 1 30,10;");
  // Frame 1 is 999 behind frame 1000 and is taken as a restart, while frame 49, one behind 50, was
  // dropped as late.
  EXPECT_EQ(describe(feed(cursors, tuioFrame({1}, {{1, 0.4f, 0.1f}}, 1))), "move 1 40,10;")
      << "far behind: the tracker started again";
}

TEST(TuioCursors, MalformedCursorMessagesDropTheWholePacket) {
  using testing::oscBundle;
  using testing::oscMessage;
  const std::string set = "set", alive = "alive", fseq = "fseq";
  struct Case {
    const char* why;
    std::vector<uint8_t> packet;
  };
  // Wherever a bad message is followed by an fseq, the frame is otherwise complete, so an empty
  // result cannot be put down to a frame that was never finished.
  const std::vector<Case> cases = {
      {"negative session id", tuioFrame({-5}, {}, 1)},
      {"set with too few arguments", oscBundle({oscMessage("/tuio/2Dcur", {set, int32_t{1}, 0.5f}),
                                                oscMessage("/tuio/2Dcur", {fseq, int32_t{1}})})},
      {"set with an int position", oscBundle({oscMessage("/tuio/2Dcur", {set, int32_t{1}, int32_t{1}, 0.5f}),
                                              oscMessage("/tuio/2Dcur", {fseq, int32_t{1}})})},
      {"alive with a string id", oscBundle({oscMessage("/tuio/2Dcur", {alive, std::string("x")}),
                                            oscMessage("/tuio/2Dcur", {fseq, int32_t{1}})})},
      {"fseq without a number", oscBundle({oscMessage("/tuio/2Dcur", {fseq})})},
      {"unknown command", oscBundle({oscMessage("/tuio/2Dcur", {std::string("wobble")})})},
      {"not finite", tuioFrame({1}, {{1, std::numeric_limits<float>::infinity(), 0.5f}}, 1)},
      {"truncated datagram", [] {
         auto p = tuioFrame({1}, {{1, 0.5f, 0.5f}}, 1);
         // Cutting eight bytes leaves the last element of the bundle declaring more bytes than the
         // datagram still holds.
         p.resize(p.size() - 8);
         return p;
       }()},
  };
  for (const Case& c : cases) {
    // A new object per case, so that no session or frame number carries over from the case before.
    TuioCursors cursors;
    EXPECT_EQ(describe(feed(cursors, c.packet)), "") << c.why;
    EXPECT_EQ(cursors.liveCount(), 0u) << c.why;
  }
}

TEST(TuioCursors, OtherProfilesAreIgnored) {
  TuioCursors cursors;
  // The alive message names session 9 under the object profile, and the source message carries
  // only a tracker name. Neither may produce a contact.
  const auto packet = testing::oscBundle(
      {testing::oscMessage("/tuio/2Dobj", {std::string("alive"), int32_t{9}}),
       testing::oscMessage("/tuio/2Dcur", {std::string("source"), std::string("tracker@host")})});
  EXPECT_EQ(describe(feed(cursors, packet)), "");
}

TEST(TuioToClient, ScalesThenAppliesTouchScaleAndOffset) {
  struct Case {
    float normalised;
    int32_t size;
    float scale, offset;
    int32_t expected;
    const char* why;
  };
  // The rows follow normalised * size / scale - offset: 0.5 * 640 is 320, a scale of 2 makes it
  // 160, an offset of 20 makes it 300. The zero scale rows yield infinity and NaN, which C++ does
  // not define a conversion to int for, so they need a result chosen before the cast.
  const Case cases[] = {
      {0.5f, 640, 1, 0, 320, "the middle of the client area"},
      {0.5f, 640, 2, 0, 160, "touch_scale divides"},
      {0.5f, 640, 1, 20, 300, "touch_offset is subtracted after scaling"},
      {0.999f, 100, 1, 0, 99, "truncated toward zero"},
      {-0.001f, 100, 1, 0, 0, "truncated toward zero below the edge"},
      {1e30f, 640, 1, 0, 2147483647, "held to the int32 range"},
      {0.5f, 640, 0, 0, 2147483647, "a zero scale gives the largest value, not a fault"},
      {0.0f, 640, 0, 0, 0, "0 / 0 is not a number: 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(tuioToClient(c.normalised, c.size, c.scale, c.offset), c.expected) << c.why;
}

}  // namespace
}  // namespace quarix
