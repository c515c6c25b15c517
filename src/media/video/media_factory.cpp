/*
 * Chooses a player's pixel layout from the file extension and opens the movie with it, either as a
 * texture player or as a native one. An unlisted extension yields null before any open is tried.
 */
#include "media/video/media_factory.h"

#include <optional>

#include "media/video/movie_player.h"
#include "media/video/native_movie_player.h"
#include "support/paths.h"

namespace quarix {
namespace {

// The extension is lowercased with its dot, so "CLIP.MP4" matches ".mp4" and gets the top-down
// RGBA layout.
std::optional<MovieLayout> layoutOf(const std::u16string& path) {
  const char16_t* extension = fileExtension(path);
  if (extension == nullptr) return std::nullopt;
  const std::u16string lower = toLowerPath(extension);
  if (lower == u".mov" || lower == u".m4v" || lower == u".mp4") return MovieLayout::kRgbaTopDown;
  if (lower == u".avi" || lower == u".wmv") return MovieLayout::kBgrBottomUp;
  return std::nullopt;
}

}  // namespace

MediaCommon* createMedia(const std::u16string& path, int32_t, int32_t, bool quiet) {
  const std::optional<MovieLayout> layout = layoutOf(path);
  if (!layout) return nullptr;
  return MoviePlayer::open(path, *layout, quiet);
}

NativeMediaCommon* createNativeMedia(const std::u16string& path, void* owner) {
  const std::optional<MovieLayout> layout = layoutOf(path);
  if (!layout) return nullptr;
  return NativeMoviePlayer::open(path, *layout, owner);
}

// Judges the name alone, so a missing or damaged file can still pass.
bool isMovieName(const std::u16string& path) { return layoutOf(path).has_value(); }

}  // namespace quarix
