#pragma once
// The rows of a window layer's list views, as the list contract (window.h) needs them. The
// contract itself, its checks and position rules, is one source for both layers
// (window_list_contract.cpp); each layer gives the calls below for its own list views, and is
// given only a list that exists and a row that is in range. GUI thread only.
#include <string>

#include "shell/window.h"

// The layer's own record of one list view: its control and what the layer keeps beside it.
struct ListViewParts;

// The record of the list with that widget id; null for an id that is no list and for a list
// not yet created.
ListViewParts* FindListView(int list);

int ListRowCount(const ListViewParts& list);

// row: 0 to the row count. The new row shows the text and the icon (none for an image that is
// not loaded) and is not selected; every other row keeps its text, icon and selection. A row
// given LoudStarIcon is told to assistive technology by the list's ActiveRowNote (window_layout.h),
// whether or not the image is loaded.
void InsertListRow(ListViewParts& list, int row, const std::string& text, ImageId icon);

// row: 0 to the row count - 1. No other row's selection changes.
void RemoveListRow(ListViewParts& list, int row);

// Every row, and the list's row images.
void ClearListRows(ListViewParts& list);

// The selected row, or -1 when none is.
int ListSelectedRow(const ListViewParts& list);

// The row that carries the keyboard's focus mark (the focus rectangle, the current row), or -1.
int ListFocusMarkedRow(const ListViewParts& list);

// row: 0 to the row count - 1. Gives the row the focus mark, and no row the selection.
void MarkListRowFocused(ListViewParts& list, int row);

// row: 0 to the row count - 1. The bytes exactly as the row was given them.
std::string ListRowBytes(const ListViewParts& list, int row);
