#pragma once
// What the window shows and where, in one place: the sizes at 100 % (96 DPI), which the layer
// multiplies by the display's scale, and the captions, written in UTF-8 here and made texts by
// Cp1251.
#include <windows.h>

struct WidgetPlace {
  int x, y, width, height;  // in the main window's client area
};

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 500;
constexpr int MinimumClientHeight = 235;
constexpr int MaximumClientHeight = 730;
constexpr WidgetPlace ListPlace{5, 30, 390, 465};  // both lists lie on it
constexpr int ListColumnWidth = 350;
constexpr WidgetPlace ButtonPlace{10, 5, 70, 20};
constexpr WidgetPlace SliderPlace{170, 5, 220, 20};

constexpr char MainWindowTitle[] = "Эфиратор";
constexpr char ButtonCaption[] = "Стили";
constexpr char GenreListTitle[] = "Список стилей станций";
constexpr char StationListTitle[] = "Список станций...";

constexpr UINT DefaultDpi = 96;

// A size at 100 % as it is at dpi.
inline int Scaled(int size, UINT dpi) { return MulDiv(size, static_cast<int>(dpi), DefaultDpi); }
