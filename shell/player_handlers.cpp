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

// Gives text its new value and frees the old one's memory with it: an assignment of a short
// text would keep a long one's buffer. Texts here may be of any length, so none is copied where
// it can be handed on.
void SetText(std::string& text, std::string value) { text.swap(value); }

void ReleaseText(std::string& text) { SetText(text, {}); }

// Resolves and plays the active station, then titles the window and stars its row.
void StartActiveStation(const PlayerState& state, const StationUrlTable& table, StreamPlayer& player) {
  PlayUrl(player, ResolveStreamUrl(StationLink(table, state.currentStationIndex)));
  SetTitle(state.currentStationTitle);
  ReplaceRow(StationListView, state.currentStationIndex, state.currentStationTitle, LoudStarIcon);
}

}  // namespace

void HandleViewToggle(PlayerState& state) {
  state.stationViewShown = state.stationViewShown ? 0 : 1;
  ShowStationView(state.stationViewShown);
}

// The previous text is the current one handed over, not a copy: the current one is given its
// new value before it is read again. It is kept only while the double-click is handled.
void HandleGenreDoubleClick(PlayerState& state, StationUrlTable& table) {
  state.previousIndex = state.currentGenreIndex;
  state.previousGenreText.swap(state.currentGenreText);
  ReplaceRow(GenreListView, state.currentGenreIndex, state.previousGenreText, PlainStarIcon);
  // Read only now: when the active genre itself was double-clicked, the replace just cleared it.
  state.currentGenreIndex = SelectedRow(GenreListView);
  SetText(state.currentGenreText, RowText(GenreListView, state.currentGenreIndex));
  LoadGenreStations(state.currentGenreText, table, state.stationViewShown);
  // The new list has no active row; an old index would put the old title into a new row.
  state.currentStationIndex = -2;
  ReleaseText(state.currentStationTitle);
  if (state.currentGenreIndex != -1) {
    ReplaceRow(GenreListView, state.currentGenreIndex, state.currentGenreText, LoudStarIcon);
  } else {
    ReplaceRow(GenreListView, state.previousIndex, state.previousGenreText, LoudStarIcon);
    state.currentGenreIndex = state.previousIndex;
    state.currentGenreText.swap(state.previousGenreText);
  }
  ReleaseText(state.previousGenreText);
}

void HandleStationDoubleClick(PlayerState& state, const StationUrlTable& table, StreamPlayer& player) {
  state.previousIndex = state.currentStationIndex;
  state.previousStationTitle.swap(state.currentStationTitle);
  ReplaceRow(StationListView, state.currentStationIndex, state.previousStationTitle, PlainStarIcon);
  state.currentStationIndex = SelectedRow(StationListView);
  SetText(state.currentStationTitle, RowText(StationListView, state.currentStationIndex));
  if (state.currentStationIndex == -1) {
    // No row selected (the active station itself, empty space, an empty list): the station that
    // was active is opened anew and stays active; with none, nothing plays.
    state.currentStationIndex = state.previousIndex;
    state.currentStationTitle.swap(state.previousStationTitle);
  }
  ReleaseText(state.previousStationTitle);
  if (state.currentStationIndex == -2) return;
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
