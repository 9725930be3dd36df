#include "directory/station_url_table.h"

StationUrlTable CreateStationUrlTable() {
  StationUrlTable table;
  table.links.resize(StationUrlTableStartSlots);
  return table;
}

void StoreStationLink(StationUrlTable& table, int n, const std::string& link) {
  if (n < 0) return;
  if (static_cast<size_t>(n) >= table.links.size()) table.links.resize(static_cast<size_t>(n) + 1);
  table.links[static_cast<size_t>(n)] = link;
}

std::string StationLink(const StationUrlTable& table, int n) {
  if (n < 0 || static_cast<size_t>(n) >= table.links.size()) return {};
  return table.links[static_cast<size_t>(n)];
}
