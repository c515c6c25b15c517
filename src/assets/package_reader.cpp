/*
 * Reads packages, which are EBML documents held in memory, and answers resource lookups across
 * those that are open. openPackage attaches the bytes and parses the manifest into a map of
 * entries; payloads stay where they are until getResource seeks to one. Packages opened under a
 * name go on one process-wide list, which lookups walk from the newest back. A holder count keeps
 * a package alive, and the last release deletes it. Where both locks are held, the mount lock is
 * taken before the package's own mutex.
 */
#include <algorithm>
#include <shared_mutex>

#include "assets/package.h"
#include "support/buffer_compression.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/text_encoding.h"

namespace quarix {
namespace {

using namespace package_ids;

// Mounting and closing take it exclusively; the lookup walk shares it.
std::shared_mutex& mountLock() {
  // Allocated once and never deleted, so a package destroyed during program exit can still take
  // the lock. The same goes for the list below.
  static auto* lock = new std::shared_mutex();
  return *lock;
}

std::vector<Qvx*>& openPackages() {
  static auto* list = new std::vector<Qvx*>();
  return *list;
}

std::u16string readText(EbmlContext& context, uint64_t size) { return utf8StringToWide(ebml_read_string(context, size)); }

// Expects the trailing byte that readPayload adds and leaves it out of the compressed length: a
// vector of 101 bytes holds 100 bytes of bzip2 data. The vector must therefore not be empty. It is
// left as it was on failure.
bool decompressPayload(std::vector<uint8_t>& bytes, int64_t expectedSize) {
  // The size comes from the manifest, so it is bounded before anything is allocated or expanded.
  if (expectedSize < 0 || static_cast<uint64_t>(expectedSize) > kMaxPackageResourceSize) return false;
  size_t length = bytes.size() - 1;
  auto* buffer = static_cast<uint8_t*>(trackedMalloc(length + 1, "assets\\package"));
  if (buffer == nullptr) return false;
  std::copy(bytes.begin(), bytes.end(), buffer);
  if (bzipDecompress(buffer, length, static_cast<size_t>(expectedSize)) != 0) {
    trackedFree(buffer, "assets\\package");
    return false;
  }
  bytes.assign(buffer, buffer + length + 1);
  trackedFree(buffer, "assets\\package");
  return true;
}

}  // namespace

Qvx::Qvx(std::u16string path) : path_(std::move(path)) {}

Qvx::~Qvx() { closePackage(); }

// Leaves the list first, so no new lookup can find the package, and the exclusive lock waits for
// lookups under way. The mount lock is let go before the package's mutex is taken. The manifest
// survives, which is why readPayload tests for a missing input.
void Qvx::closePackage() {
  {
    std::unique_lock<std::shared_mutex> guard(mountLock());
    auto& list = openPackages();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // The pointer is cleared before its input goes, and the input goes before the owner of the bytes
  // behind it.
  context_.input = nullptr;
  input_.reset();
  inputOwner_.reset();
}

bool Qvx::attachInput(const uint8_t* bytes, size_t length, std::shared_ptr<const void> owner) {
  if (bytes == nullptr && length != 0) return false;
  input_ = std::make_unique<EbmlInput>(bytes, length);
  inputOwner_ = std::move(owner);
  context_.input = input_.get();
  return true;
}

// With path "a.qvx", the name "img/x.png" becomes the key "a.qvx/img/x.png". Without the prefix
// the name is returned untouched, so callers normalise it first.
std::u16string Qvx::keyFor(const std::u16string& resourceName) const {
  return prefixNames_ ? normaliseResourceName(path_ + u"/" + resourceName) : resourceName;
}

// Adds each parent of the key once: "a/b/c.png" gives "a/b", then "a". A slash in first place ends
// the walk, so the root is not listed.
void Qvx::addDirectoriesOf(const std::u16string& key) {
  std::u16string directory = key;
  for (;;) {
    size_t slash = directory.rfind(u'/');
    if (slash == std::u16string::npos || slash == 0) return;
    directory.resize(slash);
    if (std::find(directories_.begin(), directories_.end(), directory) == directories_.end())
      directories_.push_back(directory);
  }
}

// Children may come in any order, so the entry is judged only after all are read. False means the
// element could not be read; an unnamed or refused entry returns true and is left out, and parsing
// goes on with the next.
bool Qvx::readEntry(bool prefixNames) {
  ManifestEntry entry;
  bool named = false;
  bool refused = false;
  bool read = ebmlReadChildren(context_, [&](uint32_t id, uint64_t size) {
    switch (id) {
      case kName: {
        entry.givenName = readText(context_, size);
        std::u16string stored = normaliseResourceName(entry.givenName);
        if (!trusted_) {
          // An empty result marks the entry as refused. The name is confined before the package
          // path is put in front, so the check sees the stored name alone.
          stored = confineResourceName(stored);
          refused = stored.empty();
        }
        entry.resourceName = stored;
        entry.name = prefixNames ? normaliseResourceName(path_ + u"/" + stored) : stored;
        named = true;
        return true;
      }
      case kLoadOnDemand:
        if (ebml_read_uint(context_, size) != 0) entry.flags |= kResourceLoadOnDemand;
        return true;
      case kLoadAlwaysOnDemand:
        if (ebml_read_uint(context_, size) != 0) entry.flags |= kResourceLoadAlwaysOnDemand;
        return true;
      case kCompressed:
        if (ebml_read_uint(context_, size) != 0) entry.flags |= kResourceCompressed;
        return true;
      case kEncrypted:
        if (ebml_read_uint(context_, size) != 0) entry.flags |= kResourceEncrypted;
        return true;
      case kSize:
        entry.size = static_cast<int64_t>(ebml_read_uint(context_, size));
        return true;
      case kOffset:
        entry.offset = ebml_read_int(context_, size);
        return true;
      case kStamp:
        ebml_read_int(context_, size);  // read past; a package resource carries no stamp
        return true;
      case kThumbnail:
        entry.thumbnail = normaliseResourceName(readText(context_, size));
        return true;
      case kKeywords:
        // A failure inside the list is carried out through context_.error, since this handler
        // returns true for the element either way.
        ebml_enter_element(context_, id, size);
        if (!ebmlReadChildren(context_, [&](uint32_t child, uint64_t childSize) {
              if (child != kKeyword) return false;
              entry.keywords.push_back(readText(context_, childSize));
              return true;
            }))
          context_.error = context_.error == kEbmlOk ? kEbmlMalformed : context_.error;
        return true;
      default:
        return false;
    }
  });
  if (!read) return false;
  if (!named) return true;  // nothing to key it by
  if (refused) {
    logPrintf(kLogWarning, "Qvx: resource '%s' of '%s' refused: its name leaves the package.",
              wideStringToUtf8(entry.givenName).c_str(), wideStringToUtf8(path_).c_str());
    return true;
  }
  // Clamps to what 32 bits hold: a size of 5000000000 becomes 4294967295, and a negative one
  // becomes 0.
  entry.storedLength = static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(entry.size, 0), UINT32_MAX));
  // The key is copied because the entry is moved from in the same call that uses it. When two
  // entries share a key, the first stays.
  std::u16string key = entry.name;
  addDirectoriesOf(key);
  manifest_.try_emplace(key, std::move(entry));
  return true;
}

