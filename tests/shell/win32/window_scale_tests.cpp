// The window at the display's scale: what the program declares to the system, the layout and
// rows at the scale the system reports, and a move onto a display of another scale. Wine has one
// display and no per-monitor scales of its own: the move is the message the system sends then.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

DWORD WindowStyleOf(HWND window, int which) { return static_cast<DWORD>(GetWindowLongW(window, which)); }

// The outer size of a client size at that scale, as the system frames it there.
SIZE FramedAtDpi(HWND window, int clientWidth, int clientHeight, UINT dpi) {
  FARPROC call = GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  reinterpret_cast<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>(reinterpret_cast<void (*)()>(call))(
      &frame, WindowStyleOf(window, GWL_STYLE), FALSE, WindowStyleOf(window, GWL_EXSTYLE), dpi);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// The test setup names the scale it runs at; the system must report that one, or the layout
// below would be checked at another scale than the one asked for.
TEST_F(WindowTest, TheDisplayHasTheScaleTheSetupAskedFor) {
  wchar_t asked[16] = {};
  if (GetEnvironmentVariableW(L"EFIRATOR_WINE_DPI", asked, 16) == 0) wcscpy(asked, L"96");
  EXPECT_EQ(DisplayDpi(), static_cast<UINT>(std::wcstoul(asked, nullptr, 10)));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), static_cast<int>(DisplayDpi()));
  ReleaseDC(nullptr, screen);
}

// The manifest, as the system read it: per-monitor scaling (v2 first, where there is one) and
// the versions from Windows 7 to 11 as known to the program.
TEST_F(WindowTest, TheManifestAsksForPerMonitorScaleAndNamesWindows7To11) {
  wchar_t awareness[64] = {};
  ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness", awareness, 64, nullptr));
  EXPECT_EQ(std::wstring(awareness).find(L"PerMonitorV2"), 0u) << std::wstring(awareness).size();
  wchar_t aware[16] = {};
  ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                                   L"dpiAware", aware, 16, nullptr));
  EXPECT_EQ(std::wstring(aware), L"true/pm");

  SIZE_T needed = 0;
  QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, nullptr, 0, &needed);
  ASSERT_GT(needed, sizeof(DWORD));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                           buffer.size(), &needed));
  // The elements' layout grew over the versions of Windows; each named version's id is in there.
  const std::string information(reinterpret_cast<const char*>(buffer.data()), needed);
  const GUID versions[] = {
      {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}},  // 7
      {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}},  // 8
      {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}},  // 8.1
      {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}},  // 10 and 11
  };
  for (const GUID& version : versions) {
    EXPECT_NE(information.find(std::string(reinterpret_cast<const char*>(&version), sizeof version)), std::string::npos)
        << std::hex << version.Data1;
  }
}

// The calls that came with Windows 10 are looked up when the program runs: imported, they would
// keep it from starting on Windows 7 and 8.
TEST_F(WindowTest, NoCallOfNewerWindowsIsImportedAtLoad) {
  const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(imports.VirtualAddress, 0u);
  std::vector<std::string> names;
  for (const auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    for (const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
         thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) continue;
      names.emplace_back(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
    }
  }
  ASSERT_FALSE(names.empty());
  for (const char* newer : {"GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi", "AdjustWindowRectExForDpi",
                            "SetProcessDpiAwarenessContext", "SystemParametersInfoForDpi", "GetDpiForMonitor"}) {
    for (const std::string& name : names) EXPECT_NE(name, newer);
  }
}

