#include "directory/playlist_resolver.h"

#include <utility>

#include "directory/download.h"
#include "directory/text_ops.h"
#include "shell/text_file_reader.h"

namespace {

constexpr const char* PlaylistFile = "Temp.pls";
constexpr const char* UrlStart = "http";
constexpr const char* UrlEnd = "~";

// "http" and ExtractSpan(line + "~", "http", "~") behind it, cut out of the line in place: a
// line may be of any length, and no second copy of it is made. Without a "~" of its own the line
// ends at the sentinel, that is at its end.
std::string StreamUrlOfLine(std::string line) {
  size_t start = static_cast<size_t>(FindText(line, UrlStart, 1));
  size_t sentinel = static_cast<size_t>(FindText(line, UrlEnd, 1));
  size_t end = sentinel == 0 ? line.size() + 1 : sentinel;
  if (start == 0 || end < start + 4) return UrlStart;
  line.resize(end - 1);
  line.erase(0, start - 1);
  return line;
}

}  // namespace

std::string ResolveStreamUrl(const std::string& link) {
  std::string result;
  if (!DownloadToFile(link, PlaylistFile)) return result;
  TextFileReader reader;
  if (!OpenTextFile(reader, PlaylistFile)) return result;
  while (!AtEndOfFile(reader)) {
    std::string line = ReadLine(reader);
    if (FindText(line, "File", 1) > 0) {
      result = StreamUrlOfLine(std::move(line));
      break;
    }
  }
  CloseTextFile(reader);
  return result;
}
