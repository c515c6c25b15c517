#pragma once
// How a picture object tells its script that it is loading or has loaded:
// the runtime host installs a poster in the service registry; without one
// (unit tests, tools) nothing is posted.

namespace quarix {

class PictureEventPoster {
public:
  virtual ~PictureEventPoster() = default;
  // "on_loading" and "on_load" aimed at the object, queued in the layer of
  // its record header.
  virtual void postLoading(void* object) = 0;
  virtual void postLoad(void* object) = 0;
};

}  // namespace quarix
