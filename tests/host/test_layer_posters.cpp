// Every poster of a loaded layer, through its named operation, delivered to
// compiled handlers that print what they receive: the target (when there
// is one) and the typed payload of the kind, in the order of its parameters.

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/frame_pump.h"
#include "host/poster_cases.h"

namespace quarix {
namespace {

// The parameters of each kind's handler after the target: i int32,
// r real32, s string, o object. Indexed by kind.
constexpr const char* kHandlerParameters[kEventKindCount] = {
    "", "", "", "", "", "", "", "iii", "iii", "",           // 0..9
    "iii", "s", "s", "iiss", "s", "s", "s", "", "", "",     // 10..19
    "", "", "", "", "ii", "ii", "ii", "ii", "", "",         // 20..29
    "", "", "", "iii", "iii", "iii", "iii", "iii", "iii", "iiii",  // 30..39
    "", "iii", "iii", "iiii", "", "", "iii", "ii", "iir", "ii",    // 40..49
    "iii", "iir", "ii", "ii", "ii", "", "ii", "", "iiii", "iiii",  // 50..59
    "iiii", "iiiii", "s", "", "", "", "", "", "s", "",     // 60..69
    "", "s", "iiiii", "iiiii", "iiiii", "iiiii", "", "", "s", "",  // 70..79
    "", "", "", "o",                                       // 80..83
};

// One handler: "name(" then the arguments joined by ", " then ")".
std::string handler(const std::string& name, const std::string& parameters, bool withTarget) {
  std::string declaration = "METHOD " + name + "(";
  std::string print = "PRINTLN \"" + name + "(\"";
  bool first = true;
  auto add = [&](const std::string& type, const std::string& variable, const std::string& shown) {
    declaration += (first ? "" : ", ") + type + " " + variable;
    print += std::string(first ? "" : ", \", \"") + ", " + shown;
    first = false;
  };
  if (withTarget) add("Btn", "target", "target.nameof()");
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string variable = "p" + std::to_string(i);
    switch (parameters[i]) {
      case 'i': add("INT", variable, variable); break;
      case 'r': add("REAL32", variable, variable); break;
      case 's': add("STRING", variable, "\"\\\"\", " + variable + ", \"\\\"\""); break;
      case 'o': add("Btn", variable, variable + ".nameof()"); break;
    }
  }
  return declaration + ")\n" + print + ", \")\"\nEND\n";
}

// Objects T (the target), F (the focus) and R (a web request), and two
// handlers of every name: one taking a target, one without.
std::string fixture() {
  std::string source = "DEFINE visobj_2d Btn\nEND\nINSTANCE Btn T\nEND\nINSTANCE Btn F\nEND\nINSTANCE Btn R\nEND\n";
  for (int32_t kind = 0; kind < kEventKindCount; ++kind) {
    source += handler(kHandlerNames[kind], kHandlerParameters[kind], true);
    source += handler(kHandlerNames[kind], kHandlerParameters[kind], false);
  }
  return source;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The arguments each poster shape takes, as poster_cases.h lists them.
#define ARGUMENTS_TargetNone target
#define ARGUMENTS_LayerNone
#define ARGUMENTS_TargetText target, text
#define ARGUMENTS_TargetProgress target, 50, 100
#define ARGUMENTS_Key 65, 2
#define ARGUMENTS_LayerPoint 10, 20, 1
#define ARGUMENTS_TargetPoint target, 10, 20, 1
#define ARGUMENTS_LayerWheel 10, 20, 1, 3
#define ARGUMENTS_TargetWheel target, 10, 20, 1, 3
#define ARGUMENTS_LayerDrop 10, 20, format, text
#define ARGUMENTS_TargetDrop target, 10, 20, format, text
#define ARGUMENTS_LayerPen 10, 20
#define ARGUMENTS_LayerPenPressure 10, 20, 0.5f
#define ARGUMENTS_LayerPenGesture 10, 20, 9
#define ARGUMENTS_LayerRaw 10, 20, 1, 7
#define ARGUMENTS_LayerRawWheel 10, 20, 1, 7, 3
#define ARGUMENTS_LayerTouch 10, 20, 30, 40, 5
#define ARGUMENTS_TargetTouch target, 10, 20, 30, 40, 5
#define ARGUMENTS_TargetFormat target, "%s", "txt"
#define ARGUMENTS_TargetRequest target, request

TEST(LayerPosters, EveryPosterReachesTheCompiledHandlerOfItsName) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load(fixture())) << pump.printed();
  pump.start();
  const ScriptObject* target = pump.object("t");
  const ScriptObject* request = pump.object("r");
  ASSERT_NE(target, nullptr);
  ASSERT_NE(request, nullptr);
  pump.layer().setFocus(const_cast<ScriptObject*>(pump.object("f")));
  pump.turn();
  EXPECT_EQ(pump.printed(), "on_load()\non_focus(f)\non_focus_gain(f)\n");

  const std::string text = "txt";
  const std::string format = "fmt";
  std::vector<std::string> operations;
#define POST(Name, handlerName, shape)                    \
  pump.layer().post##Name(ARGUMENTS_##shape);             \
  operations.push_back("post" #Name);
  QUARIX_EVENT_POSTERS(POST)
#undef POST
  ASSERT_EQ(operations.size(), std::size(test::kPosterCases));

  pump.turn();
  std::string expected;
  for (const test::PosterCase& c : test::kPosterCases) expected += joined(c.calls);
  // Script names are lower case: the objects T, F and R print as t, f and r.
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(pump.printed(), expected);
}

TEST(LayerPosters, HandlersThatDoNotFitAreNotCalled) {
  test::FramePump pump;
  ASSERT_TRUE(pump.load("DEFINE visobj_2d Btn\nEND\nDEFINE object Other\nEND\nINSTANCE Btn b\nEND\n"
                        // on_mouse_leave carries no point: this one never fits
                        "METHOD on_mouse_leave(Btn t, INT x, INT y, INT buttons)\nPRINTLN \"leave with a point\"\nEND\n"
                        "METHOD on_mouse_leave(Btn t)\nPRINTLN \"leave \", t.nameof()\nEND\n"
                        // a target calls only handlers whose first parameter takes its class
                        "METHOD on_complete(Other o)\nPRINTLN \"other\"\nEND\n"
                        "METHOD on_complete(object o)\nPRINTLN \"complete \", o.nameof()\nEND\n"
                        // an event of the layer calls handlers of the payload alone
                        "METHOD on_receive(Btn t, STRING s)\nPRINTLN \"object receive\"\nEND\n"
                        "METHOD on_receive(STRING s)\nPRINTLN \"receive \", s\nEND\n"))
      << pump.printed();
  pump.start();
  const ScriptObject* b = pump.object("b");
  ASSERT_NE(b, nullptr);
  pump.layer().postMouseLeaveTo(b);
  pump.layer().postComplete(b);
  pump.layer().postReceive(nullptr, "hub");
  pump.layer().postUnload();  // no handler at all: delivered to nobody
  pump.turn();
  EXPECT_EQ(pump.printed(), "leave b\ncomplete b\nreceive hub\n");
  EXPECT_EQ(pump.layer().eventQueue().size(), 0u);
}

}  // namespace
}  // namespace quarix
