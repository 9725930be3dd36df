#pragma once
// Where a Windows-1251 text reaches the toolkit.
#include <QString>
#include <cstddef>
#include <string_view>

#include "shell/cp1251.h"

// The widgets and the title bar show a few hundred characters at most. A longer text is given
// to them cut after this many, and "…" behind, so that a text of any length is neither laid out
// nor held again whole for its display.
constexpr size_t ShownTextLimit = 1024;

inline QString QtText(std::string_view cp1251) { return QString::fromStdString(Utf8FromCp1251(cp1251)); }

// The text as it is shown: whole up to ShownTextLimit characters, and cut beyond.
inline QString QtShownText(std::string_view cp1251) {
  if (cp1251.size() <= ShownTextLimit) return QtText(cp1251);
  return QtText(cp1251.substr(0, ShownTextLimit)) + QChar(0x2026);
}
