#pragma once
// What the main loop asks of the runtime host for each of its steps. The
// window library knows no layer: the host installs its implementation in
// the service registry (`services().install<MainLoopHost>(...)`) and the
// loop reaches the layers, the audio, the caches and the collector only
// through it. Layers are opaque handles here.

#include <cstdint>
#include <vector>

namespace quarix {

class MainLoopHost {
public:
  using LayerHandle = void*;
  virtual ~MainLoopHost() = default;

  // The start of every turn (the host may take its compile lock here).
  virtual void beginTurn() {}
  // A copy of the root layers, taken under the layer list's reader lock.
  virtual void copyRootLayers(std::vector<LayerHandle>& layers) = 0;
  // Makes the layer the thread's running layer.
  virtual void makeRunning(LayerHandle layer) = 0;
  // Not disabled and active.
  virtual bool isLive(LayerHandle layer) = 0;
  virtual bool rendersEnabled(LayerHandle layer) = 0;
  // Draws the layer's whole object tree, then posts it "on_tick".
  virtual void renderTree(LayerHandle layer) = 0;
  virtual void postTick(LayerHandle layer) = 0;
  // Ticks the layer's frame clock, waiting for its frame. The loop waits
  // for every live layer's frame, then pumps the window, then runs each
  // layer's update pass.
  virtual void waitForFrame(LayerHandle layer) = 0;
  // The update pass of a layer whose frame was waited for in this turn,
  // unless it is inactive or paused by now: advance its tweens, update its
  // 3-D objects, drain its events, fire its timers, then give its clock
  // `frameRate`.
  virtual void advance(LayerHandle layer, int32_t frameRate) = 0;

  // SYSTEM's "target_fps" and "background_fps".
  virtual int32_t targetFps() = 0;
  virtual int32_t backgroundFps() = 0;
  // WINDOW's "top_color" and "bottom_color" (0xRRGGBBAA).
  virtual void backgroundColors(uint32_t& top, uint32_t& bottom) = 0;

  virtual void updateAudio() = 0;
  // The per-frame ageing of the file, model, motion, image and texture caches.
  virtual void ageCaches() = 0;

  // TUNING's "enable_gc_in_frames", and switching the collector on.
  virtual int32_t enableGcInFrames() = 0;
  virtual void setEnableGcInFrames(int32_t value) = 0;
  virtual bool collectorDisabled() = 0;
  virtual void enableCollector() = 0;

  // The end of every turn on the window thread: the collected records'
  // finalisers run here (and a lock taken by beginTurn is released).
  virtual void endTurn() = 0;
};

}  // namespace quarix
