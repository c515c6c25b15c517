#pragma once
// The place a program reads and writes instead of memory it must not touch:
// an array element out of range, a member of a null object. Each use logs
// one warning with the script position and hands out zeroed bytes, so a
// read gives the zero value and a write changes nothing that matters.
#include <cstdint>

namespace quarix {

// What the program was doing; the index into the message table.
enum class SpareReason : int32_t { arrayIndex = 0, nullMember = 1, nullReceiver = 2 };

extern "C" void* quarixSpareSlot(const char* file, int32_t line, int32_t reason, int32_t bytes);

}  // namespace quarix
