#include "renderers/atlas/slot_upload_job.h"

#include <utility>

namespace quarix {

SlotUploadJob::SlotUploadJob(std::u16string name, ImageCachePointer picture, const SlotPlacement& place)
    : Entry(std::move(name)), picture_(std::move(picture)), place_(place) {}

bool SlotUploadJob::load() {
  loadLock_.enter();
  const bool built = loadHeld();
  loadLock_.leave();
  return built;
}

bool SlotUploadJob::loadHeld() {
  if (isLoaded()) return true;
  if (state() > kEntryLoaded) return false;
  const Image* image = picture_ != nullptr ? picture_->image() : nullptr;
  if (image == nullptr || !pixels_.build(place_, image->pixels)) {
    setState(kEntryDecodeFailed);
    return false;
  }
  setState(kEntryLoaded);
  return true;
}

void SlotUploadLoader::queue(const SlotUploadJobPointer& job) {
  if (job == nullptr || job->state() != kEntryNew) return;
  job->setState(kEntryQueued);
  if (!started_.load()) started_.store(thread_.start());
  if (!started_.load()) {
    job->load();
    return;
  }
  thread_.push(job);
}

bool SlotUploadLoader::stop() {
  started_.store(false);
  return thread_.stop();
}

}  // namespace quarix
