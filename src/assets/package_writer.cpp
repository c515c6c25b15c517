/*
 * Edits a package's manifest in memory and writes the whole package out again. Adding or removing
 * marks the package dirty, and writePackage then builds a complete document of header, sources,
 * manifest and data block before it touches the file. The manifest comes ahead of the data, so
 * payload offsets are worked out from lengths and both passes must keep the same order. Thumbnails
 * and keywords go to the entry added last, so they have to follow their add call.
 */
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "assets/file_cache.h"
#include "assets/package.h"
#include "support/buffer_compression.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

using namespace package_ids;

constexpr const char* kWriterSource = "assets\\package_writer";

// The bytes to store for the entry: bzip2 when asked and it saves at least
// two bytes, else the bytes as they are.
std::vector<uint8_t> storedForm(const std::vector<uint8_t>& bytes, uint32_t& flags) {
  if (!(flags & kResourceCompressed)) return bytes;
  size_t length = bytes.size();
  auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, kWriterSource));
  if (buffer != nullptr) {
    std::copy(bytes.begin(), bytes.end(), buffer);
    // The call changes length to the compressed size, which the copy below relies on.
    if (bzipCompress(buffer, length, 9) == 0) {
      std::vector<uint8_t> compressed(buffer, buffer + length);
      trackedFree(buffer, kWriterSource);
      return compressed;
    }
    trackedFree(buffer, kWriterSource);
  }
  // Reached when allocation or compression fails or does not pay. The flag belongs to the caller's
  // entry, and clearing it keeps the manifest from calling plain bytes compressed.
  flags &= ~static_cast<uint32_t>(kResourceCompressed);
  return bytes;
}

void writeString(EbmlContext& context, uint32_t id, const std::u16string& text) {
  ebml_write_id(context, id);
  ebml_write_string(context, wideStringToUtf8(text));
}

// Only flags that are set get written; readEntry leaves a flag clear when its element is absent.
void writeFlag(EbmlContext& context, uint32_t id) {
  ebml_write_id(context, id);
  ebml_write_uint(context, 1);
}

// True only if every byte was written, flushed and closed without error.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next call starts
    // at 4096 with 5904 left. An interrupted call is repeated, and a result of zero ends the loop.
    ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  // Flushed before the caller renames the file, so the new name does not get ahead of its
  // contents.
  bool complete = done == bytes.size() && ::fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released after a failed write
  // too.
  return ::close(fd) == 0 && complete;
}

// Replaces the file in one step, so that a failed write leaves the old
// package (which a mounted copy may still be reading) as it was.
bool replaceFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  std::string target = detail::pathToUtf8(path);
  // The temporary file sits beside the target because rename cannot move a file between file
  // systems.
  std::string temporary = target + ".writing";
  if (!writeWholeFile(temporary, bytes) || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

void Qvx::addPackageResource(uint32_t flags, const std::u16string& name, const uint8_t* bytes, size_t length,
                             int64_t stamp) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  ManifestEntry entry;
  entry.resourceName = normaliseResourceName(name);
  // Keeps the caller's spelling for finding the file on disk, while the key uses the normalised
  // name.
  entry.givenName = toForwardSlashes(name);
  entry.name = keyFor(entry.resourceName);
  entry.flags = flags;
  entry.stamp = stamp;
  entry.size = static_cast<int64_t>(length);
  entry.storedLength = static_cast<uint32_t>(length);
  // The bytes are copied, so the caller may free its own afterwards. They may be null when the
  // length is zero.
  if (length > 0) entry.data.assign(bytes, bytes + length);
  std::u16string key = entry.name;
  auto [position, added] = manifest_.try_emplace(key, std::move(entry));
  if (added) {
    addDirectoriesOf(key);
    // Points into the manifest, so removing that entry has to clear it.
    lastAdded_ = &position->second;
  } else {
    // Thumbnail and keyword calls after a refused add change nothing written.
    discardedEntry_ = ManifestEntry();
    lastAdded_ = &discardedEntry_;
  }
  dirty_ = true;
}

