// What real mouse and key input on the lists raises, and what it does to the selection.
#include <QAbstractItemView>
#include <QTest>

#include "shell/qt/window_access.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

using Types = std::vector<int>;
// Each test in this file runs its body once per list, so both widgets are held to the same event
// types.
constexpr int Lists[] = {GenreListView, StationListView};

// Ignores order and repeats, for the tests that fix only which types must or must not appear.
bool Contains(const Types& types, int type) { return std::find(types.begin(), types.end(), type) != types.end(); }

TEST_F(ListInputTest, ASingleClickSelectsTheRowAndRaisesNoDoubleClick) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    // Row 1 is the one selected beforehand, as the Enter test below shows, so clicking row 2 has
    // to change the selection.
    ClickAt(Viewport(list), Qt::LeftButton, RowCentre(list, 2));
    EXPECT_EQ(SelectedRow(list), 2);
    EXPECT_EQ(TypesFrom(TakeEvents(), list), (Types{Click, SelectionChange}));
  }
}

// As in the native list, the press itself clears it, before any release.
TEST_F(ListInputTest, APressOnEmptySpaceClearsTheSelection) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    // Press and release are sent separately so that the selection can be read between them.
    QTest::mousePress(Viewport(list), Qt::LeftButton, Qt::NoModifier, EmptySpot(list));
    EXPECT_EQ(SelectedRow(list), -1);
    QTest::mouseRelease(Viewport(list), Qt::LeftButton, Qt::NoModifier, EmptySpot(list));
    EXPECT_EQ(SelectedRow(list), -1);
    Types types = TypesFrom(TakeEvents(), list);
    EXPECT_TRUE(Contains(types, Click));
    EXPECT_FALSE(Contains(types, DoubleClick));
  }
}

TEST_F(ListInputTest, RightClicksRaiseOnlyTypesThatAreNotActedOn) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    ClickAt(Viewport(list), Qt::RightButton, RowCentre(list, 0));
    // The events are not taken between the click and the double-click, so the single reading below
    // covers both.
    DoubleClickAt(Viewport(list), Qt::RightButton, RowCentre(list, 0));
    Types types = TypesFrom(TakeEvents(), list);
    EXPECT_TRUE(Contains(types, RightClick));
    EXPECT_TRUE(Contains(types, RightDoubleClick));
    EXPECT_FALSE(Contains(types, DoubleClick));
  }
}

TEST_F(ListInputTest, EnterOnARowRaisesNothing) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(WidgetObject(list), key);
    // Compares the whole queue, without filtering by list, so an event from another widget would
    // fail too.
    EXPECT_EQ(TakeEvents(), std::vector<Event>{});
    EXPECT_EQ(SelectedRow(list), 1);
  }
}

TEST_F(ListInputTest, ArrowKeysMoveTheSelection) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    QTest::keyClick(WidgetObject(list), Qt::Key_Down);
    // One step down from row 1 gives 2, the last of the three rows.
    EXPECT_EQ(SelectedRow(list), 2);
    EXPECT_EQ(TypesFrom(TakeEvents(), list), Types{SelectionChange});
  }
}

// Dragging from a row starts a drag, once; the selection stays with the row pressed, and no
// row is moved.
TEST_F(ListInputTest, DraggingARowRaisesBeginDragAndLeavesTheRowsAlone) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    QWidget* viewport = Viewport(list);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowCentre(list, 0));
    // The button stays down over two moves, so a drag begun anew at each move would count 2
    // instead of 1.
    QTest::mouseMove(viewport, RowCentre(list, 1));
    QTest::mouseMove(viewport, RowCentre(list, 2));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowCentre(list, 2));
    Types types = TypesFrom(TakeEvents(), list);
    EXPECT_EQ(Count(types, BeginDrag), 1);
    // Row 0 was pressed while row 1 was selected: 1 would mean the press selected nothing, 2 that
    // the selection followed the mouse.
    EXPECT_EQ(SelectedRow(list), 0);
    EXPECT_EQ(RowTexts(list), (std::vector<std::string>{"a", "b", "c"}));
  }
}

}  // namespace
