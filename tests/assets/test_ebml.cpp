/*
 * Pins the byte coding of EBML elements, first as written, then as read, and last as a round trip.
 * Writing cases run a callback on a fresh context and compare the bytes it leaves; reading cases
 * lay a context over given bytes. Failures are recorded in the context and not thrown, and an
 * error stays until it is cleared, so table rows get a context of their own. A reader takes a
 * header first and then reads, skips or enters the body, with open masters kept on a stack of
 * limited depth.
 */
#include "assets/ebml.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace quarix {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes written(const std::function<void(EbmlContext&)>& write, int32_t* error = nullptr) {
  EbmlOutput output;
  EbmlContext context;
  context.output = &output;
  write(context);
  if (error != nullptr) *error = context.error;
  return output.bytes();
}

struct WriteCase {
  const char* reason;
  std::function<void(EbmlContext&)> write;
  Bytes expected;
  int32_t error;
};

// Integers take the shortest two's complement body that keeps the sign: 80 alone would read back
// as -128, so 128 becomes 00 80, and -129 becomes FF 7F.
TEST(EbmlWriter, CodesElementsAsTheirBytes) {
  // A size of n bytes carries 7n value bits below a marker bit, and all ones is reserved. So 126
  // is 0x80 | 126 = FE, while 127 would be FF and moves to 0x4000 | 127 = 40 7F. At eight bytes
  // there is no longer form to move to, which is why 2^56-1 fails. The refused IDs 0x80, 0x4000,
  // 0x200000 and 0x10000000 are a marker with no value bits set.
  const WriteCase cases[] = {
      {"size 126 fits one byte", [](EbmlContext& c) { ebml_write_size(c, 126); }, {0xFE}, kEbmlOk},
      {"size 127 needs two bytes (all ones is reserved)", [](EbmlContext& c) { ebml_write_size(c, 127); }, {0x40, 0x7F}, kEbmlOk},
      {"size 0", [](EbmlContext& c) { ebml_write_size(c, 0); }, {0x80}, kEbmlOk},
      {"size 16382 takes two bytes", [](EbmlContext& c) { ebml_write_size(c, 16382); }, {0x7F, 0xFE}, kEbmlOk},
      {"size 16383 takes three", [](EbmlContext& c) { ebml_write_size(c, 16383); }, {0x20, 0x3F, 0xFF}, kEbmlOk},
      {"size 2^56-1 cannot be written", [](EbmlContext& c) { ebml_write_size(c, (uint64_t{1} << 56) - 1); }, {}, kEbmlMalformed},
      {"ID 0xFF is accepted", [](EbmlContext& c) { ebml_write_id(c, 0xFF); }, {0xFF}, kEbmlOk},
      {"ID 0x80 is refused", [](EbmlContext& c) { ebml_write_id(c, 0x80); }, {}, kEbmlMalformed},
      {"ID 0x4000 is refused", [](EbmlContext& c) { ebml_write_id(c, 0x4000); }, {}, kEbmlMalformed},
      {"ID 0x200000 is refused", [](EbmlContext& c) { ebml_write_id(c, 0x200000); }, {}, kEbmlMalformed},
      {"ID 0x10000000 is refused", [](EbmlContext& c) { ebml_write_id(c, 0x10000000); }, {}, kEbmlMalformed},
      {"ID without a marker bit is refused", [](EbmlContext& c) { ebml_write_id(c, 0x0123); }, {}, kEbmlMalformed},
      {"four-byte ID", [](EbmlContext& c) { ebml_write_id(c, 0x1A45DFA3); }, {0x1A, 0x45, 0xDF, 0xA3}, kEbmlOk},
      {"uint 0 has an empty body", [](EbmlContext& c) { ebml_write_uint(c, 0); }, {0x80}, kEbmlOk},
      {"uint 256 takes two bytes", [](EbmlContext& c) { ebml_write_uint(c, 256); }, {0x82, 0x01, 0x00}, kEbmlOk},
      {"int -1 is one byte", [](EbmlContext& c) { ebml_write_int(c, -1); }, {0x81, 0xFF}, kEbmlOk},
      {"int 128 needs a sign byte", [](EbmlContext& c) { ebml_write_int(c, 128); }, {0x82, 0x00, 0x80}, kEbmlOk},
      {"int -128 is one byte", [](EbmlContext& c) { ebml_write_int(c, -128); }, {0x81, 0x80}, kEbmlOk},
      {"int -129 is two", [](EbmlContext& c) { ebml_write_int(c, -129); }, {0x82, 0xFF, 0x7F}, kEbmlOk},
      {"int 0 has an empty body", [](EbmlContext& c) { ebml_write_int(c, 0); }, {0x80}, kEbmlOk},
      {"float is an IEEE single", [](EbmlContext& c) { ebml_write_float(c, 1.0f); }, {0x84, 0x3F, 0x80, 0x00, 0x00}, kEbmlOk},
      {"string without terminator", [](EbmlContext& c) { ebml_write_string(c, "ab"); }, {0x82, 'a', 'b'}, kEbmlOk},
      {"master gets its exact size when closed",
       [](EbmlContext& c) {
         // The size precedes the body but is known only at the close: 83 81 78 is three bytes,
         // hence size 83.
         ebml_begin_master(c, 0x7D16);
         ebml_write_id(c, 0x83);
         ebml_write_string(c, "x");
         ebml_end_master(c);
       },
       {0x7D, 0x16, 0x83, 0x83, 0x81, 'x'},
       kEbmlOk},
      {"nested masters",
       [](EbmlContext& c) {
         ebml_begin_master(c, 0xA0);
         ebml_begin_master(c, 0xA1);
         ebml_write_id(c, 0x84);
         ebml_write_uint(c, 5);
         ebml_end_master(c);
         ebml_end_master(c);
       },
       {0xA0, 0x85, 0xA1, 0x83, 0x84, 0x81, 0x05},
       kEbmlOk},
  };
  for (const WriteCase& row : cases) {
    int32_t error = 0;
    EXPECT_EQ(written(row.write, &error), row.expected) << row.reason;
    EXPECT_EQ(error, row.error) << row.reason;
  }
}

