/*
 * Exchanges reports with a USB HID device: requests queue in a ring, and a timer thread sends them
 * one at a time and collects the answers. A push returns a slot number, the pump writes that
 * slot's request and stores the answer in the same slot, and the caller fetches it by the number.
 * The ring and the pump's steps are guarded by the queue's lock, while the table of running timers
 * has a lock of its own. A record must be initialised before any other call, and its release stops
 * the timer before it frees what the timer uses.
 */
#include "net/usb/usb_pump.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "net/usb/hid_report_descriptor.h"
#include "net/usb/hidraw_devices.h"
#include "support/log.h"
#include "support/shared_member.h"
#include "support/thread_slots.h"
#include "support/threads.h"

namespace quarix::net {

namespace {

// Marks a record without a timer, so it must not be given out as an id; startUsbTimer steps over
// it.
constexpr int32_t kNoTimer = 0xFFFF;
constexpr int32_t kNoHandle = -1;
constexpr uint8_t kAnswerPending = 0x11;

void initRing(UsbRing& ring) {
  ring.head = 0;
  ring.tail = 0;
  ring.capacity = kUsbRingCapacity;
  for (UsbSlot& slot : ring.slots) {
    std::memset(&slot, 0xFF, sizeof slot);
    slot.valid = 0;
    slot.taken = 0;
  }
}

bool handlesOpen(const UsbRecord* record) {
  return record->readHandle != kNoHandle && record->writeHandle != kNoHandle;
}

// May be called again at any time: handles already set to kNoHandle are skipped, so no descriptor
// is closed twice.
void closeHandles(UsbRecord* record) {
  if (record->readHandle != kNoHandle) ::close(record->readHandle);
  if (record->writeHandle != kNoHandle) ::close(record->writeHandle);
  publish(record->readHandle, kNoHandle);
  publish(record->writeHandle, kNoHandle);
}

// Devices without numbered reports are read with the id byte 0 put in
// front, as their answers are laid out where reports carry ids.
int32_t readAnswer(UsbRecord* record, UsbSlot& slot) {
  // The record's length counts the id byte. Without numbered reports a length of 65 means a read
  // of up to 64 bytes into answer[1] onwards, if the slot has that room.
  const size_t length = std::min<size_t>(inputLengthOfRecord(record->capabilities), kUsbAnswerSize);
  uint8_t answer[kUsbAnswerSize] = {};
  const size_t offset = record->queue->numbered ? 0 : 1;
  if (length <= offset) return 0;
  ssize_t got = 0;
  do {
    got = ::read(record->readHandle, answer + offset, length - offset);
  } while (got < 0 && errno == EINTR);
  // The read handle is opened non-blocking, so a device with nothing to say yet gives an error
  // here, which counts as no answer. The slot is left as it was.
  if (got <= 0) return 0;
  std::memcpy(slot.answer, answer, sizeof answer);
  // The count is of bytes the device sent, without the id byte put in front.
  return static_cast<int32_t>(got);
}

// Sends the full output length whatever the caller supplied; the slot was zeroed before the copy,
// so a short request goes out padded with zeros. A failed write is just logged, and the pump's
// silence count leads to the resend.
void writeRequest(UsbRecord* record, const UsbSlot& slot) {
  const size_t length = std::min<size_t>(outputLengthOfRecord(record->capabilities), kUsbRequestSize);
  if (length == 0) return;
  ssize_t sent = 0;
  do {
    sent = ::write(record->writeHandle, slot.request, length);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) logPrintf(kLogUsb, "write to the device failed: %s", std::strerror(errno));
}

std::string answerText(const UsbSlot& slot) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(slot.answer, 0, kUsbAnswerSize));
  const size_t length = end == nullptr ? kUsbAnswerSize : static_cast<size_t>(end - slot.answer);
  return std::string(reinterpret_cast<const char*>(slot.answer), length);
}

