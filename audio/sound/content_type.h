#pragma once
// Radio servers name their format in the Content-Type header. Taking the demuxer from there
// spares the format probe, which on a stream that does not start on a frame boundary reads
// seconds of audio before it is sure. The same header and the first bytes tell a reply that is
// not the stream at all: a web page, or a playlist where the stream was.
#include <string_view>

// FFmpeg's short name of the demuxer for a Content-Type value (parameters and case ignored),
// or the empty view when the type names no format we can trust.
std::string_view DemuxerForContentType(std::string_view contentType);

enum class ReplyKind {
  Undecided,  // too few bytes yet to tell
  Stream,     // nothing says it is not the stream
  Page,       // a web page (an error or a station's site): not the stream
  Playlist,   // an HLS playlist: the URL serves another kind of stream now
};

// What a reply holds, by its Content-Type and its first bytes so far; complete when no more
// come.
ReplyKind KindOfReply(std::string_view contentType, std::string_view head, bool complete);
