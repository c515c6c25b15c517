#pragma once
// Turning a decoded picture into the pixels of its atlas slot (the border,
// the mipmap levels) away from the window thread. A job holds the picture
// and a copy of the slot's place, never the slot or the texture entry, so
// it may end on the loader thread after its entry is gone.

#include <memory>
#include <string>

#include "assets/asset_cache.h"
#include "images/image_cache.h"
#include "renderers/atlas/slot_pixels.h"

namespace quarix {

class SlotUploadJob : public AssetCache<SlotUploadJob>::Entry {
public:
  static constexpr const char* kTraceClassName = "SlotUploadJob";

  SlotUploadJob(std::u16string name, ImageCachePointer picture, const SlotPlacement& place);

  // Builds the pixels, once, on whichever thread asks first (the job's
  // lock orders a build on the window thread after one on the loader
  // thread). False when the picture cannot be laid out (state 6).
  bool load() override;

  // Read only once isLoaded() is true.
  const SlotPixels& pixels() const { return pixels_; }

private:
  bool loadHeld();

  const ImageCachePointer picture_;  // kept: levels may point into its pixels
  const SlotPlacement place_;
  SlotPixels pixels_;
};

using SlotUploadJobPointer = std::shared_ptr<SlotUploadJob>;

// The loader thread of the jobs, started on the first job.
class SlotUploadLoader {
public:
  SlotUploadLoader() = default;
  ~SlotUploadLoader() { thread_.stop(); }
  SlotUploadLoader(const SlotUploadLoader&) = delete;
  SlotUploadLoader& operator=(const SlotUploadLoader&) = delete;

  // Queues a new job; when no thread can be started it is built here and now.
  void queue(const SlotUploadJobPointer& job);
  bool stop();

private:
  AssetCache<SlotUploadJob>::AsyncLoadThread thread_;
  std::atomic<bool> started_{false};
};

}  // namespace quarix
