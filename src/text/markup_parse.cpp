/*
 * Reads markup one character or one tag at a time, leaving the text untouched; the caller moves on
 * by the length or end position it gets back. All reading goes through unitAt, so a scan stops at
 * the text's end or first zero unit without separate bounds checks. Tag names are views into the
 * text, which must outlive them. escapeTypedCharacter puts a backslash before the same three
 * characters that decodeCharacter accepts after one.
 */
#include "text/markup_parse.h"

namespace quarix {
namespace {

struct Entity {
  std::u16string_view text;
  char16_t code;
};

// No entry is the beginning of another, so their order does not matter.
constexpr Entity kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
};

// ASCII only: markup names are ASCII words.
bool isWordUnit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
         unit == u'_';
}

// Steps over the units `accepts` takes, never over the end.
template <typename Accepts>
size_t skip(std::u16string_view text, size_t p, Accepts accepts) {
  while (unitAt(text, p) != u'\0' && accepts(unitAt(text, p))) ++p;
  return p;
}

size_t skipSpaces(std::u16string_view text, size_t p) {
  return skip(text, p, [](char16_t unit) { return unit == u' '; });
}
size_t skipWord(std::u16string_view text, size_t p) { return skip(text, p, isWordUnit); }

// Up to and over the next `quote` (or to the end).
size_t skipQuoted(std::u16string_view text, size_t p, char16_t quote) {
  p = skip(text, p, [quote](char16_t unit) { return unit != quote; });
  // Without a closing quote, p stays at the text's end.
  return unitAt(text, p) == quote ? p + 1 : p;
}

// The name is read once; after it, attributes and unquoted take turns until the tag ends.
enum class TagState { name, attributes, unquoted };

}  // namespace

DecodedCharacter decodeCharacter(std::u16string_view text, size_t p) {
  const char16_t unit = unitAt(text, p);
  if (unit == u'\\') {
    // Past the end this is 0, so a backslash that ends the text stands for itself.
    const char16_t next = unitAt(text, p + 1);
    if (next == u'<' || next == u'>' || next == u'\\') return {next, 2};
    return {unit, 1};
  }
  if (unit == u'&') {
    const std::u16string_view rest = text.substr(p);
    for (const Entity& entity : kEntities) {
      // "&lt;x" gives "<" with length 4, so reading goes on at "x".
      if (rest.starts_with(entity.text)) return {entity.code, static_cast<int16_t>(entity.text.size())};
    }
  }
  return {unit, 1};
}

// There must be a "<" at p: this keeps nameStart within the text for the substr below.
ParsedTag parseTag(std::u16string_view text, size_t p) {
  ++p;  // "<"
  const size_t nameStart = p;
  size_t nameLength = 0;
  TagState state = TagState::name;
  while (unitAt(text, p) != u'\0' && unitAt(text, p) != u'>') {
    switch (state) {
      case TagState::name:
        // The slash counts as part of the name for now: "</b>" yields "/b", and the end of the
        // function turns that into "b" with closing set.
        if (unitAt(text, p) == u'/') ++p;
        p = skipWord(text, p);
        nameLength = p - nameStart;
        state = TagState::attributes;
        break;
      case TagState::attributes: {
        const char16_t unit = unitAt(text, p);
        // Steps over stray units such as a lone quote or slash. Nothing below would move past
        // them, and the loop would never end.
        if (unit != u' ' && unit != u'=' && !isWordUnit(unit)) ++p;
        p = skipSpaces(text, skipWord(text, skipSpaces(text, p)));
        if (unitAt(text, p) != u'=') break;
        p = skipSpaces(text, p + 1);
        // A quoted value is read whole, whatever it holds; a bare one from
        // its first unit, which is not the tag's end.
        const char16_t first = unitAt(text, p);
        // An attribute with "=" but no value: p stays put and the loop's own condition ends the
        // tag.
        if (first == u'\0' || first == u'>') break;
        ++p;
        if (first == u'\'' || first == u'"') {
          // This is why a ">" inside quotes does not end the tag: <b x="a>b"> is read as one tag.
          p = skipQuoted(text, p, first);
        } else {
          state = TagState::unquoted;
        }
        break;
      }
      case TagState::unquoted:
        p = skipWord(text, p);
        state = TagState::attributes;
        break;
    }
  }
  if (unitAt(text, p) == u'>') ++p;
  ParsedTag tag;
  tag.end = p;
  tag.name = text.substr(nameStart, nameLength);
  if (tag.name.starts_with(u'/')) {
    tag.closing = true;
    tag.name.remove_prefix(1);
  }
  return tag;
}

int32_t escapeTypedCharacter(char16_t code, char16_t out[2]) {
  if (code == u'<' || code == u'>' || code == u'\\') {
    out[0] = u'\\';
    out[1] = code;
    return 2;
  }
  out[0] = code;
  return 1;
}

}  // namespace quarix
