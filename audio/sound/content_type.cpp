#include "audio/sound/content_type.h"

#include <array>
#include <utility>

#include "text/ascii.h"

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> DemuxerByType{{
    {"audio/mpeg", "mp3"},
    {"audio/mp3", "mp3"},
    {"audio/aac", "aac"},
    {"audio/aacp", "aac"},
    {"audio/x-aac", "aac"},
    {"application/ogg", "ogg"},
    {"audio/ogg", "ogg"},
    {"audio/x-ogg", "ogg"},
    {"audio/opus", "ogg"},
    {"audio/flac", "flac"},
    {"audio/x-flac", "flac"},
    {"application/vnd.apple.mpegurl", "hls"},
    {"application/x-mpegurl", "hls"},
    {"audio/mpegurl", "hls"},
    {"audio/x-mpegurl", "hls"},
}};

// The media type alone: "Audio/MPEG ; charset=x" gives "Audio/MPEG".
std::string_view MediaType(std::string_view contentType) {
  contentType = contentType.substr(0, contentType.find(';'));
  size_t first = contentType.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = contentType.find_last_not_of(" \t");
  return contentType.substr(first, last - first + 1);
}

}  // namespace

std::string_view DemuxerForContentType(std::string_view contentType) {
  std::string_view type = MediaType(contentType);
  for (const auto& [name, demuxer] : DemuxerByType) {
    if (SameIgnoringCase(type, name)) return demuxer;
  }
  return {};
}
