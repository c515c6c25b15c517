/*
 * Reads the resource tree of a PE image from its raw bytes and looks up entries in it by type and
 * name. readPeResources checks the headers in file order, finds the resource directory through the
 * section table and hands it to DirectoryWalk, which descends three levels: type, name and
 * language. The tree stores file offsets and sizes, not contents, so a caller needs the same bytes
 * to get at the data. Each read depends on a range check made before it. The key functions turn
 * script text such as "#16" into keys and back, and findPeResource compares those keys with the
 * tree.
 */
#include "objects/io/pe_resources.h"

#include <algorithm>

namespace quarix {

namespace {

constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;
// The index of the resource entry in the optional header's table of data directories.
constexpr uint32_t kResourceDirectory = 2;
// Each directory entry uses this bit twice: in the first word it marks a name stored as text, in
// the second a subdirectory instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// Directories may point at one another; a bound on the entries visited
// keeps a hostile file from making the walk explode.
constexpr size_t kMaxEntries = 1 << 18;

// u16 and u32 do not check their range, so callers must establish it first with has() or, inside
// the walk, with inside(). The span is not owned.
class Reader {
public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Subtracting avoids a sum that could wrap. With 100 bytes, offset 90 and count 20, the test is
  // 20 <= 10, which fails.
  bool has(uint64_t offset, uint64_t count) const { return offset <= bytes_.size() && count <= bytes_.size() - offset; }
  uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
  uint32_t u32(uint64_t at) const {
    // Assembled byte by byte, low byte first, so neither the host's byte order nor alignment
    // matters. Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of
    // an int.
    return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[at + 2]) << 16) | (static_cast<uint32_t>(bytes_[at + 3]) << 24);
  }

private:
  std::span<const uint8_t> bytes_;
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// The file offset of an address inside a section's bytes on disk.
std::optional<uint32_t> fileOffsetOf(const std::vector<Section>& sections, uint32_t rva, uint32_t length) {
  for (const Section& section : sections) {
    // The start is 64 bits wide so that start plus extent cannot wrap. For a section at address
    // 0x2000 stored at 0x600, rva 0x2010 gives offset 0x610.
    const uint64_t start = section.virtualAddress;
    const uint64_t extent = std::max(section.virtualSize, section.rawSize);
    if (rva < start || rva >= start + extent) continue;
    const uint64_t within = rva - start;
    // A section may be larger in memory than on disk, and that tail has no bytes in the file, so a
    // range reaching into it has no offset.
    if (within + length > section.rawSize) return std::nullopt;
    return static_cast<uint32_t>(section.rawOffset + within);
  }
  return std::nullopt;
}

// Keeps references to the reader and the sections, so both must outlive the walk. Offsets inside
// it count from root, and one object serves one walk because visited_ is never reset.
class DirectoryWalk {
public:
  DirectoryWalk(const Reader& reader, const std::vector<Section>& sections, uint32_t root, uint32_t size)
      : reader_(reader), sections_(sections), root_(root), size_(size) {}

  std::string error;

  // The depth is fixed by three nested loops rather than recursion, so directories that point back
  // at each other cannot deepen it. On failure the types finished so far stay in resources, and
  // readPeResources discards them.
  bool walk(PeResources* resources) {
    std::vector<Entry> types;
    if (!entries(0, &types)) return false;
    for (const Entry& type : types) {
      if (!type.directory) return fail("a type entry is not a directory");
      PeResourceType typeNode{type.key, {}};
      std::vector<Entry> names;
      if (!entries(type.offset, &names)) return false;
      for (const Entry& name : names) {
        if (!name.directory) return fail("a name entry is not a directory");
        PeResourceName nameNode{name.key, {}};
        std::vector<Entry> languages;
        if (!entries(name.offset, &languages)) return false;
        for (const Entry& language : languages) {
          if (language.directory) return fail("a language entry is a directory");
          PeResourceData data;
          if (!dataEntry(language, &data)) return false;
          nameNode.languages.push_back(data);
        }
        typeNode.names.push_back(std::move(nameNode));
      }
      resources->types.push_back(std::move(typeNode));
    }
    return true;
  }

private:
  // The offset leads to another directory when the flag is set and to a data entry otherwise. Its
  // high bit has been removed.
  struct Entry {
    PeResourceKey key;
    bool directory;
    uint32_t offset;  // from the directory's start
  };

  bool fail(const char* why) {
    error = why;
    return false;
  }

