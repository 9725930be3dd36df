#include "directory/genre_page_scraper.h"

#include "directory/download.h"
#include "directory/text_ops.h"
#include "shell/text_file_reader.h"
#include "shell/window.h"

namespace {

constexpr const char* GenrePageFile = "Temp.txt";
constexpr const char* EntryMarker = "playbutton clickabletitle";
constexpr const char* TitleMarker = "title=\"";
constexpr const char* LinkMarker = "href=\"";
constexpr const char* Quote = "\"";

// Lists the stations of the downloaded page, one row and one slot per entry line.
void ListPageStations(TextFileReader& reader, StationUrlTable& table) {
  int stationCount = 0;
  while (!AtEndOfFile(reader)) {
    std::string line = ReadLine(reader);
    if (FindText(line, EntryMarker, 1) == 0) continue;
    InsertRow(StationListView, -1, ExtractBetween(line, TitleMarker, Quote), PlainStarIcon);
    StoreStationLink(table, stationCount, ExtractBetween(line, LinkMarker, Quote));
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
