#pragma once
// The touch reports of two HID digitisers, decoded from the report bytes as
// read from the device: the NextWindow screens (two contacts, report id
// 0x58) and the Avago digitisers (up to four contacts by slot, report id
// 0xAA). Each decoder keeps the contacts' state between reports and hands
// back the contacts each report changes. A report shorter than what it
// announces is only read as far as it goes.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quarix {

enum class HidTouchChange : uint8_t { Down, Move, Up };

struct HidTouch {
  HidTouchChange change;
  int32_t x, y, width, height, id;
};

// Report bytes are numbered as the devices' documents number them: the
// report id is byte 1.
class NextWindowHidDecoder {
public:
  NextWindowHidDecoder(int32_t displayWidth, int32_t displayHeight)
      : displayWidth_(displayWidth), displayHeight_(displayHeight) {}
  // False for a report that is not a touch report or is cut short.
  bool decode(std::span<const uint8_t> report, std::vector<HidTouch>& touches);

private:
  void contact(std::span<const uint8_t> bytes, int32_t id, std::vector<HidTouch>& touches);
  int32_t displayWidth_, displayHeight_;
  std::array<bool, 2> down_{};
};

class AvagoHidDecoder {
public:
  static constexpr int kSlots = 4;
  bool decode(std::span<const uint8_t> report, std::vector<HidTouch>& touches);

private:
  struct Contact {
    int32_t x = 0, y = 0, size = 0, slot = 0;
    bool active = false;
  };
  std::array<Contact, 128> contacts_{};
  std::array<int32_t, kSlots> slots_{-1, -1, -1, -1};
};

}  // namespace quarix
