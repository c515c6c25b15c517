#pragma once
// The usb class's core: finding and opening the device, queueing requests
// in the ring, and the pump that a timer thread runs every timer_delay
// milliseconds: write the next request, read its answer into the same
// slot, report the answer, write the request again after 300 silent ticks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "net/usb/usb_record.h"

namespace quarix::net {

// Told of each answer, on the pump's thread: the answer's bytes up to its
// first zero byte.
using UsbArrival = void (*)(UsbRecord* record, const std::string& answer);

inline constexpr int32_t kUsbSilentTicks = 300;

// The members' defaults and a fresh ring (valid and taken clear, the rest
// of every slot 0xFF).
void initUsbRecord(UsbRecord* record);
// Stops the record's pump, closes its handles and frees the ring.
void releaseUsbRecord(UsbRecord* record);

// Looks the device up and opens it (handles left open before are closed
// first); state 1 and the capabilities when found.
bool connectUsbDevice(UsbRecord* record);
// The slot used, or -1 when the ring was full (then every pending request
// is dropped). The request is cut to 65 bytes and zero-padded.
int32_t pushUsbReport(UsbRecord* record, std::span<const uint8_t> bytes);
// One step of the pump.
void pumpUsb(UsbRecord* record, UsbArrival arrival);
// The answer of a slot that has one (marking it taken); none for a slot
// outside the ring or without an answer.
std::optional<std::string> takeUsbAnswer(UsbRecord* record, int32_t slot);

// Starts a timer thread for the record (stopping the one before); false
// when the timer could not be made.
bool startUsbTimer(UsbRecord* record, UsbArrival arrival);
void stopUsbTimer(UsbRecord* record);

}  // namespace quarix::net
