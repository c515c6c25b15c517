// The album art's stored name and the Windows Media protection reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/audio/tags/asf_protection.h"
#include "media/audio/tags/audio_tags.h"

namespace quarix {
namespace {

// An extension is dropped only if the name has a '/' and the last '.' comes after the last '/'.
TEST(AlbumArt, TheBaseDropsTheExtensionOnlyAfterAFolder) {
  struct Case {
    const char* name;
    const char* base;
  };
  const Case cases[] = {
      {"song.mp3", "song.mp3"},          // no folder: the extension stays
      {"dir/song.mp3", "dir/song"},
      {"dir.v2/song", "dir.v2/song"},    // the last '.' is in the folder
      {"a/b.c/song.m4a", "a/b.c/song"},
      {"song", "song"},
  };
  for (const Case& c : cases) EXPECT_EQ(albumArtBase(c.name), c.base) << c.name;
}

// GUIDs as stored, and objects made of them.
const char kHeader[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
const char kEncryption[] = "\xFB\xB3\x11\x22\x23\xBD\xD2\x11\xB4\xB7\x00\xA0\xC9\x55\xFC\x6E";
const char kOther[] = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";

// An object is a 16-byte GUID, an 8-byte size with its lowest byte first, and the body. The size
// counts its own 24-byte head, so the body "abc" gives 27. A size other than 0 is written as it
// stands, which lets a case lie about the length. The GUIDs contain zero bytes, hence the explicit
// 16.
std::string object(const char* guid, const std::string& body, uint64_t size = 0) {
  std::string out(guid, 16);
  if (size == 0) size = 24 + body.size();
  for (int i = 0; i < 8; ++i) out += static_cast<char>(size >> (8 * i) & 0xFF);
  return out + body;
}

// Six bytes stand between the head and the first inner object. Their length is given because the
// literal has zeros in it.
std::string header(const std::string& objects) { return object(kHeader, std::string("\1\0\0\0\1\2", 6) + objects); }

// The reader steps from object to object by the stated sizes, so a size of 5, below the 24-byte
// head, or of 1000, past the header's end, stops it before the encryption object is reached.
// Twenty bytes do not even hold one head.
TEST(AsfProtection, AnEncryptionObjectInAWellFormedHeader) {
  struct Case {
    std::string bytes;
    bool protectedFile;
    const char* why;
  };
  const Case cases[] = {
      {header(object(kOther, "abc") + object(kEncryption, "")), true, "after another object"},
      {header(object(kOther, "abc")), false, "no encryption object"},
      {header(object(kOther, "abc", 5)) + object(kEncryption, ""), false, "an object smaller than its head ends the walk"},
      {header(object(kOther, "abc", 1000) + object(kEncryption, "")), false, "an object past the header ends the walk"},
      {object(kOther, object(kEncryption, "")), false, "not a header object"},
      {header("").substr(0, 20), false, "cut short"},
      {"", false, "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(asfHeaderIsProtected(c.bytes), c.protectedFile) << c.why;
}

// Unknown bytes are no error: the tags come back empty and the picture has no value.
TEST(AudioTags, BytesThatAreNoSoundGiveNothing) {
  EXPECT_TRUE(readAudioTagsFromBytes("not a sound at all").empty());
  EXPECT_FALSE(readAlbumArtFromBytes("ID3\x04\x00\x00\x00\x00\x00\x7F").has_value());
}

}  // namespace
}  // namespace quarix
