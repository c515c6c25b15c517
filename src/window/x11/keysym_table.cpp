/*
 * Turns X keysyms into key codes by arithmetic on contiguous keysym ranges and by a linear scan of
 * two constant tables. Ordinary keys pass through the Num Lock cases first, then the digit, letter
 * and function-key ranges, and reach kKeys last; command keysyms are looked up in kCommands alone.
 * A keysym that no step recognises yields 0, which no table row uses as a code. Nothing is stored
 * between calls, so the caller has to supply the Num Lock state each time.
 */
#include "window/x11/keysym_table.h"

#include <cstddef>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace quarix {
namespace {

struct KeysymCode {
  unsigned long keysym;
  int32_t code;
};

// Letters, digits and F1 to F15 have no row because keyCodeForKeysyms computes them before it
// looks here. Several keysyms may share one code: both Shift keys give 303, and
// XK_ISO_Level3_Shift gives the 306 of the right Alt key.
constexpr KeysymCode kKeys[] = {
    {XK_Break, 317},        {XK_BackSpace, 8},     {XK_Tab, 9},          {XK_ISO_Left_Tab, 9},
    {XK_Clear, 12},         {XK_Return, 13},       {XK_KP_Enter, 13},    {XK_Pause, 19},
    {XK_Escape, 27},        {XK_space, 32},        {XK_Shift_L, 303},    {XK_Shift_R, 303},
    {XK_Caps_Lock, 301},    {XK_Prior, 280},       {XK_Next, 281},       {XK_End, 279},
    {XK_Home, 278},         {XK_Left, 276},        {XK_Up, 273},         {XK_Right, 275},
    {XK_Down, 274},         {XK_Print, 315},       {XK_Sys_Req, 315},    {XK_Insert, 277},
    {XK_Delete, 127},       {XK_Help, 314},        {XK_Super_L, 310},    {XK_Super_R, 311},
    {XK_Menu, 318},         {XK_KP_Multiply, 268}, {XK_KP_Add, 270},     {XK_KP_Subtract, 269},
    {XK_KP_Decimal, 266},   {XK_KP_Divide, 267},   {XK_Num_Lock, 300},   {XK_Scroll_Lock, 302},
    {XK_Control_L, 305},    {XK_Control_R, 304},   {XK_Alt_L, 307},      {XK_Alt_R, 306},
    {XK_ISO_Level3_Shift, 306},
    {XK_semicolon, 59},     {XK_equal, 61},        {XK_comma, 44},       {XK_minus, 45},
    {XK_period, 46},        {XK_slash, 47},        {XK_grave, 96},       {XK_bracketleft, 91},
    {XK_backslash, 92},     {XK_bracketright, 93}, {XK_apostrophe, 39},
    // The keypad with Num Lock off: its navigation keys.
    {XK_KP_Insert, 277},    {XK_KP_End, 279},      {XK_KP_Down, 274},    {XK_KP_Next, 281},
    {XK_KP_Left, 276},      {XK_KP_Begin, 12},     {XK_KP_Right, 275},   {XK_KP_Home, 278},
    {XK_KP_Up, 273},        {XK_KP_Prior, 280},    {XK_KP_Delete, 127},
};

// Kept apart from kKeys, so one of these keysyms given to keyCodeForKeysyms yields 0 and only
// commandKeyForKeysym recognises it.
constexpr KeysymCode kCommands[] = {
    {XF86XK_Back, 322},          {XF86XK_Forward, 323},          {XF86XK_Refresh, 324},
    {XF86XK_Stop, 325},          {XF86XK_Search, 326},           {XF86XK_Favorites, 327},
    {XF86XK_HomePage, 328},      {XF86XK_AudioMute, 329},        {XF86XK_AudioLowerVolume, 330},
    {XF86XK_AudioRaiseVolume, 331}, {XF86XK_AudioNext, 332},     {XF86XK_AudioPrev, 333},
    {XF86XK_AudioStop, 334},     {XF86XK_AudioPlay, 335},        {XF86XK_Mail, 336},
    {XF86XK_AudioMedia, 337},    {XF86XK_MyComputer, 338},       {XF86XK_Calculator, 339},
    {XF86XK_AudioMicMute, 353},  {XK_Find, 361},                 {XF86XK_New, 356},
    {XF86XK_Open, 357},          {XF86XK_Close, 343},            {XF86XK_Save, 364},
    {XK_Undo, 321},              {XK_Redo, 358},                 {XF86XK_Copy, 3},
    {XF86XK_Cut, 24},            {XF86XK_Paste, 22},             {XF86XK_Reply, 363},
    {XF86XK_MailForward, 362},   {XF86XK_Send, 365},             {XF86XK_Spell, 366},
    {XF86XK_AudioPause, 348},    {XF86XK_AudioRecord, 350},      {XF86XK_AudioForward, 347},
    {XF86XK_AudioRewind, 351},   {XF86XK_Red, 368},              {XF86XK_Green, 369},
    {XF86XK_Yellow, 370},        {XF86XK_Blue, 371},
};

// N is deduced from the array, so a row added to either table is searched without a length to
// update.
template <size_t N>
int32_t lookup(const KeysymCode (&table)[N], unsigned long keysym) {
  for (const KeysymCode& row : table) {
    if (row.keysym == keysym) return row.code;
  }
  return 0;
}

bool isKeypadNavigation(unsigned long keysym) {
  return (keysym >= XK_KP_Home && keysym <= XK_KP_Delete) || keysym == XK_KP_Insert;
}

}  // namespace

int32_t keyCodeForKeysyms(unsigned long level0, unsigned long level1, bool numLock) {
  // Only a key whose first level is a navigation keysym needs Num Lock to choose its meaning.
  // Where level 1 is none of the keysyms tested below, control falls through and the key keeps its
  // navigation code.
  if (numLock && isKeypadNavigation(level0)) {
    // A key with XK_KP_End and XK_KP_1 gives 256 + 1 = 257 here; with Num Lock off it reaches
    // kKeys and gives 279.
    if (level1 >= XK_KP_0 && level1 <= XK_KP_9) return 256 + static_cast<int32_t>(level1 - XK_KP_0);
    // A separator returns 0 at once; falling through would report the code of the level 0 key,
    // such as 127 for XK_KP_Delete.
    if (level1 == XK_KP_Decimal || level1 == XK_KP_Separator) return level1 == XK_KP_Decimal ? 266 : 0;
  }
  if (level0 >= XK_KP_0 && level0 <= XK_KP_9) return 256 + static_cast<int32_t>(level0 - XK_KP_0);
  // Latin letter and digit keysyms equal their ASCII values, so XK_a is returned as 97 unchanged.
  if (level0 >= XK_a && level0 <= XK_z) return static_cast<int32_t>(level0);
  if (level0 >= XK_0 && level0 <= XK_9) return static_cast<int32_t>(level0);
  // The function keysyms are consecutive: XK_F1 gives 282 and XK_F15 gives 296. XK_F16 is past the
  // range, has no row in kKeys and gives 0.
  if (level0 >= XK_F1 && level0 <= XK_F15) return 282 + static_cast<int32_t>(level0 - XK_F1);
  return lookup(kKeys, level0);
}

int32_t commandKeyForKeysym(unsigned long keysym) { return lookup(kCommands, keysym); }

}  // namespace quarix
