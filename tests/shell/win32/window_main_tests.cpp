// The window and its widgets as start-up builds them: classes, styles, places, fonts, and the
// size bounds under a real drag of the frame.
#include <windows.h>
#include <commctrl.h>
#include <cctype>
#include <string>
#include <thread>

#include "shell/cp1251.h"
#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

RECT ClientRectangle(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return client;
}

// The widget's rectangle in the main window's client coordinates.
RECT PlaceInWindow(HWND widget) {
  RECT place;
  GetWindowRect(widget, &place);
  MapWindowPoints(nullptr, MainWindowHandle(), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

TEST_F(WindowTest, TheWindowHasItsStyleSizeTitleAndPlace) {
  HWND window = MainWindowHandle();
  auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  const DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(IsIconic(window) || IsZoomed(window));
  RECT client = ClientRectangle(window);
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 500);
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_EQ(std::string(title), Cp1251("Эфиратор"));
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_NEAR(outer.left, GetSystemMetrics(SM_CXSCREEN) - outer.right, 1);
  EXPECT_NEAR(outer.top, GetSystemMetrics(SM_CYSCREEN) - outer.bottom, 1);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), className, &windowClass));
  EXPECT_EQ(windowClass.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(windowClass.hCursor, LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  EXPECT_NE(windowClass.hIconSm, nullptr) << "the window icon resource did not load";
}

struct WidgetCase {
  int id;
  const char* className;
  RECT place;
  bool visible;
  bool showsText;  // the trackbar draws no text and keeps no font
};

TEST_F(WindowTest, TheFourWidgetsHaveTheirClassPlaceFontAndVisibility) {
  const WidgetCase cases[] = {
      {GenreListView, "SysListView32", {5, 30, 395, 495}, true, true},
      {StationListView, "SysListView32", {5, 30, 395, 495}, false, true},
      {ViewToggleButton, "Button", {10, 5, 80, 25}, true, true},
      {VolumeSlider, "msctls_trackbar32", {170, 5, 390, 25}, true, false},
  };
  auto font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (const WidgetCase& c : cases) {
    SCOPED_TRACE(c.className);
    HWND widget = WidgetHandle(c.id);
    ASSERT_NE(widget, nullptr);
    char className[64] = {};
    GetClassNameA(widget, className, sizeof className);
    EXPECT_STREQ(className, c.className);
    RECT place = PlaceInWindow(widget);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.right, c.place.right);
    EXPECT_EQ(place.bottom, c.place.bottom);
    EXPECT_EQ(IsWindowVisible(widget) != FALSE, c.visible);
    if (c.showsText) {
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(widget, WM_GETFONT, 0, 0)), font);
    }
    EXPECT_NE(GetWindowLongA(widget, GWL_STYLE) & WS_TABSTOP, 0);
  }
  char text[32] = {};
  GetWindowTextA(WidgetHandle(ViewToggleButton), text, sizeof text);
  EXPECT_EQ(std::string(text), Cp1251("Стили"));
}

struct ListCase {
  int id;
  DWORD mode;
  const char* title;
};

