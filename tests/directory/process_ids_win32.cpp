/*
 * Starts the system's cmd.exe to get process ids: run to its end for an ended process, or left
 * suspended for one that lives as long as its RunningProcess object.
 */
#include <windows.h>

#include <string>

#include "tests/directory/process_ids.h"

namespace {

// The system's own command interpreter, told to end at once; suspended, it does nothing at all.
bool StartInterpreter(DWORD flags, PROCESS_INFORMATION& process) {
  wchar_t system[MAX_PATH];
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // On success the length leaves out the terminator; a buffer that is too small gives the size
  // needed instead, hence the test against MAX_PATH.
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring program = std::wstring(system) + L"\\cmd.exe";
  // CreateProcessW may write to the command line, so it has to be a modifiable string.
  std::wstring commandLine = L"cmd.exe /c exit 0";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags | CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process) != 0;
}

}  // namespace

uint32_t ThisProcessId() { return GetCurrentProcessId(); }

uint32_t EndedProcessId() {
  PROCESS_INFORMATION process = {};
  if (!StartInterpreter(0, process)) return 0;
  WaitForSingleObject(process.hProcess, 30000);
  // Asking again without waiting tells a process that ended from a wait that ran out after 30 s.
  bool ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended ? process.dwProcessId : 0;
}

RunningProcess::RunningProcess() {
  PROCESS_INFORMATION process = {};
  if (!StartInterpreter(CREATE_SUSPENDED, process)) return;
  // Only the process handle is kept; while it is open, the system can't give the id to another
  // process.
  CloseHandle(process.hThread);
  id_ = process.dwProcessId;
  handle_ = reinterpret_cast<intptr_t>(process.hProcess);
}

RunningProcess::~RunningProcess() {
  if (id_ == 0) return;
  HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  // Termination is only requested here, so the wait follows before the handle is closed.
  TerminateProcess(handle, 0);
  WaitForSingleObject(handle, 30000);
  CloseHandle(handle);
}
