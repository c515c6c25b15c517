#pragma once
// What a sound file says of itself, read without playing it: its length
// and main tags, its embedded cover picture, and whether a Windows Media
// file is protected. Each reader takes a file's name, or its bytes (for
// tests and fuzzing); an unreadable file gives nothing, never an error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarix {

struct AudioTag {
  std::string key;
  std::string value;  // UTF-8, as the file holds it (not trimmed)
};

// "DURATION" (seconds) and "MM:SS", then "TITLE", "ARTIST", "ALBUM",
// "YEAR", "COMMENT", "TRACK" and "GENRE" when set, in this order. Nothing
// for a file that lasts less than a second, whatever its tags.
std::vector<AudioTag> readAudioTags(const std::string& path);
std::vector<AudioTag> readAudioTagsFromBytes(std::string_view bytes);

struct AlbumArt {
  const char* suffix;  // "_album.png" or "_album.jpg"
  std::vector<uint8_t> bytes;
};

// The first PNG or JPEG picture of an MP3's ID3v2 tag, else the first PNG
// or JPEG cover of an MPEG-4 file.
std::optional<AlbumArt> readAlbumArt(const std::string& path);
std::optional<AlbumArt> readAlbumArtFromBytes(std::string_view bytes);

// The name before the art's suffix: the name up to its last '.' when a '/'
// comes before that '.', else the whole name (song.mp3 stays song.mp3,
// dir/song.mp3 gives dir/song).
std::string albumArtBase(const std::string& name);

}  // namespace quarix