TEST_F(WindowTest, BothListsAreBuiltAlikeButForModeAndTitle) {
  const ListCase cases[] = {{GenreListView, LVS_LIST, "Список стилей станций"},
                            {StationListView, LVS_REPORT, "Список станций..."}};
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.id);
    HWND view = WidgetHandle(c.id);
    auto style = static_cast<DWORD>(GetWindowLongA(view, GWL_STYLE));
    EXPECT_EQ(style & LVS_TYPEMASK, c.mode);
    EXPECT_EQ(style & (LVS_SINGLESEL | LVS_SHAREIMAGELISTS), static_cast<DWORD>(LVS_SINGLESEL | LVS_SHAREIMAGELISTS));
    EXPECT_EQ(style & (LVS_SORTASCENDING | LVS_SORTDESCENDING | LVS_EDITLABELS | LVS_NOCOLUMNHEADER), 0u);
    EXPECT_NE(GetWindowLongA(view, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    auto extended = static_cast<DWORD>(SendMessageA(view, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ(extended, static_cast<DWORD>(LVS_EX_DOUBLEBUFFER)) << "no grid lines, full-row selection or check boxes";
    EXPECT_EQ(SendMessageA(view, LVM_GETCOLUMNWIDTH, 0, 0), 350);
    char title[64] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = title;
    column.cchTextMax = sizeof title;
    ASSERT_TRUE(SendMessageA(view, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::string(title), Cp1251(c.title));
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
  }
}

TEST_F(WindowTest, TheSliderRunsFrom0To100WithTicksBelowAndStartsAt50) {
  HWND slider = WidgetHandle(VolumeSlider);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 100);
  EXPECT_EQ(SliderPosition(), 50);
  auto style = static_cast<DWORD>(GetWindowLongA(slider, GWL_STYLE));
  EXPECT_EQ(style & (TBS_AUTOTICKS | TBS_BOTTOM | TBS_VERT | TBS_NOTICKS | TBS_BOTH), static_cast<DWORD>(TBS_AUTOTICKS | TBS_BOTTOM));
  // A tick for every value: 99 between the two ends.
  EXPECT_EQ(SendMessageA(slider, TBM_GETNUMTICS, 0, 0), 101);
}

// The manifest in the program's resources brings version 6 of the common controls: the
// side-by-side assembly, not the system folder's version 5.
TEST_F(WindowTest, TheCommonControlsAreVersion6) {
  HMODULE controls = GetModuleHandleA("comctl32.dll");
  ASSERT_NE(controls, nullptr);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(controls, path, MAX_PATH);
  std::string lowered(path);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lowered.find("microsoft.windows.common-controls_6595b64144ccf1df_6.0."), std::string::npos) << path;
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

// The user can change the height within 235..730 but not the width; the widgets stay put.
TEST_F(WindowTest, DraggingTheFrameKeepsTheWidthAndTheHeightWithinItsBounds) {
  HWND window = MainWindowHandle();
  RECT outer;
  GetWindowRect(window, &outer);
  int middleX = (outer.left + outer.right) / 2, middleY = (outer.top + outer.bottom) / 2;
  ASSERT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(middleX, outer.bottom - 2)), HTBOTTOM);
  DragFrame(POINT{middleX, outer.bottom - 2}, POINT{middleX, outer.top + 20});
  EXPECT_EQ(ClientRectangle(window).bottom, 235);
  EXPECT_EQ(ClientRectangle(window).right, 400);
  GetWindowRect(window, &outer);
  middleY = (outer.top + outer.bottom) / 2;
  ASSERT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(outer.right - 2, middleY)), HTRIGHT);
  DragFrame(POINT{outer.right - 2, middleY}, POINT{outer.right + 150, middleY});
  EXPECT_EQ(ClientRectangle(window).right, 400);
  GetWindowRect(window, &outer);
  // Down to the screen's bottom, then the top edge up to the screen's top: more than the
  // bound allows.
  DragFrame(POINT{middleX, outer.bottom - 2}, POINT{middleX, GetSystemMetrics(SM_CYSCREEN) - 1});
  GetWindowRect(window, &outer);
  ASSERT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(middleX, outer.top + 1)), HTTOP);
  int frameHeight = outer.bottom - outer.top - ClientRectangle(window).bottom;
  ASSERT_GT(outer.bottom - frameHeight, 730) << "the drag would not pass the bound";
  DragFrame(POINT{middleX, outer.top + 1}, POINT{middleX, 0});
  EXPECT_EQ(ClientRectangle(window).bottom, 730);
  EXPECT_EQ(ClientRectangle(window).right, 400);
  RECT list = PlaceInWindow(WidgetHandle(GenreListView));
  EXPECT_EQ(list.bottom, 495) << "the lists are not laid out again";
}

}  // namespace
