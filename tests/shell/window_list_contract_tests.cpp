// The list contract on the real list views, for both lists, the same cases on either window
// layer.
#include <climits>

#include "shell/cp1251.h"
#include "tests/shell/window_test_support.h"

namespace {

using Texts = std::vector<std::string>;
constexpr int Lists[] = {GenreListView, StationListView};

// Selects a row the way the user does.
void SelectByClick(int list, int row) {
  ClickRow(list, row);
  ProcessInput();
  ASSERT_EQ(SelectedRow(list), row);
}

struct PositionCase {
  int position;
  Texts expected;
};

class InsertRowTest : public WindowTest {};

TEST_F(InsertRowTest, EveryPositionCase) {
  const PositionCase cases[] = {
      {-1, {"a", "b", "c", "X"}},     {0, {"X", "a", "b", "c"}},   {1, {"a", "X", "b", "c"}},
      {2, {"a", "b", "X", "c"}},      {3, {"a", "b", "c", "X"}},   {4, {"a", "b", "c", "X"}},
      {1000, {"a", "b", "c", "X"}},   {-2, {"a", "b", "c"}},       {-3, {"a", "b", "c"}},
      {INT_MIN, {"a", "b", "c"}},
  };
  for (int list : Lists) {
    ShowList(list);
    for (const PositionCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", position " << c.position);
      ClearRows(list);
      AppendRows(list, {"a", "b", "c"});
      InsertRow(list, c.position, "X", PlainStarIcon);
      EXPECT_EQ(RowTexts(list), c.expected);
    }
  }
}

TEST_F(InsertRowTest, NewRowIsNotSelectedAndTheSelectedRowMovesWithItsText) {
  for (int list : Lists) {
    ShowList(list);
    for (int position : {0, 1, 2, -1}) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", position " << position);
      ClearRows(list);
      AppendRows(list, {"a", "b", "c"});
      SelectByClick(list, 1);
      InsertRow(list, position, "X", PlainStarIcon);
      EXPECT_EQ(RowText(list, SelectedRow(list)), "b");
    }
  }
}

TEST_F(InsertRowTest, IntoAnEmptyListAppends) {
  for (int list : Lists) {
    InsertRow(list, 5, "only", LoudStarIcon);
    InsertRow(list, 0, "first", PlainStarIcon);
    EXPECT_EQ(RowTexts(list), (Texts{"first", "only"}));
    EXPECT_EQ(SelectedRow(list), -1);
  }
}

TEST_F(WindowTest, RemoveRowOutsideTheRowsDoesNothing) {
  for (int list : Lists) {
    AppendRows(list, {"a", "b", "c"});
    for (int index : {-2, -1, 3, 4, INT_MIN, INT_MAX}) RemoveRow(list, index);
    EXPECT_EQ(RowTexts(list), (Texts{"a", "b", "c"}));
    RemoveRow(list, 1);
    EXPECT_EQ(RowTexts(list), (Texts{"a", "c"}));
  }
}

TEST_F(WindowTest, RemovingTheSelectedRowSelectsNoNeighbour) {
  for (int list : Lists) {
    ShowList(list);
    for (int row : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", row " << row);
      ClearRows(list);
      AppendRows(list, {"a", "b", "c"});
      SelectByClick(list, row);
      RemoveRow(list, row);
      ProcessInput();
      EXPECT_EQ(SelectedRow(list), -1);
    }
  }
}

// Which row is selected before, which row is replaced, which row is selected after.
struct ReplaceCase {
  int selected;
  int replaced;
  Texts expected;
  int selectedAfter;
};

