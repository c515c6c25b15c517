#pragma once
// The buttons of media remote controls, from their HID reports: the bytes
// of one report (its id first) name one of the key codes 367 to 373, or
// none. A report of another size names none.

#include <cstdint>
#include <span>

namespace quarix {

inline constexpr int32_t kKeyRemoteHome = 367;
inline constexpr int32_t kKeyRemoteRed = 368;
inline constexpr int32_t kKeyRemoteGreen = 369;
inline constexpr int32_t kKeyRemoteYellow = 370;
inline constexpr int32_t kKeyRemoteBlue = 371;
inline constexpr int32_t kKeyRemoteTeletext = 372;
inline constexpr int32_t kKeyRemoteInfo = 373;

// The key code of the report; 0 for none.
int32_t remoteKeyOfReport(std::span<const uint8_t> report);

// Whether a HID report descriptor's top-level collection is a remote's
// buttons (usage page 0xFFBC, usage 0x88) or a consumer control (page
// 0x0C, usage 1): its usage page and usage before the first collection.
bool isRemoteControlDescriptor(std::span<const uint8_t> descriptor);

}  // namespace quarix
