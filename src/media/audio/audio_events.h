#pragma once
// How a player tells its script object what happened: the runtime host
// installs a poster in the service registry; without one (unit tests,
// tools) nothing is posted.

namespace quarix {

class AudioEventPoster {
public:
  virtual ~AudioEventPoster() = default;
  // "on_complete", "on_load" and "on_loading" aimed at the object, queued
  // in the layer of its record header.
  virtual void postComplete(void* object) = 0;
  virtual void postLoad(void* object) = 0;
  virtual void postLoading(void* object) = 0;
};

}  // namespace quarix
