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

class FileCacheEntry : public AssetCache<FileCacheEntry>::Entry,
                       public std::enable_shared_from_this<FileCacheEntry> {
public:
  static constexpr const char* kTraceClassName = "FileCacheEntry";

  explicit FileCacheEntry(std::u16string name);
  ~FileCacheEntry() override;

  // True when the bytes are held. A failed entry stays failed. The name is
  // looked for in the download cache (URLs), the mounted packages (after
  // mounting the package a package path names), a new download (URLs) and
  // last on disk.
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
  bool loadFromDownloadCache();
  bool loadFromPackages();
  bool loadByDownload();

  int64_t stamp_ = -1;
  uint32_t size_ = 0;
  std::vector<uint8_t> data_;  // size_ + 1 bytes while held
};

using FileCachePointer = std::shared_ptr<FileCacheEntry>;

// The process's file cache (the context's). Its keys are case-sensitive,
// like the Linux file names they mostly are; package resources are still
// found without regard to case, since their own keys are caseless.
AssetCache<FileCacheEntry>& fileCache();

// The entry of the name, created (not loaded) on a miss.
FileCachePointer getOrCreateFileEntry(const std::u16string& name);

// Where a package path ends in the name: the end of the earliest ".qvx/" or
// ".qvd/" (in any case) before its "/"; 0 when the name has none.
size_t packagePathLength(const std::u16string& name);

// Mounts the package file (read through the file cache and pinned) without
// prefixing its names: the start package. False when it cannot be read or parsed.
bool mountStartPackage(const std::u16string& path);

}  // namespace quarix