// Steps round the ring: with a capacity of 8, slot 6 is followed by 7 and slot 7 by 0.
int32_t nextSlot(const UsbRing& ring, int32_t index) { return index + 1 >= ring.capacity ? 0 : index + 1; }

// With the queue's lock held.
bool connectLocked(UsbRecord* record) {
  logPrintf(kLogUsb, "%s", "connect (Begin)");
  closeHandles(record);
  HidrawMatch match;
  bool found = false;
  if (findHidraw(static_cast<uint32_t>(record->vendorId), static_cast<uint32_t>(record->productId), &match)) {
    const int writeFd = openHidrawNode(match.node, O_WRONLY);
    // Non-blocking because the pump reads with the queue's lock held; a waiting read would hold up
    // callers that push or take.
    const int readFd = writeFd < 0 ? -1 : openHidrawNode(match.node, O_RDONLY | O_NONBLOCK);
    if (writeFd >= 0 && readFd >= 0) {
      // The lengths and the numbering go in before the handles and the state are published, since
      // reads and writes of the new device are sized by them. On failure the state stays as it was
      // and both handles are closed.
      writeCapsRecord(match.caps, record->capabilities);
      record->queue->numbered = match.caps.numbered;
      publish(record->writeHandle, writeFd);
      publish(record->readHandle, readFd);
      publish(record->state, kUsbFound);
      found = true;
    } else if (writeFd >= 0) {
      ::close(writeFd);
    }
  }
  logPrintf(kLogUsb, "%s", "connect (End)");
  return found;
}

// The timer: a timerfd read on a thread of its own. It holds its record
// hidden from the collector, so a record a script lets go can still be
// collected; the record's destructor stops and joins it first.
class UsbTimer : public AThread {
public:
  UsbTimer(UsbRecord* record, UsbArrival arrival, int32_t id)
      : AThread("usb pump"), hidden_(~reinterpret_cast<uintptr_t>(record)), arrival_(arrival), id_(id) {}
  ~UsbTimer() override {
    halt();
    if (timer_ >= 0) ::close(timer_);
    if (wake_ >= 0) ::close(wake_);
  }

  bool arm(int32_t periodMs) {
    if (periodMs <= 0) return false;
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (timer_ < 0 || wake_ < 0) return false;
    itimerspec period{};
    // A delay of 1500 ms becomes 1 s and 500000000 ns, as the nanosecond field must stay below one
    // second.
    period.it_interval.tv_sec = periodMs / 1000;
    period.it_interval.tv_nsec = static_cast<long>(periodMs % 1000) * 1000000L;
    // The first expiry must be set as well: a zero here would leave the timer disarmed.
    period.it_value = period.it_interval;
    return ::timerfd_settime(timer_, 0, &period, nullptr) == 0 && start();
  }

  // The wake-up must come before the stop, because the thread waits in poll without a time limit.
  // Calling it twice is expected: stopUsbTimer does so, and the destructor follows.
  void halt() {
    if (wake_ >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t ignored = ::write(wake_, &one, sizeof one);
    }
    stop();
  }

