// Focus and mouse capture: the order of natives and events when the focus
// moves, and both pointers forgotten when their object leaves the tree.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/event_posters.h"
#include "host/focus_capture.h"
#include "host/object_tree.h"
#include "host/test_events_support.h"

namespace quarix {
namespace {

using test::labelledObject;
using test::RecordingInvoker;

// Checks FocusCapture through two separate records: the natives, noted as "cF A" or "sF B" while
// setFocus is still running, and the queued events, which appear when the queue is drained. A move
// is expected to clear the old object, set the new one, and then deliver lost, focus and gain. The
// last test connects an ObjectTree, whose leave listener is what makes the focus and the capture
// let go of an object.
class RecordingNatives : public FocusNatives {
public:
  void callClearFocus(const ScriptObject& o) override { calls.push_back(std::string("cF ") + char(o.nameRef)); }
  void callSetFocus(const ScriptObject& o) override { calls.push_back(std::string("sF ") + char(o.nameRef)); }
  std::vector<std::string> calls;
};

class FocusTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gcInit(); }
  std::vector<std::string> drain() {
    RecordingInvoker invoker;
    queue->dispatchEvents(invoker);
    return invoker.calls;
  }
  ScriptObject a = labelledObject('A');
  ScriptObject b = labelledObject('B');
  // Declared before posters, which is constructed with a reference to it.
  test::Scanned<EventQueue> queue;
  FocusCapture focus;
  EventPosters posters{*queue, focus, nullptr};
  RecordingNatives natives;
};

TEST_F(FocusTest, MovingTheFocusClearsTheOldObjectBeforeSettingTheNew) {
  focus.setFocus(&a, natives, posters);
  drain();
  // Drops the "sF A" of the setup, so the check below sees just the natives of the move.
  natives.calls.clear();
  focus.setFocus(&b, natives, posters);
  EXPECT_EQ(natives.calls, (std::vector<std::string>{"cF A", "sF B"}));
  EXPECT_EQ(drain(), (std::vector<std::string>{"on_focus_lost(A)", "on_focus(B)", "on_focus_gain(B)"}));
  EXPECT_EQ(focus.focusObject(), &b);
}

TEST_F(FocusTest, SettingTheSameFocusAgainDoesNothing) {
  focus.setFocus(&a, natives, posters);
  drain();
  natives.calls.clear();
  focus.setFocus(&a, natives, posters);
  // Neither record may change: a repeated call must not clear and set the same object again.
  EXPECT_TRUE(natives.calls.empty());
  EXPECT_TRUE(drain().empty());
}

TEST_F(FocusTest, ClearingTheFocusPostsOnlyTheLoss) {
  focus.setFocus(&a, natives, posters);
  drain();
  natives.calls.clear();
  focus.setFocus(nullptr, natives, posters);
  EXPECT_EQ(natives.calls, std::vector<std::string>{"cF A"});
  // With no new object there is nothing to send on_focus or on_focus_gain to.
  EXPECT_EQ(drain(), std::vector<std::string>{"on_focus_lost(A)"});
  EXPECT_EQ(focus.focusObject(), nullptr);
}

TEST_F(FocusTest, AnOldFocusWithoutALayerGetsNoNativeAndNoEvent) {
  // The last argument leaves the owning layer null, which is the condition under test.
  ScriptObject loose = labelledObject('L', 0, false);
  focus.setFocus(&loose, natives, posters);
  drain();
  natives.calls.clear();
  focus.setFocus(&a, natives, posters);
  // No "cF L" comes first: the old object is passed over, while the new one is treated as usual.
  EXPECT_EQ(natives.calls, std::vector<std::string>{"sF A"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"on_focus(A)", "on_focus_gain(A)"}));
}

TEST_F(FocusTest, FocusAndCaptureAreForgottenWhenTheirObjectLeavesTheTree) {
  test::Scanned<ObjectTree> tree;
  // The tree and the focus are joined by this callback alone. It uses the fixture's focus, which
  // outlives the local tree.
  tree->setLeaveListener([&](const ScriptObject* o) { focus.objectLeft(o); });
  tree->setParent(nullptr, &a);
  tree->setParent(&a, &b);
  focus.setFocus(&b, natives, posters);
  focus.setMouseCapture(&b);
  drain();
  // Moves b from under a to the top level; changing the parent must not count as leaving.
  tree->setParent(nullptr, &b);
  EXPECT_EQ(focus.focusObject(), &b) << "moving within the tree keeps both";
  // Puts b back under a, so that removing a has to report its child as well.
  tree->setParent(&a, &b);
  tree->removeObject(&a);  // b leaves with its parent
  EXPECT_EQ(focus.focusObject(), nullptr);
  EXPECT_EQ(focus.mouseCaptureObject(), nullptr);
  EXPECT_TRUE(drain().empty()) << "an object that left is not sent on_focus_lost";
  // The capture can be set again after it was forgotten, and an explicit release clears it too.
  focus.setMouseCapture(&a);
  focus.releaseMouseCapture();
  EXPECT_EQ(focus.mouseCaptureObject(), nullptr);
}

}  // namespace
}  // namespace quarix
