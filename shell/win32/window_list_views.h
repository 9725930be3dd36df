#pragma once
// The two list views: the genre list in list mode and the station list in report mode. Both
// are built alike (single selection, one column, grid lines drawn after the control has painted
// itself) and raise the same events. The control holds no text of its own: it asks for a row's
// text each time it shows it, and gets as much of the text as it has room for.
#include <windows.h>

// Each returns a visible list view, a child of parent, with one column under the list's column
// title; only the report view shows it. LayOutWidgets places it.
HWND CreateGenreListView(HWND parent);
HWND CreateStationListView(HWND parent);

// Handles a notification that one of the lists sent its parent: answers its questions for row
// texts, queues its event and draws the grid lines. False for every other notification, which
// the parent's default handling gets.
bool HandleListNotification(NMHDR& header, LRESULT& result);

// Sets the column back to its width at the window's scale, and brings the scroll range up to
// date with it. A list in list mode may measure its rows again, down to their texts' width
// (Wine's does, at its first paint with rows), so this also runs before each paint.
void KeepColumnWidth(HWND view);
