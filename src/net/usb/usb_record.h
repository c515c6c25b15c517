#pragma once
// The usb record as scripts declare it, and its report ring: 500 slots,
// each a request to write and the answer read back into the same slot.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "script/record_layouts.h"

namespace quarix::net {

inline constexpr int32_t kUsbRingCapacity = 500;
inline constexpr size_t kUsbRequestSize = 65;
inline constexpr size_t kUsbAnswerSize = 66;

struct UsbSlot {
  uint8_t valid;  // an answer has arrived
  uint8_t taken;  // the answer was fetched
  uint8_t request[kUsbRequestSize];
  uint8_t spare;
  uint8_t answer[kUsbAnswerSize];
};
static_assert(sizeof(UsbSlot) == 134);

struct UsbRing {
  int32_t head;  // the slot most recently filled by a request
  int32_t tail;  // the slot most recently sent
  int32_t capacity;
  UsbSlot slots[kUsbRingCapacity];
};

// What QUEUE points at: the ring with the lock that the window thread's
// requests and the pump share, and the pump's own count of ticks spent
// waiting for the answer in flight.
struct UsbQueue {
  std::mutex lock;
  int32_t waitTicks = 0;
  bool numbered = false;  // the device's reports carry ids
  UsbRing ring;
};

inline constexpr int32_t kUsbNotConnected = 0;
inline constexpr int32_t kUsbFound = 1;
inline constexpr int32_t kUsbPumping = 2;
inline constexpr int32_t kUsbTimerFailed = 3;

inline constexpr int32_t kPumpIdle = 0;
inline constexpr int32_t kPumpStartRead = 1;
inline constexpr int32_t kPumpWaiting = 2;
inline constexpr int32_t kPumpResend = 4;

struct UsbRecord {
  ObjectHeaderLayout header;
  int32_t state;
  UsbQueue* queue;  // "QUEUE"
  int32_t vendorId;
  int32_t productId;
  int32_t sampleCount;
  int32_t timerDelay;
  int32_t timerId;
  bool timerHandlerBusy;
  int32_t readHandle;
  int32_t writeHandle;
  int32_t eventObject;  // "HEVENTOBJECT": no event exists here, stays 0
  int32_t pumpState;
  int32_t pumpPtr;
  int32_t connectTime;
  int32_t deadTime;
  int32_t outSize;
  uint8_t capabilities[64];
  uint8_t overlapped[20];
};
static_assert(offsetof(UsbRecord, state) == sizeof(ObjectHeaderLayout));

}  // namespace quarix::net
