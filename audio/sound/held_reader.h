#pragma once
// A reading AVIOContext that serves bytes the engine has already read and checked, then, when
// given one, the rest of a connection: how a demuxer is handed a playlist the engine read itself,
// or a connection whose first bytes it has looked at. Used by the thread that opened it.
#include <string>

extern "C" {
#include <libavformat/avio.h>
}

// A reader of bytes followed by rest (which it takes over; null for none). Null when out of
// memory, rest then closed.
AVIOContext* OpenHeldReader(std::string bytes, AVIOContext* rest);

// Closes the reader and its rest; harmless on null.
void CloseHeldReader(AVIOContext*& reader);

// A playlist of about 17000 segments, more than a day of six-second ones: far above what a
// station lists, and what FFmpeg makes of it stays within some tens of MB.
constexpr size_t PlaylistBytesMost = 1 << 20;

// Appends the rest of connection to text, up to PlaylistBytesMost in all. 0 at its end or where
// reading fails; a negative FFmpeg error when the interrupt ended it or the playlist is longer.
int ReadPlaylistRest(AVIOContext* connection, std::string& text);
