// How the texts reach the system: through its "W" calls, converted from their Windows-1251 bytes
// whatever the system's code page is, byte for byte; and how much of a long text is held.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/cp1251.h"
#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

constexpr int Lists[] = {GenreListView, StationListView};

// What the control shows of a row, asked for with a buffer of capacity units.
std::wstring ShownRowText(int list, int row, size_t capacity = 512) {
  std::wstring shown(capacity, L'\0');
  LVITEMW item{};
  item.pszText = shown.data();
  item.cchTextMax = static_cast<int>(capacity);
  auto length = static_cast<size_t>(
      SendMessageW(WidgetHandle(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
  shown.resize(length);
  return shown;
}

std::wstring Title() {
  std::wstring title(static_cast<size_t>(GetWindowTextLengthW(MainWindowHandle())) + 1, L'\0');
  title.resize(static_cast<size_t>(GetWindowTextW(MainWindowHandle(), title.data(), static_cast<int>(title.size()))));
  return title;
}

// Each byte is the character the system's own table of code page 1251 gives it, whichever code
// page the system uses for its "A" calls; 0x98, to which that table gives none, is U+0098, so
// that what is shown stands for exactly the bytes.
TEST_F(WindowTest, EveryByteIsShownAsItsWindows1251Character) {
  std::string bytes;
  std::wstring expected;
  for (int value = 1; value < 256; ++value) {
    char byte = static_cast<char>(value);
    wchar_t character = 0;
    MultiByteToWideChar(1251, 0, &byte, 1, &character, 1);
    bytes += byte;
    expected += value == 0x98 ? L'\u0098' : character;
  }
  ASSERT_EQ(expected.substr(0xC0 - 1, 2), L"АБ") << "the system has no table of code page 1251";
  for (int list : Lists) {
    SCOPED_TRACE(list);
    InsertRow(list, -1, bytes, PlainStarIcon);
    EXPECT_EQ(ShownRowText(list, 0), expected);
    EXPECT_EQ(RowText(list, 0), bytes);
  }
  SetTitle(bytes);
  EXPECT_EQ(Title(), expected);
}

TEST_F(WindowTest, TheTitleShowsTheStationsText) {
  const struct {
    std::string text;
    std::wstring shown;
  } cases[] = {
      {Cp1251("Радио «Ёлка» №1 — джаз"), L"Радио «Ёлка» №1 — джаз"},
      {"", L""},
      {"[*] 100%", L"[*] 100%"},
  };
  for (const auto& c : cases) {
    SetTitle(c.text);
    EXPECT_EQ(Title(), c.shown);
  }
}

// However long a text, the control and the title bar are shown only as much as they can show,
// and RowText still gives all of it back.
TEST_F(WindowTest, ALongTextIsShownInPartAndGivenBackWhole) {
  std::string text = Cp1251("Жанр ") + std::string(100000, 'x');
  std::wstring start = L"Жанр " + std::wstring(295, L'x');
  for (int list : Lists) {
    SCOPED_TRACE(list);
    InsertRow(list, -1, text, PlainStarIcon);
    EXPECT_EQ(RowText(list, 0), text);
    EXPECT_EQ(ShownRowText(list, 0, 301), start);
  }
  SetTitle(text);
  std::wstring title = Title();
  EXPECT_GE(title.size(), start.size());
  EXPECT_LE(title.size(), 4096u);
  EXPECT_EQ(title.substr(0, start.size()), start);
}

// The process's memory in bytes: the peak and the present working set.
struct Memory {
  uint64_t peak;
  uint64_t now;
};

Memory ProcessMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return Memory{counters.PeakWorkingSetSize, counters.WorkingSetSize};
}

// A row of 100 MB, and a title of as much, held as their bytes once: at most 1.5 times the text
// stays held while the row is shown, and at most 3 times is taken at any moment. Measured in a
// fresh process of its own, whose peak no earlier test has raised.
int HoldALongRowAndTitle(int list) {
  constexpr size_t length = 100'000'000;
  ShowList(list);
  ProcessInput();
  Memory idle = ProcessMemory();
  {
    std::string text(length, '\xC0');
    InsertRow(list, -1, text, PlainStarIcon);
    SetTitle(text);
  }
  RedrawWindow(MainWindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ProcessInput();
  bool whole = RowText(list, 0).size() == length;
  Memory shown = ProcessMemory();
  double held = static_cast<double>(shown.now - idle.now) / length;
  double peak = static_cast<double>(shown.peak - idle.now) / length;
  std::fprintf(stderr, "list %d: held %.2f, peak %.2f times the text's length\n", list, held, peak);
  return whole && held <= 1.5 && peak <= 3.0 ? 0 : 1;
}

TEST_F(WindowTest, ALongRowAndTitleAreHeldOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int list : Lists) {
    SCOPED_TRACE(list);
    // Ended at once: the fixture's threads are not for a process that ends inside its test.
    EXPECT_EXIT(std::_Exit(HoldALongRowAndTitle(list)), testing::ExitedWithCode(0), "held");
  }
}

}  // namespace
