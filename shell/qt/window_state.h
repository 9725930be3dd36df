#pragma once
// What the window layer keeps between calls: the window and its widgets. GUI thread only.
// OpenMainWindow and CreateWidgets fill it, ReleaseWindow empties it again.
#include <string>

class QAbstractItemView;
class QPushButton;
class QSlider;
class QWidget;

struct ListViewParts {
  QAbstractItemView* view = nullptr;  // owned by the main window
  std::string columnTitle;            // Windows-1251; what RowText gives for row -1
};

struct WindowState {
  QWidget* mainWindow = nullptr;  // owns every widget below; null while there is no window
  ListViewParts genreList;
  ListViewParts stationList;
  QPushButton* toggleButton = nullptr;
  QSlider* volumeSlider = nullptr;
};

WindowState& TheWindow();

// The list with that widget id, or null for an id that is not a list or a list not yet created.
ListViewParts* FindListView(int list);
