// The window and its widgets as start-up builds them: classes, styles, places and fonts at the
// display's scale, and the size bounds under a real drag of the frame.
#include <windows.h>
#include <commctrl.h>
#include <cwctype>
#include <string>
#include <thread>

#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

RECT ClientRectangle(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return client;
}

// A window of the "W" calls: its messages carry UTF-16, never the system code page's bytes.
TEST_F(WindowTest, TheWindowHasItsStyleSizeTitleAndPlace) {
  HWND window = MainWindowHandle();
  EXPECT_TRUE(IsWindowUnicode(window));
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(IsIconic(window) || IsZoomed(window));
  RECT client = ClientRectangle(window);
  EXPECT_EQ(client.right, AtScale(400));
  EXPECT_EQ(client.bottom, AtScale(500));
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"Эфиратор");
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_NEAR(outer.left, GetSystemMetrics(SM_CXSCREEN) - outer.right, 1);
  EXPECT_NEAR(outer.top, GetSystemMetrics(SM_CYSCREEN) - outer.bottom, 1);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), className, &windowClass));
  EXPECT_EQ(windowClass.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(windowClass.hCursor, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  EXPECT_NE(windowClass.hIconSm, nullptr) << "the window icon resource did not load";
}

struct WidgetCase {
  int id;
  const wchar_t* className;
  RECT place;  // at 100 %
  bool visible;
  bool showsText;  // the trackbar draws no text and keeps no font
};

// Each place is its size at 100 % times the display's scale. At the system's own scale the font
// is the system's default GUI font itself.
TEST_F(WindowTest, TheFourWidgetsHaveTheirClassPlaceFontAndVisibility) {
  const WidgetCase cases[] = {
      {GenreListView, L"SysListView32", {5, 30, 395, 495}, true, true},
      {StationListView, L"SysListView32", {5, 30, 395, 495}, false, true},
      {ViewToggleButton, L"Button", {10, 5, 80, 25}, true, true},
      {VolumeSlider, L"msctls_trackbar32", {170, 5, 390, 25}, true, false},
  };
  auto font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (const WidgetCase& c : cases) {
    SCOPED_TRACE(c.id);
    HWND widget = WidgetHandle(c.id);
    ASSERT_NE(widget, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(widget, className, 64);
    EXPECT_STREQ(className, c.className);
    EXPECT_TRUE(IsWindowUnicode(widget));
    RECT place = PlaceInWindow(widget);
    EXPECT_NEAR(place.left, AtScale(c.place.left), 1);
    EXPECT_NEAR(place.top, AtScale(c.place.top), 1);
    EXPECT_NEAR(place.right, AtScale(c.place.right), 1);
    EXPECT_NEAR(place.bottom, AtScale(c.place.bottom), 1);
    EXPECT_EQ(IsWindowVisible(widget) != FALSE, c.visible);
    if (c.showsText) {
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(widget, WM_GETFONT, 0, 0)), font);
    }
    EXPECT_NE(GetWindowLongW(widget, GWL_STYLE) & WS_TABSTOP, 0);
  }
  wchar_t text[32] = {};
  GetWindowTextW(WidgetHandle(ViewToggleButton), text, 32);
  EXPECT_EQ(std::wstring(text), L"Стили");
}

struct ListCase {
  int id;
  DWORD mode;
  const wchar_t* title;
};

