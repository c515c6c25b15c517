#pragma once
// A HID report descriptor read for the figures a host needs to talk to the
// device: the top-level usage, whether reports are numbered, and the byte
// length of the longest input, output and feature report, counting the
// report-id byte that travels in front of every report (0 on devices
// without numbered reports).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quarix::net {

struct HidCaps {
  uint16_t usage = 0;
  uint16_t usagePage = 0;
  uint16_t inputReportByteLength = 0;   // 0 when the device has no such report
  uint16_t outputReportByteLength = 0;
  uint16_t featureReportByteLength = 0;
  bool numbered = false;  // the descriptor gives report ids
};

struct HidParse {
  bool ok = false;
  HidCaps caps;
  std::string error;  // why not ok: the item's offset and what is wrong
};

HidParse parseReportDescriptor(std::span<const uint8_t> descriptor);

// The 64-byte capabilities record scripts see: usage, usage page and the
// three lengths as little-endian 16-bit fields, the rest zero.
inline constexpr size_t kHidCapsRecordSize = 64;
void writeCapsRecord(const HidCaps& caps, uint8_t* record);
uint16_t inputLengthOfRecord(const uint8_t* record);
uint16_t outputLengthOfRecord(const uint8_t* record);

}  // namespace quarix::net
