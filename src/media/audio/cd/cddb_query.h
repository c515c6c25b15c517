#pragma once
// The "cddb query" command of the CD database protocol, made from a disc's
// table of contents, for a script to send to such a database.

#include <array>
#include <string>

namespace quarix {

struct CdTableOfContents {
  static constexpr int kMostTracks = 99;
  int trackCount = 0;
  // Entries 0 .. trackCount-1 are the tracks' starts (with the disc's
  // two-second lead-in), entry trackCount the lead-out; frames are 1/75 s.
  std::array<int, kMostTracks + 1> minutes{};
  std::array<int, kMostTracks + 1> seconds{};
  std::array<int, kMostTracks + 1> frames{};
};

// "cddb query DISCID COUNT OFFSET... SECONDS"; empty for a count outside
// 1 .. 99.
std::string cddbQueryString(const CdTableOfContents& toc);

}  // namespace quarix
