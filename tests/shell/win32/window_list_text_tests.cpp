// How the list control shows the rows' texts.
#include <windows.h>
#include <commctrl.h>

#include "shell/cp1251.h"
#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

constexpr int Lists[] = {GenreListView, StationListView};

// The list control holds its texts in UTF-16: what it shows is the system code page's reading
// of the bytes, which must be Windows-1251.
TEST_F(WindowTest, RowsShowTheirTextInWindows1251) {
  EXPECT_EQ(GetACP(), 1251u);
  for (int list : Lists) {
    InsertRow(list, -1, Cp1251("Радио Ёж"), PlainStarIcon);
    wchar_t shown[64] = {};
    LVITEMW item{};
    item.pszText = shown;
    item.cchTextMax = 64;
    SendMessageW(WidgetHandle(list), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(shown), L"Радио Ёж");
  }
}

}  // namespace
