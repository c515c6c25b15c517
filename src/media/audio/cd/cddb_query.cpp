/*
 * Builds the query text from a table of contents: the disc id packs a checksum over the starts'
 * decimal digits, the playing length in seconds and the track count into 32 bits, and the plain
 * numbers follow it.
 */
#include "media/audio/cd/cddb_query.h"

#include <cstdint>
#include <cstdio>

namespace quarix {
namespace {

// 125 gives 5 + 2 + 1 = 8; zero gives 0.
int digitSum(int value) {
  int sum = 0;
  for (; value > 0; value /= 10) sum += value % 10;
  return sum;
}

void append(std::string& text, const char* format, auto... values) {
  char piece[64];
  std::snprintf(piece, sizeof piece, format, values...);
  text += piece;
}

}  // namespace

std::string cddbQueryString(const CdTableOfContents& toc) {
  const int n = toc.trackCount;
  if (n < 1 || n > CdTableOfContents::kMostTracks) return {};
  const auto secondsAt = [&toc](int i) { return toc.minutes[i] * 60 + toc.seconds[i]; };
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += digitSum(secondsAt(i));
  const int length = secondsAt(n) - secondsAt(0);
  // The length takes the middle sixteen bits; a table that runs backwards
  // gives no negative shift.
  const uint32_t id = (static_cast<uint32_t>(sum % 255) << 24) | ((static_cast<uint32_t>(length) & 0xFFFFu) << 8) |
                      static_cast<uint32_t>(n);
  std::string text;
  append(text, "cddb query %08x %d", id, n);
  // Offsets count frames from the start: 0 min 2 s 0 frames gives 150.
  for (int i = 0; i < n; ++i) append(text, " %d", toc.minutes[i] * 4500 + toc.seconds[i] * 75 + toc.frames[i]);
  append(text, " %d", secondsAt(n));
  return text;
}

}  // namespace quarix
