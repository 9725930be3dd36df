// The rules of a genre page's line over every line of any page, and over the whole input taken
// as one line: never a crash, and a line is a station entry exactly when it holds the entry
// marker, with the title and the link that the markers cut out of it, written out plainly here.
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/station_entry.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/line_rules.h"

namespace {

// The text between the first opening of the line and the next quote behind it; empty when
// either is missing.
std::string_view Quoted(std::string_view line, std::string_view opening) {
  size_t start = line.find(opening);
  if (start == std::string_view::npos) return {};
  std::string_view rest = line.substr(start + opening.size());
  size_t end = rest.find('"');
  return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

void CheckLine(std::string_view line) {
  StationEntry entry = StationEntryOfLine(line);
  bool isEntry = line.find("playbutton clickabletitle") != std::string_view::npos;
  Require(entry.isEntry == isEntry, "a line is an entry exactly when it holds the entry marker");
  Require(entry.title == (isEntry ? Quoted(line, "title=\"") : ""),
          "an entry's title stands between its first title marker and the next quote");
  Require(entry.link == (isEntry ? Quoted(line, "href=\"") : ""),
          "an entry's link stands between its first link marker and the next quote");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view page(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : LinesByTheRules(page)) CheckLine(line);
  CheckLine(page);
  return 0;
}
