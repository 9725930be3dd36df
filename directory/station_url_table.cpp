#include "directory/station_url_table.h"

StationUrlTable CreateStationUrlTable() {
  StationUrlTable table;
  table.slots.resize(StationUrlTableStartSlots);
  return table;
}

void StoreStationLink(StationUrlTable& table, int n, const std::string& link) {
  if (n < 0) return;
  if (static_cast<size_t>(n) >= table.slots.size()) table.slots.resize(static_cast<size_t>(n) + 1);
  table.slots[static_cast<size_t>(n)] = link;
}

std::string StationLink(const StationUrlTable& table, int n) {
  if (n < 0 || static_cast<size_t>(n) >= table.slots.size()) return {};
  return table.slots[static_cast<size_t>(n)];
}
