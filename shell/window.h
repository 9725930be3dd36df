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

// Event types of a list view's WidgetEvent. Only DoubleClick is acted on. A left double-click
// raises it on a row and on empty space alike; Enter raises nothing. Selection changes are
// raised for changes by the user and by the list operations below.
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
  SliderRelease = 11,  // the notification that ends each of these
};

struct Event {
  int code = 0;      // WidgetEvent, CloseRequest or another (passed over)
  int widgetId = 0;  // for WidgetEvent
  int type = 0;      // for WidgetEvent
};

// Creates the toolkit's application object, given only the program's name; it lives until the
// process ends. A second call does nothing.
void StartWindowSystem();

// Reads "star.ico" and "star_loud.ico" from the working directory; a file starting with "BM"
// is read as a bitmap. A missing or unreadable file leaves that image empty, and rows given it
// carry no icon. Runs after StartWindowSystem and before OpenMainWindow; each call reads the
// files again.
void LoadRowIcons();

// Client 400 x 500, title "Эфиратор", no maximise box, centred on the screen and clamped to it,
// and shown. Its close box, Alt+F4 and the system menu's Close only queue CloseRequest.
void OpenMainWindow();

// Client width 400..400, height 235..730.
void SetWindowSizeBounds();

// The four widgets, in id order (which is also the Tab order), all of them visible. The slider
// starts at 0.
void CreateWidgets();

// The start-up steps that build the window, in their order: LoadRowIcons, OpenMainWindow,
// SetWindowSizeBounds, CreateWidgets, the slider at 50, GenreListView shown and StationListView
// hidden, and the keyboard focus on GenreListView.
void OpenPlayerWindow();

// The list contract. list is GenreListView or StationListView; for any other id these do
// nothing (SelectedRow gives -1, RowText the empty text).
void InsertRow(int list, int position, const std::string& text, ImageId icon);
void RemoveRow(int list, int index);
// A replaced row keeps the keyboard's focus mark if it had it (and, as any replaced row, is not
// selected afterwards).
void ReplaceRow(int list, int index, const std::string& text, ImageId icon);
void ClearRows(int list);
int SelectedRow(int list);
std::string RowText(int list, int index);

// Other widget operations.
// A list hidden while it holds the keyboard focus hands it to the other list, at once if that is
// shown, else as soon as it is shown; the focus never stays on a hidden list.
void SetWidgetHidden(int widgetId, int hidden);
// The window system shows the text exactly: an empty title stays empty, "[*]" stays as it is.
// Of an absurdly long one, which no title bar could show, it is given the beginning.
void SetTitle(const std::string& text);
int SliderPosition();
void SetSliderPosition(int position);  // raises no event

// Waits without a time limit for the next event of the window: takes it from the layer's own
// queue, and while that is empty lets the toolkit wait for and process window-system input.
// Input reaches the widgets one input at a time, each only after the events raised by the input
// before it have been taken, so input made during a handler is handled in order afterwards.
Event NextEvent();

// The main window's handle in the window system (an X11 window id under xcb), for the audio
// output's owner window; 0 without a window.
uintptr_t MainWindowSystemHandle();

// Releases the window, its widgets and both icons, and drops events still queued.
void ReleaseWindow();
