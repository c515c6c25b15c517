/*
 * Walks a HID report descriptor item by item, condenses it into a HidCaps, and lays those figures
 * out as the byte record scripts see. Global items change a running state, the first usage is kept
 * for the first top-level collection, and input, output and feature items add their bits to a
 * total per report kind and id. The byte lengths are worked out from these totals after the last
 * item. The record's writer and its two length readers share fixed offsets, so they must change
 * together.
 */
#include "net/usb/hid_report_descriptor.h"

#include <array>
#include <cstring>
#include <map>

namespace quarix::net {

namespace {

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

enum MainTag : uint8_t { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };
enum GlobalTag : uint8_t { kUsagePage = 0x0, kReportSize = 0x7, kReportId = 0x8, kReportCount = 0x9, kPush = 0xA, kPop = 0xB };
enum LocalTag : uint8_t { kUsage = 0x0 };

// Must be tested before the prefix is split into fields: read as a short item, 0xFE would claim
// two data bytes, and the parse would go on in the wrong place.
constexpr uint8_t kLongItemPrefix = 0xFE;
// Deeper nesting than any real device uses; bounds what hostile input costs.
constexpr size_t kMaxPushDepth = 16;
constexpr size_t kMaxCollectionDepth = 64;
// A report longer than this cannot be described by a 16-bit byte length.
constexpr uint64_t kMaxReportBits = 8ull * 65534;

// The part of the parse state that a push saves and a pop restores as one copy. A report id of 0
// means none was given; the parser refuses 0 as a stated id.
struct Globals {
  uint32_t usagePage = 0;
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint32_t reportId = 0;
};

// Bits per report id, one table per kind of report.
struct ReportBits {
  std::map<uint32_t, uint64_t> input, output, feature;
};

// Rounds the bits up to whole bytes and adds one for the id byte: 9 bits give 2 bytes and a result
// of 3. Since the parser stops reports at 65534 bytes, the sum is at most 65535 and the cast loses
// nothing.
uint16_t longestInBytes(const std::map<uint32_t, uint64_t>& reports) {
  uint64_t longest = 0;
  for (const auto& [id, bits] : reports) longest = std::max(longest, (bits + 7) / 8);
  return longest == 0 ? 0 : static_cast<uint16_t>(longest + 1);
}

HidParse failure(size_t offset, const char* what) {
  HidParse parse;
  parse.error = "item at " + std::to_string(offset) + ": " + what;
  return parse;
}

void putLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t getLe16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

// Stops at the first broken item and returns its error without the figures gathered so far. An
// empty descriptor has no broken item, so it parses with all figures zero.
HidParse parseReportDescriptor(std::span<const uint8_t> descriptor) {
  Globals globals;
  std::array<Globals, kMaxPushDepth> stack{};
  size_t pushed = 0;
  size_t collections = 0;
  bool topUsageSeen = false;
  uint32_t firstUsage = 0;
  bool firstUsageSeen = false;
  bool firstUsageWide = false;
  HidCaps caps;
  ReportBits bits;
  for (size_t at = 0; at < descriptor.size();) {
    const uint8_t prefix = descriptor[at];
    if (prefix == kLongItemPrefix) {
      // Prefix, length byte and tag byte come before the data, hence the 3. The length byte may be
      // read only after this check.
      if (descriptor.size() - at < 3) return failure(at, "long item cut short");
      const size_t length = descriptor[at + 1];
      if (descriptor.size() - at < 3 + length) return failure(at, "long item cut short");
      at += 3 + length;
      continue;
    }
    // The low two bits give the data size, with 3 standing for four bytes. The pair 0x75 0x08
    // splits into size 1, type 1 and tag 7, which sets the report size to 8.
    const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
    if (descriptor.size() - at - 1 < size) return failure(at, "item data cut short");
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(descriptor[at + 1 + i]) << (8 * i);
    const auto type = static_cast<ItemType>((prefix >> 2) & 3);
    const uint8_t tag = prefix >> 4;
    // The offset moves on before the item is acted on, so errors need the item's start kept aside.
    const size_t itemOffset = at;
    at += 1 + size;
    if (type == kGlobal) {
      switch (tag) {
        case kUsagePage: globals.usagePage = value; break;
        case kReportSize: globals.reportSize = value; break;
        case kReportCount: globals.reportCount = value; break;
        case kReportId:
          if (value == 0 || value > 255) return failure(itemOffset, "report id outside 1 to 255");
          globals.reportId = value;
          // Kept outside the globals, so a later pop can bring back id 0 without undoing it.
          caps.numbered = true;
          break;
        case kPush:
          if (pushed == kMaxPushDepth) return failure(itemOffset, "push nested too deep");
          stack[pushed++] = globals;
          break;
        case kPop:
          if (pushed == 0) return failure(itemOffset, "pop without push");
          globals = stack[--pushed];
          break;
        default: break;
      }
      continue;
    }
    if (type == kLocal) {
      if (tag == kUsage && !firstUsageSeen) {
        firstUsage = value;
        firstUsageWide = size == 4;
        firstUsageSeen = true;
      }
      continue;
    }
    if (type != kMain) continue;
    // Widened before multiplying: the product of two 32-bit values fits 64 bits, and still does
    // with an earlier total of at most 524272 added. A wrapped sum could slip under the limit.
    const uint64_t fieldBits = static_cast<uint64_t>(globals.reportSize) * globals.reportCount;
    std::map<uint32_t, uint64_t>* table = tag == kInput ? &bits.input : tag == kOutput ? &bits.output
                                        : tag == kFeature ? &bits.feature : nullptr;
    if (table != nullptr) {
      // A report's fields may be spread over many items, so they add up under its id. An id not
      // met before starts at zero.
      uint64_t& total = (*table)[globals.reportId];
      total += fieldBits;
      if (total > kMaxReportBits) return failure(itemOffset, "report longer than 65534 bytes");
      continue;
    }
    switch (tag) {
      case kCollection:
        if (collections == kMaxCollectionDepth) return failure(itemOffset, "collections nested too deep");
        // The first collection opened at depth zero names the device; later top-level ones are
        // counted but change nothing here. With a four-byte usage of 0x00010006 the page is 1 and
        // the usage 6, whatever page the globals hold.
        if (collections == 0 && !topUsageSeen) {
          // A usage of four bytes carries its own page in the high half.
          caps.usagePage = static_cast<uint16_t>(firstUsageWide ? firstUsage >> 16 : globals.usagePage);
          caps.usage = static_cast<uint16_t>(firstUsage);
          topUsageSeen = true;
        }
        ++collections;
        break;
      case kEndCollection:
        if (collections == 0) return failure(itemOffset, "end of a collection never opened");
        --collections;
        break;
      default: break;
    }
  }
  if (collections != 0) return failure(descriptor.size(), "collection left open");
  HidParse parse;
  parse.ok = true;
  caps.inputReportByteLength = longestInBytes(bits.input);
  caps.outputReportByteLength = longestInBytes(bits.output);
  caps.featureReportByteLength = longestInBytes(bits.feature);
  parse.caps = caps;
  return parse;
}

// The record must have room for kHidCapsRecordSize bytes, as all of them are cleared before the
// five fields go in.
void writeCapsRecord(const HidCaps& caps, uint8_t* record) {
  std::memset(record, 0, kHidCapsRecordSize);
  putLe16(record + 0, caps.usage);
  putLe16(record + 2, caps.usagePage);
  putLe16(record + 4, caps.inputReportByteLength);
  putLe16(record + 6, caps.outputReportByteLength);
  putLe16(record + 8, caps.featureReportByteLength);
}

uint16_t inputLengthOfRecord(const uint8_t* record) { return getLe16(record + 4); }
uint16_t outputLengthOfRecord(const uint8_t* record) { return getLe16(record + 6); }

}  // namespace quarix::net
