/*
 * Walks the package bytes once at the top level to find the four bodies, then reads each body in
 * turn. Faults are collected as text instead of stopping the test, so one run can report several.
 * The manifest has to be read before the data block, because its entries say which payloads to
 * expect and in what order. Results build up in result_, so a checker is meant for a single
 * check() call.
 */
#pragma once
// An independent reading of package bytes for the tests: its own element
// decoder (none of the engine's EBML code), checking what every package
// the writer makes must satisfy: the four top-level elements in order,
// IDs with their marker bits, sizes in their shortest form, entries in
// UTF-16 key order, offsets that land on each payload element in turn,
// and compression only where it saved at least two bytes.

#include <bzlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quarix::test {

// One manifest entry, joined later by its payload. The has flags tell an absent size or offset
// from one stored as 0.
struct CheckedEntry {
  std::string name;
  bool hasSize = false;
  int64_t size = 0;
  bool hasOffset = false;
  int64_t offset = 0;
  bool compressed = false;
  bool onDemand = false;
  bool alwaysOnDemand = false;
  std::string thumbnail;
  std::vector<std::string> keywords;
  std::string payload;  // as stored
  std::string bytes;    // after decompression
};

struct CheckedPackage {
  std::vector<std::string> problems;
  std::string docType;
  std::vector<std::string> sources;
  std::vector<CheckedEntry> entries;
};

class PackageChecker {
public:
  explicit PackageChecker(const std::string& bytes) : bytes_(bytes) {}

  CheckedPackage check() {
    size_t position = 0;
    const uint32_t order[] = {0x1A45DFA3, 0x11A2CF79, 0x1911CED7, 0x155C03FA};
    size_t bodies[4] = {0, 0, 0, 0};
    size_t ends[4] = {0, 0, 0, 0};
    for (int index = 0; index < 4; ++index) {
      uint32_t id = 0;
      uint64_t size = 0;
      // Without a readable header the start of the next element is unknown, so the check ends with
      // the problems found so far.
      if (!header(position, id, size)) return result_;
      // A wrong ID is only noted; the body is still read by its place in the order.
      if (id != order[index]) problem("top-level element " + std::to_string(index) + " has the wrong ID");
      bodies[index] = position;
      ends[index] = position + size;
      position = ends[index];
    }
    if (position != bytes_.size()) problem("bytes after the data block");
    readHeader(bodies[0], ends[0]);
    readSources(bodies[1], ends[1]);
    readManifest(bodies[2], ends[2]);
    readData(bodies[3], ends[3]);
    return result_;
  }

private:
  void problem(const std::string& text) { result_.problems.push_back(text); }

  // The position of the first set bit gives the ID's length in bytes: 0x83 is one, 0x42 two, 0x32
  // three and 0x1A four. A first byte below 0x10 gives 0, which is refused.
  static int idLength(uint8_t first) {
    for (int length = 1; length <= 4; ++length) {
      if (first & (0x80 >> (length - 1))) return length;
    }
    return 0;
  }

  // Reads an ID and a size and leaves position at the first byte of the body. On false the problem
  // is already recorded, so callers can simply stop.
  bool header(size_t& position, uint32_t& id, uint64_t& size) {
    if (position >= bytes_.size()) return problem("header past the end"), false;
    int length = idLength(static_cast<uint8_t>(bytes_[position]));
    if (length == 0 || position + static_cast<size_t>(length) > bytes_.size()) return problem("bad ID"), false;
    id = 0;
    // The marker bits stay in the ID, which is why the constants compared against include them.
    for (int index = 0; index < length; ++index) id = (id << 8) | static_cast<uint8_t>(bytes_[position++]);
    // This may be one past the last byte, where std::string yields a zero; that has no marker bit
    // and ends as a bad size.
    uint8_t first = static_cast<uint8_t>(bytes_[position]);
    int sizeLength = 1;
    while (sizeLength <= 8 && !(first & (0x80 >> (sizeLength - 1)))) ++sizeLength;
    if (sizeLength > 8 || position + static_cast<size_t>(sizeLength) > bytes_.size()) return problem("bad size"), false;
    // Unlike the ID, the size drops its marker: 0x40 0x7F has length 2 and value 127.
    size = first & (0xFF >> sizeLength);
    for (int index = 1; index < sizeLength; ++index) size = (size << 8) | static_cast<uint8_t>(bytes_[position + static_cast<size_t>(index)]);
    position += static_cast<size_t>(sizeLength);
    // Each size byte carries 7 bits and the all-ones pattern is reserved. One byte therefore
    // reaches 126, and 127 already needs two.
    int shortest = 1;
    while (size >= (uint64_t{1} << (7 * shortest)) - 1) ++shortest;
    if (shortest != sizeLength) problem("size " + std::to_string(size) + " not in its shortest form");
    if (position + size > bytes_.size()) return problem("element past the end"), false;
    return true;
  }

  template <typename Child>
  void children(size_t position, size_t end, Child child) {
    // The callback also gets the body's absolute start, so that nested elements can be walked in
    // the same bytes. A bad header ends the walk.
    while (position < end) {
      uint32_t id = 0;
      uint64_t size = 0;
      if (!header(position, id, size)) return;
      child(id, bytes_.substr(position, size), position);
      position += size;
    }
  }

  static uint64_t unsignedValue(const std::string& body) {
    uint64_t value = 0;
    for (char c : body) value = (value << 8) | static_cast<uint8_t>(c);
    return value;
  }

  static int64_t signedValue(const std::string& body) {
    if (body.empty()) return 0;
    uint64_t value = unsignedValue(body);
    // Fills the bytes above the value with ones when its top bit is set, so a single 0xFF becomes
    // -1. Eight-byte values are left out because a shift by 64 is undefined.
    if (body.size() < 8 && (static_cast<uint8_t>(body[0]) & 0x80)) value |= ~uint64_t{0} << (8 * body.size());
    return static_cast<int64_t>(value);
  }

