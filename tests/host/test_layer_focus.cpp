// Focus and mouse capture of a loaded layer: the class focus natives run at
// once, the focus events arrive in the next drain in the order lost, focus,
// gain; keys go to the focus object first; an object that leaves the tree
// or is deleted stops being the focus or capture object.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/name_table.h"
#include "host/frame_pump.h"

namespace quarix {
namespace {

std::vector<std::string> nativeCalls;

void recordSetFocus(void* record) {
  nativeCalls.push_back("sF " + internedName(static_cast<ScriptObject*>(record)->nameRef));
}
void recordClearFocus(void* record) {
  nativeCalls.push_back("cF " + internedName(static_cast<ScriptObject*>(record)->nameRef));
}

constexpr const char* kFocusFixture =
    "DEFINE visobj_2d Btn\nEND\nDEFINE Btn Sub\nEND\n"
    "INSTANCE Btn a\nEND\nINSTANCE Sub s\nEND\nINSTANCE Btn b\nEND\n"
    "METHOD on_focus_lost(Btn t)\nPRINTLN \"lost \", t.nameof()\nEND\n"
    "METHOD on_focus(Btn t)\nPRINTLN \"focus \", t.nameof()\nEND\n"
    "METHOD on_focus_gain(Btn t)\nPRINTLN \"gain \", t.nameof()\nEND\n"
    "METHOD on_key_press(Btn t, INT key, INT modifiers)\nPRINTLN \"key \", t.nameof(), \" \", key\nEND\n"
    "METHOD on_key_press(INT key, INT modifiers)\nPRINTLN \"key layer \", key\nEND\n"
    "METHOD on_mouse_click(INT x, INT y, INT buttons)\n"
    "IF x == 1\nb.remove()\nEND IF\n"
    "IF x == 2\na.grab_focus()\nEND IF\n"
    "IF x == 3\nDELETE a\nEND IF\n"
    "IF x == 4\nDELETE b\nEND IF\n"
    "END\n";

class LayerFocus : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pump.load(kFocusFixture)) << pump.printed();
    pump.start();
    pump.turn();
    // The natives of Btn; Sub has none of its own and inherits them.
    TypeDescriptor* btn = pump.layer().findClass("btn");
    btn->setFocusNative = reinterpret_cast<void*>(&recordSetFocus);
    btn->clearFocusNative = reinterpret_cast<void*>(&recordClearFocus);
    nativeCalls.clear();
  }
  void focus(const char* name) {
    pump.layer().setFocus(name ? const_cast<ScriptObject*>(pump.object(name)) : nullptr);
  }
  // The natives called since the last look, then what the next turn prints.
  std::string natives() {
    std::string text;
    for (const std::string& call : nativeCalls) text += call + "\n";
    nativeCalls.clear();
    return text;
  }
  std::string turn() {
    pump.turn();
    return pump.printed();
  }
  test::FramePump pump;
};

TEST_F(LayerFocus, MovingTheFocusCallsTheNativesAtOnceAndPostsLostFocusGain) {
  struct Step {
    const char* focusTo;  // null: no object
    const char* natives;
    const char* printed;
  };
  const Step steps[] = {
      {"a", "sF a\n", "focus a\ngain a\n"},
      {"s", "cF a\nsF s\n", "lost a\nfocus s\ngain s\n"},  // s inherits Btn's natives
      {"s", "", ""},                                      // already the focus: nothing
      {nullptr, "cF s\n", "lost s\n"},
  };
  for (const Step& step : steps) {
    focus(step.focusTo);
    EXPECT_EQ(natives(), step.natives) << (step.focusTo ? step.focusTo : "null");
    EXPECT_EQ(turn(), step.printed) << (step.focusTo ? step.focusTo : "null");
  }
  EXPECT_EQ(pump.layer().focusObject(), nullptr);
}

TEST_F(LayerFocus, KeysReachTheFocusObjectBeforeTheLayer) {
  pump.layer().postKeyPress(65, 0);
  EXPECT_EQ(turn(), "key layer 65\n");
  focus("b");
  turn();
  pump.layer().postKeyPress(66, 0);
  EXPECT_EQ(turn(), "key b 66\nkey layer 66\n");
}

TEST_F(LayerFocus, ScriptsMoveTheFocusThroughTheLayer) {
  focus("b");
  turn();
  pump.layer().postMouseClick(2, 0, 0);  // a.grab_focus()
  EXPECT_EQ(turn(), "lost b\nfocus a\ngain a\n") << "posted by a handler: delivered in the same drain";
  EXPECT_EQ(natives(), "sF b\ncF b\nsF a\n");
  EXPECT_EQ(pump.layer().focusObject(), pump.object("a"));
}

TEST_F(LayerFocus, FocusAndCaptureAreForgottenWhenTheirObjectLeavesTheTree) {
  ScriptObject* b = const_cast<ScriptObject*>(pump.object("b"));
  focus("b");
  pump.layer().setMouseCapture(pump.object("b"));
  turn();
  pump.layer().postMouseClick(1, 0, 0);  // b.remove()
  turn();
  EXPECT_EQ(pump.layer().focusObject(), nullptr);
  EXPECT_EQ(pump.layer().mouseCaptureObject(), nullptr);
  EXPECT_EQ(natives(), "sF b\n") << "an object that left gets no clear-focus native";
  pump.layer().postKeyPress(67, 0);
  EXPECT_EQ(turn(), "key layer 67\n");

  // Deleting the focus object does the same.
  focus("a");
  pump.layer().setMouseCapture(pump.object("a"));
  turn();
  pump.layer().postMouseClick(3, 0, 0);  // DELETE a
  turn();
  EXPECT_EQ(pump.layer().focusObject(), nullptr);
  EXPECT_EQ(pump.layer().mouseCaptureObject(), nullptr);

  // An object outside the tree may hold the focus; deleting it ends that too.
  pump.layer().setFocus(b);
  turn();
  ASSERT_EQ(pump.layer().focusObject(), b);
  pump.layer().postMouseClick(4, 0, 0);  // DELETE b
  turn();
  EXPECT_EQ(pump.layer().focusObject(), nullptr);
}

TEST_F(LayerFocus, ReleasingTheCaptureForgetsIt) {
  pump.layer().setMouseCapture(pump.object("s"));
  EXPECT_EQ(pump.layer().mouseCaptureObject(), pump.object("s"));
  pump.layer().releaseMouseCapture();
  EXPECT_EQ(pump.layer().mouseCaptureObject(), nullptr);
}

}  // namespace
}  // namespace quarix
