/*
 * Builds the steps that the widget tests share on either window layer out of the window's own
 * calls: comparing and printing events for googletest, emptying the event queue and bringing a
 * list to a known state.
 */
#include "tests/shell/window_test_support.h"

#include <algorithm>

#include "shell/window_events.h"

bool operator==(const Event& a, const Event& b) {
  return a.code == b.code && a.widgetId == b.widgetId && a.type == b.type;
}

std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << "{" << event.code << ", " << event.widgetId << ", " << event.type << "}";
}

std::vector<Event> TakeEvents() {
  std::vector<Event> events;
  for (Event event; TakePendingEvent(event);) events.push_back(event);
  return events;
}

std::vector<int> TypesFrom(const std::vector<Event>& events, int widgetId) {
  std::vector<int> types;
  for (const Event& event : events) {
    if (event.code == WidgetEvent && event.widgetId == widgetId) types.push_back(event.type);
  }
  return types;
}

int Count(const std::vector<int>& types, int type) {
  return static_cast<int>(std::count(types.begin(), types.end(), type));
}

void ShowList(int list) {
  SetWidgetHidden(GenreListView, list == GenreListView ? 0 : 1);
  SetWidgetHidden(StationListView, list == StationListView ? 0 : 1);
  ProcessInput();
}

void AppendRows(int list, std::initializer_list<const char*> texts) {
  // Position -1 appends, so the rows stand in the order given.
  for (const char* text : texts) InsertRow(list, -1, text, PlainStarIcon);
}

void ListInputTest::PrepareList(int list) {
  ShowList(list);
  ClearRows(list);
  AppendRows(list, {"a", "b", "c"});
  ClickRow(list, 1);
  ProcessInput();
  // A failed ASSERT leaves only this function; the calling test's body runs on.
  ASSERT_EQ(SelectedRow(list), 1);
  // Drops what the click raised, so a test counts only its own input.
  TakeEvents();
}
