/*
 * Reads and writes EBML, the nested ID-size-data format beneath Matroska and WebM. A reader calls
 * ebml_read_element for the next header, then either reads the value or enters the element, and
 * asks ebml_element_done whether the innermost one has ended. A writer brackets children with
 * ebml_begin_master and ebml_end_master; their bytes gather in memory until the size is known.
 * Both directions share the context's element stack and its error, which keeps the first failure
 * and turns later reads into no-ops.
 */
#include "assets/ebml.h"

#include <cstring>

namespace quarix {
namespace {

// The bounds include the marker bits that give an ID its length, so IDs are compared just as they
// are stored: 0x4286 is a two-byte ID, while 0x100 lies between the ranges and is refused.
struct IdRange {
  uint32_t first;
  uint32_t last;
  int length;
};

// The IDs the writer accepts: the all-zero value of each length is refused.
constexpr IdRange kIdRanges[] = {
    {0x81, 0xFF, 1},
    {0x4001, 0x7FFF, 2},
    {0x200001, 0x3FFFFF, 3},
    {0x10000001, 0x1FFFFFFF, 4},
};

// Eight size bytes leave 56 bits for the value, and the pattern with all of them set means
// "unknown size", so the largest usable value is 2^56 - 2.
constexpr uint64_t kLargestWritableSize = (uint64_t{1} << 56) - 2;

bool failed(const EbmlContext& context) { return context.error != kEbmlOk; }

void fail(EbmlContext& context, int32_t error) {
  if (context.error == kEbmlOk) context.error = error;
}

EbmlElement* innermost(EbmlContext& context) {
  return context.depth > 0 ? &context.stack[static_cast<size_t>(context.depth - 1)] : nullptr;
}

// The bytes are read whole or not at all; the end of the stream is -2.
bool readExactly(EbmlContext& context, uint8_t* out, uint64_t count) {
  // Compared as 64 bits before the count is narrowed to size_t, so a huge count cannot pass as a
  // small one.
  if (context.input == nullptr || count > context.input->remaining()) {
    fail(context, kEbmlEndOfStream);
    return false;
  }
  context.input->read(out, static_cast<size_t>(count));
  return true;
}

// An element must end inside the stream and below the 32-bit position limit.
bool elementFits(const EbmlContext& context, uint64_t size) {
  int64_t position = context.input->tell();
  // With the size limited to what remains, the sum below cannot wrap.
  if (position < 0 || size > context.input->remaining()) return false;
  return static_cast<uint64_t>(position) + size <= static_cast<uint64_t>(kEbmlMaxPosition);
}

// Skips Void elements and empty transparent ones that stand next inside the
// innermost element, so that trailing padding does not look like a child.
void skipTrailingPadding(EbmlContext& context, const EbmlElement& element) {
  EbmlInput& input = *context.input;
  while (input.tell() >= 0 && input.tell() < element.start + element.size) {
    int64_t mark = input.tell();
    // Looks at one byte and steps back, so an ordinary child is left unread for the next
    // ebml_read_element.
    int first = input.get();
    input.seek(mark);
    if (first != static_cast<int>(kEbmlVoidId) && first != static_cast<int>(kEbmlTransparentId)) return;
    // A header that only resembles padding may set an error while it is being tried. The old state
    // is put back and the position restored, so the next real read meets the problem itself.
    int32_t saved = context.error;
    uint32_t id = ebml_read_id(context);
    uint64_t size = ebml_read_size(context);
    // A transparent element with content is not padding, since it may hold children the caller
    // still has to see.
    bool padding = !failed(context) && (id == kEbmlVoidId || size == 0) && elementFits(context, size);
    context.error = saved;
    if (!padding) {
      input.seek(mark);
      return;
    }
    input.skip(static_cast<size_t>(size));
  }
}

// Adds the bytes to the innermost open element, or sends them to the output when none is open.
// Every write passes through here, which is how a child's bytes end up in its parent's body and
// size.
void writeRaw(EbmlContext& context, const uint8_t* bytes, size_t count) {
  EbmlElement* element = innermost(context);
  if (element != nullptr) {
    element->body.insert(element->body.end(), bytes, bytes + count);
    element->size += static_cast<int64_t>(count);
    return;
  }
  if (context.output != nullptr) context.output->write(bytes, count);
}

// The fewest bytes that hold the value: 0 for 0, 1 for 255, 2 for 256.
int unsignedLength(uint64_t value) {
  int length = 0;
  while (value != 0) {
    ++length;
    value >>= 8;
  }
  return length;
}

// The fewest bytes whose two's complement range holds the value: 127 and -128 need one, 128 needs
// two, because a single byte 0x80 would read back as -128.
int signedLength(int64_t value) {
  if (value == 0) return 0;
  // Eight is left out of the loop because its bound, 1 << 63, does not fit in int64_t.
  for (int length = 1; length < 8; ++length) {
    int64_t low = -(int64_t{1} << (8 * length - 1));
    int64_t high = (int64_t{1} << (8 * length - 1)) - 1;
    if (value >= low && value <= high) return length;
  }
  return 8;
}

}  // namespace

int EbmlInput::get() {
  if (failed_ || position_ >= length_) return -1;
  return bytes_[position_++];
}

// Copies as much as is left and returns that amount, so a short result is not an error here;
// callers that need all the bytes compare with remaining() first.
size_t EbmlInput::read(uint8_t* out, size_t count) {
  if (failed_) return 0;
  size_t available = remaining() < count ? remaining() : count;
  if (available != 0) std::memcpy(out, bytes_ + position_, available);
  position_ += available;
  return available;
}

size_t EbmlInput::skip(size_t count) {
  size_t available = remaining() < count ? remaining() : count;
  position_ += available;
  return available;
}

// The position just past the last byte is valid. A position outside the data leaves position_
// alone but makes get and read fail until a later seek succeeds.
bool EbmlInput::seek(int64_t position) {
  failed_ = false;
  if (position < 0 || static_cast<uint64_t>(position) > length_) {
    failed_ = true;
    return false;
  }
  position_ = static_cast<size_t>(position);
  return true;
}

void EbmlOutput::write(const uint8_t* bytes, size_t count) {
  // After a seek back, bytes already written are replaced in place; the buffer grows only when the
  // write runs past its end.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  if (count != 0) std::memcpy(bytes_.data() + position_, bytes, count);
  position_ += count;
}

int ebml_read_byte(EbmlContext& context) {
  if (failed(context) || context.input == nullptr) return -1;
  int byte = context.input->get();
  if (byte < 0) fail(context, kEbmlEndOfStream);
  return byte;
}

// The leading bits of the first byte give the length, and they stay in the result: 0x42 0x86 is
// two bytes long and yields 0x4286. Running out before the first byte is kEbmlEndOfStream, but
// running out inside the ID is kEbmlMalformed.
uint32_t ebml_read_id(EbmlContext& context) {
  if (failed(context)) return 0;
  int first = ebml_read_byte(context);
  if (first < 0) return 0;
  // None of the top four bits is set, so the ID would be longer than the four bytes supported.
  if (first < 0x10) {
    fail(context, kEbmlMalformed);
    return 0;
  }
  int length = first >= 0x80 ? 1 : first >= 0x40 ? 2 : first >= 0x20 ? 3 : 4;
  uint32_t id = static_cast<uint32_t>(first);
  for (int index = 1; index < length; ++index) {
    int next = context.input->get();
    if (next < 0) {
      fail(context, kEbmlMalformed);
      return 0;
    }
    id = (id << 8) | static_cast<uint32_t>(next);
  }
  return id;
}

// Unlike an ID, a size loses its marker bit: 0x40 0x02 has length 2, the mask 0xFF >> 2 clears the
// 0x40, and the result is 2.
uint64_t ebml_read_size(EbmlContext& context) {
  if (failed(context)) return 0;
  int first = context.input == nullptr ? -1 : context.input->get();
  // A zero byte has no marker bit, and the loop below needs a set bit to stop. A missing byte is
  // malformed here because a size must follow its ID.
  if (first <= 0) {
    fail(context, kEbmlMalformed);
    return 0;
  }
  int length = 1;
  while ((first & (0x80 >> (length - 1))) == 0) ++length;
  uint64_t value = static_cast<uint64_t>(first) & ((0xFFu >> length));
  for (int index = 1; index < length; ++index) {
    int next = context.input->get();
    if (next < 0) {
      fail(context, kEbmlMalformed);
      return 0;
    }
    value = (value << 8) | static_cast<uint64_t>(next);
  }
  // Each byte contributes seven value bits, so a lone 0xFF gives 127, equal to (1 << 7) - 1.
  uint64_t allOnes = (uint64_t{1} << (7 * length)) - 1;
  if (value == allOnes) {
    fail(context, kEbmlMalformed);  // the unknown size: we only read sized elements
    return 0;
  }
  return value;
}

// Returns 0 with the position at the first content byte of an element the caller should handle.
// Void elements are skipped and transparent ones opened silently, so their children appear to
// belong to the enclosing element.
int ebml_read_element(EbmlContext& context, uint32_t& id, uint64_t& size) {
  for (;;) {
    // No check is needed between the two reads, since the size read does nothing once the ID has
    // failed.
    id = ebml_read_id(context);
    size = ebml_read_size(context);
    if (failed(context)) return -1;
    if (!elementFits(context, size)) {
      fail(context, kEbmlMalformed);
      return -1;
    }
    if (id == kEbmlVoidId) {
      ebml_skip(context, size);
      continue;
    }
    if (id == kEbmlTransparentId) {
      // The next turn reads the first child; ebml_element_done later takes the transparent element
      // off the stack.
      if (size != 0) ebml_enter_element(context, id, size);
      if (failed(context)) return -1;
      continue;
    }
    return 0;
  }
}

// Call it directly after the header was read, because the current position is recorded as the
// start of the content and the end is worked out from it.
void ebml_enter_element(EbmlContext& context, uint32_t id, uint64_t size) {
  if (failed(context)) return;
  if (static_cast<size_t>(context.depth) >= kEbmlMaxDepth) {
    fail(context, kEbmlMalformed);
    return;
  }
  EbmlElement& element = context.stack[static_cast<size_t>(context.depth++)];
  element.id = id;
  element.start = ebml_tell(context);
  element.size = static_cast<int64_t>(size);
  element.body.clear();
}

// Closes at most one element the caller knows about, so it must be called again for the parent.
// Transparent elements that end at the same place are closed along the way: when one ends together
// with its parent, a single call pops both and returns true.
bool ebml_element_done(EbmlContext& context) {
  if (context.depth == 0 || context.input == nullptr) return false;
  // Done before the position is taken; otherwise Void bytes at the end would make a finished
  // element look as if it had another child.
  if (!failed(context)) skipTrailingPadding(context, *innermost(context));
  int64_t position = ebml_tell(context);
  while (context.depth > 0) {
    EbmlElement& element = *innermost(context);
    if (position >= 0 && position < element.start + element.size) return false;
    --context.depth;
    if (element.id != kEbmlTransparentId) return true;
  }
  return false;
}

// Big-endian, with a size of 0 meaning the value 0: the bytes 01 02 give 258.
uint64_t ebml_read_uint(EbmlContext& context, uint64_t size) {
  if (failed(context)) return 0;
  if (size > 8) {
    fail(context, kEbmlMalformed);
    return 0;
  }
  uint8_t bytes[8];
  if (!readExactly(context, bytes, size)) return 0;
  uint64_t value = 0;
  for (uint64_t index = 0; index < size; ++index) value = (value << 8) | bytes[index];
  return value;
}

int64_t ebml_read_int(EbmlContext& context, uint64_t size) {
  uint64_t value = ebml_read_uint(context, size);
  // Eight bytes already fill the result, and a size of 0 would make the shift below negative.
  if (failed(context) || size == 0 || size == 8) return static_cast<int64_t>(value);
  uint64_t signBit = uint64_t{1} << (8 * size - 1);
  // Copies the sign into the upper bytes: for the single byte 0xFE the sign bit is 0x80,
  // everything above 0xFF is set, and the result is -2.
  if (value & signBit) value |= ~((signBit << 1) - 1);
  return static_cast<int64_t>(value);
}

std::string ebml_read_string(EbmlContext& context, uint64_t size) {
  if (failed(context)) return {};
  // The size comes from the document: nothing is allocated for bytes it
  // does not hold.
  if (context.input == nullptr || size > context.input->remaining()) {
    fail(context, kEbmlEndOfStream);
    return {};
  }
  std::string text(static_cast<size_t>(size), ' ');
  context.input->read(reinterpret_cast<uint8_t*>(text.data()), text.size());
  return text;
}

// `out` must have room for `size` bytes; on failure nothing is written to it.
void ebml_read_binary(EbmlContext& context, uint64_t size, uint8_t* out) {
  if (failed(context)) return;
  readExactly(context, out, size);
}

void ebml_skip(EbmlContext& context, uint64_t size) {
  if (failed(context)) return;
  if (context.input == nullptr || size > context.input->remaining()) {
    // The input is still moved to its end before the error is recorded.
    if (context.input != nullptr) context.input->skip(context.input->remaining());
    fail(context, kEbmlEndOfStream);
    return;
  }
  context.input->skip(static_cast<size_t>(size));
}

// Neither sets nor clears the context's error: a position outside the data shows up only when the
// next read fails.
void ebml_seek(EbmlContext& context, int64_t position) {
  if (context.input != nullptr) context.input->seek(position);
}

int64_t ebml_tell(const EbmlContext& context) { return context.input == nullptr ? -1 : context.input->tell(); }

// Moves only the output itself. While an element is open, writes go to its body and are not
// affected.
void ebml_seek_output(EbmlContext& context, int64_t position) {
  if (context.output != nullptr && position >= 0) context.output->seek(static_cast<size_t>(position));
}

void ebml_write_byte(EbmlContext& context, uint8_t byte) { writeRaw(context, &byte, 1); }

// Writes the low `count` bytes of the value, highest first; a count of 0 writes nothing.
void ebml_write_bytes(EbmlContext& context, uint64_t value, int count) {
  for (int index = count - 1; index >= 0; --index) ebml_write_byte(context, static_cast<uint8_t>(value >> (8 * index)));
}

int ebmlIdLength(uint32_t id) {
  for (const IdRange& range : kIdRanges) {
    if (id >= range.first && id <= range.last) return range.length;
  }
  return 0;
}

// Returns the shortest length whose all-ones pattern is still above the size: 126 fits in one
// byte, but 127 would read as "unknown" and takes two. A result of 0 means the size cannot be
// written.
int ebmlSizeLength(uint64_t size) {
  if (size > kLargestWritableSize) return 0;
  int length = 1;
  while (size >= (uint64_t{1} << (7 * length)) - 1) ++length;
  return length;
}

int ebml_write_id(EbmlContext& context, uint32_t id) {
  int length = ebmlIdLength(id);
  if (length == 0) {
    fail(context, kEbmlMalformed);
    return -1;
  }
  ebml_write_bytes(context, id, length);
  return 0;
}

int ebml_write_size(EbmlContext& context, uint64_t size) {
  int length = ebmlSizeLength(size);
  if (length == 0) {
    fail(context, kEbmlMalformed);
    return -1;
  }
  // The marker bit goes just above the value bits: 5 becomes 0x85, and 127 in two bytes becomes
  // 0x407F.
  ebml_write_bytes(context, size | (uint64_t{1} << (7 * length)), length);
  return 0;
}

// Like the other typed writers, it emits only size and data, so the ID must have been written just
// before. The value 300 becomes 0x82 0x01 0x2C, and 0 becomes a size of 0 without data.
int ebml_write_uint(EbmlContext& context, uint64_t value) {
  int length = unsignedLength(value);
  if (ebml_write_size(context, static_cast<uint64_t>(length)) != 0) return -1;
  ebml_write_bytes(context, value, length);
  return 0;
}

int ebml_write_int(EbmlContext& context, int64_t value) {
  int length = signedLength(value);
  if (ebml_write_size(context, static_cast<uint64_t>(length)) != 0) return -1;
  // Cutting off the upper bytes loses nothing, as ebml_read_int restores them from the sign bit:
  // -2 is stored as the single byte 0xFE.
  ebml_write_bytes(context, static_cast<uint64_t>(value), length);
  return 0;
}

int ebml_write_float(EbmlContext& context, float value) {
  uint32_t bits = 0;
  // Copies the bit pattern unchanged, so the shifts in ebml_write_bytes can put it in big-endian
  // order.
  std::memcpy(&bits, &value, sizeof bits);
  if (ebml_write_size(context, 4) != 0) return -1;
  ebml_write_bytes(context, bits, 4);
  return 0;
}

int ebml_write_binary(EbmlContext& context, const uint8_t* bytes, size_t length) {
  if (ebml_write_size(context, length) != 0) return -1;
  writeRaw(context, bytes, length);
  return 0;
}

int ebml_write_string(EbmlContext& context, const std::string& text) {
  return ebml_write_binary(context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ebml_begin_master(EbmlContext& context, uint32_t id) {
  if (static_cast<size_t>(context.depth) >= kEbmlMaxDepth) {
    // Counts the refused begin so that its matching end does not close an outer element: after two
    // refused begins, the next two ends only count down.
    ++context.overflowedMasters;
    fail(context, kEbmlMalformed);
    return;
  }
  EbmlElement& element = context.stack[static_cast<size_t>(context.depth++)];
  element.id = id;
  element.start = context.output != nullptr ? static_cast<int64_t>(context.output->tell()) : 0;
  element.size = 0;
  element.body.clear();
}

void ebml_end_master(EbmlContext& context) {
  if (context.overflowedMasters > 0) {
    --context.overflowedMasters;
    return;
  }
  if (context.depth == 0) return;
  // The element leaves the stack before its header is written, so that ID, size and body land in
  // the parent, or in the output when it was the outermost one.
  EbmlElement& element = context.stack[static_cast<size_t>(--context.depth)];
  std::vector<uint8_t> body = std::move(element.body);
  element.body.clear();
  // An element whose ID cannot be written is dropped with its body; the
  // error tells the writer that the document is incomplete.
  if (ebml_write_id(context, element.id) != 0) return;
  if (ebml_write_size(context, body.size()) != 0) return;
  writeRaw(context, body.data(), body.size());
}

}  // namespace quarix
