#include <windows.h>

#include <atomic>

#include "app/play_end.h"

namespace {

HANDLE endRequested = nullptr;
std::atomic<bool> waiting{false};

// Runs on a thread of the console's own. Before the wait has begun it ends the program as the
// console's default would; afterwards the wait returns and the stream is freed.
BOOL WINAPI OnConsoleEnd(DWORD) {
  if (!waiting.load()) ExitProcess(STATUS_CONTROL_C_EXIT);
  SetEvent(endRequested);
  return TRUE;
}

}  // namespace

void PrepareForEnd() {
  endRequested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEnd, TRUE);
}

void WaitForEnd(double seconds) {
  waiting.store(true);
  DWORD limit = seconds > 0 ? static_cast<DWORD>(seconds * 1000) : INFINITE;
  WaitForSingleObject(endRequested, limit);
}
