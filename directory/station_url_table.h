#pragma once
// The playlist links of the station list: slot n holds the link of station row n. Created at
// start-up, written only by the genre page scraper, never cleared: a load overwrites links from
// 0 on and leaves higher links as an earlier genre left them. It grows past its first 21 links
// so that every station a page lists keeps its link.
#include <string>
#include <vector>

constexpr int StationUrlTableStartSlots = 21;

struct StationUrlTable {
  std::vector<std::string> links;  // bytes as cut out of the page, possibly empty
};

StationUrlTable CreateStationUrlTable();

// Keeps link in slot n (n >= 0), growing the table as far as needed. The slot takes the text
// over; the link it held before is freed.
void StoreStationLink(StationUrlTable& table, int n, std::string link);

// The link in slot n; the empty text for a slot that does not exist. Valid until the table is
// written again.
const std::string& StationLink(const StationUrlTable& table, int n);
