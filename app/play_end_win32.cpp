#include <windows.h>

#include "app/play_end.h"

namespace {

HANDLE endRequested = nullptr;

// Runs on a thread of the console's own; the wait below then returns and the stream is freed.
BOOL WINAPI OnConsoleEnd(DWORD) {
  SetEvent(endRequested);
  return TRUE;
}

}  // namespace

void PrepareForEnd() {
  endRequested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEnd, TRUE);
}

void WaitForEnd(double seconds) {
  DWORD limit = seconds > 0 ? static_cast<DWORD>(seconds * 1000) : INFINITE;
  WaitForSingleObject(endRequested, limit);
}
