/*
 * Tests a line for the entry marker, then cuts title and link out independently, so one can be
 * empty while the other is filled.
 */
#include "directory/station_entry.h"

#include "directory/text_ops.h"

namespace {

constexpr std::string_view EntryMarker = "playbutton clickabletitle";
constexpr std::string_view TitleMarker = "title=\"";
constexpr std::string_view LinkMarker = "href=\"";
constexpr std::string_view Quote = "\"";

}  // namespace

StationEntry StationEntryOfLine(std::string_view line) {
  StationEntry entry;
  if (FindText(line, EntryMarker, 1) == 0) return entry;
  entry.isEntry = true;
  entry.title = ExtractBetween(line, TitleMarker, Quote);
  entry.link = ExtractBetween(line, LinkMarker, Quote);
  return entry;
}
