#pragma once
// An asset cache entry whose asset a reader makes from the file cache's
// bytes of the entry's name: loaded once under the entry's lock, its
// failure kept (a failed entry is never read again) and named once in the
// log under the entry's class name (Derived::kTraceClassName) and the
// asset's (Derived::kAssetName).

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "assets/asset_cache.h"
#include "assets/file_cache.h"
#include "support/log.h"
#include "support/paths.h"

namespace quarix {

template <typename Derived, typename Asset>
class FileAssetEntry : public AssetCache<Derived>::Entry {
public:
  explicit FileAssetEntry(std::u16string name) : AssetCache<Derived>::Entry(std::move(name)) {
    logPrintf(21, "%s::%s('%s')", Derived::kTraceClassName, Derived::kTraceClassName, shownName().c_str());
  }
  ~FileAssetEntry() override {
    logPrintf(21, "%s::~%s('%s')", Derived::kTraceClassName, Derived::kTraceClassName, shownName().c_str());
  }

  // True when the asset is held. The file's failure state (3 cannot open,
  // 4 empty name, 5 short read) or 6 (no asset in it) is kept.
  bool load() override {
    this->loadLock_.enter();
    bool loaded = false;
    try {
      loaded = loadHeld();
    } catch (const std::exception& error) {
      logPrintf(kLogWarning, "%s::load('%s'): %s", Derived::kTraceClassName, shownName().c_str(), error.what());
      this->setState(kEntryDecodeFailed);
    }
    this->loadLock_.leave();
    return loaded;
  }

protected:
  // The asset read from the file's bytes; null when there is none (the
  // reader says why, if it was asked).
  virtual std::unique_ptr<Asset> read(const uint8_t* data, uint32_t size) = 0;

  // Stored before the state says loaded: other threads look at it only
  // after seeing that.
  std::unique_ptr<Asset> asset_;

private:
  std::string shownName() const { return detail::pathToUtf8(this->name()); }

  bool loadHeld() {
    if (this->isLoaded()) return true;
    if (this->state() > kEntryLoaded) return false;
    FileCachePointer file = getOrCreateFileEntry(this->name());
    if (!file->load()) {
      const int32_t reason = file->state();
      this->setState(reason > kEntryLoaded ? reason : kEntryCannotOpen);
      logPrintf(kLogWarning, "%s::load('%s'): the file cannot be read", Derived::kTraceClassName, shownName().c_str());
      return false;
    }
    std::unique_ptr<Asset> asset = read(file->data(), file->size());
    if (asset == nullptr) {
      logPrintf(kLogWarning, "%s::load('%s'): no %s was read", Derived::kTraceClassName, shownName().c_str(),
                Derived::kAssetName);
      this->setState(kEntryDecodeFailed);
      return false;
    }
    asset_ = std::move(asset);
    this->setState(kEntryLoaded);
    return true;
  }
};

// The process's cache of one kind of entry, registered with the asset
// caches and never destroyed (loader threads and late users may outlive
// static teardown).
template <typename Entry>
AssetCache<Entry>& processAssetCache() {
  static auto* cache = [] {
    auto* made = new AssetCache<Entry>();
    registerAssetCache(made);
    return made;
  }();
  return *cache;
}

// The entry of the name in the cache, found (and touched) or inserted; not
// loaded.
template <typename Entry>
std::shared_ptr<Entry> findOrInsertEntry(AssetCache<Entry>& cache, const std::u16string& name) {
  if (std::shared_ptr<Entry> found = cache.find(name)) return found;
  return cache.insert(name, std::make_shared<Entry>(name));
}

}  // namespace quarix
