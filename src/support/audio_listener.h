#pragma once
// The 3-D listener of the audio output: the audio back end installs it in
// the service registry; the scene's camera places it while it is drawn. A
// run without audio has no listener to place.

#include <cstdint>

namespace quarix {

struct ListenerVector {
  float x, y, z;
};

class AudioListener {
public:
  virtual ~AudioListener() = default;
  // Places listener `index` (0 is the one the camera moves): its position,
  // its velocity in units per second, and its forward and up directions.
  // 0, or -1 when the output refuses.
  virtual int32_t setListenerAttributes(int32_t index, const ListenerVector& position,
                                        const ListenerVector& velocity, const ListenerVector& forward,
                                        const ListenerVector& up) = 0;
};

}  // namespace quarix
