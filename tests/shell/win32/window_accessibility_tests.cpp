// What Windows' assistive technology reads of the window, through Active Accessibility
// (AccessibleObjectFromWindow, IAccessible::get_accName), and the selection kept in sight.
//
// Wine is not Windows here: its oleacc names every control by its window text alone, knows no
// list items and no annotations (IAccPropServices::SetHwndPropStr answers E_NOTIMPL), and reads no
// labels. So under Wine these cases show the names the window texts give and that each list and
// the slider has its label right before it, but not that Windows reads those labels, nor the
// description of the active row, which only real Windows tells.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <string>

#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

class AccessibilityTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
};

// The name Active Accessibility gives the window's client object, or a text saying what failed.
std::wstring AccessibleName(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible))) ||
      accessible == nullptr) {
    return L"(no accessible object)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  HRESULT result = accessible->get_accName(self, &name);
  accessible->Release();
  std::wstring text = result == S_OK && name != nullptr ? std::wstring(name, SysStringLen(name)) : L"(no name)";
  SysFreeString(name);
  return text;
}

std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

TEST_F(AccessibilityTest, EachWidgetIsNamedInRussian) {
  struct Case {
    int widgetId;  // 0: the window
    const wchar_t* name;
    bool labelled;  // by an invisible static text right before it, as Windows names such controls
  };
  const Case cases[] = {
      {0, L"Эфиратор", false},
      {GenreListView, L"Список стилей станций", true},
      {StationListView, L"Список станций...", true},
      {ViewToggleButton, L"Стили", false},
      {VolumeSlider, L"Громкость", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widgetId);
    HWND widget = c.widgetId == 0 ? MainWindowHandle() : WidgetHandle(c.widgetId);
    EXPECT_EQ(AccessibleName(widget), c.name);
    if (!c.labelled) continue;
    HWND label = GetWindow(widget, GW_HWNDPREV);
    ASSERT_NE(label, nullptr) << "nothing before the widget";
    EXPECT_EQ(ClassName(label), L"Static");
    EXPECT_EQ(WindowText(label), c.name);
    EXPECT_FALSE(IsWindowVisible(label));
  }
  // The window's name follows its title.
  SetTitle("Radio \xD2\xEE\xED");  // "Radio Тон" in Windows-1251
  EXPECT_EQ(AccessibleName(MainWindowHandle()), L"Radio Тон");
}

// The selected row stays marked while the slider has the focus: its label is drawn on another
// ground than the same spot of a row that is not selected.
TEST_F(AccessibilityTest, TheSelectionStaysInSightWhenAListLosesTheFocus) {
  for (int list : {GenreListView, StationListView}) {
    SCOPED_TRACE(list);
    ShowList(list);
    ClearRows(list);
    AppendRows(list, {"aaaa", "bbbb", "cccc"});
    HWND view = WidgetHandle(list);
    EXPECT_NE(GetWindowLongW(view, GWL_STYLE) & LVS_SHOWSELALWAYS, 0);
    ClickRow(list, 1);
    ProcessInput();
    ASSERT_EQ(SelectedRow(list), 1);
    FocusWidget(VolumeSlider);
    ASSERT_EQ(FocusedWidget(), VolumeSlider);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ProcessInput();
    auto groundAt = [view](int row) {
      RECT label{};
      label.left = LVIR_LABEL;
      SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
      HDC dc = GetDC(view);
      COLORREF colour = GetPixel(dc, label.left + 1, label.top + 1);
      ReleaseDC(view, dc);
      return colour;
    };
    EXPECT_NE(groundAt(1), groundAt(2)) << "the selected row looks like the others";
    EXPECT_EQ(groundAt(0), groundAt(2));
  }
}

}  // namespace
