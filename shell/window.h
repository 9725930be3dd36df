#pragma once
// The one window of the player and its four widgets, behind plain procedures. Texts are
// Windows-1251 bytes; the layer converts them where they reach the toolkit. Everything here
// runs on the GUI thread only. The window is process-wide state: StartWindowSystem once, then
// OpenMainWindow and CreateWidgets, and ReleaseWindow at shutdown (tests may cycle this).
#include <cstdint>
#include <string>

enum WidgetId : int {
  GenreListView = 1,
  StationListView = 2,
  ViewToggleButton = 3,
  VolumeSlider = 4,
};

enum ImageId : int {
  PlainStarIcon = 0,
  LoudStarIcon = 1,
};

// Event codes.
constexpr int WidgetEvent = 13100;
constexpr int CloseRequest = 16;

// Event types of a list view's WidgetEvent. Only DoubleClick is acted on.
enum ListEventType : int {
  Click = 1,
  DoubleClick = 2,
  RightClick = 3,
  RightDoubleClick = 4,
  SelectionChange = 5,
  BeginDrag = 6,
};

// The button's and the slider's event types are not looked at by the loop; they say what the
// user did, for tests and diagnostics.
enum ControlEventType : int {
  ButtonClicked = 0,
  SliderStep = 10,     // each step of a drag, a key, a channel click or a wheel step
  SliderRelease = 11,  // the notification that closes a drag or a key press
};

struct Event {
  int code = 0;      // WidgetEvent, CloseRequest or another (passed over)
  int widgetId = 0;  // for WidgetEvent
  int type = 0;      // for WidgetEvent
};

// Creates the toolkit's application object, given only the program's name.
void StartWindowSystem();

// Reads "star.ico" and "star_loud.ico" from the working directory; a file starting with "BM"
// is read as a bitmap. A missing or unreadable file leaves that image empty, and rows given it
// carry no icon. Must run before OpenMainWindow.
void LoadRowIcons();

// Client 400 x 500, title "Эфиратор", no maximise box, centred on the screen and clamped to it.
void OpenMainWindow();

// Client width 400..400, height 235..730.
void SetWindowSizeBounds();

// The four widgets, in id order (which is also the Tab order). The slider starts at 0.
void CreateWidgets();

// The list contract. list is GenreListView or StationListView.
void InsertRow(int list, int position, const std::string& text, ImageId icon);
void RemoveRow(int list, int index);
void ReplaceRow(int list, int index, const std::string& text, ImageId icon);
void ClearRows(int list);
int SelectedRow(int list);
std::string RowText(int list, int index);

// Other widget operations.
void SetWidgetHidden(int widgetId, int hidden);
void SetTitle(const std::string& text);
int SliderPosition();
void SetSliderPosition(int position);  // raises no event

// Waits without a time limit for the next event of the window.
Event NextEvent();

// The main window's handle in the window system (an X11 window id under xcb), for the audio
// output's owner window.
uintptr_t MainWindowSystemHandle();

// Releases the window, its widgets and both icons.
void ReleaseWindow();
