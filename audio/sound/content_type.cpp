#include "audio/sound/content_type.h"

#include <algorithm>
#include <array>
#include <utility>

#include "audio/sound/hls_playlist.h"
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

constexpr std::array<std::string_view, 2> PageTypes{"text/html", "application/xhtml+xml"};
// How a web page begins, in any case; no audio format begins so.
constexpr std::array<std::string_view, 2> PageMarks{"<!doctype html", "<html"};
// Blank text or a byte order mark before a mark: a page may begin with some, audio never does.
constexpr size_t LeadLookedAtMost = 64;

// The media type alone: "Audio/MPEG ; charset=x" gives "Audio/MPEG".
std::string_view MediaType(std::string_view contentType) {
  // Without a semicolon find gives npos, and substr then keeps the whole text.
  contentType = contentType.substr(0, contentType.find(';'));
  size_t first = contentType.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = contentType.find_last_not_of(" \t");
  return contentType.substr(first, last - first + 1);
}

// The first bytes without a leading byte order mark and blank text.
std::string_view WithoutLead(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  size_t text = head.find_first_not_of(" \t\r\n");
  return text == std::string_view::npos ? std::string_view() : head.substr(text);
}

// Whether text starts with mark (in any case, unless exactCase), and whether it could still
// once more bytes come.
bool StartsWithMark(std::string_view text, std::string_view mark, bool exactCase, bool& couldStill) {
  size_t compared = std::min(text.size(), mark.size());
  std::string_view start = text.substr(0, compared);
  bool sameSoFar = exactCase ? start == mark.substr(0, compared) : SameIgnoringCase(start, mark.substr(0, compared));
  couldStill = couldStill || (sameSoFar && compared < mark.size());
  return sameSoFar && compared == mark.size();
}

}  // namespace

std::string_view DemuxerForContentType(std::string_view contentType) {
  std::string_view type = MediaType(contentType);
  for (const auto& [name, demuxer] : DemuxerByType) {
    if (SameIgnoringCase(type, name)) return demuxer;
  }
  return {};
}

ReplyKind KindOfReply(std::string_view contentType, std::string_view head, bool complete) {
  if (DemuxerForContentType(contentType) == "hls") return ReplyKind::Playlist;
  for (std::string_view type : PageTypes) {
    if (SameIgnoringCase(MediaType(contentType), type)) return ReplyKind::Page;
  }
  bool couldStill = false;
  // As FFmpeg's HLS demuxer knows a playlist: by its mark, exactly, at the first byte.
  if (StartsWithMark(head, PlaylistMark, true, couldStill)) return ReplyKind::Playlist;
  std::string_view text = WithoutLead(head);
  if (text.empty() && head.size() < LeadLookedAtMost && !complete) return ReplyKind::Undecided;
  for (std::string_view mark : PageMarks) {
    if (StartsWithMark(text, mark, false, couldStill)) return ReplyKind::Page;
  }
  return couldStill && !complete ? ReplyKind::Undecided : ReplyKind::Stream;
}