TEST_F(WindowTest, ReplaceRowKeepsEveryOtherSelectionAndNeverSelectsTheReplacedRow) {
  const ReplaceCase cases[] = {
      {1, 1, {"a", "R", "c"}, -1},      // the selected row itself
      {0, 0, {"R", "b", "c"}, -1},      // the first row, selected
      {2, 2, {"a", "b", "R"}, -1},      // the last row, selected
      {1, 0, {"R", "b", "c"}, 1},       // a row above the selected one
      {1, 2, {"a", "b", "R"}, 1},       // a row below it
      {1, -2, {"a", "b", "c"}, 1},      // the start value: nothing
      {1, -1, {"a", "b", "c", "R"}, 1}, // appends
      {1, 7, {"a", "b", "c", "R"}, 1},  // past the end: appends
  };
  for (int list : Lists) {
    ShowList(list);
    for (const ReplaceCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", selected " << c.selected << ", replaced " << c.replaced);
      ClearRows(list);
      AppendRows(list, {"a", "b", "c"});
      SelectByClick(list, c.selected);
      ReplaceRow(list, c.replaced, "R", LoudStarIcon);
      ProcessInput();
      EXPECT_EQ(RowTexts(list), c.expected);
      EXPECT_EQ(SelectedRow(list), c.selectedAfter);
    }
  }
}

// After a click on empty space the clicked row keeps the focus but not the selection; its
// replacement must not hand the selection on either.
TEST_F(WindowTest, ReplacingTheFocusedUnselectedRowSelectsNothing) {
  for (int list : Lists) {
    ShowList(list);
    AppendRows(list, {"a", "b", "c"});
    SelectByClick(list, 1);
    ClickEmptySpot(list);
    ProcessInput();
    ASSERT_EQ(SelectedRow(list), -1);
    ReplaceRow(list, 1, "R", LoudStarIcon);
    ProcessInput();
    EXPECT_EQ(SelectedRow(list), -1);
  }
}

TEST_F(WindowTest, RowTextGivesTheColumnTitleForMinusOneAndNothingOutsideTheRows) {
  AppendRows(GenreListView, {"a"});
  EXPECT_EQ(RowText(GenreListView, -1), Cp1251("Список стилей станций"));
  EXPECT_EQ(RowText(StationListView, -1), Cp1251("Список станций..."));
  for (int list : Lists) {
    for (int index : {-2, 1, 2, INT_MIN, INT_MAX}) EXPECT_EQ(RowText(list, index), "") << list << " " << index;
  }
  EXPECT_EQ(RowText(ViewToggleButton, 0), "");
}

TEST_F(WindowTest, RowTextGivesBackTheBytesAsInserted) {
  const std::string texts[] = {
      Cp1251("Рок и ёлки"),
      "\x98 has no character",             // the one byte Windows-1251 leaves undefined
      std::string(255, 'x'),                // fills the first buffer less its terminator
      std::string(256, 'y'),                // one byte more than that
      std::string(10000, '\xC0') + "end",  // however long
      "",
  };
  for (int list : Lists) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::Message() << "list " << list << ", " << text.size() << " bytes");
      ClearRows(list);
      InsertRow(list, 0, text, PlainStarIcon);
      EXPECT_EQ(RowText(list, 0), text);
    }
  }
}

TEST_F(WindowTest, ClearRowsEmptiesTheListButKeepsItsTitle) {
  for (int list : Lists) {
    ShowList(list);
    AppendRows(list, {"a", "b"});
    SelectByClick(list, 0);
    ClearRows(list);
    EXPECT_EQ(RowTexts(list), Texts{});
    EXPECT_EQ(SelectedRow(list), -1);
    EXPECT_EQ(RowText(list, 0), "");
    EXPECT_NE(RowText(list, -1), "");
    ClearRows(list);  // an empty list too
    AppendRows(list, {"c"});
    EXPECT_EQ(RowTexts(list), Texts{"c"});
  }
}

TEST_F(WindowTest, OperationsOnOtherWidgetsDoNothing) {
  for (int id : {0, int{ViewToggleButton}, int{VolumeSlider}, 99}) {
    InsertRow(id, -1, "x", PlainStarIcon);
    RemoveRow(id, 0);
    ReplaceRow(id, 0, "x", PlainStarIcon);
    ClearRows(id);
    EXPECT_EQ(SelectedRow(id), -1);
  }
  EXPECT_EQ(RowTexts(GenreListView), Texts{});
  EXPECT_EQ(RowTexts(StationListView), Texts{});
}

}  // namespace
