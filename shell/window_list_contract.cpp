// The list contract, its argument checks and position rules the same on both window layers,
// over the rows each layer keeps (window_list_rows.h).
#include "shell/window.h"
#include "shell/window_layout.h"
#include "shell/window_list_rows.h"

void InsertRow(int list, int position, const std::string& text, ImageId icon) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || position < -1) return;
  int count = ListRowCount(*parts);
  // Both -1 and a position past the end append: with 3 rows, -1 and 7 each become row 3.
  InsertListRow(*parts, position == -1 || position > count ? count : position, text, icon);
}

void RemoveRow(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || index < 0 || index >= ListRowCount(*parts)) return;
  RemoveListRow(*parts, index);
}

// The list would hand the focus mark of a removed row to a neighbour; the double-clicked row that
// gets its loud star keeps it, so the keyboard goes on from there.
void ReplaceRow(int list, int index, const std::string& text, ImageId icon) {
  ListViewParts* parts = FindListView(list);
  bool focusMarked = parts != nullptr && index >= 0 && ListFocusMarkedRow(*parts) == index;
  RemoveRow(list, index);
  InsertRow(list, index, text, icon);
  if (focusMarked && index < ListRowCount(*parts)) MarkListRowFocused(*parts, index);
}

void ClearRows(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts != nullptr) ClearListRows(*parts);
}

int SelectedRow(int list) {
  ListViewParts* parts = FindListView(list);
  return parts != nullptr ? ListSelectedRow(*parts) : -1;
}

std::string RowText(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return {};
  // Tested before the range check, which would turn -1 into an empty text.
  if (index == -1) return ListColumnTitle(list);
  if (index < 0 || index >= ListRowCount(*parts)) return {};
  return ListRowBytes(*parts, index);
}
