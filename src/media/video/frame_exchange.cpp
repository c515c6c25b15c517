#include "media/video/frame_exchange.h"

#include <cstdlib>

#include "images/image.h"

namespace quarix {

FrameExchange::~FrameExchange() {
  std::free(buffers_[0]);
  std::free(buffers_[1]);
}

bool FrameExchange::allocate(int64_t bytes, bool heldFirst) {
  buffers_[0] = allocateImagePixels(bytes);
  buffers_[1] = allocateImagePixels(bytes);
  if (buffers_[0] == nullptr || buffers_[1] == nullptr) {
    std::free(buffers_[0]);
    std::free(buffers_[1]);
    buffers_[0] = buffers_[1] = nullptr;
    return false;
  }
  bytes_ = bytes;
  held_.store(heldFirst ? 0 : -1);
  return true;
}

uint8_t* FrameExchange::back() {
  if (buffers_[0] == nullptr) return nullptr;
  const int published = published_.load();
  // Not the newest frame (it may be taken at any moment), and not the one
  // the window thread reads. The window thread only ever takes the
  // published buffer, so the one chosen here cannot become held meanwhile.
  int candidate = published >= 0 ? 1 - published : (held_.load() == 0 ? 1 : 0);
  if (held_.load() == candidate) return nullptr;
  writing_ = candidate;
  return buffers_[candidate];
}

void FrameExchange::publish(uint32_t stamp, int32_t timeMs, double madeAtMs) {
  if (writing_ < 0) return;
  facts_[writing_] = {stamp, timeMs, madeAtMs};
  published_.store(writing_);
  writing_ = -1;
}

FrameExchange::Frame FrameExchange::take() {
  const int published = published_.load();
  if (published >= 0 && published != held_.load()) {
    held_.store(published);
    Frame frame = held();
    frame.fresh = true;
    return frame;
  }
  return held();
}

FrameExchange::Frame FrameExchange::held() const {
  const int index = held_.load();
  if (index < 0) return {};
  return {buffers_[index], facts_[index].stamp, facts_[index].timeMs, facts_[index].madeAtMs, false};
}

}  // namespace quarix
