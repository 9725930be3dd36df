/*
 * Answers both window layers' questions about names and placement from constant tables and
 * arguments, keeping no state.
 */
#include "shell/window_layout.h"

#include <algorithm>

#include "shell/cp1251.h"

std::string ListColumnTitle(int list) {
  return list == GenreListView || list == StationListView ? WidgetName(list) : std::string();
}

std::string WidgetName(int widgetId) {
  for (const WindowWidget& widget : WindowWidgets) {
    if (widget.id == widgetId) return Cp1251(widget.name);
  }
  return {};
}

std::string ActiveRowNote(int list) {
  switch (list) {
    case GenreListView: return Cp1251(ActiveGenreNote);
    case StationListView: return Cp1251(ActiveStationNote);
    default: return {};
  }
}

WidgetPlace CentredOnScreen(int outerWidth, int outerHeight, const WidgetPlace& screen) {
  // Cutting first keeps the differences halved below from going negative, which would start the
  // window off the screen.
  int width = std::min(outerWidth, screen.width);
  int height = std::min(outerHeight, screen.height);
  return WidgetPlace{screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2, width, height};
}

int FirstGridLineInSight(int firstRowBottom, int pitch, int top) {
  if (firstRowBottom >= top) return firstRowBottom;
  // Rounds the gap up to whole pitches; pitch must be positive. Bottom 10, pitch 20, top 35: 44 /
  // 20 * 20 = 40, giving 50.
  return firstRowBottom + (top - firstRowBottom + pitch - 1) / pitch * pitch;
}
