// mingw has no iconv; Windows converts through UTF-16 with code page 1251 itself.
#include <windows.h>
#include <shellapi.h>

#include "shell/cp1251.h"

namespace {

constexpr UINT Windows1251 = 1251;

std::wstring Wide(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return {};
  int size = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
  return wide;
}

// usedMissing, when given, is set when a character had no byte and missing stood in for it.
std::string Narrow(const std::wstring& wide, UINT codePage, const char* missing, BOOL* usedMissing = nullptr) {
  if (wide.empty()) return {};
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int size = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, missing,
                                 usedMissing);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, missing,
                      usedMissing);
  return bytes;
}

}  // namespace

std::string Cp1251(std::string_view utf8) { return Narrow(Wide(utf8, CP_UTF8), Windows1251, "?"); }

// One byte is one UTF-16 unit in a single-byte code page, so the undefined byte's place is known;
// the system's own table for it differs between Windows versions.
std::string Utf8FromCp1251(std::string_view cp1251) {
  std::wstring wide = Wide(cp1251, Windows1251);
  for (size_t i = 0; i < cp1251.size() && i < wide.size(); ++i) {
    if (static_cast<unsigned char>(cp1251[i]) == 0x98) wide[i] = 0xFFFD;
  }
  return Narrow(wide, CP_UTF8, nullptr);
}

SystemString SystemStringFromCp1251(std::string_view cp1251) { return Wide(cp1251, Windows1251); }

bool Cp1251FromSystemString(const SystemString& text, std::string& cp1251) {
  BOOL usedMissing = FALSE;
  cp1251 = Narrow(text, Windows1251, "?", &usedMissing);
  if (usedMissing) cp1251.clear();
  return !usedMissing;
}

std::vector<SystemString> CommandArguments(int, char**) {
  std::vector<SystemString> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(wide[i]);
  LocalFree(wide);
  return arguments;
}