void Qvx::addPackageResourceFromFile(uint32_t flags, const std::u16string& name) {
  if (!(flags & (kResourceLoadOnDemand | kResourceLoadAlwaysOnDemand))) {
    // The file is read under the name's own spelling: only keys are caseless.
    FileCachePointer file = getOrCreateFileEntry(toForwardSlashes(name));
    if (file->load()) {
      addPackageResource(flags, name, file->data(), file->size(), file->stamp());
      return;
    }
    logPrintf(kLogWarning, "resource '%s' not found.", wideStringToUtf8(name).c_str());
  }
  // Load-on-demand resources and files that could not be loaded both end here: the name is listed,
  // with no bytes, size 0 and stamp -1.
  addPackageResource(flags, name, nullptr, 0, -1);
}

// Takes the name without the package path, as adding does, since keyFor puts the path in front.
// The directory list is not reduced.
void Qvx::removePackageResource(const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = manifest_.find(keyFor(normaliseResourceName(name)));
  if (found != manifest_.end()) {
    // Without this, a later setThumbnail or addKeyword would write to an erased entry.
    if (lastAdded_ == &found->second) lastAdded_ = nullptr;
    manifest_.erase(found);
  }
  dirty_ = true;
}

void Qvx::addSource(const std::u16string& path) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  sources_.push_back(path);
  dirty_ = true;
}

// Does nothing before the first add, or once the entry added last has been removed.
void Qvx::setThumbnail(const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (lastAdded_ != nullptr) lastAdded_->thumbnail = name;
}

void Qvx::addKeyword(const std::u16string& keyword) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (lastAdded_ != nullptr) lastAdded_->keywords.push_back(keyword);
}

// Resources read from the package file live only in its bytes: bring them
// into memory so that the rewrite carries them.
bool Qvx::loadPayloadsForRewrite() {
  for (auto& [key, entry] : manifest_) {
    // Skips entries with nothing stored in the input and those already in memory.
    if (entry.offset < 0 || entry.holdsBytes()) continue;
    std::vector<uint8_t> bytes;
    if (!readPayload(entry, bytes)) {
      logPrintf(kLogWarning, "Qvx: '%s' cannot be read again, so '%s' is not rewritten.",
                wideStringToUtf8(entry.resourceName).c_str(), wideStringToUtf8(path_).c_str());
      return false;
    }
    // Drops the terminator that readPayload appends, so a buffer of 4 bytes becomes a resource of
    // 3. The bytes are already decompressed, and storedLength below records that plain length.
    bytes.pop_back();
    entry.data = std::move(bytes);
    entry.storedLength = static_cast<uint32_t>(entry.data.size());
  }
  return true;
}

// The offset is a running total from the start of the data block's contents: it is written for
// this entry, then moved past the payload for the next.
void Qvx::writeManifestEntry(ManifestEntry& entry, std::vector<uint8_t>& stored, int64_t& offset) {
  ebml_begin_master(context_, kEntry);
  writeString(context_, kName, entry.resourceName);
  if (entry.flags & kResourceLoadOnDemand) writeFlag(context_, kLoadOnDemand);
  else if (entry.flags & kResourceLoadAlwaysOnDemand) writeFlag(context_, kLoadAlwaysOnDemand);
  if (entry.holdsBytes()) {
    ebml_write_id(context_, kSize);
    // This is the length before compression, which the reader passes to bzip2 as the expected
    // size.
    ebml_write_int(context_, entry.storedLength);
    if (entry.stamp != 0) {
      ebml_write_id(context_, kStamp);
      ebml_write_int(context_, entry.stamp);
    }
    // Has to run before the compressed flag is written below, because it may clear that flag.
    stored = storedForm(entry.data, entry.flags);
    // The bytes are stored without encryption, so an entry that holds bytes must not carry the
    // flag.
    entry.flags &= ~static_cast<uint32_t>(kResourceEncrypted);
    ebml_write_id(context_, kOffset);
    ebml_write_int(context_, offset);
    // Mirrors the two nested elements that buildPackageDocument writes, with two bytes for each
    // id. For 100 stored bytes and one-byte size fields, inner is 2 + 1 + 100 = 103 and the offset
    // grows by 2 + 1 + 103 = 106. A change to either element must be matched here, or later
    // offsets miss their payloads.
    uint64_t inner = 2 + static_cast<uint64_t>(ebmlSizeLength(stored.size())) + stored.size();
    offset += static_cast<int64_t>(2 + static_cast<uint64_t>(ebmlSizeLength(inner)) + inner);
  }
  if (entry.flags & kResourceCompressed && entry.holdsBytes()) writeFlag(context_, kCompressed);
  if (entry.flags & kResourceEncrypted) writeFlag(context_, kEncrypted);
  if (!entry.thumbnail.empty()) writeString(context_, kThumbnail, entry.thumbnail);
  if (!entry.keywords.empty()) {
    ebml_begin_master(context_, kKeywords);
    for (const std::u16string& keyword : entry.keywords) writeString(context_, kKeyword, keyword);
    ebml_end_master(context_);
  }
  ebml_end_master(context_);
}

