#pragma once
// The file cache: the way the engine's own loaders read the whole bytes of a
// named asset. Each entry holds one name's content in memory, with a zero
// byte after it so that text can be read in place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_cache.h"

namespace quarix {

class FileCacheEntry : public AssetCache<FileCacheEntry>::Entry {
public:
  explicit FileCacheEntry(std::u16string name);
  ~FileCacheEntry() override;

  // True when the bytes are held. A failed entry stays failed.
  bool load() override;
  // Reads a whole disk file into the entry and sets its state.
  bool readFile(const std::u16string& path);
  // Writes the held bytes to a disk file; the stamp, when known, becomes its time.
  bool writeFile(const std::u16string& path) const;

  // Replaces the held bytes (for code that fills an entry directly).
  void assign(const uint8_t* bytes, uint32_t size, int64_t stamp);

  const uint8_t* data() const { return data_.empty() ? nullptr : data_.data(); }
  uint32_t size() const { return size_; }
  int64_t stamp() const { return stamp_; }

private:
  void release();

  int64_t stamp_ = -1;
  uint32_t size_ = 0;
  std::vector<uint8_t> data_;  // size_ + 1 bytes while held
};

using FileCachePointer = std::shared_ptr<FileCacheEntry>;

// The process's file cache (the context's).
CaselessAssetCache<FileCacheEntry>& fileCache();

// The entry of the name, created (not loaded) on a miss.
FileCachePointer getOrCreateFileEntry(const std::u16string& name);

}  // namespace quarix