// The rows at the display's scale: as tall as their font, and a double-click on row 0 and on
// row 2, at the place the row pitch gives them, selects that row.
TEST_F(WindowTest, RowsAndTheirDoubleClicksAtTheDisplaysScale) {
  for (int list : {GenreListView, StationListView}) {
    SCOPED_TRACE(list);
    ShowList(list);
    AppendRows(list, {"a", "b", "c"});
    ProcessInput();
    HWND view = WidgetHandle(list);
    RECT first{};
    first.left = LVIR_LABEL;
    SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    int pitch = first.bottom - first.top;
    HDC dc = GetDC(view);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(view, WM_GETFONT, 0, 0)));
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    SelectObject(dc, old);
    ReleaseDC(view, dc);
    EXPECT_GE(pitch, text.tmHeight);
    EXPECT_LE(pitch, text.tmHeight + AtScale(8));
    for (int row : {0, 2}) {
      SCOPED_TRACE(row);
      SendDoubleClick(OnScreen(view, POINT{(first.left + first.right) / 2, first.top + row * pitch + pitch / 2}));
      ProcessInput();
      EXPECT_EQ(SelectedRow(list), row);
    }
  }
}

// Moved onto a display of twice the scale, the window takes the place the system suggests at the
// client size of that scale, and every widget, the column, the font and the size bounds follow.
TEST_F(WindowTest, AMoveToADisplayOfAnotherScaleLaysTheWindowOutAgain) {
  HWND window = MainWindowHandle();
  const UINT from = DisplayDpi(), to = 2 * from;
  auto atNewScale = [to](int size) { return MulDiv(size, static_cast<int>(to), 96); };
  LOGFONTW before{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(WidgetHandle(GenreListView), WM_GETFONT, 0, 0)), sizeof before,
             &before);
  RECT outer;
  GetWindowRect(window, &outer);
  RECT suggested{outer.left + 10, outer.top + 20, outer.right + 10, outer.bottom + 20};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
  ProcessInput();

  GetWindowRect(window, &outer);
  SIZE framed = FramedAtDpi(window, atNewScale(400), atNewScale(500), to);
  EXPECT_EQ(outer.left, suggested.left);
  EXPECT_EQ(outer.top, suggested.top);
  EXPECT_EQ(outer.right - outer.left, framed.cx);
  EXPECT_EQ(outer.bottom - outer.top, framed.cy);
  const struct {
    int id;
    RECT place;  // at 100 %
  } widgets[] = {{GenreListView, {5, 30, 395, 495}},
                 {StationListView, {5, 30, 395, 495}},
                 {ViewToggleButton, {10, 5, 80, 25}},
                 {VolumeSlider, {170, 5, 390, 25}}};
  for (const auto& widget : widgets) {
    SCOPED_TRACE(widget.id);
    RECT place = PlaceInWindow(WidgetHandle(widget.id));
    EXPECT_NEAR(place.left, atNewScale(widget.place.left), 1);
    EXPECT_NEAR(place.top, atNewScale(widget.place.top), 1);
    EXPECT_NEAR(place.right, atNewScale(widget.place.right), 1);
    EXPECT_NEAR(place.bottom, atNewScale(widget.place.bottom), 1);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(WidgetHandle(widget.id), WM_GETFONT, 0, 0)), sizeof font, &font);
    if (widget.id != VolumeSlider) {
      EXPECT_EQ(font.lfHeight, 2 * before.lfHeight);
    }
  }
  for (int list : {GenreListView, StationListView}) {
    EXPECT_EQ(SendMessageW(WidgetHandle(list), LVM_GETCOLUMNWIDTH, 0, 0), atNewScale(350));
  }
  MINMAXINFO bounds{};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&bounds));
  SIZE smallest = FramedAtDpi(window, atNewScale(400), atNewScale(235), to);
  SIZE largest = FramedAtDpi(window, atNewScale(400), atNewScale(730), to);
  EXPECT_EQ(bounds.ptMinTrackSize.x, smallest.cx);
  EXPECT_EQ(bounds.ptMinTrackSize.y, smallest.cy);
  EXPECT_EQ(bounds.ptMaxTrackSize.x, largest.cx);
  EXPECT_EQ(bounds.ptMaxTrackSize.y, largest.cy);
}

}  // namespace
