#pragma once
// The two list views: the genre list in list mode and the station list in report mode. Both
// are built alike (single selection, one column, grid lines drawn after the control has painted
// itself) and raise the same events.
#include <windows.h>

#include <string>

// Each returns a visible list view at the lists' common rectangle, a child of parent, with one
// column titled columnTitle (Windows-1251); only the report view shows it.
HWND CreateGenreListView(HWND parent, const std::string& columnTitle);
HWND CreateStationListView(HWND parent, const std::string& columnTitle);

// Handles a notification that one of the lists sent its parent: queues its event and draws the
// grid lines. False for every other notification, which the parent's default handling gets.
bool HandleListNotification(const NMHDR& header, LRESULT& result);
