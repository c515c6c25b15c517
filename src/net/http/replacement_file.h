#pragma once
// A file written beside the one it replaces and renamed over it once it is
// whole: a failed, refused or stopped transfer leaves the old file as it was
// and no partial one beside it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarix::net {

class ReplacementFile {
public:
  explicit ReplacementFile(std::string target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Appends bytes; the first call makes the parent folders and the
  // temporary file. False once anything failed.
  bool write(const void* bytes, size_t length);
  // Puts what was written (an empty file when nothing was) in the target's
  // place, with both times set to modifiedSeconds when it is positive.
  bool commit(int64_t modifiedSeconds);
  // Removes the temporary file; commit after it fails.
  void discard();

  // The file replaced: the given path, or where it links to.
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }

private:
  bool open();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace quarix::net
