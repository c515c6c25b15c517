#pragma once
// The fields of the code cache's own entry formats (program entries, part
// manifests): little-endian numbers and length-prefixed texts, written by
// appending and read front to back. The files are outside input: every
// read fails once the bytes run out, and nothing read is trusted further.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarix {

inline void appendLittle(std::string& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

inline void appendText(std::string& out, std::string_view text, size_t lengthBytes) {
  appendLittle(out, text.size(), lengthBytes);
  out += text;
}

class EntryReader {
public:
  explicit EntryReader(std::string_view bytes) : rest_(bytes) {}

  std::optional<uint64_t> little(size_t bytes) {
    if (rest_.size() < bytes) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(rest_[i])) << (8 * i);
    rest_.remove_prefix(bytes);
    return value;
  }

  std::optional<std::string_view> bytes(uint64_t count) {
    if (rest_.size() < count) return std::nullopt;
    const std::string_view taken = rest_.substr(0, static_cast<size_t>(count));
    rest_.remove_prefix(static_cast<size_t>(count));
    return taken;
  }

  // A length of `lengthBytes` bytes, then that many bytes: at most `longest`.
  std::optional<std::string_view> text(size_t lengthBytes, uint64_t longest) {
    const auto length = little(lengthBytes);
    if (!length || *length > longest) return std::nullopt;
    return bytes(*length);
  }

  // A four-byte count of items that are each at least `smallest` bytes
  // long: a damaged count never makes the reader reserve more than the
  // bytes left could hold.
  std::optional<uint64_t> count(size_t smallest) {
    const auto value = little(4);
    if (!value || *value > rest_.size() / smallest) return std::nullopt;
    return value;
  }

  bool atEnd() const { return rest_.empty(); }
  size_t remaining() const { return rest_.size(); }

private:
  std::string_view rest_;
};

}  // namespace quarix
