#pragma once
// The engine's EBML reader and writer: nested elements of (ID, size, body)
// read from a byte stream in memory, and written with every body buffered
// until its element closes so that each size is known before it is written.
//
// Reads never throw. Every failure sets a sticky error (kEbmlEndOfStream or
// kEbmlMalformed) and the read returns 0, empty or -1 until the caller sets
// the error back to kEbmlOk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarix {

inline constexpr int32_t kEbmlOk = 0;
inline constexpr int32_t kEbmlEndOfStream = -2;
inline constexpr int32_t kEbmlMalformed = -3;

inline constexpr uint32_t kEbmlVoidId = 0xEC;
inline constexpr uint32_t kEbmlTransparentId = 0xBF;
inline constexpr size_t kEbmlMaxDepth = 16;
// Positions are 32-bit signed: no element may end beyond this.
inline constexpr int64_t kEbmlMaxPosition = INT32_MAX;

// A seekable input over bytes the caller keeps alive.
class EbmlInput {
public:
  EbmlInput(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
  int get();                                  // the next byte, or -1 at the end
  size_t read(uint8_t* out, size_t count);    // the number of bytes read
  size_t skip(size_t count);                  // the number of bytes skipped
  bool seek(int64_t position);                // clears the failure first
  int64_t tell() const { return failed_ ? -1 : static_cast<int64_t>(position_); }
  size_t remaining() const { return !failed_ && position_ < length_ ? length_ - position_ : 0; }
  size_t length() const { return length_; }

private:
  const uint8_t* bytes_;
  size_t length_;
  size_t position_ = 0;
  bool failed_ = false;
};

// A seekable output into memory; writing past the end extends it.
class EbmlOutput {
public:
  void write(const uint8_t* bytes, size_t count);
  void seek(size_t position) { position_ = position; }
  size_t tell() const { return position_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

struct EbmlElement {
  uint32_t id = 0;
  int64_t start = 0;
  int64_t size = 0;
  std::vector<uint8_t> body;
};

struct EbmlContext {
  EbmlInput* input = nullptr;
  EbmlOutput* output = nullptr;
  std::string docType = "quarix";
  uint32_t docTypeVersion = 0;
  int32_t depth = 0;
  std::array<EbmlElement, kEbmlMaxDepth> stack;
  int32_t error = kEbmlOk;
  // Masters begun beyond the stack's depth: the writer has failed, and their
  // ends must not close the elements below them.
  int32_t overflowedMasters = 0;
};

// Reading.
int ebml_read_byte(EbmlContext& context);
uint32_t ebml_read_id(EbmlContext& context);
uint64_t ebml_read_size(EbmlContext& context);
int ebml_read_element(EbmlContext& context, uint32_t& id, uint64_t& size);
void ebml_enter_element(EbmlContext& context, uint32_t id, uint64_t size);
bool ebml_element_done(EbmlContext& context);
uint64_t ebml_read_uint(EbmlContext& context, uint64_t size);
int64_t ebml_read_int(EbmlContext& context, uint64_t size);
std::string ebml_read_string(EbmlContext& context, uint64_t size);
void ebml_read_binary(EbmlContext& context, uint64_t size, uint8_t* out);
void ebml_skip(EbmlContext& context, uint64_t size);
void ebml_seek(EbmlContext& context, int64_t position);
int64_t ebml_tell(const EbmlContext& context);

// Writing.
void ebml_seek_output(EbmlContext& context, int64_t position);
void ebml_write_byte(EbmlContext& context, uint8_t byte);
void ebml_write_bytes(EbmlContext& context, uint64_t value, int count);
int ebml_write_id(EbmlContext& context, uint32_t id);
int ebml_write_size(EbmlContext& context, uint64_t size);
int ebml_write_uint(EbmlContext& context, uint64_t value);
int ebml_write_int(EbmlContext& context, int64_t value);
int ebml_write_float(EbmlContext& context, float value);
int ebml_write_binary(EbmlContext& context, const uint8_t* bytes, size_t length);
int ebml_write_string(EbmlContext& context, const std::string& text);
void ebml_begin_master(EbmlContext& context, uint32_t id);
void ebml_end_master(EbmlContext& context);

// Coding facts shared by the writer and the package's offset arithmetic.
// The byte length of the value as an EBML size; 0 when it cannot be written.
int ebmlSizeLength(uint64_t size);
// The byte length of the ID; 0 when the writer refuses it.
int ebmlIdLength(uint32_t id);

// Reads the children of the element just entered with one handler per
// child, which returns false for a child it leaves unread (it is skipped);
// false when a child's header cannot be read or its body runs past the input.
template <typename Handler>
bool ebmlReadChildren(EbmlContext& context, Handler handle) {
  while (!ebml_element_done(context)) {
    uint32_t id = 0;
    uint64_t size = 0;
    if (ebml_read_element(context, id, size) != 0) return false;
    if (!handle(id, size)) ebml_skip(context, size);
    if (context.error != kEbmlOk) return false;
  }
  return true;
}

}  // namespace quarix
