// What Windows' assistive technology reads of the window, through Active Accessibility
// (AccessibleObjectFromWindow, IAccessible::get_accName).
//
// Wine is not Windows here: its oleacc names every control by its window text alone, knows no
// list items and no annotations (IAccPropServices::SetHwndPropStr answers E_NOTIMPL), and reads no
// labels. So under Wine these cases show the names the window texts give and that each list and
// the slider has its label right before it, but not that Windows reads those labels, nor the
// description of the active row, which only real Windows tells.
#include <windows.h>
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

}  // namespace
