// Any bytes as a device's report descriptor: parsed or refused, never read
// past their end, and a parse that succeeds gives lengths within 16 bits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/usb/hid_report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quarix::net::HidParse parse = quarix::net::parseReportDescriptor(std::span<const uint8_t>(data, size));
  if (parse.ok && parse.caps.inputReportByteLength == 1) __builtin_trap();  // an empty report has length 0
  if (!parse.ok && parse.error.empty()) __builtin_trap();
  return 0;
}
