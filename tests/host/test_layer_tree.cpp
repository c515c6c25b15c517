// The object tree of a loaded layer as the program builds it: searches by
// name and own class name as the layer's classes name them.

#include <gtest/gtest.h>

#include "host/frame_pump.h"

namespace quarix {
namespace {

TEST(LayerTree, FindNamedObjectLooksBelowThenAtEarlierSiblingsUpward) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("DEFINE visobj_2d Node\nEND\nDEFINE Node Special\nEND\n"
                        "INSTANCE Node top\nEND\nINSTANCE Special early\nEND\nINSTANCE Node middle\nEND\n"
                        "INSTANCE Special deep\nEND\nINSTANCE Node later\nEND\n"
                        "top.add(early)\ntop.add(middle)\nmiddle.add(deep)\ntop.add(later)\n"))
      << pump.printed();
  Layer& layer = pump.layer();
  const ScriptObject* middle = pump.object("middle");
  EXPECT_EQ(layer.findNamedObject(nullptr, "deep", "special"), pump.object("deep"));
  EXPECT_EQ(layer.findNamedObject(middle, "deep", "special"), pump.object("deep")) << "a descendant";
  EXPECT_EQ(layer.findNamedObject(middle, "early", "special"), pump.object("early")) << "an earlier sibling";
  EXPECT_EQ(layer.findNamedObject(middle, "later", "node"), nullptr) << "never a later sibling";
  EXPECT_EQ(layer.findNamedObject(middle, "top", "node"), nullptr) << "never an ancestor";
  EXPECT_EQ(layer.findNamedObject(nullptr, "deep", "node"), nullptr) << "the own class only, not a base";
  EXPECT_EQ(layer.findNamedObject(nullptr, "deep", "Special"), nullptr) << "class names compare exactly";
}

}  // namespace
}  // namespace quarix
