#include "directory/playlist_resolver.h"

#include "directory/download.h"
#include "directory/text_ops.h"
#include "shell/text_file_reader.h"

namespace {

constexpr const char* PlaylistFile = "Temp.pls";
constexpr const char* LineSentinel = "~";  // closes every line, so the URL always has an end marker

}  // namespace

std::string ResolveStreamUrl(const std::string& link) {
  std::string result;
  if (!DownloadToFile(link, PlaylistFile)) return result;
  TextFileReader reader;
  if (!OpenTextFile(reader, PlaylistFile)) return result;
  while (!AtEndOfFile(reader)) {
    std::string line = ReadLine(reader) + LineSentinel;
    if (FindText(line, "File", 1) > 0) {
      result = "http" + ExtractSpan(line, "http", LineSentinel);
      break;
    }
  }
  CloseTextFile(reader);
  return result;
}
