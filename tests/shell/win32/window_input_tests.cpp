// What real mouse and key input raises: on the lists, the slider, the button and the close
// box, and in which order input is handled that came while the program was busy.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

using Types = std::vector<int>;
using Events = std::vector<Event>;
constexpr int Lists[] = {GenreListView, StationListView};

TEST_F(ListInputTest, ASingleClickOnlySelectsAndRightClicksRaiseNoDoubleClick) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    SendClick(RowCentre(list, 2));
    ProcessInput();
    EXPECT_EQ(SelectedRow(list), 2);
    Types types = TypesFrom(TakeEvents(), list);
    EXPECT_EQ(Count(types, Click), 1);
    EXPECT_EQ(Count(types, DoubleClick), 0);
    SendDoubleClick(RowCentre(list, 0), true);
    ProcessInput();
    types = TypesFrom(TakeEvents(), list);
    EXPECT_GE(Count(types, RightClick), 1);
    EXPECT_EQ(Count(types, RightDoubleClick), 1);
    EXPECT_EQ(Count(types, DoubleClick), 0);
  }
}

TEST_F(ListInputTest, EnterOnARowRaisesNothing) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    FocusWidget(list);
    TakeEvents();
    SendKey(VK_RETURN);
    ProcessInput();
    EXPECT_EQ(TakeEvents(), Events{});
    EXPECT_EQ(SelectedRow(list), 1);
  }
}

// The down arrow proves the key reached the list, which the Enter case relies on.
TEST_F(ListInputTest, ArrowKeysMoveTheSelection) {
  for (int list : Lists) {
    SCOPED_TRACE(list);
    PrepareList(list);
    FocusWidget(list);
    TakeEvents();
    SendKey(VK_DOWN);
    ProcessInput();
    EXPECT_EQ(SelectedRow(list), 2);
    EXPECT_GE(Count(TypesFrom(TakeEvents(), list), SelectionChange), 1);
  }
}

RECT RowBounds(int list, int row) {
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  SendMessageW(WidgetHandle(list), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  return bounds;
}

// More genres than one column of rows holds continue in further columns to the right, which a
// horizontal scroll bar reaches, and the keyboard brings a row it selects there into sight.
TEST_F(WindowTest, TheGenreListScrollsToTheColumnsPastItsRightEdge) {
  ShowList(GenreListView);
  for (int row = 0; row < 40; ++row) InsertRow(GenreListView, -1, "Genre " + std::to_string(row), PlainStarIcon);
  ProcessInput();
  HWND view = WidgetHandle(GenreListView);
  RECT client;
  GetClientRect(view, &client);
  ASSERT_GT(RowBounds(GenreListView, 39).right, client.right) << "40 rows fit in sight; the case needs more";
  EXPECT_NE(GetWindowLongW(view, GWL_STYLE) & WS_HSCROLL, 0) << "no horizontal scroll bar";
  SCROLLINFO range{sizeof range, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  GetScrollInfo(view, SB_HORZ, &range);
  EXPECT_GT(range.nMax - range.nMin + 1, static_cast<int>(range.nPage)) << "the scroll range ends in sight";
  ClickRow(GenreListView, 0);
  ProcessInput();
  FocusWidget(GenreListView);
  SendKey(VK_END);
  ProcessInput();
  ASSERT_EQ(SelectedRow(GenreListView), 39);
  RECT last = RowBounds(GenreListView, 39);
  GetClientRect(view, &client);
  EXPECT_GE(last.left, client.left);
  EXPECT_LE(last.right, client.right) << "the selected row is cut off at the right edge";
}

// Each key is one scroll notification, and its release the one that ends it.
TEST_F(WindowTest, EachKeyOnTheSliderRaisesItsStepAndItsEnd) {
  struct Case {
    WORD key;
    int positionAfter;  // from 50
  };
  const Case cases[] = {{VK_RIGHT, 51}, {VK_LEFT, 49},  {VK_DOWN, 51}, {VK_UP, 49},
                        {VK_NEXT, 70},  {VK_PRIOR, 30}, {VK_HOME, 0},  {VK_END, 100}};
  FocusWidget(VolumeSlider);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetSliderPosition(50);
    TakeEvents();
    SendKey(c.key);
    ProcessInput();
    EXPECT_EQ(SliderPosition(), c.positionAfter);
    EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), (Types{SliderStep, SliderRelease}));
  }
}