TEST_F(WindowTest, BothListsAreBuiltAlikeButForModeAndTitle) {
  const ListCase cases[] = {{GenreListView, LVS_LIST, L"Список стилей станций"},
                            {StationListView, LVS_REPORT, L"Список станций..."}};
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.id);
    HWND view = WidgetHandle(c.id);
    auto style = static_cast<DWORD>(GetWindowLongW(view, GWL_STYLE));
    EXPECT_EQ(style & LVS_TYPEMASK, c.mode);
    EXPECT_EQ(style & (LVS_SINGLESEL | LVS_SHAREIMAGELISTS), static_cast<DWORD>(LVS_SINGLESEL | LVS_SHAREIMAGELISTS));
    EXPECT_EQ(style & (LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_EDITLABELS | LVS_NOCOLUMNHEADER), 0u);
    EXPECT_NE(GetWindowLongW(view, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    auto extended = static_cast<DWORD>(SendMessageW(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(extended, static_cast<DWORD>(LVS_EX_DOUBLEBUFFER)) << "no grid lines, full-row selection or check boxes";
    EXPECT_EQ(SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0), AtScale(350));
    wchar_t title[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = title;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(view, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::wstring(title), c.title);
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
}

TEST_F(WindowTest, TheSliderRunsFrom0To100WithTicksBelowAndStartsAt50) {
  HWND slider = WidgetHandle(VolumeSlider);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SliderPosition(), 50);
  auto style = static_cast<DWORD>(GetWindowLongW(slider, GWL_STYLE));
  EXPECT_EQ(style & (TBS_AUTOTICKS | TBS_BOTTOM | TBS_VERT | TBS_NOTICKS | TBS_BOTH),
            static_cast<DWORD>(TBS_AUTOTICKS | TBS_BOTTOM));
  // A tick for every value: 99 between the two ends.
  EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 101);
}

// The manifest in the program's resources brings version 6 of the common controls: the
// side-by-side assembly, not the system folder's version 5.
TEST_F(WindowTest, TheCommonControlsAreVersion6) {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(controls, path, MAX_PATH);
  std::wstring lowered(path);
  for (wchar_t& c : lowered) c = static_cast<wchar_t>(std::towlower(c));
  EXPECT_NE(lowered.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::wstring::npos);
}

// Drags a frame edge with the mouse from one screen point to another. The window system sizes
// the window in a loop of its own, inside the dispatch of the press, so the moves and the
// release come from another thread while that loop runs.
void DragFrame(POINT from, POINT to) {
  SetCursorPos(from.x, from.y);
  ProcessInput();
  std::thread hand([from, to] {
    const int steps = 10;
    for (int step = 1; step <= steps; ++step) {
      Sleep(20);
      SetCursorPos(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
    }
    Sleep(20);
    INPUT release{};
    release.type = INPUT_MOUSE;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &release, sizeof release);
  });
  INPUT press{};
  press.type = INPUT_MOUSE;
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &press, sizeof press);
  ProcessInput();
  hand.join();
  ProcessInput();
}

// The user can change the height within 235..730 but not the width (at the display's scale);
// the widgets stay put.
TEST_F(WindowTest, DraggingTheFrameKeepsTheWidthAndTheHeightWithinItsBounds) {
  HWND window = MainWindowHandle();
  RECT outer;
  GetWindowRect(window, &outer);
  int middleX = (outer.left + outer.right) / 2, middleY = (outer.top + outer.bottom) / 2;
  ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(middleX, outer.bottom - 2)), HTBOTTOM);
  DragFrame(POINT{middleX, outer.bottom - 2}, POINT{middleX, outer.top + 20});
  EXPECT_EQ(ClientRectangle(window).bottom, AtScale(235));
  EXPECT_EQ(ClientRectangle(window).right, AtScale(400));
  GetWindowRect(window, &outer);
  middleY = (outer.top + outer.bottom) / 2;
  ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(outer.right - 2, middleY)), HTRIGHT);
  DragFrame(POINT{outer.right - 2, middleY}, POINT{outer.right + 150, middleY});
  EXPECT_EQ(ClientRectangle(window).right, AtScale(400));
  GetWindowRect(window, &outer);
  // Down to the screen's bottom, then the top edge up to the screen's top: more than the
  // bound allows.
  DragFrame(POINT{middleX, outer.bottom - 2}, POINT{middleX, GetSystemMetrics(SM_CYSCREEN) - 1});
  GetWindowRect(window, &outer);
  ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(middleX, outer.top + 1)), HTTOP);
  int frameHeight = outer.bottom - outer.top - ClientRectangle(window).bottom;
  ASSERT_GT(outer.bottom - frameHeight, AtScale(730)) << "the drag would not pass the bound";
  DragFrame(POINT{middleX, outer.top + 1}, POINT{middleX, 0});
  EXPECT_EQ(ClientRectangle(window).bottom, AtScale(730));
  EXPECT_EQ(ClientRectangle(window).right, AtScale(400));
  RECT list = PlaceInWindow(WidgetHandle(GenreListView));
  EXPECT_NEAR(list.bottom, AtScale(495), 1) << "the lists are not laid out again";
}

}  // namespace
