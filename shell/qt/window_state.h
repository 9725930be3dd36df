#pragma once
// What the window layer keeps between calls: the window and its widgets. GUI thread only.
// OpenMainWindow and CreateWidgets fill it, ReleaseWindow empties it again.
class QAbstractItemView;
class QPushButton;
class QSlider;
class QWidget;

// A list view's record for the list contract (window_list_rows.h): the view holds its rows.
struct ListViewParts {
  QAbstractItemView* view = nullptr;  // owned by the main window
};

struct WindowState {
  QWidget* mainWindow = nullptr;  // owns every widget below; null while there is no window
  ListViewParts genreList;
  ListViewParts stationList;
  QPushButton* toggleButton = nullptr;
  QSlider* volumeSlider = nullptr;
};

WindowState& TheWindow();