// Each notch of the wheel over the slider moves it a line as the arrow keys do (forward as Up,
// back as Down) and raises its step and its end; so does a notch at an end of the range, and two
// half notches make one.
TEST_F(WindowTest, EachWheelNotchOverTheSliderRaisesItsStepAndItsEnd) {
  struct Case {
    int start;
    std::vector<int> deltas;
    int positionAfter;
    int notches;
  };
  const Case cases[] = {{50, {WHEEL_DELTA}, 49, 1},      {50, {-WHEEL_DELTA}, 51, 1}, {50, {2 * WHEEL_DELTA}, 48, 2},
                        {50, {60, 60}, 49, 1},            {0, {WHEEL_DELTA}, 0, 1},    {100, {-WHEEL_DELTA}, 100, 1}};
  HWND slider = WidgetHandle(VolumeSlider);
  RECT area;
  GetClientRect(slider, &area);
  POINT over = OnScreen(slider, POINT{area.right / 2, area.bottom / 2});
  FocusWidget(VolumeSlider);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << ", " << c.deltas.size() << " turns of " << c.deltas[0]);
    SetSliderPosition(c.start);
    TakeEvents();
    for (int delta : c.deltas) SendWheel(over, delta);
    ProcessInput();
    EXPECT_EQ(SliderPosition(), c.positionAfter);
    Types expected;
    for (int notch = 0; notch < c.notches; ++notch) expected.insert(expected.end(), {SliderStep, SliderRelease});
    EXPECT_EQ(TypesFrom(TakeEvents(), VolumeSlider), expected);
  }
}

TEST_F(WindowTest, AClickOnTheChannelRaisesAStepAndItsEnd) {
  HWND slider = WidgetHandle(VolumeSlider);
  RECT channel{}, thumb{};
  SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT spot{channel.right - 3, (thumb.top + thumb.bottom) / 2};
  ASSERT_GT(spot.x, thumb.right);
  SendClick(OnScreen(slider, spot));
  ProcessInput();
  EXPECT_GT(SliderPosition(), 50);
  Types types = TypesFrom(TakeEvents(), VolumeSlider);
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.back(), SliderRelease);
  EXPECT_GE(Count(types, SliderStep), 1);
}

// The close box's centre, found by asking the window what lies along its caption.
POINT CloseBox() {
  HWND window = MainWindowHandle();
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT clientTop{0, 0};
  ClientToScreen(window, &clientTop);
  int captionMiddle = (outer.top + clientTop.y) / 2;
  for (int x = outer.right - 1; x > outer.left; --x) {
    LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, captionMiddle));
    if (hit == HTCLOSE) return POINT{x - GetSystemMetrics(SM_CXSIZE) / 4, captionMiddle};
  }
  return POINT{-1, -1};
}

// The close box and Alt+F4 only ask; the window stays.
TEST_F(WindowTest, TheCloseBoxAndAltF4RaiseCloseRequestOnly) {
  POINT closeBox = CloseBox();
  ASSERT_GE(closeBox.x, 0) << "no close box on the caption";
  SendClick(closeBox);
  ProcessInput();
  EXPECT_EQ(TakeEvents(), (Events{{CloseRequest, 0, 0}}));
  EXPECT_TRUE(IsWindow(MainWindowHandle()));
  FocusWidget(GenreListView);
  TakeEvents();
  SendKey(VK_F4, VK_MENU);
  ProcessInput();
  EXPECT_EQ(TakeEvents(), (Events{{CloseRequest, 0, 0}}));
  EXPECT_TRUE(IsWindowVisible(MainWindowHandle()));
}

// The key of Close in the system menu, as the menu names it in the system's language ("&Close").
wchar_t CloseMenuKey() {
  wchar_t text[128] = {};
  GetMenuStringW(GetSystemMenu(MainWindowHandle(), FALSE), SC_CLOSE, text, 128, MF_BYCOMMAND);
  const wchar_t* marked = std::wcschr(text, L'&');
  return marked != nullptr ? marked[1] : L'\0';
}

// Close in the system menu (opened with Alt+Space, chosen by its key) asks as well, and only
// asks.
TEST_F(WindowTest, CloseInTheSystemMenuRaisesCloseRequestOnly) {
  wchar_t closeKey = CloseMenuKey();
  ASSERT_NE(closeKey, L'\0') << "no key marked in the system menu's Close";
  FocusWidget(GenreListView);
  TakeEvents();
  SendKey(VK_SPACE, VK_MENU);
  SendCharacter(closeKey);
  ProcessInput();
  EXPECT_EQ(TakeEvents(), (Events{{CloseRequest, 0, 0}}));
  EXPECT_TRUE(IsWindowVisible(MainWindowHandle()));
}

// Tab moves through the four widgets in id order and Shift+Tab back, both wrapping round. The
// station list is hidden, so the visible ones are the genre list, the button and the slider.
TEST_F(WindowTest, TabAndShiftTabMoveTheFocusInCreationOrder) {
  FocusWidget(GenreListView);
  const int forward[] = {ViewToggleButton, VolumeSlider, GenreListView};
  for (int expected : forward) {
    SendKey(VK_TAB);
    ProcessInput();
    EXPECT_EQ(GetFocus(), WidgetHandle(expected)) << "after Tab, expected " << expected;
  }
  const int backward[] = {VolumeSlider, ViewToggleButton, GenreListView};
  for (int expected : backward) {
    SendKey(VK_TAB, VK_SHIFT);
    ProcessInput();
    EXPECT_EQ(GetFocus(), WidgetHandle(expected)) << "after Shift+Tab, expected " << expected;
  }
}

