#pragma once
// Touch from TUIO 1.1 trackers: the engine listens for OSC over UDP on
// 127.0.0.1 port 3333 itself, follows the 2-D cursors on its listener
// thread and hands each frame's contacts to the window thread, where they
// become touch events in client coordinates (the normalised position times
// the client size, then SYSTEM's "touch_scale" and "touch_offset").

#include <cstdint>
#include <span>
#include <vector>

#include "support/threads.h"
#include "window/touch/touch_manager.h"
#include "window/touch/tuio_cursors.h"

namespace quarix {

inline constexpr uint16_t kTuioPort = 3333;

// truncate((normalised * clientSize) / scale - offset), held to the int32
// range; 0 where the result is not a number.
int32_t tuioToClient(float normalised, int32_t clientSize, float scale, float offset);

// Reports the contacts through the window's touch operations, on the
// window thread, while a renderer exists.
void deliverTuioContacts(WindowManager& window, const std::vector<TuioContact>& contacts);

// One datagram through the tracker: the contacts of each frame it ends.
// A malformed packet is dropped with a level-3 log line.
void readTuioPacket(TuioCursors& cursors, std::span<const uint8_t> packet, std::vector<TuioContact>& contacts);

class TuioTouchManager : public TouchManager, private AThread {
public:
  TuioTouchManager();
  ~TuioTouchManager() override;

  std::string name() const override { return "_touch_tuio"; }
  // Starts listening for the window; 0, also when the port could not be
  // had (a level-3 log line says so and no contact arrives).
  int32_t registerWindow(WindowManager& window) override;
  int32_t unregisterWindow(WindowManager& window) override;

private:
  int run() override;
  bool openSocket();

  int socket_ = -1;
  WindowManager* window_ = nullptr;
};

}  // namespace quarix
