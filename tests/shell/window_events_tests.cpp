// What the user's input on the widgets raises and the program's own calls do not: the same cases
// on either window layer.
#include "tests/shell/window_test_support.h"

namespace {

using Events = std::vector<Event>;
constexpr int Lists[] = {GenreListView, StationListView};

// A double-click raises DoubleClick whether or not it hits a row; on a row it leaves that row
// selected, on empty space no row.
TEST_F(ListInputTest, ALeftDoubleClickOnARowOrOnEmptySpaceRaisesOneDoubleClick) {
  struct Case {
    const char* name;
    bool onRow;
    int selectedAfter;
  };
  const Case cases[] = {{"on row 2", true, 2}, {"on empty space", false, -1}};
  for (int list : Lists) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", " << c.name);
      PrepareList(list);
      if (c.onRow) {
        DoubleClickRow(list, 2);
      } else {
        DoubleClickEmptySpot(list);
      }
      ProcessInput();
      EXPECT_EQ(SelectedRow(list), c.selectedAfter);
      EXPECT_EQ(Count(TypesFrom(TakeEvents(), list), DoubleClick), 1);
    }
  }
}

TEST_F(WindowTest, SetSliderPositionMovesTheThumbWithoutAnEvent) {
  EXPECT_EQ(SliderPosition(), 50);
  for (int position : {0, 100, 37}) {
    SetSliderPosition(position);
    EXPECT_EQ(SliderPosition(), position);
  }
  ProcessInput();
  EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(WindowTest, TheButtonRaisesOneEventPerClickOrSpace) {
  ClickWidget(ViewToggleButton);
  ProcessInput();
  EXPECT_EQ(TakeEvents(), (Events{{WidgetEvent, ViewToggleButton, ButtonClicked}}));
  FocusWidget(ViewToggleButton);
  TakeEvents();
  PressSpace();
  ProcessInput();
  EXPECT_EQ(TakeEvents(), (Events{{WidgetEvent, ViewToggleButton, ButtonClicked}}));
}

}  // namespace