// Walks the top-level elements from the start of the input. Earlier results are not cleared, so a
// second run would list the sources twice.
bool Qvx::parsePackageManifest(bool prefixNames) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // Kept so that keyFor builds later keys by the same rule as the ones read here.
  prefixNames_ = prefixNames;
  context_.error = kEbmlOk;
  context_.depth = 0;
  ebml_seek(context_, 0);
  for (;;) {
    uint32_t id = 0;
    uint64_t size = 0;
    if (ebml_read_element(context_, id, size) != 0) break;
    bool read = true;
    switch (id) {
      case kHeader:
        ebml_enter_element(context_, id, size);
        read = ebmlReadChildren(context_, [&](uint32_t child, uint64_t childSize) {
          if (child == kDocType) context_.docType = ebml_read_string(context_, childSize);
          else if (child == kDocTypeVersion) context_.docTypeVersion = static_cast<uint32_t>(ebml_read_uint(context_, childSize));
          else return false;
          return true;
        });
        break;
      case kSources:
        ebml_enter_element(context_, id, size);
        read = ebmlReadChildren(context_, [&](uint32_t child, uint64_t childSize) {
          if (child != kSourcePath) return false;
          sources_.push_back(readText(context_, childSize));
          return true;
        });
        break;
      case kDataBlock:
        // Entry offsets count from this position, just past the block's header. They are resolved
        // only when a payload is read, so the block may stand before or after the manifest.
        dataBlockPosition_ = ebml_tell(context_);
        ebml_skip(context_, size);
        break;
      case kManifest:
        ebml_enter_element(context_, id, size);
        read = ebmlReadChildren(context_, [&](uint32_t child, uint64_t childSize) {
          if (child != kEntry) return false;
          ebml_enter_element(context_, child, childSize);
          if (!readEntry(prefixNames) && context_.error == kEbmlOk) context_.error = kEbmlMalformed;
          return true;
        });
        break;
      default:
        ebml_skip(context_, size);
        break;
    }
    if (!read) return false;
  }
  // The loop ends on any failed read; only running out of input counts as success.
  return context_.error == kEbmlEndOfStream;
}

