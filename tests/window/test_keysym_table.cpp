// X keysyms to key codes: the rows that differ from a naive reading of the
// keysym (levels, the keypad and Num Lock, left and right modifiers).
#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "window/x11/keysym_table.h"

namespace quarix {
namespace {

// Runs rows of X keysyms through two lookups and compares the codes they return. keyCodeForKeysyms
// takes both levels of a key and the Num Lock state, because a keypad key may carry a navigation
// keysym on level 0 and a digit on level 1; commandKeyForKeysym needs a single keysym. In both, 0
// means that the key reports nothing.
struct KeyCase {
  unsigned long level0, level1;
  bool numLock;
  int32_t expected;
  const char* why;
};

// Num Lock picks the level for keypad keys alone: KP_Insert with KP_0 gives 256 when it is on and
// 277 when off, while z stays 122 although its level 1 is Z. Left and right are told apart for
// Ctrl (305, 304) and Alt (307, 306), but both Shift keys give 303.
constexpr KeyCase kKeyCases[] = {
    {XK_a, XK_A, false, 97, "a letter is its lower-case code"},
    {XK_z, XK_Z, true, 122, "Num Lock does not touch letters"},
    {XK_1, XK_exclam, false, 49, "a digit key is its digit, not the shifted sign"},
    {XK_Return, 0, false, 13, "Return"},
    {XK_KP_Enter, 0, false, 13, "both Enter keys give 13, never 271"},
    {XK_Up, 0, false, 273, "arrow up"},
    {XK_Left, 0, false, 276, "arrow left"},
    {XK_KP_Insert, XK_KP_0, true, 256, "keypad 0 with Num Lock"},
    {XK_KP_Insert, XK_KP_0, false, 277, "keypad 0 without Num Lock is Insert"},
    {XK_KP_Prior, XK_KP_9, true, 265, "keypad 9 with Num Lock"},
    {XK_KP_Up, XK_KP_8, false, 273, "keypad 8 without Num Lock is up"},
    {XK_KP_Begin, XK_KP_5, false, 12, "keypad 5 without Num Lock is clear"},
    {XK_KP_Delete, XK_KP_Decimal, true, 266, "keypad point with Num Lock"},
    {XK_KP_Delete, XK_KP_Decimal, false, 127, "keypad point without Num Lock is delete"},
    {XK_KP_Add, 0, false, 270, "keypad plus"},
    {XK_KP_Separator, 0, true, 0, "the keypad separator reports nothing"},
    {XK_Control_R, 0, false, 304, "right ctrl"},
    {XK_Control_L, 0, false, 305, "left ctrl"},
    {XK_Alt_R, 0, false, 306, "right alt"},
    {XK_Alt_L, 0, false, 307, "left alt"},
    {XK_Shift_L, 0, false, 303, "left and right shift are one key"},
    {XK_Shift_R, 0, false, 303, "left and right shift are one key"},
    {XK_F1, 0, false, 282, "F1"},
    {XK_F15, 0, false, 296, "F15"},
    {XK_F16, 0, false, 0, "F16 and higher report nothing"},
    {XK_grave, XK_asciitilde, false, 96, "grave accent"},
    {XK_apostrophe, XK_quotedbl, false, 39, "apostrophe"},
    {XK_Caps_Lock, 0, false, 301, "caps lock"},
    {XK_Num_Lock, 0, false, 300, "num lock"},
    {XK_Super_L, 0, false, 310, "left super"},
    {XK_Menu, 0, false, 318, "menu"},
    {XK_Print, 0, false, 315, "print screen"},
    {XK_eacute, 0, false, 0, "a key outside the table reports nothing"},
};

TEST(KeysymTable, TranslatesKeys) {
  for (const KeyCase& row : kKeyCases) {
    EXPECT_EQ(keyCodeForKeysyms(row.level0, row.level1, row.numLock), row.expected) << row.why;
  }
}

TEST(KeysymTable, ApplicationCommands) {
  struct CommandCase {
    unsigned long keysym;
    int32_t expected;
  };
  // XK_a gives 0 here but 97 in the other lookup, so an ordinary letter is not taken for a
  // command.
  constexpr CommandCase kCommands[] = {
      {XF86XK_AudioPlay, 335}, {XF86XK_AudioMute, 329}, {XF86XK_Back, 322},  {XF86XK_Copy, 3},
      {XF86XK_Paste, 22},      {XK_Undo, 321},          {XK_Find, 361},      {XK_a, 0},
  };
  // These rows carry no reason text, so the keysym is printed to tell which one failed.
  for (const CommandCase& row : kCommands) EXPECT_EQ(commandKeyForKeysym(row.keysym), row.expected) << row.keysym;
}

}  // namespace
}  // namespace quarix
