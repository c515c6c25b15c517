#pragma once
// A local copy of every URL the file cache has fetched, so that a URL is
// downloaded once. Copies live in one folder beside an ".index" file that
// maps URLs to them; the index is rewritten (atomically) after every new
// copy, so the cache survives the process.

#include <map>
#include <mutex>
#include <string>

namespace quarix {

class DownloadCache {
public:
  struct InDirectory {};
  // The folder is the application-data folder + "/" + subPath.
  explicit DownloadCache(const std::u16string& subPath);
  // The folder as given (for tests and tools).
  DownloadCache(InDirectory, const std::u16string& directory);
  DownloadCache(const DownloadCache&) = delete;
  DownloadCache& operator=(const DownloadCache&) = delete;

  // The recorded copy of the URL while its file exists; "" otherwise.
  std::u16string lookup(const std::u16string& url);
  // Records the pair and rewrites the index. A URL keeps its first copy
  // while that file exists; a copy that has gone is replaced.
  void add(const std::u16string& url, const std::u16string& path);
  // A fresh name in the folder that names no existing file.
  std::u16string newFileName();
  std::u16string indexPath() const;
  const std::u16string& directory() const { return directory_; }
  // 0, or -1 when there is no index or it cannot be read.
  int readIndex();
  // 0, or -1 on failure.
  int writeIndex();
  // Deletes every local copy and empties the map (and the index).
  void clear();
  size_t size();

  // True for a name this cache itself makes: the folder, "quarix_" and 15
  // letters or digits. Nothing else is ever read through or deleted.
  bool isCopyName(const std::u16string& path) const;

private:
  void openDirectory(std::u16string directory);

  std::map<std::u16string, std::u16string> map_;
  std::u16string directory_;
  std::recursive_mutex mutex_;
};

// The process's download cache, under "Tesserae/.quarix_cache".
DownloadCache& downloadCache();

}  // namespace quarix
