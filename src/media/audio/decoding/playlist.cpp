/*
 * Recognises playlists, lists the names in them and turns those names into something that can be
 * opened. playlistKind looks at the opening text and then at the file name, playlistEntries hands
 * the text to the reader for that kind, and resolvePlaylistEntry places a relative name beside the
 * playlist. The readers pass over lines or tags they cannot use instead of failing, so an unusable
 * text gives an empty list. The functions keep no state between calls.
 */
#include "media/audio/decoding/playlist.h"

#include <algorithm>
#include <cctype>

#include "support/url.h"

namespace quarix {
namespace {

// The cast matters because tolower is undefined for negative values, which bytes above 127 can be
// where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && startsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Without a byte-order mark and leading white space.
std::string_view opening(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return trim(text);
}

// Either line-end character ends a line, so a CR LF pair yields an extra empty line: "a\r\nb" is
// visited as "a", "" and "b". Visitors have to ignore empty lines.
template <typename Visit>
void eachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    visit(trim(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string> m3uEntries(std::string_view text) {
  std::vector<std::string> entries;
  eachLine(opening(text), [&](std::string_view line) {
    // Lines starting with '#' are comments or directives and name nothing to play.
    if (!line.empty() && line.front() != '#') entries.emplace_back(line);
  });
  return entries;
}

// "FileN=name" lines, in the order they come.
std::vector<std::string> plsEntries(std::string_view text) {
  std::vector<std::string> entries;
  eachLine(opening(text), [&](std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || !startsWithNoCase(line, "file")) return;
    // The line starts with "file", so the '=' is at index 4 or later and the length cannot wrap.
    // "File12=a.mp3" gives "12"; "Filename=a.mp3" gives "name" and is passed over.
    const std::string_view number = trim(line.substr(4, equals - 4));
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    const std::string_view value = trim(line.substr(equals + 1));
    if (!value.empty()) entries.emplace_back(value);
  });
  return entries;
}

// Goes through the text once and does not look again at what it has produced: "&amp;lt;" becomes
// "&lt;", not "<".
std::string decodeEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.substr(i, entity.size()) == entity) {
        out += character;
        // One less than the entity's length, since the loop adds the last step itself.
        i += entity.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

// The href of each <ref> element.
std::vector<std::string> asxEntries(std::string_view text) {
  std::vector<std::string> entries;
  // Tags and attributes are searched in a lower-case copy. Folding keeps every byte in its place,
  // so positions found in it also hold in the original text.
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), lower);
  size_t at = 0;
  while ((at = folded.find("<ref", at)) != std::string::npos) {
    const size_t close = folded.find('>', at);
    if (close == std::string::npos) break;
    const std::string_view tag = std::string_view(folded).substr(at, close - at);
    // Moves on before the checks below, so that each `continue` resumes behind this tag and the
    // search cannot find it again.
    at = close;
    const size_t href = tag.find("href");
    if (href == std::string_view::npos) continue;
    size_t value = tag.find_first_not_of(" \t\r\n", href + 4);
    if (value == std::string_view::npos || tag[value] != '=') continue;
    value = tag.find_first_not_of(" \t\r\n", value + 1);
    if (value == std::string_view::npos || (tag[value] != '"' && tag[value] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const size_t end = tag.find(tag[value], value + 1);
    if (end == std::string_view::npos) continue;
    // The name as written, not folded.
    const size_t start = at - tag.size() + value + 1;
    // For <ref href="a.mp3"> at 10, the tag without its '>' is 17 long, `at` is 27 and the opening
    // quote is at 10 in the tag: the start is 27 - 17 + 10 + 1 = 21, and with the closing quote at
    // 16 the length is 5.
    const std::string entry = decodeEntities(trim(text.substr(start, end - value - 1)));
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

}  // namespace

PlaylistKind playlistKind(std::string_view name, std::string_view head) {
  const std::string_view start = opening(head);
  // What the text says goes before the name: a list named ".pls" that opens with "#EXTM3U" is read
  // as kM3u.
  if (startsWithNoCase(start, "#EXTM3U")) return PlaylistKind::kM3u;
  if (startsWithNoCase(start, "[playlist]")) return PlaylistKind::kPls;
  if (startsWithNoCase(start, "<asx")) return PlaylistKind::kAsx;
  if (endsWithNoCase(name, ".m3u") || endsWithNoCase(name, ".m3u8")) return PlaylistKind::kM3u;
  if (endsWithNoCase(name, ".pls")) return PlaylistKind::kPls;
  if (endsWithNoCase(name, ".asx") || endsWithNoCase(name, ".wax")) return PlaylistKind::kAsx;
  return PlaylistKind::kNone;
}

std::vector<std::string> playlistEntries(PlaylistKind kind, std::string_view text) {
  switch (kind) {
    case PlaylistKind::kM3u: return m3uEntries(text);
    case PlaylistKind::kPls: return plsEntries(text);
    case PlaylistKind::kAsx: return asxEntries(text);
    case PlaylistKind::kNone: break;
  }
  return {};
}

std::string resolvePlaylistEntry(std::string_view playlist, std::string_view entry) {
  if (startsWithNoCase(entry, "file://")) return std::string(entry.substr(7));
  if (entry.empty() || entry.front() == '/' || isUrl(entry)) return std::string(entry);
  // "/music/list.m3u" with "a.mp3" gives "/music/a.mp3"; a playlist name without a slash has no
  // folder to add, so the entry stays as it is.
  const size_t slash = playlist.rfind('/');
  if (slash == std::string_view::npos) return std::string(entry);
  return std::string(playlist.substr(0, slash + 1)) + std::string(entry);
}

}  // namespace quarix
