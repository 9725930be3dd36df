#pragma once
// The text of HLS playlists, as FFmpeg's demuxer reads it: lines end at LF, CR, CR LF or NUL.
// The engine reads every playlist itself and hands the demuxer only media playlists, so that
// no playlist can make it open the variants of a master playlist, each of which may be a master
// again (a master that lists itself a thousand times fans out without end).
#include <string>
#include <string_view>

// The first line of every playlist.
constexpr std::string_view PlaylistMark = "#EXTM3U";

// True when text starts with the playlist mark.
bool StartsAsPlaylist(std::string_view text);

// The URI of the variant with the highest BANDWIDTH among those a master playlist lists, the
// first of equals; empty when text lists no variant, as a media playlist does.
std::string ChosenVariant(std::string_view text);

// text, one line per LF, without the lines that only a master playlist holds (its variants and
// renditions): what is left names no further playlist.
std::string MediaPlaylistLines(std::string_view text);

// reference resolved against the URL base, as a link in a page is: a full URL stays, "//host/x"
// takes base's scheme, "/x" its host, "?x" its path, "x" its folder.
std::string ResolveReference(std::string_view base, std::string_view reference);
