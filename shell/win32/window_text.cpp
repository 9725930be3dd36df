/*
 * Converts program texts to UTF-16 for the system, each cut to a length limit.
 */
#include "shell/win32/window_text.h"

#include <algorithm>

#include "shell/cp1251.h"

void CopyWideText(std::string_view text, wchar_t* out, size_t capacity) {
  // For 0, capacity - 1 below would wrap to a huge length.
  if (capacity == 0) return;
  size_t length = std::min(text.size(), capacity - 1);
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(Cp1251Character(text[i]));
  out[length] = L'\0';
}

std::wstring ShownText(std::string_view text) { return WideFromCp1251(text.substr(0, ShownTextLimit)); }
