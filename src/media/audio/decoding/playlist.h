#pragma once
// Playlists: M3U (plain and extended), PLS, and ASX (also under the name
// WAX). A playlist is known by its first bytes, or else by its name's
// extension; the player plays its first entry.

#include <string>
#include <string_view>
#include <vector>

namespace quarix {

enum class PlaylistKind { kNone, kM3u, kPls, kAsx };

// Reads only what a playlist's first lines hold.
PlaylistKind playlistKind(std::string_view name, std::string_view head);
// The entries in the order the text lists them; white space around each
// is dropped. Malformed lines are skipped.
std::vector<std::string> playlistEntries(PlaylistKind kind, std::string_view text);
// An entry's name as the player opens it: a relative one is taken from the
// folder (or address) of the playlist that lists it.
std::string resolvePlaylistEntry(std::string_view playlist, std::string_view entry);

}  // namespace quarix
