// The playlist reader: the forms by their first bytes and their names, the
// entries each lists, and where a relative entry is found.
#include <gtest/gtest.h>

#include "media/audio/decoding/playlist.h"

namespace quarix {
namespace {

using Entries = std::vector<std::string>;

// The opening bytes win over the name, so "x.txt" with an #EXTM3U line is a list. The extension is
// asked only when the text tells nothing, and it needs its dot.
TEST(Playlist, KnownByItsOpeningOrElseItsName) {
  struct Case {
    const char* name;
    const char* head;
    PlaylistKind kind;
  };
  const Case cases[] = {
      {"x.txt", "#EXTM3U\nsong.mp3", PlaylistKind::kM3u},
      {"x", "\xEF\xBB\xBF  [Playlist]\r\nFile1=a", PlaylistKind::kPls},  // a byte-order mark, blanks, any case
      {"x.bin", "<ASX version=\"3\">", PlaylistKind::kAsx},
      {"LIST.M3U8", "song.mp3", PlaylistKind::kM3u},
      {"a.pls", "", PlaylistKind::kPls},
      {"radio.wax", "", PlaylistKind::kAsx},
      {"song.mp3", "ID3\x03", PlaylistKind::kNone},
      {"m3u", "", PlaylistKind::kNone},  // a name that is only the extension's letters
  };
  for (const Case& c : cases) EXPECT_EQ(playlistKind(c.name, c.head), c.kind) << c.name;
}

// The order is that of the text, not of the numbers: File2 comes before file1. Titles, lengths,
// comments, blank lines, a key without a number and an empty value give no entry. In the ASX form
// either quote will do and &amp; is decoded, but a value without its closing quote is dropped.
TEST(Playlist, EntriesInTheOrderListed) {
  struct Case {
    PlaylistKind kind;
    const char* text;
    Entries entries;
  };
  const Case cases[] = {
      {PlaylistKind::kM3u, "#EXTM3U\r\n#EXTINF:12,Title\r\n  one.mp3  \r\n\r\ntwo.ogg", {"one.mp3", "two.ogg"}},
      {PlaylistKind::kPls, "[playlist]\nFile2=b.mp3\nTitle2=B\nfile1 = a.mp3\nFileX=no\nFile3=\nLength1=3", {"b.mp3", "a.mp3"}},
      {PlaylistKind::kAsx, "<asx><entry><Ref href = 'a &amp; b.mp3'/></entry><ref><ref HREF=\"c.wma\"></asx>",
       {"a & b.mp3", "c.wma"}},
      {PlaylistKind::kAsx, "<asx><ref href=\"cut", {}},
      {PlaylistKind::kPls, "[playlist]\nNumberOfEntries=0", {}},
      {PlaylistKind::kNone, "one.mp3", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(playlistEntries(c.kind, c.text), c.entries) << c.text;
}

TEST(Playlist, RelativeEntriesAreFoundBesideTheList) {
  EXPECT_EQ(resolvePlaylistEntry("music/lists/a.m3u", "../song.mp3"), "music/lists/../song.mp3");
  EXPECT_EQ(resolvePlaylistEntry("http://host/radio/list.pls", "stream.mp3"), "http://host/radio/stream.mp3");
  EXPECT_EQ(resolvePlaylistEntry("music/a.m3u", "/abs/song.mp3"), "/abs/song.mp3");
  EXPECT_EQ(resolvePlaylistEntry("music/a.m3u", "http://host/x.mp3"), "http://host/x.mp3");
  EXPECT_EQ(resolvePlaylistEntry("music/a.m3u", "file:///abs/song.mp3"), "/abs/song.mp3");
  EXPECT_EQ(resolvePlaylistEntry("a.m3u", "song.mp3"), "song.mp3");
}

}  // namespace
}  // namespace quarix