TEST(EbmlWriter, SeventeenthMasterFailsWithoutUnbalancingTheStack) {
  int32_t error = 0;
  Bytes bytes = written(
      [](EbmlContext& c) {
        // The 17th begin fails but still has to be matched by an end. Sizes are filled in although
        // the error is set: the outermost master has a 30-byte body and is written A0 9E.
        for (int level = 0; level < 17; ++level) ebml_begin_master(c, 0xA0);
        for (int level = 0; level < 17; ++level) ebml_end_master(c);
        EXPECT_EQ(c.depth, 0);
      },
      &error);
  EXPECT_EQ(error, kEbmlMalformed);
  EXPECT_EQ(bytes.size(), 32u) << "the 16 masters that fit are written nested, 2 bytes each";
}

// Member order matters: input is built from data's buffer, so data must come first. The context
// points at this object's own input, and a copied Reader would still refer to the original.
struct Reader {
  explicit Reader(Bytes bytes) : data(std::move(bytes)), input(data.data(), data.size()) { context.input = &input; }
  Bytes data;
  EbmlInput input;
  EbmlContext context;
};

struct HeaderCase {
  const char* reason;
  Bytes bytes;
  uint32_t id;
  uint64_t size;
  int32_t error;
};

TEST(EbmlReader, ReadsElementHeaders) {
  // An ID keeps its marker bits and a size loses them, so 40 02 reads as 2. The stream ending
  // counts as an ordinary end when no ID byte has been read; once inside a header it is malformed.
  // The declared size is checked against the bytes left: 85 asks for five where two remain.
  const HeaderCase cases[] = {
      {"one-byte ID and size", {0x83, 0x81, 'x'}, 0x83, 1, kEbmlOk},
      {"four-byte ID keeps its marker bits", {0x1A, 0x45, 0xDF, 0xA3, 0x80}, 0x1A45DFA3, 0, kEbmlOk},
      {"two-byte size", {0x83, 0x40, 0x02, 'a', 'b'}, 0x83, 2, kEbmlOk},
      {"Void before the element is skipped", {0xEC, 0x82, 0, 0, 0x84, 0x80}, 0x84, 0, kEbmlOk},
      {"0xBF is entered: its child is returned", {0xBF, 0x82, 0x84, 0x80}, 0x84, 0, kEbmlOk},
      {"size byte 0xFF (unknown size) is malformed", {0x83, 0xFF}, 0, 0, kEbmlMalformed},
      {"a zero size byte is malformed", {0x83, 0x00}, 0, 0, kEbmlMalformed},
      {"an ID byte below 0x10 is malformed", {0x0F, 0x80}, 0, 0, kEbmlMalformed},
      {"a stream that ends inside the ID is malformed", {0x1A, 0x45}, 0, 0, kEbmlMalformed},
      {"a stream that ends before the ID is its end", {}, 0, 0, kEbmlEndOfStream},
      {"a truncated size is malformed", {0x83, 0x40}, 0, 0, kEbmlMalformed},
      {"a body larger than the stream is refused", {0x83, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, 0, 0,
       kEbmlMalformed},
      {"a body larger than what is left is refused", {0x83, 0x85, 'a', 'b'}, 0, 0, kEbmlMalformed},
  };
  for (const HeaderCase& row : cases) {
    Reader reader(row.bytes);
    uint32_t id = 0;
    uint64_t size = 0;
    int result = ebml_read_element(reader.context, id, size);
    EXPECT_EQ(reader.context.error, row.error) << row.reason;
    EXPECT_EQ(result, row.error == kEbmlOk ? 0 : -1) << row.reason;
    if (row.error != kEbmlOk) continue;
    EXPECT_EQ(id, row.id) << row.reason;
    EXPECT_EQ(size, row.size) << row.reason;
  }
}

struct ValueCase {
  const char* reason;
  Bytes body;
  uint64_t size;
  uint64_t unsignedValue;
  int64_t signedValue;
  int32_t error;
};

TEST(EbmlReader, ReadsIntegerBodies) {
  // The 55 in the first row shows up a stray read: it would give 85 instead of 0. Unlike a cut
  // header, a body cut short reports the end of the stream.
  const ValueCase cases[] = {
      {"0 bytes give 0 without reading", {0x55}, 0, 0, 0, kEbmlOk},
      {"one byte 0xFF: 255 unsigned, -1 signed", {0xFF}, 1, 255, -1, kEbmlOk},
      {"00 80 is 128 either way", {0x00, 0x80}, 2, 128, 128, kEbmlOk},
      {"FF 7F is -129 signed", {0xFF, 0x7F}, 2, 0xFF7F, -129, kEbmlOk},
      {"8 bytes", {0x80, 0, 0, 0, 0, 0, 0, 1}, 8, 0x8000000000000001ull, INT64_MIN + 1, kEbmlOk},
      {"9 bytes are malformed", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 0, 0, kEbmlMalformed},
      {"a body past the end is the end of the stream", {0x01}, 2, 0, 0, kEbmlEndOfStream},
  };
  for (const ValueCase& row : cases) {
    Reader unsignedReader(row.body);
    EXPECT_EQ(ebml_read_uint(unsignedReader.context, row.size), row.unsignedValue) << row.reason;
    EXPECT_EQ(unsignedReader.context.error, row.error) << row.reason;
    Reader signedReader(row.body);
    EXPECT_EQ(ebml_read_int(signedReader.context, row.size), row.signedValue) << row.reason;
  }
}

TEST(EbmlReader, ErrorIsStickyUntilCleared) {
  Reader reader({0x83, 0xFF, 0x84, 0x80});
  uint32_t id = 0;
  uint64_t size = 0;
  EXPECT_EQ(ebml_read_element(reader.context, id, size), -1);
  EXPECT_EQ(ebml_read_byte(reader.context), -1) << "every read fails while the error is set";
  EXPECT_EQ(ebml_read_string(reader.context, 1), "");
  reader.context.error = kEbmlOk;
  // Clearing the error says nothing about the position, so the test moves to offset 2, where the
  // intact element 84 80 starts.
  ebml_seek(reader.context, 2);
  EXPECT_EQ(ebml_read_element(reader.context, id, size), 0);
  EXPECT_EQ(id, 0x84u);
}

TEST(EbmlReader, StringLargerThanTheDocumentAllocatesNothing) {
  Reader reader({'a', 'b'});
  // The length has to be checked against the input before memory is reserved, since 2^55 bytes
  // could not be allocated.
  EXPECT_EQ(ebml_read_string(reader.context, uint64_t{1} << 55), "");
  EXPECT_EQ(reader.context.error, kEbmlEndOfStream);
}

// Walks a master element and gives the IDs of its children, as a caller does.
std::vector<uint32_t> childIds(Reader& reader) {
  std::vector<uint32_t> ids;
  uint32_t id = 0;
  uint64_t size = 0;
  if (ebml_read_element(reader.context, id, size) != 0) return ids;
  ebml_enter_element(reader.context, id, size);
  // No call leaves the master explicitly: ebml_element_done closes it on reaching its end, which
  // the depth of 0 after the walk confirms.
  while (!ebml_element_done(reader.context)) {
    if (ebml_read_element(reader.context, id, size) != 0) break;
    ids.push_back(id);
    // Reading a header stops at the body, so without this the body's bytes would be taken for the
    // next header.
    ebml_skip(reader.context, size);
  }
  return ids;
}

TEST(EbmlReader, VoidAndTransparentElementsAreInvisibleToTheWalk) {
  struct WalkCase {
    const char* reason;
    Bytes bytes;
    std::vector<uint32_t> children;
  };
  // The 99 80 behind some masters is bait: in the second row the trailing Void must be consumed
  // before the end is tested, or the next read would skip it and return 99.
  const WalkCase cases[] = {
      {"Void between two children", {0xA0, 0x87, 0x81, 0x80, 0xEC, 0x81, 0x00, 0x82, 0x80}, {0x81, 0x82}},
      {"Void after the last child", {0xA0, 0x85, 0x81, 0x80, 0xEC, 0x81, 0x00, 0x99, 0x80}, {0x81}},
      {"0xBF around children", {0xA0, 0x86, 0xBF, 0x84, 0x81, 0x80, 0x82, 0x80, 0x99, 0x80}, {0x81, 0x82}},
      {"0xBF then a sibling", {0xA0, 0x86, 0xBF, 0x82, 0x81, 0x80, 0x82, 0x80}, {0x81, 0x82}},
      {"an empty master", {0xA0, 0x80, 0x99, 0x80}, {}},
  };
  for (const WalkCase& row : cases) {
    Reader reader(row.bytes);
    EXPECT_EQ(childIds(reader), row.children) << row.reason;
    EXPECT_EQ(reader.context.depth, 0) << row.reason;
  }
}

TEST(EbmlReader, SeventeenthOpenElementIsMalformed) {
  Reader reader(Bytes(64, 0xBF));
  for (size_t level = 0; level < kEbmlMaxDepth; ++level) ebml_enter_element(reader.context, 0xA0, 1);
  EXPECT_EQ(reader.context.error, kEbmlOk);
  ebml_enter_element(reader.context, 0xA0, 1);
  EXPECT_EQ(reader.context.error, kEbmlMalformed);
  EXPECT_EQ(reader.context.depth, static_cast<int32_t>(kEbmlMaxDepth));
}

TEST(Ebml, WrittenDocumentReadsBack) {
  // Here -300 is stored as FE D4, and 200 exceeds 126, so the string's size takes two bytes, 40
  // C8. The master's body is 4 + 203 = 207 bytes, size 40 CF.
  Bytes document = written([](EbmlContext& c) {
    ebml_begin_master(c, 0x1911CED7);
    ebml_write_id(c, 0xF0);
    ebml_write_int(c, -300);
    ebml_write_id(c, 0x83);
    ebml_write_string(c, std::string(200, 'z'));
    ebml_end_master(c);
  });
  Reader reader(document);
  uint32_t id = 0;
  uint64_t size = 0;
  ASSERT_EQ(ebml_read_element(reader.context, id, size), 0);
  EXPECT_EQ(id, 0x1911CED7u);
  ebml_enter_element(reader.context, id, size);
  ASSERT_EQ(ebml_read_element(reader.context, id, size), 0);
  EXPECT_EQ(ebml_read_int(reader.context, size), -300);
  ASSERT_EQ(ebml_read_element(reader.context, id, size), 0);
  EXPECT_EQ(ebml_read_string(reader.context, size), std::string(200, 'z'));
  // This closes the master; the read that follows then meets the end of the stream before an ID,
  // which is not malformed.
  EXPECT_TRUE(ebml_element_done(reader.context));
  EXPECT_EQ(ebml_read_element(reader.context, id, size), -1);
  EXPECT_EQ(reader.context.error, kEbmlEndOfStream) << "a whole document ends with the end of the stream";
}

}  // namespace
}  // namespace quarix
