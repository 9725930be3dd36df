/*
 * Drives the player's window in a test as a user's hands would, and reads back its state.
 * SendInput puts mouse and key events into the system's queue, and ProcessInput then dispatches
 * them, so a test sends, processes, then looks. The click helpers turn a row, list or widget into
 * a screen point for SendButtonClick, whose time stamps depend on the click before. A watchdog
 * shared by the fixture's tests bounds each one from SetUp to TearDown.
 */
#include "tests/shell/win32/window_test_support.h"

#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "shell/win32/window_access.h"

namespace {

// Ends a test that waits longer than any run of it needs, with a message, so that no wait in
// a test hangs the suite.
class Watchdog {
 public:
  // Each Arm needs a Disarm before the next one, since assigning to a std::thread that is still
  // joinable ends the process.
  void Arm(const char* testName) {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = true;
    thread_ = std::thread([this, name = std::string(testName)] {
      std::unique_lock<std::mutex> waiting(mutex_);
      // The predicate also covers a Disarm that comes before this thread begins to wait: armed_ is
      // false by then, so the wait returns at once.
      if (!ended_.wait_for(waiting, std::chrono::seconds(60), [this] { return !armed_; })) {
        std::fprintf(stderr, "%s did not end within 60 s: the input it waited for never came\n", name.c_str());
        std::fflush(stderr);
        ExitProcess(3);
      }
    });
  }
  void Disarm() {
    {
      // The lock is dropped before the join, because the woken thread must take mutex_ again to
      // leave its wait; joining under it would deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      armed_ = false;
    }
    ended_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool armed_ = false;
  std::thread thread_;
};

Watchdog& TheWatchdog() {
  static Watchdog watchdog;
  return watchdog;
}

void MoveMouse(POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute moves count in 65536ths of the primary screen. The division truncates, so 1 is added
  // to land on the wanted pixel: at width 1920, x = 100 gives 3413, which maps back to 99.99,
  // while 3414 maps back to 100.02.
  input.mi.dx = at.x * 65536 / GetSystemMetrics(SM_CXSCREEN) + 1;
  input.mi.dy = at.y * 65536 / GetSystemMetrics(SM_CYSCREEN) + 1;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

// The time stamps of the button input. Two clicks make a double-click only when the test means
// one: a single click at the spot of the click before it is stamped past the double-click time
// of that one, the second click of a double-click right after the first.
DWORD NextClickTime(POINT at, bool pairedWithTheLast) {
  static DWORD last = 0;
  static POINT lastSpot{-1000, -1000};
  DWORD now = GetTickCount();
  bool sameSpot = std::abs(at.x - lastSpot.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                  std::abs(at.y - lastSpot.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  // With last = 1000 and a double-click time of 500, a single click at the same spot gets 1501 and
  // a paired one 1001. Stamps can thus run ahead of the clock.
  DWORD time = pairedWithTheLast ? last + 1 : sameSpot ? last + GetDoubleClickTime() + 1 : last + 1;
  // The signed difference still orders the two when the tick count wraps. In the example a single
  // click at tick 2000 takes 2000, one at 1200 keeps 1501.
  if (static_cast<LONG>(now - time) > 0 && !pairedWithTheLast) time = now;
  last = time;
  lastSpot = at;
  return time;
}

void SendMouseButton(DWORD flags, DWORD time) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.time = time;
  SendInput(1, &input, sizeof input);
}

void SendButtonClick(POINT at, bool right, bool pairedWithTheLast) {
  MoveMouse(at);
  DWORD time = NextClickTime(at, pairedWithTheLast);
  SendMouseButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, time);
  SendMouseButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, time);
}

void SendKeyState(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

}  // namespace

void WindowTest::SetUp() {
  TheWatchdog().Arm(::testing::UnitTest::GetInstance()->current_test_info()->name());
  StartWindowSystem();
  OpenPlayerWindow();
  ASSERT_NE(MainWindowHandle(), nullptr);
  SetForegroundWindow(MainWindowHandle());
  ProcessInput();
  TakeEvents();
}

void WindowTest::TearDown() {
  ReleaseWindow();
  ProcessInput();
  // Disarmed last, so the release of the window is watched too. googletest calls TearDown even
  // after a failed ASSERT in SetUp, so the pairing with Arm holds.
  TheWatchdog().Disarm();
}

// The window system's own timers, which the headers do not name.
constexpr UINT WmSystemTimer = 0x0118;

void ProcessInput() {
  // Input from SendInput is in the queue when SendInput returns; the quiet spell lets what
  // dispatching it sets off (repaints, the window system's own echoes) come in too. Timers
  // tick on by themselves (the hot-tracking of the control under the mouse), so they are no
  // sign that input is still coming.
  const DWORD quietSpell = 50;
  ULONGLONG giveUp = GetTickCount64() + 5000;
  for (ULONGLONG quietSince = GetTickCount64();
       GetTickCount64() - quietSince < quietSpell && GetTickCount64() < giveUp;) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchWindowMessage(message);
      // The clock is read again after dispatching, so a slow handler does not use up the quiet
      // spell: a message handled by 30 ms keeps the loop going to 80 ms at least.
      if (message.message != WM_TIMER && message.message != WmSystemTimer) quietSince = GetTickCount64();
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, quietSpell, QS_ALLINPUT);
    }
  }
}

