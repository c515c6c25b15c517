/*
 * Turns drag data into script text in two stages. Offered type names are first mapped to a
 * DropType, from which the format names and the index of the source type are worked out; then
 * dropTextOf decodes the bytes of that type. File lists pass through pathsOfUriList, which cuts
 * them into lines, and localPathOfUri, which keeps local paths and undoes their percent escapes. A
 * bad line travels up as false, and the public functions then leave their output empty.
 */
#include "window/drop_data.h"

#include <strings.h>

#include "support/text_encoding.h"

namespace quarix {
namespace {

struct NamedType {
  const char* name;
  DropType type;
};

constexpr NamedType kTypes[] = {
    {"UTF8_STRING", DropType::UnicodeText},
    {"text/plain;charset=utf-8", DropType::UnicodeText},
    {"STRING", DropType::Text},
    {"text/uri-list", DropType::Files},
};

// The order in which the offered types give the drop text.
constexpr DropType kTextOrder[] = {DropType::UnicodeText, DropType::Text, DropType::Files};

// The sizes are compared first because strncasecmp alone would accept a mere prefix; the length
// also bounds the read, since a view need not end in NUL.
bool equalsNoCase(std::string_view a, const char* b) {
  const std::string_view other(b);
  return a.size() == other.size() && strncasecmp(a.data(), b, a.size()) == 0;
}

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replaces each %XX by its byte, so "a%20b" gives "a b"; other bytes, '+' included, pass
// unchanged. On false, `out` may hold the part decoded so far.
bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<uint8_t>(in[i]);
    if (c != '%') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // An escape needs three bytes counting the '%': a text ending in "%4" has two left and is
    // refused before anything past its end is read.
    if (in.size() - i < 3) return false;
    const int high = hexValue(static_cast<uint8_t>(in[i + 1])), low = hexValue(static_cast<uint8_t>(in[i + 2]));
    if (high < 0 || low < 0) return false;
    const int value = high * 16 + low;
    if (value == 0) return false;
    out.push_back(static_cast<char>(value));
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return true;
}

// The path of one URI; empty for a URI that names no local file.
bool localPathOfUri(std::string_view uri, std::string& path) {
  // True with an empty path means "skip this URI"; false is kept for a bad escape, which makes the
  // caller drop the whole list.
  path.clear();
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || strncasecmp(uri.data(), kScheme.data(), kScheme.size()) != 0) return true;
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return true;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equalsNoCase(host, "localhost")) return true;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with("/")) return true;
  return percentDecode(rest, path);
}

}  // namespace

DropType dropTypeOfName(std::string_view name) {
  for (const NamedType& entry : kTypes) {
    if (equalsNoCase(name, entry.name)) return entry.type;
  }
  return DropType::Other;
}

std::u16string dropFormatName(DropType type) {
  switch (type) {
    case DropType::UnicodeText: return u"Unicode Text";
    case DropType::Text: return u"Text";
    case DropType::Files: return u"Files";
    case DropType::Other: break;
  }
  return {};
}

std::vector<std::u16string> dropFormatNames(std::span<const DropType> offered) {
  std::vector<std::u16string> names;
  for (DropType type : offered) {
    std::u16string name = dropFormatName(type);
    if (name.empty()) continue;
    // Different offered names can share a kind, as "UTF8_STRING" and "text/plain;charset=utf-8"
    // do, so duplicates are dropped here.
    bool seen = false;
    for (const std::u16string& existing : names) seen = seen || existing == name;
    if (!seen) names.push_back(std::move(name));
  }
  return names;
}

int dropTextSource(std::span<const DropType> offered) {
  // Preference is the outer loop, so the source's order matters only within one kind: for {Files,
  // Text} the result is 1. It is an index into `offered`, not a DropType.
  for (DropType wanted : kTextOrder) {
    for (size_t i = 0; i < offered.size(); ++i) {
      if (offered[i] == wanted) return static_cast<int>(i);
    }
  }
  return -1;
}

bool pathsOfUriList(std::span<const uint8_t> data, std::vector<std::string>& paths) {
  paths.clear();
  const std::string_view all(reinterpret_cast<const char*>(data.data()), data.size());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A list may end in NUL bytes where its sender counted a terminator.
    while (!line.empty() && line.back() == '\0') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // A NUL left inside the line would cut the path short for code that takes C strings.
    if (line.find('\0') != std::string_view::npos) {
      paths.clear();
      return false;
    }
    std::string path;
    if (!localPathOfUri(line, path)) {
      paths.clear();
      return false;
    }
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return true;
}

bool dropTextOf(DropType type, std::span<const uint8_t> data, std::u16string& text) {
  text.clear();
  size_t size = data.size();
  switch (type) {
    case DropType::UnicodeText:
      while (size > 0 && data[size - 1] == 0) --size;
      text = utf8BytesToWide(data.data(), size);
      return true;
    case DropType::Text:
      while (size > 0 && data[size - 1] == 0) --size;
      // Latin-1 byte values equal their code points, so widening is the whole conversion: 0xE9
      // becomes U+00E9.
      for (size_t i = 0; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
      return true;
    case DropType::Files: {
      std::vector<std::string> paths;
      if (!pathsOfUriList(data, paths)) return false;
      std::string joined;
      for (const std::string& path : paths) {
        if (!joined.empty()) joined += '\n';
        joined += path;
      }
      text = utf8StringToWide(joined);
      return true;
    }
    case DropType::Other: break;
  }
  return true;
}

}  // namespace quarix
