// Input that reaches the window while events wait in the queue is held back and reaches the
// widgets one input at a time, each after the events of the one before have been taken. The
// input goes through the window system's path (QWindow), as real mouse input does.
#include <QAbstractItemView>
#include <QTest>
#include <QWindow>

#include "shell/qt/window_access.h"
#include "shell/window_events.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

// An event as NextEvent handed it out, and the station row selected at that moment.
struct Step {
  Event event;
  int selected;
};

bool operator==(const Step& a, const Step& b) { return a.event == b.event && a.selected == b.selected; }
std::ostream& operator<<(std::ostream& out, const Step& step) {
  return out << step.event << " with row " << step.selected << " selected";
}

class InputOrderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowList(StationListView);
    AppendRows(StationListView, {"a", "b", "c"});
    QApplication::processEvents();
    TakeEvents();
  }

  static QWindow* Window() { return MainWindowWidget()->windowHandle(); }
  static QPoint RowInWindow(int row) {
    return Viewport(StationListView)->mapTo(MainWindowWidget(), RowCentre(StationListView, row));
  }

  // What NextEvent hands out next, count events of it.
  static std::vector<Step> NextSteps(size_t count) {
    std::vector<Step> steps;
    while (steps.size() < count) steps.push_back({NextEvent(), SelectedRow(StationListView)});
    return steps;
  }
};

Step Station(int type, int selected) { return {{WidgetEvent, StationListView, type}, selected}; }

// A double-click on row 1 and a click on row 2, made while an event of the button waits: each
// of them reaches the list only once what the input before raised has been taken, so the
// double-click is handed out with its own row selected.
TEST_F(InputOrderTest, InputMadeWhileEventsWaitFollowsThemOneInputAtATime) {
  QueueWidgetEvent(ViewToggleButton, ButtonClicked);
  QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, RowInWindow(1));
  QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, RowInWindow(2), 600);
  EXPECT_EQ(SelectedRow(StationListView), -1) << "the input reached the list ahead of the queued event";

  const std::vector<Step> expected = {
      {{WidgetEvent, ViewToggleButton, ButtonClicked}, -1},
      Station(Click, 1),
      Station(SelectionChange, 1),
      Station(DoubleClick, 1),
      Station(Click, 2),
      Station(SelectionChange, 2),
  };
  EXPECT_EQ(NextSteps(expected.size()), expected);
  QApplication::processEvents();
  EXPECT_EQ(TakeEvents(), std::vector<Event>{}) << "the double-click was handed out twice";
}

// With nothing queued the input goes straight through, as before.
TEST_F(InputOrderTest, InputWithNothingQueuedReachesTheWidgetsAtOnce) {
  QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, RowInWindow(0));
  EXPECT_EQ(SelectedRow(StationListView), 0);
  EXPECT_EQ(TypesFrom(TakeEvents(), StationListView), (std::vector<int>{Click, SelectionChange}));
}

}  // namespace