POINT OnScreen(HWND widget, POINT client) {
  ClientToScreen(widget, &client);
  return client;
}

POINT RowCentre(int list, int row) {
  RECT label{};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the rectangle
  // with that part in client coordinates.
  label.left = LVIR_LABEL;
  SendMessageW(WidgetHandle(list), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label));
  return OnScreen(WidgetHandle(list), POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
}

POINT EmptySpot(int list) {
  RECT client;
  GetClientRect(WidgetHandle(list), &client);
  return OnScreen(WidgetHandle(list), POINT{20, client.bottom - 10});
}

void SendClick(POINT at, bool right) { SendButtonClick(at, right, false); }

void ClickRow(int list, int row) { SendClick(RowCentre(list, row)); }

void ClickEmptySpot(int list) { SendClick(EmptySpot(list)); }

void SendDoubleClick(POINT at, bool right) {
  SendButtonClick(at, right, false);
  // Stamped 1 ms after the first click, whatever the real time between them, so a slow run does
  // not split the pair.
  SendButtonClick(at, right, true);
}

void SendKey(WORD virtualKey, WORD modifier) {
  if (modifier != 0) SendKeyState(modifier, false);
  SendKeyState(virtualKey, false);
  SendKeyState(virtualKey, true);
  if (modifier != 0) SendKeyState(modifier, true);
}

void SendCharacter(wchar_t character) {
  INPUT input[2] = {};
  for (INPUT& key : input) {
    key.type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the scan code holds one UTF-16 unit and wVk stays 0, so one call
    // cannot send a character that needs a surrogate pair.
    key.ki.wScan = character;
    key.ki.dwFlags = KEYEVENTF_UNICODE;
  }
  input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof input[0]);
}

void SendWheel(POINT at, int delta) {
  MoveMouse(at);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.mouseData = static_cast<DWORD>(delta);
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  SendInput(1, &input, sizeof input);
}

void DoubleClickRow(int list, int row) { SendDoubleClick(RowCentre(list, row)); }

void DoubleClickEmptySpot(int list) { SendDoubleClick(EmptySpot(list)); }

void ClickWidget(int widgetId) {
  HWND widget = WidgetHandle(widgetId);
  RECT area;
  GetClientRect(widget, &area);
  SendClick(OnScreen(widget, POINT{area.right / 2, area.bottom / 2}));
}

void PressSpace() { SendKey(VK_SPACE); }

void FocusWidget(int widgetId) {
  SetForegroundWindow(MainWindowHandle());
  SetFocus(WidgetHandle(widgetId));
  ProcessInput();
}

int FocusedWidget() {
  ProcessInput();
  HWND focus = GetFocus();
  for (int widgetId : {GenreListView, StationListView, ViewToggleButton, VolumeSlider}) {
    // Without an active window GetFocus gives null, which must not match a widget whose handle is
    // null.
    if (focus != nullptr && focus == WidgetHandle(widgetId)) return widgetId;
  }
  return 0;
}

int FocusMarkedRow(int list) {
  // The search starts after the given row, so -1 takes in row 0.
  return static_cast<int>(SendMessageW(WidgetHandle(list), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

UINT DisplayDpi() {
  // Looked up at run time, since older Windows lacks it; the fallback is the DPI of the whole
  // screen rather than of the window.
  FARPROC call = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
  if (call == nullptr) {
    HDC screen = GetDC(nullptr);
    UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return dpi;
  }
  return reinterpret_cast<UINT(WINAPI*)(HWND)>(reinterpret_cast<void (*)()>(call))(MainWindowHandle());
}

// MulDiv rounds to the nearest: 15 at 120 DPI is 18.75 and gives 19, where a plain division gives
// 18.
int AtScale(int size) { return MulDiv(size, static_cast<int>(DisplayDpi()), 96); }

RECT PlaceInWindow(HWND widget) {
  RECT place;
  GetWindowRect(widget, &place);
  // A RECT is laid out as two POINTs, so both corners are converted in one call.
  MapWindowPoints(nullptr, MainWindowHandle(), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

int MetricAtDpi(int index, UINT dpi) {
  FARPROC call = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi");
  if (call == nullptr) return GetSystemMetrics(index);
  return reinterpret_cast<int(WINAPI*)(int, UINT)>(reinterpret_cast<void (*)()>(call))(index, dpi);
}

std::vector<std::string> RowTexts(int list) {
  std::vector<std::string> texts;
  int count = static_cast<int>(SendMessageW(WidgetHandle(list), LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) texts.push_back(RowText(list, row));
  return texts;
}
