/*
 * Each builder returns a fresh byte vector, grown by two appenders: one for strings, one for
 * big-endian words. Both leave the length a multiple of four if it was one before, which the
 * layout relies on throughout. A bundle is a 16-byte header and then elements, each behind its own
 * size word; as the result is plain bytes again, a bundle can itself be an element of another.
 */
#pragma once
// Builds OSC packets for the tests: messages with int32, float32 and string
// arguments, and bundles of them, byte for byte as a tracker sends them.
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace quarix::testing {

using OscValue = std::variant<int32_t, float, std::string>;

inline void appendString(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  // The terminator goes in before the padding, so "abc" takes 4 bytes and "abcd" takes 8. The
  // padding counts the whole buffer, not the text, so the buffer must be aligned on entry.
  out.push_back(0);
  while (out.size() % 4 != 0) out.push_back(0);
}

inline void appendWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

inline std::vector<uint8_t> oscMessage(const std::string& address, const std::vector<OscValue>& values) {
  std::vector<uint8_t> out;
  appendString(out, address);
  std::string tags = ",";
  // The index follows the order of the types in OscValue; reordering them would silently change
  // the tags.
  for (const OscValue& value : values) tags += value.index() == 0 ? 'i' : value.index() == 1 ? 'f' : 's';
  appendString(out, tags);
  for (const OscValue& value : values) {
    if (const auto* integer = std::get_if<int32_t>(&value)) appendWord(out, static_cast<uint32_t>(*integer));
    if (const auto* real = std::get_if<float>(&value)) {
      uint32_t bits = 0;
      std::memcpy(&bits, real, sizeof(bits));
      appendWord(out, bits);
    }
    if (const auto* text = std::get_if<std::string>(&value)) appendString(out, *text);
  }
  return out;
}

inline std::vector<uint8_t> oscBundle(const std::vector<std::vector<uint8_t>>& elements) {
  std::vector<uint8_t> out;
  appendString(out, "#bundle");
  // The two words are the time tag 0,1, which OSC reads as "immediately".
  appendWord(out, 0);
  appendWord(out, 1);
  for (const auto& element : elements) {
    appendWord(out, static_cast<uint32_t>(element.size()));
    out.insert(out.end(), element.begin(), element.end());
  }
  return out;
}

// One 2Dcur frame: alive ids, a set per (id, x, y), and fseq.
struct Cursor {
  int32_t id;
  float x, y;
};
inline std::vector<uint8_t> tuioFrame(const std::vector<int32_t>& alive, const std::vector<Cursor>& sets, int32_t frame) {
  std::vector<std::vector<uint8_t>> elements;
  std::vector<OscValue> aliveValues{std::string("alive")};
  for (int32_t id : alive) aliveValues.emplace_back(id);
  elements.push_back(oscMessage("/tuio/2Dcur", aliveValues));
  for (const Cursor& c : sets) {
    // The three zeros fill the profile's velocity and acceleration fields.
    elements.push_back(oscMessage("/tuio/2Dcur", {std::string("set"), c.id, c.x, c.y, 0.0f, 0.0f, 0.0f}));
  }
  elements.push_back(oscMessage("/tuio/2Dcur", {std::string("fseq"), frame}));
  return oscBundle(elements);
}

}  // namespace quarix::testing
