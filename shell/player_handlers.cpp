#include "shell/player_handlers.h"

#include "directory/genre_page_scraper.h"
#include "directory/playlist_resolver.h"

namespace {

void ShowStationView(int shown) {
  if (shown) {
    SetWidgetHidden(GenreListView, 1);
    SetWidgetHidden(StationListView, 0);
  } else {
    SetWidgetHidden(GenreListView, 0);
    SetWidgetHidden(StationListView, 1);
  }
}

// Resolves and plays the active station, then titles the window and stars its row.
void StartActiveStation(const PlayerState& state, const StationUrlTable& table, StreamPlayer& player) {
  std::string url = ResolveStreamUrl(StationLink(table, state.currentStationIndex));
  PlayUrl(player, url);
  SetTitle(state.currentStationTitle);
  ReplaceRow(StationListView, state.currentStationIndex, state.currentStationTitle, LoudStarIcon);
}

}  // namespace

void HandleViewToggle(PlayerState& state) {
  state.stationViewShown = state.stationViewShown ? 0 : 1;
  ShowStationView(state.stationViewShown);
}

void HandleGenreDoubleClick(PlayerState& state, StationUrlTable& table) {
  state.previousIndex = state.currentGenreIndex;
  state.previousGenreText = state.currentGenreText;
  ReplaceRow(GenreListView, state.currentGenreIndex, state.currentGenreText, PlainStarIcon);
  // Read only now: when the active genre itself was double-clicked, the replace just cleared it.
  state.currentGenreIndex = SelectedRow(GenreListView);
  state.currentGenreText = RowText(GenreListView, state.currentGenreIndex);
  LoadGenreStations(state.currentGenreText, table, state.stationViewShown);
  // The new list has no active row; an old index would put the old title into a new row.
  state.currentStationIndex = -2;
  state.currentStationTitle.clear();
  if (state.currentGenreIndex != -1) {
    ReplaceRow(GenreListView, state.currentGenreIndex, state.currentGenreText, LoudStarIcon);
    return;
  }
  ReplaceRow(GenreListView, state.previousIndex, state.previousGenreText, LoudStarIcon);
  state.currentGenreIndex = state.previousIndex;
  state.currentGenreText = state.previousGenreText;
}

void HandleStationDoubleClick(PlayerState& state, const StationUrlTable& table, StreamPlayer& player) {
  state.previousIndex = state.currentStationIndex;
  state.previousStationTitle = state.currentStationTitle;
  ReplaceRow(StationListView, state.currentStationIndex, state.currentStationTitle, PlainStarIcon);
  state.currentStationIndex = SelectedRow(StationListView);
  state.currentStationTitle = RowText(StationListView, state.currentStationIndex);
  if (state.currentStationIndex == -1) {
    // No row selected (the active station itself, empty space, an empty list): the station that
    // was active is opened anew and stays active; with none, nothing plays.
    state.currentStationIndex = state.previousIndex;
    state.currentStationTitle = state.previousStationTitle;
    if (state.currentStationIndex == -2) return;
  }
  StartActiveStation(state, table, player);
}

bool HandleEvent(const Event& event, PlayerState& state, StationUrlTable& table, StreamPlayer& player) {
  if (event.code == CloseRequest) return false;
  if (event.code != WidgetEvent) return true;
  switch (event.widgetId) {
    case ViewToggleButton:
      HandleViewToggle(state);
      break;
    case GenreListView:
      if (event.type == DoubleClick) HandleGenreDoubleClick(state, table);
      break;
    case StationListView:
      if (event.type == DoubleClick) HandleStationDoubleClick(state, table, player);
      break;
    case VolumeSlider:
      SetVolume(player, SliderPosition());
      break;
    default:
      break;
  }
  return true;
}