// The caller must hold mutex_, because this moves the read position in the shared context. On
// success the buffer is one byte longer than the resource; on failure its contents mean nothing.
bool Qvx::readPayload(const ManifestEntry& entry, std::vector<uint8_t>& bytes) {
  static constexpr const char* kCaller = "Qvx::getResource";
  if (input_ == nullptr) return false;
  context_.error = kEbmlOk;
  context_.depth = 0;
  // With the block's contents at 500 and an entry offset of 40, reading starts at 540.
  ebml_seek(context_, dataBlockPosition_ + entry.offset);
  uint32_t id = 0;
  uint64_t size = 0;
  if (ebml_read_element(context_, id, size) != 0) {
    logPrintf(kLogWarning, "%s, ebml_read_element failed", kCaller);
    return false;
  }
  if (id != kPayloadElement) {
    logPrintf(kLogWarning, "%s, id incorrect", kCaller);
    return false;
  }
  ebml_enter_element(context_, id, size);
  // A payload element without a payload still gives a terminated, empty buffer.
  bytes.assign(1, 0);
  bool sawPayload = false;
  while (!ebml_element_done(context_)) {
    if (ebml_read_element(context_, id, size) != 0) {
      logPrintf(kLogWarning, "%s, ebml_read_element (2) failed", kCaller);
      return false;
    }
    if (id != kPayload) {
      ebml_skip(context_, size);
      continue;
    }
    // The extra byte stays zero as a terminator: 3 payload bytes give a vector of 4. If an element
    // holds several payloads, the last one wins.
    bytes.assign(static_cast<size_t>(size) + 1, 0);
    ebml_read_binary(context_, size, bytes.data());
    if (context_.error != kEbmlOk) {
      logPrintf(kLogWarning, "%s, ebml_read_element (2) failed", kCaller);
      return false;
    }
    sawPayload = true;
  }
  if (sawPayload && (entry.flags & kResourceCompressed) && !decompressPayload(bytes, entry.size)) {
    bytes.clear();
    logPrintf(kLogWarning, "%s", "Unable to uncompress Qvx");
    return false;
  }
  return true;
}

// The name must be the full key, package path included where names are prefixed. The result points
// into the manifest, so it must not outlive the entry or the package.
const Qvx::ManifestEntry* Qvx::getResource(const std::u16string& name, std::vector<uint8_t>& bytes) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  auto found = manifest_.find(normaliseResourceName(name));
  // A negative offset means there is nothing to read from the input, so the resource counts as not
  // found and the lookup tries older packages.
  if (found == manifest_.end() || found->second.offset < 0) return nullptr;
  if (!readPayload(found->second, bytes)) return nullptr;
  return &found->second;
}

