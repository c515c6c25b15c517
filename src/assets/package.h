#pragma once
// Packages: one EBML file (".qvx", or ".qvd") holding an application's
// source list, a manifest of named resources and their (optionally bzip2
// compressed) bytes. A package opened under a name is mounted: the file
// cache then serves its resources by name.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assets/ebml.h"

namespace quarix {

enum PackageResourceFlags : uint32_t {
  kResourceLoadNow = 0,
  kResourceLoadOnDemand = 1,
  kResourceLoadAlwaysOnDemand = 2,
  kResourceCompressed = 0x100,
  kResourceEncrypted = 0x200,
};

// Element IDs of the package document, with their marker bits.
namespace package_ids {
inline constexpr uint32_t kHeader = 0x1A45DFA3;
inline constexpr uint32_t kDocType = 0x4282;
inline constexpr uint32_t kDocTypeVersion = 0x4287;
inline constexpr uint32_t kSources = 0x11A2CF79;
inline constexpr uint32_t kSourcePath = 0x328E8B;
inline constexpr uint32_t kManifest = 0x1911CED7;
inline constexpr uint32_t kEntry = 0x7D16;
inline constexpr uint32_t kName = 0x83;
inline constexpr uint32_t kLoadOnDemand = 0xBA;
inline constexpr uint32_t kLoadAlwaysOnDemand = 0xBB;
inline constexpr uint32_t kSize = 0xF0;
inline constexpr uint32_t kStamp = 0xF1;
inline constexpr uint32_t kOffset = 0xF2;
inline constexpr uint32_t kCompressed = 0xB8;
inline constexpr uint32_t kEncrypted = 0xB9;
inline constexpr uint32_t kThumbnail = 0x6305;
inline constexpr uint32_t kKeywords = 0x7D10;
inline constexpr uint32_t kKeyword = 0x84;
inline constexpr uint32_t kDataBlock = 0x155C03FA;
inline constexpr uint32_t kPayloadElement = 0x612D;
inline constexpr uint32_t kPayload = 0x546C;
}  // namespace package_ids

// The most a compressed resource may expand to: its stated size comes from
// the file and must not decide how much memory a read takes.
inline constexpr uint64_t kMaxPackageResourceSize = uint64_t{1} << 30;

class Qvx {
public:
  struct ManifestEntry {
    std::u16string name;  // the key
    uint32_t flags = 0;
    int64_t size = 0;
    int64_t offset = -1;
    std::u16string thumbnail;
    std::vector<std::u16string> keywords;
    int64_t stamp = -1;
    uint32_t storedLength = 0;
    // Bytes held in memory (added since the package was made, or loaded
    // before a rewrite); empty when none.
    std::vector<uint8_t> data;
    // The stored name without the mount prefix: what a rewrite writes.
    std::u16string resourceName;
    // The name as it was given ('/' separators, case kept), to read its file.
    std::u16string givenName;

    bool holdsBytes() const { return !data.empty(); }
  };

  explicit Qvx(std::u16string path);
  ~Qvx();
  Qvx(const Qvx&) = delete;
  Qvx& operator=(const Qvx&) = delete;

  // Reads the document over the bytes given at opening; true when it was
  // read to its end.
  bool parsePackageManifest(bool prefixNames);
  // The entry of the resource and a new buffer of its bytes (length + 1,
  // the last 0); null when the package has no payload for the name.
  const ManifestEntry* getResource(const std::u16string& name, std::vector<uint8_t>& bytes);
  // Unmounts the package and releases its input.
  void closePackage();

  // Adds a resource holding a copy of the bytes unless the key is taken.
  void addPackageResource(uint32_t flags, const std::u16string& name, const uint8_t* bytes, size_t length,
                          int64_t stamp);
  // Adds a resource read through the file cache, or listed without bytes.
  void addPackageResourceFromFile(uint32_t flags, const std::u16string& name);
  void removePackageResource(const std::u16string& name);
  // Writes the package to its path when it has changes; true when written or unchanged.
  bool writePackage();
  // The whole document the writer stores, without touching the disk.
  bool buildPackageDocument(std::vector<uint8_t>& document);

  void addSource(const std::u16string& path);
  void setThumbnail(const std::u16string& name);
  void addKeyword(const std::u16string& keyword);

  const std::u16string& path() const { return path_; }
  const std::vector<std::u16string>& sources() const { return sources_; }
  const std::vector<std::u16string>& directories() const { return directories_; }
  bool dirty() const { return dirty_; }
  int64_t dataBlockPosition() const { return dataBlockPosition_; }
  EbmlContext& context() { return context_; }
  // The resource keys in manifest order.
  std::vector<std::u16string> manifestKeys();

  // Called by openPackage: the bytes stay owned by the caller (or by the owner given).
  bool attachInput(const uint8_t* bytes, size_t length, std::shared_ptr<const void> owner);
  void setTrusted(bool trusted) { trusted_ = trusted; }

private:
  friend Qvx* openPackage(const std::u16string&, const uint8_t*, size_t, bool, std::shared_ptr<const void>);
  friend void releasePackage(Qvx*);
  friend int32_t holdPackage(Qvx*);

  bool readEntry(bool prefixNames);
  bool readPayload(const ManifestEntry& entry, std::vector<uint8_t>& bytes);
  bool loadPayloadsForRewrite();
  void writeManifestEntry(ManifestEntry& entry, std::vector<uint8_t>& stored, int64_t& offset);
  void addDirectoriesOf(const std::u16string& key);
  std::u16string keyFor(const std::u16string& resourceName) const;

  std::u16string path_;
  EbmlContext context_;
  std::vector<std::u16string> sources_;
  std::vector<std::u16string> directories_;
  std::map<std::u16string, ManifestEntry> manifest_;
  int64_t dataBlockPosition_ = 0;
  bool dirty_ = false;
  std::recursive_mutex mutex_;
  ManifestEntry* lastAdded_ = nullptr;
  ManifestEntry discardedEntry_;  // the target of calls after an add that was refused

  std::unique_ptr<EbmlInput> input_;
  std::shared_ptr<const void> inputOwner_;
  bool trusted_ = true;
  bool prefixNames_ = false;
  int32_t holders_ = 0;
};

// Backslashes become '/' (a leading pair stays) and letters are lower-cased.
std::u16string normaliseResourceName(const std::u16string& name);
// The name of a resource in a package from outside: "." and "x/.." are
// collapsed; names that climb out, absolute names and empty ones give "".
std::u16string confineResourceName(const std::u16string& normalisedName);

// Opens (and, with a name, mounts) the package over the bytes, or returns
// the mounted package of that name. Each successful call is one hold,
// given back with releasePackage. Null when the document does not parse.
Qvx* openPackage(const std::u16string& name, const uint8_t* bytes, size_t length, bool prefixNames,
                 std::shared_ptr<const void> bytesOwner = nullptr);
// Drops one hold; the last one unmounts and destroys the package.
void releasePackage(Qvx* package);
// One more hold on a package the caller already holds; the new count.
int32_t holdPackage(Qvx* package);

// The bytes of the resource from the last mounted package that holds it.
int findPackageResource(const std::u16string& name, std::vector<uint8_t>& bytes, int64_t& stamp);

// The mounted packages' paths and keys, for the io listings.
std::vector<std::u16string> mountedPackagePaths();
size_t mountedPackageCount();
// Every mounted package's resource keys, and its directories, in mount order.
std::vector<std::u16string> mountedResourceKeys();
std::vector<std::u16string> mountedDirectories();

}  // namespace quarix
