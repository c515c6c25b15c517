#pragma once
// The folder of the compiled-code cache: one file per entry, named by its
// key. Files are written whole to a temporary name and renamed into place,
// so an engine reading while another writes sees either no entry or a whole
// one. The folder is bounded in size: when a write takes it over the bound,
// the entries used longest ago go first (a hit renews an entry's time).
//
// The folder is private to the user: made 0700, refused when it is a link,
// not a folder, owned by another user or writable by group or others (its
// code would run in this process). Any failure to read or write leaves the
// engine compiling as if there were no cache; a failed write is logged once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/cache/code_cache_entry.h"

namespace quarix {

// The body of an entry as it was read and checked: a view of the entry's
// file mapped read-only, which the body's readers share. Entries are written
// whole under another name and renamed into place, never changed in place,
// so the mapped bytes stay those the digest was checked on.
class CodeCacheBody {
public:
  CodeCacheBody(const void* mapping, size_t mapped, std::string_view body)
      : mapping_(mapping), mapped_(mapped), body_(body) {}
  ~CodeCacheBody();
  CodeCacheBody(const CodeCacheBody&) = delete;
  CodeCacheBody& operator=(const CodeCacheBody&) = delete;

  std::string_view bytes() const { return body_; }

private:
  const void* mapping_;
  size_t mapped_;
  std::string_view body_;
};

class CodeCacheStore {
public:
  static constexpr uint64_t kDefaultByteLimit = uint64_t{256} << 20;

  // The store in `folder`, made (with its missing parents) when missing;
  // null, with one log line, when it cannot be used.
  static std::unique_ptr<CodeCacheStore> open(const std::string& folder, uint64_t byteLimit = kDefaultByteLimit);
  ~CodeCacheStore();
  CodeCacheStore(const CodeCacheStore&) = delete;
  CodeCacheStore& operator=(const CodeCacheStore&) = delete;

  // The body stored for `key`; null when there is none or the file is not
  // a whole, intact entry for it (it is then replaced at the next save).
  std::shared_ptr<const CodeCacheBody> load(const CodeCacheKey& key);
  // Stores `body` for `key`; false when it could not be written.
  bool save(const CodeCacheKey& key, std::string_view body);

  const std::string& folder() const { return folder_; }

private:
  CodeCacheStore(std::string folder, int descriptor, uint64_t byteLimit);
  uint64_t measure();
  void trim();

  std::string folder_;
  int descriptor_;
  uint64_t byteLimit_;
  std::optional<uint64_t> bytes_;  // the entries' total, once measured
  bool writable_ = true;
  unsigned temporaryCount_ = 0;
  uint64_t temporaryTag_ = 0;
  std::mutex busy_;
};

// "$XDG_CACHE_HOME/quarix", else "$HOME/.cache/quarix"; empty when neither
// variable names an absolute path.
std::string defaultCodeCacheFolder();

}  // namespace quarix