std::vector<std::u16string> Qvx::manifestKeys() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::vector<std::u16string> keys;
  keys.reserve(manifest_.size());
  for (const auto& [key, entry] : manifest_) keys.push_back(key);
  return keys;
}

// A name already on the list gains a holder and the other arguments are ignored. An empty name
// opens a new package each time and keeps it off the list, so lookups by name never reach it.
// Search and insertion share one exclusive lock, which stops two threads from listing the same
// name twice.
Qvx* openPackage(const std::u16string& name, const uint8_t* bytes, size_t length, bool prefixNames,
                 std::shared_ptr<const void> bytesOwner) {
  std::unique_lock<std::shared_mutex> guard(mountLock());
  auto& list = openPackages();
  if (!name.empty()) {
    for (auto position = list.rbegin(); position != list.rend(); ++position) {
      if ((*position)->path() == name) {
        ++(*position)->holders_;
        return *position;
      }
    }
  }
  auto package = std::make_unique<Qvx>(name);
  // Packages reached by name through an asset path may come from anywhere;
  // the start package and anonymous ones come from the application itself.
  package->setTrusted(!prefixNames);
  // A package that fails is destroyed after the list's lock is let go: its
  // destructor takes that lock.
  if (!package->attachInput(bytes, length, std::move(bytesOwner)) || !package->parsePackageManifest(prefixNames)) {
    guard.unlock();
    return nullptr;
  }
  package->holders_ = 1;
  Qvx* opened = package.release();
  if (!name.empty()) list.push_back(opened);
  return opened;
}

// Unlike releasePackage, this needs a package that is not null.
int32_t holdPackage(Qvx* package) {
  std::unique_lock<std::shared_mutex> guard(mountLock());
  return ++package->holders_;
}

// With two holders, the first call takes the count to 1 and returns; the second takes it to 0 and
// deletes. The deletion waits until the lock is released because the destructor takes it again.
void releasePackage(Qvx* package) {
  if (package == nullptr) return;
  {
    std::unique_lock<std::shared_mutex> guard(mountLock());
    if (--package->holders_ > 0) return;
  }
  delete package;
}

// Newer packages hide older ones with the same key, and a payload that cannot be read lets the
// next older one answer. Returns 0 when found and -1 otherwise; the stamp is set only when found.
int findPackageResource(const std::u16string& name, std::vector<uint8_t>& bytes, int64_t& stamp) {
  std::shared_lock<std::shared_mutex> guard(mountLock());
  const auto& list = openPackages();
  for (auto position = list.rbegin(); position != list.rend(); ++position) {
    if (const Qvx::ManifestEntry* entry = (*position)->getResource(name, bytes)) {
      stamp = entry->stamp;
      return 0;
    }
  }
  return -1;
}

std::vector<std::u16string> mountedPackagePaths() {
  std::shared_lock<std::shared_mutex> guard(mountLock());
  std::vector<std::u16string> paths;
  for (Qvx* package : openPackages()) paths.push_back(package->path());
  return paths;
}

// A key held by two packages appears twice, in the order the packages were opened.
std::vector<std::u16string> mountedResourceKeys() {
  std::shared_lock<std::shared_mutex> guard(mountLock());
  std::vector<std::u16string> keys;
  for (Qvx* package : openPackages()) {
    for (std::u16string& key : package->manifestKeys()) keys.push_back(std::move(key));
  }
  return keys;
}

std::vector<std::u16string> mountedDirectories() {
  std::shared_lock<std::shared_mutex> guard(mountLock());
  std::vector<std::u16string> directories;
  for (Qvx* package : openPackages()) {
    directories.insert(directories.end(), package->directories().begin(), package->directories().end());
  }
  return directories;
}

size_t mountedPackageCount() {
  std::shared_lock<std::shared_mutex> guard(mountLock());
  return openPackages().size();
}

}  // namespace quarix
