/*
 * Turns raw digitiser reports into down, move and up events, appended to the caller's list. Both
 * decoders remember which contacts are down, so reports must be fed in the order they arrive and
 * to the same decoder object. One follows the state byte the device sends for each contact; the
 * other infers a lift from a contact's absence.
 */
#include "window/touch/hid_touch_reports.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quarix {
namespace {

constexpr uint8_t kNextWindowReport = 0x58;
constexpr uint8_t kAvagoReport = 0xAA;
// Bytes of one contact in a NextWindow report: state, x and y as big-endian
// floats, width and height as big-endian 16-bit values.
constexpr size_t kNextWindowContactSize = 13;
// The second contact follows the first directly: 3 + 13 = 16.
constexpr size_t kNextWindowFirstContact = 3, kNextWindowSecondContact = 16;
constexpr size_t kAvagoHeader = 6, kAvagoRecordSize = 9;
constexpr float kNextWindowRange = 32767.0f;

uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Assembles the bits by value and copies them into a float, so the host's byte order does not
// matter: 42 C8 00 00 gives 100.
float bigEndianFloat(const uint8_t* p) {
  const uint32_t bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
  float value = 0;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// Maps the device range to pixels, cutting fractions: 16383.5 on a size of 1920 gives 960. Values
// that are not finite or exceed the int32 range give 0, which keeps the cast defined.
int32_t scaled(float value, int32_t size) {
  const double pixel = static_cast<double>(value) / kNextWindowRange * size;
  if (!std::isfinite(pixel) || std::fabs(pixel) > 2147483647.0) return 0;
  return static_cast<int32_t>(pixel);
}

}  // namespace

bool NextWindowHidDecoder::decode(std::span<const uint8_t> report, std::vector<HidTouch>& touches) {
  if (report.size() < 3 || report[1] != kNextWindowReport || report[2] <= 12) return false;
  if (report.size() < kNextWindowFirstContact + kNextWindowContactSize) return false;
  contact(report.subspan(kNextWindowFirstContact, kNextWindowContactSize), 0, touches);
  // Byte 2 must announce at least 26, two contacts of 13 bytes. If the report is too short for the
  // second, the first still counts and the result is true.
  if (report[2] > 25 && report.size() >= kNextWindowSecondContact + kNextWindowContactSize) {
    contact(report.subspan(kNextWindowSecondContact, kNextWindowContactSize), 1, touches);
  }
  return true;
}

void NextWindowHidDecoder::contact(std::span<const uint8_t> bytes, int32_t id, std::vector<HidTouch>& touches) {
  const uint8_t state = bytes[0];
  const HidTouch touch{HidTouchChange::Down, scaled(bigEndianFloat(&bytes[1]), displayWidth_),
                       scaled(bigEndianFloat(&bytes[5]), displayHeight_), bigEndian16(&bytes[9]),
                       bigEndian16(&bytes[11]), id};
  // A repeated down for a held contact, and a move or up for one that is not down, add no event.
  bool& down = down_[static_cast<size_t>(id)];
  if (state == 1 && !down) {
    down = true;
    touches.push_back(touch);
  } else if (state == 2 && down) {
    touches.push_back({HidTouchChange::Move, touch.x, touch.y, touch.width, touch.height, id});
  } else if (state == 3 && down) {
    down = false;
    touches.push_back({HidTouchChange::Up, touch.x, touch.y, touch.width, touch.height, id});
  }
}

bool AvagoHidDecoder::decode(std::span<const uint8_t> report, std::vector<HidTouch>& touches) {
  if (report.size() < kAvagoHeader || report[1] != kAvagoReport) return false;
  // The count is the device's word; only the records the report holds are read.
  const size_t fits = (report.size() - kAvagoHeader) / kAvagoRecordSize;
  // A 24-byte report has room for (24 - 6) / 9 = 2 records, so an announced 5 is cut to 2.
  const size_t count = std::min<size_t>(report[5], fits);
  std::array<bool, 128> seen{};
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* record = report.data() + kAvagoHeader + kAvagoRecordSize * k;
    // Seven bits give 0 to 127, which always fits contacts_ and seen.
    const size_t id = record[0] & 0x7F;
    Contact& contact = contacts_[id];
    HidTouchChange change = HidTouchChange::Move;
    if (!contact.active) {
      int32_t slot = -1;
      for (int32_t s = 0; s < kSlots && slot < 0; ++s) {
        if (slots_[static_cast<size_t>(s)] < 0) slot = s;
      }
      // A fifth finger waits until a slot frees.
      if (slot < 0) continue;
      slots_[static_cast<size_t>(slot)] = static_cast<int32_t>(id);
      contact.slot = slot;
      contact.active = true;
      change = HidTouchChange::Down;
    }
    seen[id] = true;
    contact.x = bigEndian16(record + 1);
    contact.y = bigEndian16(record + 3);
    // The square root turns the 16-bit value into one side length, used as width and height: 400
    // gives 20.
    contact.size = static_cast<int32_t>(std::sqrt(static_cast<double>(bigEndian16(record + 7))));
    touches.push_back({change, contact.x, contact.y, contact.size, contact.size, contact.slot});
  }
  // An active contact missing from this report is lifted at its last position; a report with a
  // count of 0 lifts them all. Slots are freed only here, after the records, so a new finger
  // cannot take over the slot of one lifted in the same report.
  for (size_t id = 0; id < contacts_.size(); ++id) {
    Contact& contact = contacts_[id];
    if (!contact.active || seen[id]) continue;
    touches.push_back({HidTouchChange::Up, contact.x, contact.y, contact.size, contact.size, contact.slot});
    slots_[static_cast<size_t>(contact.slot)] = -1;
    contact.active = false;
  }
  return true;
}

}  // namespace quarix
