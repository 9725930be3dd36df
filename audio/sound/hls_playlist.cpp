/*
 * Scans playlist text line by line and joins the URIs found there to a base URL. One line splitter
 * feeds both the choice of a variant and the stripping of master-only tags, so the two agree on
 * where lines end. The scans work on views into the caller's text and keep no state between calls;
 * results are returned as strings of their own.
 */
#include "audio/sound/hls_playlist.h"

#include <cstdint>

#include "text/ascii.h"

namespace {

constexpr std::string_view VariantTag = "#EXT-X-STREAM-INF:";
constexpr std::string_view RenditionTag = "#EXT-X-MEDIA:";

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The next line of text from at on, without its end; at moves past the end.
std::string_view NextLine(std::string_view text, size_t& at) {
  size_t start = at;
  // The length 3 is given because a plain literal would end at its NUL. At least one character is
  // consumed per call while text remains, so the callers' loops end.
  size_t end = text.find_first_of(std::string_view("\n\r\0", 3), start);
  if (end == std::string_view::npos) end = text.size();
  at = end;
  if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  return text.substr(start, end - start);
}

// The value of the attribute BANDWIDTH in a variant tag's attribute list; 0 when it has none.
uint64_t Bandwidth(std::string_view attributes) {
  constexpr std::string_view Name = "BANDWIDTH=";
  size_t found = attributes.find(Name);
  // Preceded by a comma or nothing, so AVERAGE-BANDWIDTH is not taken for it.
  while (found != std::string_view::npos && found > 0 && attributes[found - 1] != ',') {
    // For "AVERAGE-BANDWIDTH=800,BANDWIDTH=1000" the hit at 8 follows a '-', so the search goes on
    // to 22 and 1000 is read.
    found = attributes.find(Name, found + 1);
  }
  if (found == std::string_view::npos) return 0;
  return LeadingNumber(attributes.substr(found + Name.size()), 10).value;
}

}  // namespace

bool StartsAsPlaylist(std::string_view text) { return StartsWith(text, PlaylistMark); }

std::string ChosenVariant(std::string_view text) {
  std::string chosen;
  uint64_t chosenBandwidth = 0;
  bool inVariant = false;
  uint64_t bandwidth = 0;
  for (size_t at = 0; at < text.size();) {
    std::string_view line = NextLine(text, at);
    if (StartsWith(line, VariantTag)) {
      inVariant = true;
      bandwidth = Bandwidth(line.substr(VariantTag.size()));
    } else if (inVariant && !line.empty() && line[0] != '#') {
      // The URI line that ends the variant's tag, as the demuxer reads it.
      if (chosen.empty() || bandwidth > chosenBandwidth) {
        chosen = line;
        chosenBandwidth = bandwidth;
      }
      // Only the first URI after a tag counts; later ones are ignored until another variant tag
      // comes.
      inVariant = false;
    }
  }
  return chosen;
}

std::string MediaPlaylistLines(std::string_view text) {
  std::string media;
  media.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    std::string_view line = NextLine(text, at);
    // Dropping a variant's tag leaves its URI line in the text.
    if (StartsWith(line, VariantTag) || StartsWith(line, RenditionTag)) continue;
    media.append(line);
    media.push_back('\n');
  }
  return media;
}

std::string ResolveReference(std::string_view base, std::string_view reference) {
  size_t schemeEnd = reference.find_first_of(":/?#");
  // A colon marks a scheme only when it comes before any '/', '?' or '#': "a/b:c" is still
  // relative.
  if (schemeEnd != std::string_view::npos && schemeEnd > 0 && reference[schemeEnd] == ':') {
    return std::string(reference);
  }
  size_t hostStart = base.find("://");
  if (hostStart == std::string_view::npos) return std::string(reference);
  hostStart += 3;
  size_t pathStart = base.find_first_of("/?#", hostStart);
  if (pathStart == std::string_view::npos) pathStart = base.size();
  size_t pathEnd = base.find_first_of("?#", pathStart);
  if (pathEnd == std::string_view::npos) pathEnd = base.size();

  std::string resolved;
  if (StartsWith(reference, "//")) {
    resolved = base.substr(0, hostStart - 2);
  } else if (StartsWith(reference, "/")) {
    resolved = base.substr(0, pathStart);
  } else if (StartsWith(reference, "?") || StartsWith(reference, "#") || reference.empty()) {
    resolved = base.substr(0, pathEnd);
  } else {
    std::string_view path = base.substr(pathStart, pathEnd - pathStart);
    size_t folderEnd = path.rfind('/');
    resolved = base.substr(0, pathStart);
    resolved += folderEnd == std::string_view::npos ? std::string_view("/") : path.substr(0, folderEnd + 1);
  }
  resolved += reference;
  return resolved;
}
