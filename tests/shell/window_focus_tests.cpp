// Where the keyboard focus is after each step that shows or hides a list, and where the focus mark
// is after a double-click: the same cases on either window layer.
#include "tests/shell/window_test_support.h"

namespace {

constexpr int Lists[] = {GenreListView, StationListView};

TEST_F(WindowTest, AtStartTheGenreListHoldsTheFocus) { EXPECT_EQ(FocusedWidget(), GenreListView); }

// The view toggle and a genre load hide one list and show the other, in these orders. A list that
// held the focus hands it to the list now shown; a widget that stays in sight keeps it.
TEST_F(WindowTest, SwappingTheListsLeavesTheFocusOnAVisibleWidget) {
  struct Step {
    int widgetId;
    int hidden;
  };
  struct Case {
    const char* name;
    int shownBefore;
    int focusedBefore;
    std::vector<Step> steps;
    int focusedAfter;
  };
  const std::vector<Step> toStations = {{GenreListView, 1}, {StationListView, 0}};
  const std::vector<Step> toGenres = {{GenreListView, 0}, {StationListView, 1}};
  const Case cases[] = {
      {"a genre load, or the toggle pressed without taking the focus", GenreListView, GenreListView, toStations,
       StationListView},
      {"the toggle back to the genres from the focused station list", StationListView, StationListView, toGenres,
       GenreListView},
      {"the toggle pressed by the user, who focused it", GenreListView, ViewToggleButton, toStations,
       ViewToggleButton},
      {"a genre load while the slider has the focus", GenreListView, VolumeSlider, toStations, VolumeSlider},
      {"the list hidden that had not the focus", StationListView, ViewToggleButton, toGenres, ViewToggleButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowList(c.shownBefore);
    FocusWidget(c.focusedBefore);
    ASSERT_EQ(FocusedWidget(), c.focusedBefore);
    for (const Step& step : c.steps) SetWidgetHidden(step.widgetId, step.hidden);
    ProcessInput();
    EXPECT_EQ(FocusedWidget(), c.focusedAfter);
  }
}

// The handlers give the double-clicked row its loud star by replacing it, and the row that had
// the star its plain one; the focus mark stays on the row the user double-clicked either way.
TEST_F(WindowTest, AfterADoubleClickTheFocusMarkIsOnTheRowClicked) {
  struct Case {
    int clicked;
    int replaced;
  };
  const Case cases[] = {{2, 2}, {0, 0}, {2, 0}, {1, 2}};
  for (int list : Lists) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", row " << c.clicked << " double-clicked, row "
                                      << c.replaced << " replaced");
      ShowList(list);
      ClearRows(list);
      AppendRows(list, {"a", "b", "c"});
      FocusWidget(list);
      DoubleClickRow(list, c.clicked);
      ProcessInput();
      ASSERT_EQ(FocusMarkedRow(list), c.clicked);
      ReplaceRow(list, c.replaced, RowText(list, c.replaced), LoudStarIcon);
      ProcessInput();
      EXPECT_EQ(FocusMarkedRow(list), c.clicked);
      EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"a", "b", "c"}));
      EXPECT_EQ(SelectedRow(list), c.clicked == c.replaced ? -1 : c.clicked);
      TakeEvents();
    }
  }
}

}  // namespace