  // Tests against the size of the directory, not of the file. readPeResources has already made
  // sure that root and size lie within the file, so passing here means that the bytes exist.
  bool inside(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

  bool entries(uint32_t offset, std::vector<Entry>* out) {
    if (!inside(offset, 16)) return fail("a directory lies outside the resources");
    // The 16-byte header holds two counts, named entries at 12 and numbered ones at 14, and 8
    // bytes per entry follow. With 2 named and 3 numbered, 16 + 40 = 56 bytes must fit.
    const uint32_t count = static_cast<uint32_t>(reader_.u16(root_ + offset + 12)) + reader_.u16(root_ + offset + 14);
    if (!inside(offset + 16ull, 8ull * count)) return fail("directory entries run past the resources");
    // The total runs over the whole walk, not one directory, and is tested before the entries are
    // read or stored.
    visited_ += count;
    if (visited_ > kMaxEntries) return fail("too many resources");
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = root_ + offset + 16ull + 8ull * i;
      const uint32_t name = reader_.u32(at);
      const uint32_t target = reader_.u32(at + 4);
      // A target of 0x80000018 is a subdirectory at offset 0x18; 0x18 alone would be a data entry
      // there.
      Entry entry{{}, (target & kHighBit) != 0, target & ~kHighBit};
      if (name & kHighBit) {
        if (!nameText(name & ~kHighBit, &entry.key)) return false;
      } else {
        // isId is not set here or for ids in peResourceKeyOf; both rely on the default of
        // PeResourceKey. Only the low 16 bits of the word are kept.
        entry.key.id = static_cast<uint16_t>(name);
      }
      out->push_back(std::move(entry));
    }
    return true;
  }

  // The text is a 16-bit length followed by that many UTF-16 units. The length counts units, hence
  // the doubling in the range check, and no terminator is expected.
  bool nameText(uint32_t offset, PeResourceKey* key) {
    if (!inside(offset, 2)) return fail("a name lies outside the resources");
    const uint32_t length = reader_.u16(root_ + offset);
    if (!inside(offset + 2ull, 2ull * length)) return fail("a name runs past the resources");
    key->isId = false;
    for (uint32_t i = 0; i < length; ++i) key->name.push_back(static_cast<char16_t>(reader_.u16(root_ + offset + 2 + 2 * i)));
    return true;
  }

  bool dataEntry(const Entry& language, PeResourceData* data) {
    if (!inside(language.offset, 16)) return fail("a data entry lies outside the resources");
    const uint64_t at = root_ + language.offset;
    // Unlike the offsets above, this is an address in the loaded image, so it has to go through
    // the section table.
    const uint32_t rva = reader_.u32(at);
    const uint32_t size = reader_.u32(at + 4);
    const std::optional<uint32_t> offset = fileOffsetOf(sections_, rva, size);
    // fileOffsetOf compares with the raw size that the section declares, which may exceed what the
    // file holds, so the range is tested against the file as well.
    if (!offset || !reader_.has(*offset, size)) return fail("resource bytes lie outside the file");
    data->language = language.key.id;
    data->fileOffset = *offset;
    data->size = size;
    return true;
  }

