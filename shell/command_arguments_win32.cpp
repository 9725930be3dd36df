/*
 * Splits the process's own UTF-16 command line into arguments, ignoring argv.
 */
#include <windows.h>
#include <shellapi.h>

#include "shell/cp1251.h"

std::vector<SystemString> CommandArguments(int, char**) {
  std::vector<SystemString> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(wide[i]);
  // One block holds the array and all its strings.
  LocalFree(wide);
  return arguments;
}
