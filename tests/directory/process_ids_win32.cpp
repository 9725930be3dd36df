#include <windows.h>

#include <string>

#include "tests/directory/process_ids.h"

uint32_t ThisProcessId() { return GetCurrentProcessId(); }

// The system's own command interpreter, told to end at once.
uint32_t EndedProcessId() {
  wchar_t system[MAX_PATH];
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  std::wstring program = std::wstring(system) + L"\\cmd.exe";
  std::wstring commandLine = L"cmd.exe /c exit 0";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return 0;
  }
  WaitForSingleObject(process.hProcess, 30000);
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode == STILL_ACTIVE ? 0 : process.dwProcessId;
}
