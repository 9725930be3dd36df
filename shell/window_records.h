#pragma once
// Look-ups by widget id over a window layer's own record of its window (window_state.h in its
// folder). Both records have the same members, each null until it is created: mainWindow,
// genreList and stationList (each a record with the list's view), toggleButton and
// volumeSlider; only their types are the toolkit's. GUI thread only.
#include "shell/window.h"

// The record of the list with that id; null for an id that is no list and for a list not yet
// created.
template <typename Window>
auto* ListViewIn(Window& window, int list) {
  auto* parts = list == GenreListView ? &window.genreList : list == StationListView ? &window.stationList : nullptr;
  return parts != nullptr && parts->view != nullptr ? parts : nullptr;
}

// The widget id of one of the two list records of window.
template <typename Window, typename Parts>
int ListIdOf(const Window& window, const Parts& parts) {
  return &parts == &window.genreList ? GenreListView : StationListView;
}

// The widget with that id as Widget, the layer's common type of its widgets; null for an unknown
// id and for a widget not yet created.
template <typename Widget, typename Window>
Widget WidgetIn(Window& window, int widgetId) {
  switch (widgetId) {
    case GenreListView: return window.genreList.view;
    case StationListView: return window.stationList.view;
    case ViewToggleButton: return window.toggleButton;
    case VolumeSlider: return window.volumeSlider;
    default: return nullptr;
  }
}
