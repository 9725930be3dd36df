#include <windows.h>

#include <atomic>

#include "app/play_end.h"

namespace {

HANDLE endRequested = nullptr;
std::atomic<bool> waiting{false};

// Runs on a thread of the console's own. The first request during the wait ends the wait, and
// the stream is freed; any other (before the wait, a second one, or one while the end of the
// process waits for the output to close) ends the program with the console's default status.
// TerminateProcess rather than ExitProcess, which unloads the sound driver under its own
// threads: while the output opens or closes, that crashes under Wine.
BOOL WINAPI OnConsoleEnd(DWORD) {
  if (!waiting.exchange(false)) TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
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
  waiting.store(false);
}