bool Qvx::buildPackageDocument(std::vector<uint8_t>& document) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // Comes first because it still reads through the context, which is set up for output below.
  if (!loadPayloadsForRewrite()) return false;
  EbmlOutput output;
  EbmlInput* savedInput = context_.input;
  context_.output = &output;
  context_.error = kEbmlOk;
  context_.depth = 0;
  context_.overflowedMasters = 0;
  ebml_seek_output(context_, 0);

  ebml_begin_master(context_, kHeader);
  ebml_write_id(context_, kDocType);
  ebml_write_string(context_, context_.docType);
  ebml_write_id(context_, kDocTypeVersion);
  ebml_write_uint(context_, context_.docTypeVersion);
  ebml_end_master(context_);

  ebml_begin_master(context_, kSources);
  for (const std::u16string& source : sources_) writeString(context_, kSourcePath, source);
  ebml_end_master(context_);

  std::vector<std::vector<uint8_t>> payloads;
  int64_t offset = 0;
  ebml_begin_master(context_, kManifest);
  for (auto& [key, entry] : manifest_) {
    std::vector<uint8_t> stored;
    writeManifestEntry(entry, stored, offset);
    // Payloads are collected in the order their offsets were given out, and the data block must
    // keep that order.
    if (entry.holdsBytes()) payloads.push_back(std::move(stored));
  }
  ebml_end_master(context_);

  ebml_begin_master(context_, kDataBlock);
  for (const std::vector<uint8_t>& payload : payloads) {
    ebml_begin_master(context_, kPayloadElement);
    ebml_write_id(context_, kPayload);
    ebml_write_binary(context_, payload.data(), payload.size());
    ebml_end_master(context_);
  }
  ebml_end_master(context_);

  // Errors gather in the context during writing, so one test at the end covers the whole document.
  bool written = context_.error == kEbmlOk;
  // The output is a local object, so the context must let go of it before returning.
  context_.output = nullptr;
  context_.input = savedInput;
  context_.error = kEbmlOk;
  if (written) document = output.bytes();
  return written;
}

bool Qvx::writePackage() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!dirty_) return true;
  for (const auto& [key, entry] : manifest_) {
    // Entries without bytes only have their files looked for here; a missing one is logged and
    // does not stop the write.
    if (entry.size != 0) continue;
    FileCachePointer file = getOrCreateFileEntry(entry.givenName.empty() ? entry.resourceName : entry.givenName);
    if (!file->load()) logPrintf(kLogWarning, "resource '%s' not found.", wideStringToUtf8(entry.resourceName).c_str());
  }
  std::vector<uint8_t> document;
  if (!buildPackageDocument(document)) return false;
  if (!replaceFile(path_, document)) return false;
  // Cleared only after the file is replaced, so a failed write can be tried again.
  dirty_ = false;
  return true;
}

}  // namespace quarix
