#pragma once
// Where the 3-D sounds are heard from: the camera places the listener at
// its eye on every draw. It lives beside the camera, below the audio
// library, which installs the service in the registry; placing it before
// any sound has been made opens no device (the place is kept for the
// output when it opens).

namespace quarix {

class AudioListener {
public:
  virtual ~AudioListener() = default;
  // Each a vector of three floats: the eye, its velocity per second, the
  // direction it looks in and the one it holds as up.
  virtual void placeListener(const float position[3], const float velocity[3], const float forward[3],
                             const float up[3]) = 0;
};

}  // namespace quarix
