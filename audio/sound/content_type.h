#pragma once
// Radio servers name their format in the Content-Type header. Taking the demuxer from there
// spares the format probe, which on a stream that does not start on a frame boundary reads
// seconds of audio before it is sure.
#include <string_view>

// FFmpeg's short name of the demuxer for a Content-Type value (parameters and case ignored),
// or the empty view when the type names no format we can trust.
std::string_view DemuxerForContentType(std::string_view contentType);