  void readHeader(size_t position, size_t end) {
    children(position, end, [&](uint32_t id, const std::string& body, size_t) {
      if (id == 0x4282) result_.docType = body;
    });
  }

  void readSources(size_t position, size_t end) {
    children(position, end, [&](uint32_t id, const std::string& body, size_t) {
      if (id != 0x328E8B) problem("unknown source child");
      result_.sources.push_back(body);
    });
  }

  void readManifest(size_t position, size_t end) {
    children(position, end, [&](uint32_t id, const std::string& entryBody, size_t bodyStart) {
      if (id != 0x7D16) return problem("manifest child is not an entry");
      CheckedEntry entry;
      children(bodyStart, bodyStart + entryBody.size(), [&](uint32_t child, const std::string& body, size_t childStart) {
        switch (child) {
          case 0x83: entry.name = body; break;
          case 0xBA: entry.onDemand = unsignedValue(body) != 0; break;
          case 0xBB: entry.alwaysOnDemand = unsignedValue(body) != 0; break;
          case 0xF0: entry.hasSize = true; entry.size = signedValue(body); break;
          // F1 and B9 are accepted without being kept, whereas an ID not listed here is a problem.
          case 0xF1: break;
          case 0xF2: entry.hasOffset = true; entry.offset = signedValue(body); break;
          case 0xB8: entry.compressed = unsignedValue(body) != 0; break;
          case 0xB9: break;
          case 0x6305: entry.thumbnail = body; break;
          case 0x7D10:
            children(childStart, childStart + body.size(), [&](uint32_t keywordId, const std::string& keyword, size_t) {
              if (keywordId == 0x84) entry.keywords.push_back(keyword);
            });
            break;
          default: problem("unknown entry child"); break;
        }
      });
      // Greater or equal, so a duplicate name is reported as well as a wrong order.
      if (!result_.entries.empty() && utf16Key(result_.entries.back().name) >= utf16Key(entry.name))
        problem("entries out of key order at " + entry.name);
      if (entry.hasSize != entry.hasOffset) problem("size and offset must come together: " + entry.name);
      result_.entries.push_back(entry);
    });
  }

  // Comparing UTF-8 bytes would give another order: U+10000 sorts after U+FF5E there, but before
  // it in UTF-16, where it starts with 0xD800.
  static std::u16string utf16Key(const std::string& utf8) {
    std::u16string key;
    for (size_t index = 0; index < utf8.size();) {
      uint32_t code = static_cast<uint8_t>(utf8[index]);
      int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
      code &= extra == 0 ? 0x7F : (0x3F >> extra);
      for (int more = 1; more <= extra && index + static_cast<size_t>(more) < utf8.size(); ++more)
        code = (code << 6) | (static_cast<uint8_t>(utf8[index + static_cast<size_t>(more)]) & 0x3F);
      index += static_cast<size_t>(extra) + 1;
      if (code >= 0x10000) {
        // Splits into a surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
        code -= 0x10000;
        key += static_cast<char16_t>(0xD800 + (code >> 10));
        key += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      } else {
        key += static_cast<char16_t>(code);
      }
    }
    return key;
  }

  // Follows the entries in manifest order, with next as the offset from the block's start where
  // the coming payload element must begin. Entries without an offset have no payload and are
  // passed over.
  void readData(size_t position, size_t end) {
    const size_t dataStart = position;
    size_t next = 0;
    for (CheckedEntry& entry : result_.entries) {
      if (!entry.hasOffset) continue;
      if (entry.offset < 0 || dataStart + static_cast<size_t>(entry.offset) != dataStart + next) {
        problem("offset of " + entry.name + " is not the next payload element");
      }
      size_t at = dataStart + next;
      uint32_t id = 0;
      uint64_t size = 0;
      // Without this element the following ones cannot be located either, so reading stops.
      if (at >= end || !header(at, id, size) || id != 0x612D) {
        problem("no payload element for " + entry.name);
        return;
      }
      size_t inner = at;
      uint32_t payloadId = 0;
      uint64_t payloadSize = 0;
      if (!header(inner, payloadId, payloadSize) || payloadId != 0x546C) return problem("no payload in " + entry.name);
      entry.payload = bytes_.substr(inner, payloadSize);
      // The header call moved at to the body, so this is the element's end. With a 2-byte ID, a
      // 1-byte size and a 10-byte body, the next offset is 13.
      next = at + size - dataStart;
      entry.bytes = entry.payload;
      if (entry.compressed) {
        // For a size of 100, a payload of 98 bytes passes and one of 99 is reported.
        if (entry.payload.size() + 2 > static_cast<size_t>(entry.size)) problem("compression of " + entry.name + " saved under 2 bytes");
        // The spare byte lets a stream one byte too long still decode, so that it shows up as a
        // size mismatch below.
        std::string out(static_cast<size_t>(entry.size) + 1, '\0');
        unsigned length = static_cast<unsigned>(out.size());
        if (BZ2_bzBuffToBuffDecompress(out.data(), &length, entry.payload.data(), static_cast<unsigned>(entry.payload.size()), 0, 0) != BZ_OK)
          problem("payload of " + entry.name + " is not bzip2");
        out.resize(length);
        entry.bytes = out;
      }
      if (static_cast<int64_t>(entry.bytes.size()) != entry.size) problem("size of " + entry.name + " does not match its bytes");
    }
    // Catches bytes in the block that no entry points to.
    if (dataStart + next != end) problem("data block holds more than the payloads");
  }

  std::string bytes_;
  CheckedPackage result_;
};

}  // namespace quarix::test
