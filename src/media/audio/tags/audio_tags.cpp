// The tag and picture readers on TagLib.
#include "media/audio/tags/audio_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>

#include <cctype>
#include <functional>
#include <memory>

namespace quarix {
namespace {

// Each reader opens its own stream: TagLib's file classes read from where
// the stream is.
using OpenStream = std::function<std::unique_ptr<TagLib::IOStream>()>;

// The path is captured by value, so the opener can outlive the caller's string. The stream is
// opened read-only, and a file that cannot be opened gives null, which each reader tests first.
OpenStream fileStreams(const std::string& path) {
  return [path]() -> std::unique_ptr<TagLib::IOStream> {
    auto stream = std::make_unique<TagLib::FileStream>(path.c_str(), true);
    if (!stream->isOpen()) return nullptr;
    return stream;
  };
}

// Captures only the view, so the caller's bytes must stay alive until the last open. Each call
// copies them into a ByteVector of its own, which lets one reader's stream leave the next one's
// untouched.
OpenStream byteStreams(std::string_view bytes) {
  return [bytes]() -> std::unique_ptr<TagLib::IOStream> {
    return std::make_unique<TagLib::ByteVectorStream>(
        TagLib::ByteVector(bytes.data(), static_cast<unsigned int>(bytes.size())));
  };
}

std::string utf8(const TagLib::String& text) { return text.to8Bit(true); }

// The order of the pushes is the order the caller sees. A file without audio properties skips the
// length test and can still give its tags.
std::vector<AudioTag> tagsOf(const OpenStream& open) {
  std::vector<AudioTag> tags;
  std::unique_ptr<TagLib::IOStream> stream = open();
  if (!stream) return tags;
  // FileRef reads through the stream without owning it. Locals are destroyed in reverse order, so
  // the stream has to be declared before the file.
  TagLib::FileRef file(stream.get(), true);
  if (file.isNull()) return tags;
  if (const TagLib::AudioProperties* properties = file.audioProperties()) {
    const int seconds = properties->lengthInSeconds();
    // Leaves before anything is pushed, so a length of 0 gives an empty list and not a lone
    // "0:00".
    if (seconds < 1) return tags;
    char clock[32];
    // Minutes are not split into hours: 185 seconds gives "3:05" and 3725 gives "62:05". The
    // largest int gives "35791394:07", well within the 32 bytes.
    std::snprintf(clock, sizeof clock, "%d:%02d", seconds / 60, seconds % 60);
    tags.push_back({"DURATION", std::to_string(seconds)});
    tags.push_back({"MM:SS", clock});
  }
  const TagLib::Tag* tag = file.tag();
  if (tag == nullptr) return tags;
  const auto text = [&](const char* key, const TagLib::String& value) {
    if (!value.isEmpty()) tags.push_back({key, utf8(value)});
  };
  // TagLib answers 0 for a year or track that is not set, so 0 is left out.
  const auto number = [&](const char* key, unsigned int value) {
    if (value != 0) tags.push_back({key, std::to_string(value)});
  };
  text("TITLE", tag->title());
  text("ARTIST", tag->artist());
  text("ALBUM", tag->album());
  number("YEAR", tag->year());
  text("COMMENT", tag->comment());
  number("TRACK", tag->track());
  text("GENRE", tag->genre());
  return tags;
}

// The lengths are compared first, which keeps the index into b within its text. The casts to
// unsigned char are needed because tolower is undefined for negative values other than EOF.
bool sameNoCase(const TagLib::String& a, const char* b) {
  const std::string text = a.to8Bit(false);
  if (text.size() != std::char_traits<char>::length(b)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Copies the data, so the picture stays valid after the TagLib file and its stream are gone.
std::vector<uint8_t> bytesOf(const TagLib::ByteVector& data) {
  return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(data.data()),
                              reinterpret_cast<const uint8_t*>(data.data()) + data.size());
}

std::optional<AlbumArt> id3v2Art(const OpenStream& open) {
  std::unique_ptr<TagLib::IOStream> stream = open();
  if (!stream) return std::nullopt;
  TagLib::MPEG::File file(stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
  if (!file.isValid() || !file.hasID3v2Tag()) return std::nullopt;
  // ID3v2Tag(false) does not create a missing tag and could return null; the hasID3v2Tag test
  // above rules that out.
  const TagLib::ID3v2::FrameList& frames = file.ID3v2Tag(false)->frameListMap()["APIC"];
  if (frames.isEmpty()) return std::nullopt;
  // The frame read again as a picture: an encrypted or compressed one is
  // kept by TagLib as raw bytes of another class, and reads as no picture.
  const TagLib::ID3v2::AttachedPictureFrame picture(frames.front()->render());
  // The case of the type does not matter: "image/PNG" gives "_album.png" too.
  const char* suffix = sameNoCase(picture.mimeType(), "image/png")    ? "_album.png"
                       : sameNoCase(picture.mimeType(), "image/jpeg") ? "_album.jpg"
                                                                      : nullptr;
  if (suffix == nullptr) return std::nullopt;
  return AlbumArt{suffix, bytesOf(picture.picture())};
}

std::optional<AlbumArt> mp4Art(const OpenStream& open) {
  std::unique_ptr<TagLib::IOStream> stream = open();
  if (!stream) return std::nullopt;
  TagLib::MP4::File file(stream.get(), false);
  if (!file.isValid() || file.tag() == nullptr || !file.tag()->contains("covr")) return std::nullopt;
  const TagLib::MP4::CoverArtList covers = file.tag()->item("covr").toCoverArtList();
  // Covers are tried in stored order and other formats are passed over, so a BMP followed by a
  // JPEG gives the JPEG.
  for (const TagLib::MP4::CoverArt& cover : covers) {
    if (cover.format() == TagLib::MP4::CoverArt::PNG) return AlbumArt{"_album.png", bytesOf(cover.data())};
    if (cover.format() == TagLib::MP4::CoverArt::JPEG) return AlbumArt{"_album.jpg", bytesOf(cover.data())};
  }
  return std::nullopt;
}

// Takes the opener and not a stream, because the MP4 attempt needs a fresh one after the ID3v2
// reader has moved through its own.
std::optional<AlbumArt> artOf(const OpenStream& open) {
  if (std::optional<AlbumArt> art = id3v2Art(open)) return art;
  return mp4Art(open);
}

}  // namespace

std::vector<AudioTag> readAudioTags(const std::string& path) { return tagsOf(fileStreams(path)); }
std::vector<AudioTag> readAudioTagsFromBytes(std::string_view bytes) { return tagsOf(byteStreams(bytes)); }
std::optional<AlbumArt> readAlbumArt(const std::string& path) { return artOf(fileStreams(path)); }
std::optional<AlbumArt> readAlbumArtFromBytes(std::string_view bytes) { return artOf(byteStreams(bytes)); }

// In "dir/song.mp3" the '/' at 3 comes before the '.' at 8, so the name is cut there. In
// "song.mp3" find gives npos, which is not below 4, so the name stays whole; so does "a.b/song",
// whose only '.' is in the directory.
std::string albumArtBase(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/') >= dot) return name;
  return name.substr(0, dot);
}

}  // namespace quarix
