#include "directory/station_url_table.h"

StationUrlTable CreateStationUrlTable() {
  StationUrlTable table;
  table.links.resize(StationUrlTableStartSlots);
  return table;
}

void StoreStationLink(StationUrlTable& table, int n, std::string link) {
  if (n < 0) return;
  if (static_cast<size_t>(n) >= table.links.size()) table.links.resize(static_cast<size_t>(n) + 1);
  // A swap, not an assignment: a short link assigned to a slot would keep a long one's memory.
  table.links[static_cast<size_t>(n)].swap(link);
}

const std::string& StationLink(const StationUrlTable& table, int n) {
  static const std::string none;
  if (n < 0 || static_cast<size_t>(n) >= table.links.size()) return none;
  return table.links[static_cast<size_t>(n)];
}
