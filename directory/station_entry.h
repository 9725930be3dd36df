#pragma once
// What one line of a genre page says: whether it is a station entry, and the entry's title and
// playlist link. The markers are exact, case-sensitive bytes, and nothing is decoded. No state;
// any thread.
#include <string>
#include <string_view>

struct StationEntry {
  bool isEntry = false;  // the line holds "playbutton clickabletitle" anywhere
  std::string title;     // between the first title=" of the line and the next " behind it
  std::string link;      // between the first href=" of the line and the next " behind it
};

// Title and link are searched from the start of the line, so they may stand before the entry
// marker, and a line with several entries gives the first title and the first link of the line.
// A missing marker or a missing closing quote gives the empty text. A line that is no entry
// gives both empty.
StationEntry StationEntryOfLine(std::string_view line);
