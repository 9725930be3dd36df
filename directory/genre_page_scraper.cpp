#include "directory/genre_page_scraper.h"

#include <utility>

#include "directory/download.h"
#include "directory/station_entry.h"
#include "shell/text_file_reader.h"
#include "shell/window.h"

namespace {

constexpr const char* GenrePageFile = "Temp.txt";

// Lists the stations of the downloaded page, one row and one slot per entry line.
void ListPageStations(TextFileReader& reader, StationUrlTable& table) {
  int stationCount = 0;
  while (!AtEndOfFile(reader)) {
    // The line itself is gone by the end of this statement, before the row takes its title.
    StationEntry entry = StationEntryOfLine(ReadLine(reader));
    if (!entry.isEntry) continue;
    InsertRow(StationListView, -1, entry.title, PlainStarIcon);
    StoreStationLink(table, stationCount, std::move(entry.link));
    ++stationCount;
  }
}

}  // namespace

std::string DirectoryBaseUrl() { return DIRECTORY_BASE_URL; }

void LoadGenreStations(const std::string& genreText, StationUrlTable& table, int& stationViewShown) {
  ClearRows(StationListView);
  if (DownloadToFile(DirectoryBaseUrl() + genreText, GenrePageFile)) {
    TextFileReader reader;
    if (OpenTextFile(reader, GenrePageFile)) {
      ListPageStations(reader, table);
      CloseTextFile(reader);
    }
  }
  SetWidgetHidden(GenreListView, 1);
  SetWidgetHidden(StationListView, 0);
  stationViewShown = 1;
}
