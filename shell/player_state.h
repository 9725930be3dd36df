#pragma once
// The shell's state for the whole run. Touched only by the GUI thread. The texts may be of any
// length: the handlers hand them on rather than copy them.
#include <string>

struct PlayerState {
  int stationViewShown = 0;         // 1 while StationListView is the visible list
  int currentGenreIndex = -2;       // active genre row; -2 until a genre has been activated
  std::string currentGenreText;     // text of the active genre row
  int currentStationIndex = -2;     // active station row; -2 while no station is active
  std::string currentStationTitle;  // text of the active station row
  int previousIndex = 0;            // active row of the handled list when its double-click began
  // The two below hold their text only while their double-click is handled; empty otherwise.
  std::string previousGenreText;    // currentGenreText when the genre double-click began
  std::string previousStationTitle; // currentStationTitle when the station double-click began
};
