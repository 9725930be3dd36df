#pragma once
// Turns a genre into the station list: downloads the genre's directory page into "Temp.txt",
// lists every station entry line's title in StationListView and keeps its playlist link in the
// table. Runs on the GUI thread and blocks it until the download and the scan are over.
#include <string>

#include "directory/station_url_table.h"

// The directory's genre pages: a genre name is appended to it unchanged.
std::string DirectoryBaseUrl();

// On return StationListView is the visible list and stationViewShown is 1, on every path.
void LoadGenreStations(const std::string& genreText, StationUrlTable& table, int& stationViewShown);
