/*
 * Decodes an OSC packet into a flat list of messages. parseElement decides whether its bytes are a
 * bundle or a single message, and parseBundle calls it again for each element inside. All reading
 * goes through Reader, which checks lengths before it moves on. The first error ends the whole
 * parse with a reason.
 */
#include "window/touch/osc_packet.h"

#include <cstring>

namespace quarix {
namespace {

// Deeper nesting than any tracker sends; the limit keeps the recursion bounded.
constexpr int kMaxBundleDepth = 8;
// The length is given because a view made from the bare literal would stop at the zero byte, which
// belongs to the tag.
constexpr std::string_view kBundleTag{"#bundle\0", 8};
constexpr size_t kTimeTagSize = 8;

// A cursor over borrowed bytes. A read that returns false leaves the position where it was, and
// strings are views into the packet, not copies.
class Reader {
public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t remaining() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ == bytes_.size(); }

  // A string: its bytes up to the terminator, padded to a multiple of four.
  bool string(std::string_view& text) {
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + position_);
    // The search is bounded by the bytes left, so a string without a terminator fails instead of
    // running past the end.
    const void* terminator = std::memchr(start, 0, remaining());
    if (terminator == nullptr) return false;
    const size_t length = static_cast<size_t>(static_cast<const char*>(terminator) - start);
    // Room for the terminator is always included: 3 characters take 4 bytes, but 4 characters take
    // 8.
    const size_t padded = (length + 4) & ~size_t{3};
    if (padded > remaining()) return false;
    text = std::string_view(start, length);
    position_ += padded;
    return true;
  }
  bool int32(int32_t& value) {
    uint32_t bits = 0;
    if (!word(bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
  }
  bool real32(float& value) {
    uint32_t bits = 0;
    if (!word(bits)) return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
  }
  bool skip(size_t count) {
    if (count > remaining()) return false;
    position_ += count;
    return true;
  }
  // Has no length check of its own: the caller must ensure that count is at most remaining(), as
  // parseBundle does.
  std::span<const uint8_t> take(size_t count) {
    std::span<const uint8_t> part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }

private:
  bool word(uint32_t& bits) {
    if (remaining() < 4) return false;
    const uint8_t* p = bytes_.data() + position_;
    // OSC numbers are big-endian. Building the word by shifts gives the same value on any host:
    // the bytes 0, 0, 1, 2 make 258.
    bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    position_ += 4;
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// Returns false in every case, so a caller can write "return read || fail(...)" and set the reason
// only when the read failed.
bool fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

// Reads one argument's data as its tag directs. Only integers, floats and strings keep a value;
// other known types are stepped over so that the next argument starts at the right byte, and just
// their type is kept.
bool parseArgument(Reader& reader, char type, OscArgument& argument, std::string& error) {
  argument.type = type;
  switch (type) {
    case 'i':
      return reader.int32(argument.integer) || fail(error, "truncated int32 argument");
    case 'f':
      return reader.real32(argument.real) || fail(error, "truncated float32 argument");
    case 's':
    case 'S':
      argument.type = 's';
      return reader.string(argument.text) || fail(error, "unterminated string argument");
    case 'c':
    case 'r':
    case 'm':
      return reader.skip(4) || fail(error, "truncated 32-bit argument");
    case 'h':
    case 't':
    case 'd':
      return reader.skip(8) || fail(error, "truncated 64-bit argument");
    case 'b': {
      int32_t size = 0;
      if (!reader.int32(size) || size < 0) return fail(error, "bad blob size");
      // Blob data is padded to a multiple of four but the size does not count the padding: a size
      // of 5 skips 8 bytes, and 0 skips none.
      const size_t padded = (static_cast<size_t>(size) + 3) & ~size_t{3};
      return reader.skip(padded) || fail(error, "truncated blob");
    }
    case 'T':
    case 'F':
    case 'N':
    case 'I':
      // These types have no data bytes; the tag alone is the argument.
      return true;
    default:
      return fail(error, "unknown argument type");
  }
}

// Adds a message only once it has been read completely, so a bad argument leaves no partial
// message in the list.
bool parseMessage(Reader& reader, std::vector<OscMessage>& messages, std::string& error) {
  OscMessage message;
  if (!reader.string(message.address)) return fail(error, "unterminated address");
  if (message.address.empty() || message.address.front() != '/') return fail(error, "address without '/'");
  // Old senders may leave out the type tags: such a message has no arguments.
  if (reader.atEnd()) {
    messages.push_back(std::move(message));
    return true;
  }
  std::string_view tags;
  if (!reader.string(tags) || tags.empty() || tags.front() != ',') return fail(error, "bad type tag string");
  // One tag is the leading comma. A string of just the comma is valid and gives no arguments.
  message.arguments.reserve(tags.size() - 1);
  for (char type : tags.substr(1)) {
    OscArgument argument;
    if (!parseArgument(reader, type, argument, error)) return false;
    message.arguments.push_back(argument);
  }
  // The tags must account for all the bytes; anything left over means that tags and data disagree.
  if (!reader.atEnd()) return fail(error, "bytes after the last argument");
  messages.push_back(std::move(message));
  return true;
}

bool parseElement(std::span<const uint8_t> bytes, std::vector<OscMessage>& messages, std::string& error, int depth);

bool parseBundle(Reader& reader, std::vector<OscMessage>& messages, std::string& error, int depth) {
  // The outermost bundle has depth 0, so eight levels are accepted and a ninth is refused.
  if (depth >= kMaxBundleDepth) return fail(error, "bundles nested too deeply");
  // Skips 16 bytes; the time tag is not interpreted. A bundle that ends here is valid and adds no
  // messages.
  if (!reader.skip(kBundleTag.size() + kTimeTagSize)) return fail(error, "truncated bundle header");
  while (!reader.atEnd()) {
    int32_t size = 0;
    if (!reader.int32(size)) return fail(error, "truncated bundle element size");
    // The sign is tested before the cast, as a negative size would turn into a huge unsigned one.
    // The last test meets the precondition of take().
    if (size <= 0 || size % 4 != 0 || static_cast<size_t>(size) > reader.remaining()) {
      return fail(error, "bad bundle element size");
    }
    if (!parseElement(reader.take(static_cast<size_t>(size)), messages, error, depth + 1)) return false;
  }
  return true;
}

bool parseElement(std::span<const uint8_t> bytes, std::vector<OscMessage>& messages, std::string& error, int depth) {
  if (bytes.empty() || bytes.size() % 4 != 0) return fail(error, "packet size is not a multiple of four");
  Reader reader(bytes);
  // The length test comes first so that the comparison stays inside a short element such as a 4
  // byte message.
  const bool bundle = bytes.size() >= kBundleTag.size() &&
                      std::memcmp(bytes.data(), kBundleTag.data(), kBundleTag.size()) == 0;
  return bundle ? parseBundle(reader, messages, error, depth) : parseMessage(reader, messages, error);
}

}  // namespace

// Appends to messages without clearing it, and messages decoded before an error stay there. Their
// addresses and string arguments point into packet, so its bytes must outlive them. error is
// written only on failure.
bool parseOscPacket(std::span<const uint8_t> packet, std::vector<OscMessage>& messages, std::string& error) {
  return parseElement(packet, messages, error, 0);
}

}  // namespace quarix
