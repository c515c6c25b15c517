/*
 * Translates Windows virtual-key codes to X key symbols. Codes in the four regular ranges are
 * computed by offset, and the remaining ones are searched in a table. No table row lies inside a
 * computed range, so the order of the two steps does not affect the result.
 */
#include "platform/linux/virtual_keys.h"

#include <X11/keysym.h>

namespace quarix::platform {

namespace {

// Several codes may share one symbol: 0x10 and 0xA0 both give the left Shift.
struct VirtualKey {
  int32_t key;
  unsigned long keysym;
};

// Letters, digits and the function keys run in step on both sides and are
// computed; this table holds the rest.
constexpr VirtualKey kVirtualKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},       {0x0C, XK_Clear},       {0x0D, XK_Return},
    {0x10, XK_Shift_L},   {0x11, XK_Control_L}, {0x12, XK_Alt_L},       {0x13, XK_Pause},
    {0x14, XK_Caps_Lock}, {0x1B, XK_Escape},    {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},      {0x23, XK_End},       {0x24, XK_Home},        {0x25, XK_Left},
    {0x26, XK_Up},        {0x27, XK_Right},     {0x28, XK_Down},        {0x2C, XK_Print},
    {0x2D, XK_Insert},    {0x2E, XK_Delete},    {0x5B, XK_Super_L},     {0x5C, XK_Super_R},
    {0x5D, XK_Menu},      {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide}, {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L}, {0xA1, XK_Shift_R},     {0xA2, XK_Control_L},
    {0xA3, XK_Control_R}, {0xA4, XK_Alt_L},     {0xA5, XK_Alt_R},       {0xBA, XK_semicolon},
    {0xBB, XK_equal},     {0xBC, XK_comma},     {0xBD, XK_minus},       {0xBE, XK_period},
    {0xBF, XK_slash},     {0xC0, XK_grave},     {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

}  // namespace

unsigned long keysymOfVirtualKey(int32_t key) {
  if (key >= '0' && key <= '9') return XK_0 + static_cast<unsigned long>(key - '0');
  // Letter codes name keys, not characters, so they map to the lower-case symbols and imply no
  // Shift. 0x43 is 2 past 'A' and gives XK_c.
  if (key >= 'A' && key <= 'Z') return XK_a + static_cast<unsigned long>(key - 'A');
  // The keypad digits: 0x65 gives XK_KP_5.
  if (key >= 0x60 && key <= 0x69) return XK_KP_0 + static_cast<unsigned long>(key - 0x60);
  // F1 to F24: 0x74 is 4 past the start and gives XK_F5.
  if (key >= 0x70 && key <= 0x87) return XK_F1 + static_cast<unsigned long>(key - 0x70);
  for (const VirtualKey& row : kVirtualKeys) {
    if (row.key == key) return row.keysym;
  }
  return 0;
}

}  // namespace quarix::platform