// The window is no dialog: it keeps the focused widget while another window is active and gives
// the focus back when it is active again, to the list shown meanwhile where the focused list was
// hidden.
TEST_F(WindowTest, TheFocusComesBackWhenTheWindowIsActiveAgain) {
  struct Case {
    const char* name;
    int focused;
    bool swapWhileAway;
    int focusedAfter;
  };
  const Case cases[] = {{"the slider", VolumeSlider, false, VolumeSlider},
                        {"the genre list", GenreListView, false, GenreListView},
                        {"the genre list, hidden meanwhile", GenreListView, true, StationListView}};
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowList(GenreListView);
    FocusWidget(c.focused);
    SetForegroundWindow(other);
    ProcessInput();
    ASSERT_EQ(GetActiveWindow(), other);
    if (c.swapWhileAway) ShowList(StationListView);
    SetForegroundWindow(MainWindowHandle());
    EXPECT_EQ(FocusedWidget(), c.focusedAfter);
  }
  DestroyWindow(other);
  ProcessInput();
}

// Input made while the program does not take messages (as during a download in a handler)
// waits in the thread's queue and comes out of NextEvent in the order it was made, one input at a
// time: while the program handles the first input's event, the later input has not reached its
// widgets yet.
TEST_F(WindowTest, InputMadeWhileBusyIsHandledInItsOrderAfterwards) {
  AppendRows(GenreListView, {"a", "b", "c"});
  ProcessInput();
  TakeEvents();
  HWND slider = WidgetHandle(VolumeSlider);
  RECT channel{};
  SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  POINT closeBox = CloseBox();
  ASSERT_GE(closeBox.x, 0);

  SendDoubleClick(RowCentre(GenreListView, 2));
  ClickWidget(ViewToggleButton);
  SendClick(OnScreen(slider, POINT{channel.right - 3, (channel.top + channel.bottom) / 2}));
  SendClick(closeBox);

  // The widgets in the order their first event came; a widget's further events (the click
  // before the double-click, the slider's end) are not looked at here.
  std::vector<int> order;
  bool first = true;
  for (Event event = NextEvent(); event.code != CloseRequest; event = NextEvent()) {
    if (first) {
      EXPECT_EQ(SliderPosition(), 50) << "the click on the channel was taken before the first event was";
    }
    first = false;
    int widget = event.widgetId;
    bool acted =
        (widget == GenreListView && event.type == DoubleClick) || widget == ViewToggleButton || widget == VolumeSlider;
    if (acted && std::find(order.begin(), order.end(), widget) == order.end()) order.push_back(widget);
  }
  EXPECT_EQ(order, (std::vector<int>{GenreListView, ViewToggleButton, VolumeSlider}));
  EXPECT_EQ(SelectedRow(GenreListView), 2);
  EXPECT_GT(SliderPosition(), 50);
}

// The double-clicks on the station list's rows that NextEvent gives before CloseRequest.
int DoubleClicksBeforeTheClose() {
  int doubleClicks = 0;
  for (Event event = NextEvent(); event.code != CloseRequest; event = NextEvent()) {
    if (event.widgetId == StationListView && event.type == DoubleClick) ++doubleClicks;
  }
  return doubleClicks;
}

class CloseOrderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowList(StationListView);
    AppendRows(StationListView, {"a", "b", "c"});
    FocusWidget(StationListView);
    TakeEvents();
  }
};

// The window manager's close (Wine makes its WM_DELETE_WINDOW a posted SC_CLOSE, as the taskbar
// posts one on Windows) comes after the double-clicks made before it while the program was busy,
// though posted messages are taken before the input waiting in the queue.
TEST_F(CloseOrderTest, AWindowManagersCloseComesAfterTheInputMadeBeforeIt) {
  const int doubleClicks = 30;
  for (int n = 0; n < doubleClicks; ++n) SendDoubleClick(RowCentre(StationListView, n % 3));
  Sleep(200);  // the clicks are stamped up to a few milliseconds ahead
  PostMessageW(MainWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(DoubleClicksBeforeTheClose(), doubleClicks);
  EXPECT_TRUE(IsWindowVisible(MainWindowHandle()));
}

// Alt+F4 posts its close as well, but as of the key: input made after it comes after the close.
TEST_F(CloseOrderTest, AltF4ComesBeforeTheInputMadeAfterIt) {
  SendKey(VK_F4, VK_MENU);
  Sleep(20);
  SendDoubleClick(RowCentre(StationListView, 1));
  EXPECT_EQ(DoubleClicksBeforeTheClose(), 0);
  ProcessInput();
  TakeEvents();
}

}  // namespace