  int run() override {
    initThreadSlots();
    pollfd waits[2] = {{timer_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      if (::poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Looked at before the timer, so a halt wins when both are ready.
      if (waits[1].revents != 0) break;
      uint64_t expirations = 0;
      // One read clears all expirations since the last, so a late thread makes up for missed
      // periods with a single tick.
      if (::read(timer_, &expirations, sizeof expirations) != sizeof expirations) continue;
      tick();
    }
    freeThreadSlots();
    return 0;
  }

private:
  // Kept out of line so that the plain address lives in a frame that is gone while run waits in
  // poll. Inlined, it could linger on the waiting thread's stack, where a collector may take it
  // for a reference.
  __attribute__((noinline)) void tick() {
    auto* record = reinterpret_cast<UsbRecord*>(~hidden_);
    // Only the newest timer of a record pumps.
    if (observe(record->timerId) != id_ || observe(record->timerHandlerBusy)) return;
    publish(record->timerHandlerBusy, true);
    pumpUsb(record, arrival_);
    publish(record->timerHandlerBusy, false);
  }

  uintptr_t hidden_;
  UsbArrival arrival_;
  int32_t id_;
  int timer_ = -1;
  int wake_ = -1;
};

std::mutex timersLock;
// Keyed by the record's address turned around, so the table is no
// reference for the collector either.
std::unordered_map<uintptr_t, std::unique_ptr<UsbTimer>>& timers() {
  // Allocated once and not destroyed at exit, so threads still running then find the table and its
  // timers intact.
  static auto* table = new std::unordered_map<uintptr_t, std::unique_ptr<UsbTimer>>();
  return *table;
}
std::atomic<int32_t> lastTimerId{0};

// Takes the timer out of the table under the lock and hands over ownership, so the caller can wait
// for the thread with the lock released.
std::unique_ptr<UsbTimer> takeTimer(UsbRecord* record) {
  std::lock_guard<std::mutex> guard(timersLock);
  auto found = timers().find(~reinterpret_cast<uintptr_t>(record));
  if (found == timers().end()) return nullptr;
  std::unique_ptr<UsbTimer> timer = std::move(found->second);
  timers().erase(found);
  return timer;
}

}  // namespace

void initUsbRecord(UsbRecord* record) {
  record->state = kUsbNotConnected;
  record->queue = new UsbQueue();
  initRing(record->queue->ring);
  record->vendorId = 0;
  record->productId = 0;
  record->sampleCount = 0;
  record->timerDelay = 8;
  record->timerId = kNoTimer;
  record->timerHandlerBusy = false;
  record->readHandle = kNoHandle;
  record->writeHandle = kNoHandle;
  record->eventObject = 0;
  record->pumpState = kPumpIdle;
  record->pumpPtr = 0;
  record->connectTime = 0;
  record->deadTime = 0;
  record->outSize = 0;
  std::memset(record->capabilities, 0, sizeof record->capabilities);
  std::memset(record->overlapped, 0, sizeof record->overlapped);
}

// The order matters: a tick still running would use the handles and the queue. The null queue
// afterwards makes later connects, pushes, pumps and takes return early.
void releaseUsbRecord(UsbRecord* record) {
  stopUsbTimer(record);
  closeHandles(record);
  delete record->queue;
  record->queue = nullptr;
}

bool connectUsbDevice(UsbRecord* record) {
  if (record->queue == nullptr) return false;
  std::lock_guard<std::mutex> guard(record->queue->lock);
  return connectLocked(record);
}

int32_t pushUsbReport(UsbRecord* record, std::span<const uint8_t> bytes) {
  if (record->queue == nullptr) return -1;
  std::lock_guard<std::mutex> guard(record->queue->lock);
  UsbRing& ring = record->queue->ring;
  const int32_t next = nextSlot(ring, ring.head);
  // One slot stays free, since equal head and tail mean an empty ring. On a full ring all waiting
  // requests are dropped along with this one, and the next push gets slot 1.
  if (next == ring.tail) {
    // A device that stopped answering must not fill the ring for good.
    ring.head = 0;
    ring.tail = 0;
    return -1;
  }
  UsbSlot& slot = ring.slots[next];
  slot.valid = 0;
  slot.taken = 0;
  std::memset(slot.request, 0, sizeof slot.request);
  // An empty request may have no bytes at all to copy from.
  if (!bytes.empty()) std::memcpy(slot.request, bytes.data(), std::min(bytes.size(), sizeof slot.request));
  // The head moves once the slot is filled and names the newest request, so the first push into a
  // new ring returns slot 1, not 0.
  ring.head = next;
  return next;
}

// One step of the exchange. A request written in one tick is marked as pending in the next and
// first read for in the one after, so with a delay of 8 ms the first look for an answer comes
// about 16 ms after the write.
void pumpUsb(UsbRecord* record, UsbArrival arrival) {
  UsbQueue* queue = record->queue;
  if (queue == nullptr) return;
  std::lock_guard<std::mutex> guard(queue->lock);
  // Tried anew in every tick while the record is not connected, so a device plugged in later is
  // picked up without a call from outside.
  if (observe(record->state) == kUsbNotConnected) connectLocked(record);
  const int32_t state = observe(record->state);
  if (state != kUsbFound && state != kUsbPumping) return;
  UsbRing& ring = queue->ring;
  UsbSlot& current = ring.slots[std::clamp(record->pumpPtr, 0, kUsbRingCapacity - 1)];
  if (record->pumpState == kPumpStartRead) {
    current.answer[0] = kAnswerPending;
    publish(record->pumpState, kPumpWaiting);
    queue->waitTicks = 0;
  } else if (record->pumpState == kPumpWaiting) {
    ++queue->waitTicks;
    if (handlesOpen(record) && readAnswer(record, current) > 0) {
      current.valid = 1;
      publish(record->pumpState, kPumpIdle);
      // Runs with the queue's lock held, so the callback must not push, take or connect on the
      // same record: it would wait for a lock its own thread holds.
      if (arrival != nullptr) arrival(record, answerText(current));
    } else if (queue->waitTicks > kUsbSilentTicks) {
      publish(record->pumpState, kPumpResend);
      // The next tick then looks for the device and opens it afresh. A record in the found state
      // keeps its handles and just resends.
      if (state == kUsbPumping) publish(record->state, kUsbNotConnected);
    }
  }
  // Stands after the answer handling, so an answer frees the pump to send the next request in the
  // same tick. The tail moves before the write and from then on names the request under way.
  if (record->pumpState == kPumpIdle && ring.tail != ring.head && handlesOpen(record)) {
    ring.tail = nextSlot(ring, ring.tail);
    publish(record->pumpPtr, ring.tail);
    writeRequest(record, ring.slots[ring.tail]);
    publish(record->pumpState, kPumpStartRead);
  }
  // Sends the same slot again without moving the tail, so the late answer still lands under the
  // number the caller was given.
  if (record->pumpState == kPumpResend && handlesOpen(record)) {
    publish(record->pumpPtr, ring.tail);
    writeRequest(record, ring.slots[ring.tail]);
    publish(record->pumpState, kPumpStartRead);
  }
}

std::optional<std::string> takeUsbAnswer(UsbRecord* record, int32_t slot) {
  if (record->queue == nullptr || slot < 0 || slot >= kUsbRingCapacity) return std::nullopt;
  std::lock_guard<std::mutex> guard(record->queue->lock);
  UsbSlot& entry = record->queue->ring.slots[slot];
  if (entry.valid != 1) return std::nullopt;
  // The answer stays valid after it is taken, so the same slot can be read again until a push
  // reuses it.
  entry.taken = 1;
  return answerText(entry);
}

bool startUsbTimer(UsbRecord* record, UsbArrival arrival) {
  stopUsbTimer(record);
  int32_t id = ++lastTimerId;
  if (id == kNoTimer) id = ++lastTimerId;
  auto timer = std::make_unique<UsbTimer>(record, arrival, id);
  // Published before the thread starts, because a tick that finds another id in the record does
  // nothing.
  publish(record->timerId, id);
  if (!timer->arm(observe(record->timerDelay))) {
    publish(record->timerId, kNoTimer);
    return false;
  }
  std::lock_guard<std::mutex> guard(timersLock);
  timers()[~reinterpret_cast<uintptr_t>(record)] = std::move(timer);
  return true;
}

void stopUsbTimer(UsbRecord* record) {
  // The thread is halted after takeTimer has released the table's lock, so timers of other records
  // can start and stop meanwhile. Without a timer this does nothing.
  if (std::unique_ptr<UsbTimer> timer = takeTimer(record)) timer->halt();
}

}  // namespace quarix::net
