#pragma once
// X keysyms to the engine's key codes (the constants of the script class
// "key"). Keys are named by the keysym of their first level, so a letter
// gives its lower-case code whatever the shift state; keypad keys give
// their digits only while Num Lock is on. Media and application keys are
// commands: each press is reported as a key down and up at once.

#include <cstdint>

namespace quarix {

// The key code of a key's keysyms (level 0 and level 1) with Num Lock on or
// off; 0 for a key that reports nothing.
int32_t keyCodeForKeysyms(unsigned long level0, unsigned long level1, bool numLock);

// The key code of an application-command keysym, else 0.
int32_t commandKeyForKeysym(unsigned long keysym);

}  // namespace quarix