  const Reader& reader_;
  const std::vector<Section>& sections_;
  uint32_t root_;
  uint32_t size_;
  size_t visited_ = 0;
};

// Only a to z are folded; other letters, accented ones included, have to match exactly.
char16_t folded(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

// An image without a resource directory is a success with an empty tree; a malformed one gives
// nullopt and a reason. error may be null.
std::optional<PeResources> readPeResources(std::span<const uint8_t> image, std::string* error) {
  auto refuse = [error](const char* why) -> std::optional<PeResources> {
    if (error) *error = why;
    return std::nullopt;
  };
  const Reader reader(image);
  if (!reader.has(0, 64) || image[0] != 'M' || image[1] != 'Z') return refuse("no MZ header");
  // The DOS header keeps the PE header's offset at 0x3C; the 64 bytes checked above cover it.
  const uint32_t pe = reader.u32(0x3C);
  if (!reader.has(pe, 24) || reader.u32(pe) != kPeSignature) return refuse("no PE header");
  const uint16_t sectionCount = reader.u16(pe + 6);
  const uint16_t optionalSize = reader.u16(pe + 20);
  const uint64_t optional = pe + 24ull;
  if (!reader.has(optional, optionalSize) || optionalSize < 2) return refuse("optional header cut short");
  const uint16_t magic = reader.u16(optional);
  if (magic != kPe32 && magic != kPe32Plus) return refuse("unknown optional header");
  // PE32+ has wider fields ahead of the directory count, so it sits at 108 instead of 92. The
  // resource entry then starts at 96 + 16 = 112 for PE32 and at 112 + 16 = 128 for PE32+.
  const uint64_t countAt = magic == kPe32 ? 92 : 108;
  const uint64_t directoriesAt = countAt + 4;
  if (optionalSize < directoriesAt) return refuse("optional header cut short");
  const uint32_t directoryCount = reader.u32(optional + countAt);
  PeResources resources;
  const uint64_t resourceEntry = directoriesAt + 8ull * kResourceDirectory;
  if (directoryCount <= kResourceDirectory || resourceEntry + 8 > optionalSize) return resources;
  const uint32_t rootRva = reader.u32(optional + resourceEntry);
  const uint32_t rootSize = reader.u32(optional + resourceEntry + 4);
  if (rootRva == 0 || rootSize == 0) return resources;
  // The section table follows the optional header at the size the file states, which need not be
  // the standard one.
  const uint64_t sectionsAt = optional + optionalSize;
  if (!reader.has(sectionsAt, 40ull * sectionCount)) return refuse("section table cut short");
  std::vector<Section> sections;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = sectionsAt + 40ull * i;
    // The file stores the virtual size at 8 ahead of the address at 12, while Section has the
    // address first, hence the order of the reads.
    sections.push_back(Section{reader.u32(at + 12), reader.u32(at + 8), reader.u32(at + 16), reader.u32(at + 20)});
  }
  // The directory may be shorter on disk than it says; the walk stays
  // inside what the file holds of it.
  uint32_t size = rootSize;
  // Set by the loop's own condition. If 4096 bytes are declared and the section holds 2304 of
  // them, 4096 fails and 2048 fits, so the walk gets 2048. Once a size of 16 or less has failed,
  // size becomes 0 and root stays empty.
  std::optional<uint32_t> root;
  while (size > 0 && !(root = fileOffsetOf(sections, rootRva, size))) size = size > 16 ? size / 2 : 0;
  if (!root || !reader.has(*root, size)) return refuse("resource directory outside the file");
  DirectoryWalk walk(reader, sections, *root, size);
  if (!walk.walk(&resources)) {
    if (error) *error = walk.error;
    return std::nullopt;
  }
  return resources;
}

// "#16" becomes the id 16. "#70000" exceeds 65535 and "#1a" has a letter, so both are names, as is
// a lone "#". At most five digits are accepted, so value cannot overflow for a number; a wrapped
// value from other characters is discarded through the digits flag.
PeResourceKey peResourceKeyOf(std::u16string_view text) {
  PeResourceKey key;
  if (text.size() >= 2 && text.size() <= 6 && text[0] == u'#') {
    uint32_t value = 0;
    bool digits = true;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9') digits = false;
      value = value * 10 + static_cast<uint32_t>(c - u'0');
    }
    if (digits && value <= 0xFFFF) {
      key.id = static_cast<uint16_t>(value);
      return key;
    }
  }
  key.isId = false;
  key.name = std::u16string(text);
  return key;
}

std::u16string peResourceKeyText(const PeResourceKey& key) {
  if (!key.isId) return key.name;
  const std::string digits = "#" + std::to_string(key.id);
  // The digits are ASCII, so widening them one by one is a correct conversion.
  return std::u16string(digits.begin(), digits.end());
}

// An id never equals a name, even one with the same digits. Names are compared unit by unit,
// without regard to ASCII case.
bool peResourceKeyMatches(const PeResourceKey& stored, const PeResourceKey& wanted) {
  if (stored.isId != wanted.isId) return false;
  if (stored.isId) return stored.id == wanted.id;
  if (stored.name.size() != wanted.name.size()) return false;
  for (size_t i = 0; i < stored.name.size(); ++i) {
    if (folded(stored.name[i]) != folded(wanted.name[i])) return false;
  }
  return true;
}

std::optional<PeResourceData> findPeResource(const PeResources& resources, const PeResourceKey& type,
                                             const PeResourceKey& name) {
  for (const PeResourceType& typeNode : resources.types) {
    if (!peResourceKeyMatches(typeNode.key, type)) continue;
    for (const PeResourceName& nameNode : typeNode.names) {
      // A name without languages has no data to return, so the search goes on past it.
      if (!peResourceKeyMatches(nameNode.key, name) || nameNode.languages.empty()) continue;
      for (const PeResourceData& data : nameNode.languages) {
        // Language 0, the neutral one, is preferred; without it the first language in file order
        // is returned.
        if (data.language == 0) return data;
      }
      return nameNode.languages.front();
    }
  }
  return std::nullopt;
}

}  // namespace quarix
