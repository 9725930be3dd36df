#pragma once
// Where a Windows-1251 text reaches the toolkit.
#include <QString>
#include <string_view>

#include "shell/cp1251.h"
#include "shell/window_layout.h"

inline QString QtText(std::string_view cp1251) { return QString::fromStdString(Utf8FromCp1251(cp1251)); }

// The text as it is shown: whole up to ShownTextLimit characters, and cut beyond with "…"
// behind.
inline QString QtShownText(std::string_view cp1251) {
  if (cp1251.size() <= ShownTextLimit) return QtText(cp1251);
  return QtText(cp1251.substr(0, ShownTextLimit)) + QChar(0x2026);
}
