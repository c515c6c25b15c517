#pragma once
// The markup of a text: characters with their escapes ("\<", "\>", two
// backslashes) and entities ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;"),
// and style tags ("<name ...>" pushes the style object of that name,
// "</name>" pops it; attributes are read over and have no effect). The text
// ends at its end or at its first zero unit.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarix {

// The unit at `p`, 0 past the end.
inline char16_t unitAt(std::u16string_view text, size_t p) { return p < text.size() ? text[p] : u'\0'; }

struct DecodedCharacter {
  char16_t code = 0;
  int16_t length = 1;  // source units it takes
};

// The character at `p` (not a tag's "<"). A backslash before anything but
// "<", ">" and a backslash, and an "&" that starts no entity (compared
// exactly, case and all), stand for themselves.
DecodedCharacter decodeCharacter(std::u16string_view text, size_t p);

struct ParsedTag {
  size_t end = 0;              // the position after the tag
  std::u16string_view name;    // without the closing tag's "/"
  bool closing = false;
};

// The tag starting with the "<" at `p`. A tag the text ends inside ends
// with the text.
ParsedTag parseTag(std::u16string_view text, size_t p);

// How a typed character is stored in a text: "\<", "\>" and two
// backslashes for the characters markup reads otherwise, else itself.
// Returns the units written to `out` (1 or 2).
int32_t escapeTypedCharacter(char16_t code, char16_t out[2]);

}  // namespace quarix
