/*
 * Converts the URL map to the bytes of the index and back. The encoder appends each field to one
 * growing buffer; the decoder walks the bytes with an IndexReader, which checks the remaining
 * length before every field. One entry with URL "a" and path "b" takes 4 + 5 + 5 + 8 = 22 bytes.
 */
#include "assets/download_index.h"

#include <stdexcept>

#include "support/text_encoding.h"

namespace quarix {
namespace {

void appendWord(std::vector<uint8_t>& out, uint32_t value) {
  // Highest byte first: 258 becomes 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendText(std::vector<uint8_t>& out, const std::u16string& text) {
  std::string bytes = wideStringToUtf8(text);
  // The length counts UTF-8 bytes, not characters, so the text must be converted first.
  appendWord(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

class IndexReader {
public:
  IndexReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

  uint32_t word() {
    need(4);
    uint32_t value = 0;
    for (int index = 0; index < 4; ++index) value = (value << 8) | bytes_[position_++];
    return value;
  }
  std::u16string text() {
    uint32_t length = word();
    need(length);
    std::string bytes(reinterpret_cast<const char*>(bytes_ + position_), length);
    position_ += length;
    return utf8StringToWide(bytes);
  }

private:
  void need(size_t count) {
    // position_ moves only after this check has passed, so it never exceeds length_ and the
    // subtraction cannot wrap.
    if (count > length_ - position_) throw std::runtime_error("Read past EOF");
  }

  const uint8_t* bytes_;
  size_t length_;
  size_t position_ = 0;
};

}  // namespace

std::vector<uint8_t> encodeDownloadIndex(const std::map<std::u16string, std::u16string>& entries) {
  std::vector<uint8_t> out;
  appendWord(out, static_cast<uint32_t>(entries.size()));
  for (const auto& [url, path] : entries) {
    appendText(out, url);
    appendText(out, path);
    appendWord(out, 0);
    appendWord(out, 0);
  }
  return out;
}

void decodeDownloadIndex(const uint8_t* bytes, size_t length, DownloadIndexEntries& entries) {
  IndexReader reader(bytes, length);
  uint32_t count = reader.word();
  // The count comes from the file: the entries are read one by one rather
  // than reserved up front.
  for (uint32_t index = 0; index < count; ++index) {
    std::u16string url = reader.text();
    std::u16string path = reader.text();
    // The reserved words are dropped but must be present: a pair is stored only once its whole
    // record has been read.
    reader.word();
    reader.word();
    entries.emplace_back(std::move(url), std::move(path));
  }
}

}  // namespace quarix
