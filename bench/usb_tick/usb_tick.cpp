// How regularly the usb pump ticks on its own timer thread. A fake device
// (the tests' sysfs tree and socket pair) keeps a few answers queued ahead,
// so every request is answered at the second tick after its write: tick 1
// writes, tick 2 starts the read, tick 3 takes the answer and writes the
// next request. The answers' arrival times, taken on the pump's thread,
// are therefore two ticks apart; their intervals against 2 × timer_delay
// show each tick's lateness (the timer is periodic on the monotonic clock,
// so lateness does not add up from tick to tick). A bare timerfd thread of
// the same period runs beside the pump and is measured the same way: what
// the machine itself gives at that moment.
//   bench_usb_tick TIMER_DELAY_MS SECONDS
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "net/usb/usb_pump.h"
#include "usb_fake_device.h"

namespace {

using Clock = std::chrono::steady_clock;
using quarix::net::UsbRecord;

constexpr size_t kMaxArrivals = 1 << 20;
// Answers queued ahead of the requests: the device side may fall this many
// requests behind before the pump ever finds no answer.
constexpr int kAnswersAhead = 6;
constexpr int32_t kRequestsAhead = 32;

std::vector<Clock::time_point> arrivals(kMaxArrivals);
std::atomic<size_t> arrivalCount{0};

void noteArrival(UsbRecord*, const std::string&) {
  const size_t index = arrivalCount.load(std::memory_order_relaxed);
  if (index >= kMaxArrivals) return;
  arrivals[index] = Clock::now();
  arrivalCount.store(index + 1, std::memory_order_release);
}

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

double percentile(const std::vector<double>& sorted, double share) {
  const size_t index = static_cast<size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

// Wake-up times of a plain periodic timerfd, every second tick kept.
class BareTimer {
public:
  BareTimer(int delay, std::atomic<bool>& running) {
    worker_ = std::thread([this, delay, &running] {
      const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
      if (timer < 0) return;
      itimerspec period{};
      period.it_interval.tv_sec = delay / 1000;
      period.it_interval.tv_nsec = static_cast<long>(delay % 1000) * 1000000L;
      period.it_value = period.it_interval;
      ::timerfd_settime(timer, 0, &period, nullptr);
      for (uint64_t tick = 0; running.load(); ++tick) {
        uint64_t expirations = 0;
        if (::read(timer, &expirations, sizeof expirations) != sizeof expirations) break;
        if (tick % 2 == 0) wakes_.push_back(Clock::now());
      }
      ::close(timer);
    });
  }
  std::vector<Clock::time_point> join() {
    worker_.join();
    return wakes_;
  }

private:
  std::vector<Clock::time_point> wakes_;
  std::thread worker_;
};

// Deviations of the intervals from `expected` (ms), sorted, and how many are over 1 ms.
void report(const char* what, const std::vector<Clock::time_point>& times, double expected) {
  std::vector<double> deviations;
  size_t over = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    const double deviation = std::abs(milliseconds(times[i] - times[i - 1]) - expected);
    if (deviation > 1.0) ++over;
    deviations.push_back(deviation);
  }
  if (deviations.empty()) {
    std::printf("  %s: no intervals\n", what);
    return;
  }
  std::sort(deviations.begin(), deviations.end());
  const double span = milliseconds(times.back() - times.front());
  std::printf("  %-10s %5zu intervals, %.3f ms on average; deviation median %.3f ms, 95th percentile %.3f ms, "
              "max %.3f ms; %zu over 1 ms\n",
              what, deviations.size(), span / static_cast<double>(deviations.size()), percentile(deviations, 0.5),
              percentile(deviations, 0.95), deviations.back(), over);
}

}  // namespace

int main(int argc, char** argv) {
  const int delay = argc > 1 ? std::atoi(argv[1]) : 10;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 4;
  if (delay <= 0 || seconds <= 0) {
    std::fprintf(stderr, "usage: bench_usb_tick TIMER_DELAY_MS SECONDS\n");
    return 2;
  }

  quarix::test::FakeHidraw device;
  device.add("hidraw0", "HID_ID=0003:00001234:00005678\n", quarix::test::recordedDescriptor("numbered_64"));
  const std::vector<uint8_t> answer(65, 0x21);
  for (int i = 0; i < kAnswersAhead; ++i) device.answer(answer);

  UsbRecord record{};
  quarix::net::initUsbRecord(&record);
  record.vendorId = 0x1234;
  record.productId = 0x5678;
  record.timerDelay = delay;
  if (!quarix::net::connectUsbDevice(&record)) {
    std::fprintf(stderr, "usb tick bench: the fake device was not found\n");
    return 1;
  }
  record.state = quarix::net::kUsbPumping;

  // The device: one answer for every request it takes.
  std::atomic<bool> running{true};
  std::thread answering([&] {
    while (running.load()) {
      if (device.waitForReport(50) && !device.received().empty()) device.answer(answer);
    }
  });

  const std::vector<uint8_t> request(65, 0x01);
  int32_t pushed = 0;
  const auto feed = [&] {
    while (pushed - static_cast<int32_t>(arrivalCount.load()) < kRequestsAhead) {
      if (quarix::net::pushUsbReport(&record, request) < 0) break;
      ++pushed;
    }
  };
  feed();
  BareTimer reference(delay, running);
  if (!quarix::net::startUsbTimer(&record, noteArrival)) {
    std::fprintf(stderr, "usb tick bench: the timer did not start\n");
    running = false;
    answering.join();
    reference.join();
    return 1;
  }
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    feed();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  quarix::net::stopUsbTimer(&record);
  running = false;
  answering.join();
  const std::vector<Clock::time_point> bare = reference.join();
  quarix::net::releaseUsbRecord(&record);

  const size_t count = arrivalCount.load(std::memory_order_acquire);
  if (count < 3) {
    std::fprintf(stderr, "usb tick bench: only %zu answers arrived\n", count);
    return 1;
  }
  const double expected = 2.0 * delay;
  std::printf("timer_delay %d ms, %d s: intervals between answers (two ticks) against %.0f ms\n", delay, seconds,
              expected);
  report("pump", std::vector<Clock::time_point>(arrivals.begin(), arrivals.begin() + static_cast<long>(count)),
         expected);
  report("bare timer", bare, expected);
  return 0;
}
