// A popup menu from a tree of native_menu objects: submenus and entries in
// tree order with their texts, checks and greying, objects of other classes
// taking no place, commands counted from 1 depth-first across the whole
// tree; the chosen entry gets on_mouse_click, and "visible" is false again
// whether an entry was chosen or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/frame_pump.h"
#include "platform/popup_menus.h"
#include "support/service_registry.h"
#include "window/script/window_record.h"

namespace quarix {
namespace {

class AnsweringMenus : public platform::PopupMenus {
public:
  uint32_t track(const std::vector<platform::PopupMenuEntry>& entries, const platform::PopupMenuPlace& place) override {
    shown = "at " + std::to_string(place.x) + "," + std::to_string(place.y) + ":" + describe(entries);
    return answer;
  }
  static std::string describe(const std::vector<platform::PopupMenuEntry>& entries) {
    std::string text;
    for (const platform::PopupMenuEntry& entry : entries) {
      text += " " + entry.text + (entry.checked ? "+" : "") + (entry.disabled ? "~" : "");
      text += entry.submenu ? " [" + describe(entry.entries) + " ]" : "=" + std::to_string(entry.command);
    }
    return text;
  }
  uint32_t answer = 0;
  std::string shown;
};

constexpr const char* kMenuScript = R"(INSTANCE native_menu menu
END
INSTANCE native_menu_item a
END
INSTANCE visobj_2d between
END
INSTANCE native_menu s
END
INSTANCE native_menu_item b
END
INSTANCE native_menu_item c
END
INSTANCE native_menu_item d
END
menu.add(a)
menu.add(between)
menu.add(s)
s.add(b)
s.add(c)
menu.add(d)
a.text = "A"
a.checked = 1
s.text = "S"
b.text = "B"
b.disabled = 1
c.text = "C"
d.text = "D"
menu.position.x = 40.7
menu.position.y = 30.2
PRINTLN "defaults: ", menu.visible, " ", menu.options, " [", b.checked, "]"
METHOD on_mouse_click(native_menu_item item, INT x, INT y, INT buttons)
  PRINTLN "clicked ", item.text, " ", x, " ", y, " ", buttons
END
METHOD show_menu()
  menu.visible = 1
  PRINTLN "visible after: ", menu.visible
END
)";

TEST(LayerNativeMenu, TheChosenEntryIsClickedAndTheMenuHidesAgain) {
  AnsweringMenus menus;
  platform::PopupMenus* previous = services().install<platform::PopupMenus>(&menus);
  struct Case {
    uint32_t answer;
    const char* printed;
  };
  const Case cases[] = {
      {3, "visible after: 0\nclicked C 0 0 0\n"},
      {1, "visible after: 0\nclicked A 0 0 0\n"},
      {0, "visible after: 0\n"},   // dismissed
      {9, "visible after: 0\n"},   // no such entry
  };
  test::FramePump pump;
  ASSERT_TRUE(pump.load(kMenuScript)) << pump.printed();
  pump.start();
  pump.turn();
  const std::string loaded = pump.printed();
  EXPECT_NE(loaded.find("defaults: 1 0 [0]"), std::string::npos) << loaded;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.answer);
    menus.answer = row.answer;
    menus.shown.clear();
    ASSERT_EQ(pump.layer().eval("show_menu()"), 0);
    pump.turn();
    pump.turn();
    EXPECT_EQ(menus.shown, "at 40,30: A+=1 S [ B~=2 C=3 ] D=4");
    EXPECT_EQ(pump.printed(), row.printed);
  }
  // The position is in the window's logical units; the menu opens in its
  // pixels.
  WindowRecord* window = processWindowRecord();
  ASSERT_NE(window, nullptr);
  const Vec2Layout scale = window->scale;
  window->scale = {2.0f, 1.5f};
  ASSERT_EQ(pump.layer().eval("show_menu()"), 0);
  window->scale = scale;
  EXPECT_EQ(menus.shown.substr(0, 9), "at 80,45:");
  services().install<platform::PopupMenus>(previous);
}

}  // namespace
}  // namespace quarix
