#pragma once
// What the window shows and where, for both window layers: the sizes in pixels at 100 % (a layer
// that follows the display's scale multiplies them by it), the captions and what assistive
// technology is told, written in UTF-8 here and made texts by Cp1251, and the few rules of
// placement that both layers follow.
#include <cstddef>
#include <string>

#include "shell/window.h"

struct WidgetPlace {
  int x, y, width, height;  // in the main window's client area
};

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 500;
constexpr int MinimumClientHeight = 235;
constexpr int MaximumClientHeight = 730;
constexpr int ListColumnWidth = 350;
constexpr int SliderLowest = 0;
constexpr int SliderHighest = 100;

constexpr char MainWindowTitle[] = "Эфиратор";

// One of the window's four widgets: its place and its name, which assistive technology gives it,
// the button shows as its caption and each list holds as its column title (the slider shows no
// text of its own).
struct WindowWidget {
  WidgetId id;
  WidgetPlace place;
  const char* name;
};

// The widgets in the order they are created, which is also the order in which Tab moves the
// focus through them. Both lists lie on the same place.
constexpr WindowWidget WindowWidgets[] = {
    {GenreListView, {5, 30, 390, 465}, "Список стилей станций"},
    {StationListView, {5, 30, 390, 465}, "Список станций..."},
    {ViewToggleButton, {10, 5, 70, 20}, "Стили"},
    {VolumeSlider, {170, 5, 220, 20}, "Громкость"},
};

// What a screen reader is told of the row with the loud star, beside the row's own text.
constexpr char ActiveGenreNote[] = "выбран";
constexpr char ActiveStationNote[] = "играет";

// The widgets and the title bar show a few hundred characters at most. A longer text is given
// to them cut after this many, so that a text of any length is neither laid out nor held again
// whole for its display.
constexpr size_t ShownTextLimit = 1024;

// The list's column title as a text (Windows-1251): what RowText gives for row -1. Empty for an
// id that is no list.
std::string ListColumnTitle(int list);

// The name assistive technology gives the widget (a text): each list's column title, the
// button's caption, the slider's name. Empty for an unknown id. The window's is its title.
std::string WidgetName(int widgetId);

// What assistive technology is told of the list's row with the loud star (a text); empty for an
// id that is no list.
std::string ActiveRowNote(int list);

// Where the window goes on a screen: its outer size cut to the screen's if it is larger, then
// placed at half the difference from the screen's left and top edges.
WidgetPlace CentredOnScreen(int outerWidth, int outerHeight, const WidgetPlace& screen);

// The first grid line in sight: the first row's last line of pixels (firstRowBottom, above top
// when the rows are scrolled), moved on by whole row pitches until it is at or below top.
int FirstGridLineInSight(int firstRowBottom, int pitch, int top);
