#pragma once
// Two frame buffers between the thread that makes frames and the window
// thread that shows them, published with an atomic index. The window
// thread holds the buffer it took until it takes the next one, so nothing
// it reads is ever written meanwhile; the maker writes only into the other
// buffer, and while that one is published and not yet taken it has
// nowhere to write and waits (frames that become late meanwhile are
// dropped by the maker).

#include <atomic>
#include <cstdint>

namespace quarix {

class FrameExchange {
public:
  FrameExchange() = default;
  ~FrameExchange();
  FrameExchange(const FrameExchange&) = delete;
  FrameExchange& operator=(const FrameExchange&) = delete;

  // Two zero-filled buffers of that many bytes; false when they cannot be
  // had. `heldFirst` gives the window thread buffer 0 from the start (a
  // player that shows an empty picture before its first frame).
  bool allocate(int64_t bytes, bool heldFirst);
  int64_t bytes() const { return bytes_; }

  // The maker's side (one thread). The buffer to write the next frame
  // into, or null while there is none free.
  uint8_t* back();
  // Publishes the buffer back() gave last.
  void publish(uint32_t stamp, int32_t timeMs, double madeAtMs);

  // The window thread's side.
  struct Frame {
    uint8_t* pixels = nullptr;  // null before the first frame (unless held first)
    uint32_t stamp = 0;
    int32_t timeMs = 0;
    double madeAtMs = 0.0;
    bool fresh = false;  // taken by this call
  };
  // The newest published frame when it is newer than the one held (it is
  // held from now on), else the one held.
  Frame take();
  // What is held, without taking.
  Frame held() const;

private:
  struct Facts {
    uint32_t stamp = 0;
    int32_t timeMs = 0;
    double madeAtMs = 0.0;
  };

  uint8_t* buffers_[2] = {nullptr, nullptr};
  Facts facts_[2];
  int64_t bytes_ = 0;
  std::atomic<int> published_{-1};  // the newest complete buffer; -1 before any
  std::atomic<int> held_{-1};       // the buffer the window thread reads
  int writing_ = -1;                // the maker's
};

}  // namespace quarix
