// The rows of both list views. Each row's text is held here, once, as the Windows-1251 bytes it
// is; the control holds none and asks for what it shows (window_list_views.cpp).
#include "shell/window_list_rows.h"

#include <windows.h>
#include <commctrl.h>

#include "shell/win32/window_accessibility.h"
#include "shell/win32/window_row_icons.h"
#include "shell/win32/window_state.h"
#include "shell/window_records.h"

ListViewParts* FindListView(int list) { return ListViewIn(TheWindow(), list); }

int ListRowCount(const ListViewParts& list) { return static_cast<int>(list.rowTexts.size()); }

void InsertListRow(ListViewParts& list, int row, const std::string& text, ImageId icon) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = LPSTR_TEXTCALLBACKW;
  int entry = RowImageEntry(list, icon);
  // A row without an icon of its own shows the blank entry, once the list has an image list.
  if (entry >= 0 || list.images != nullptr) {
    item.mask |= LVIF_IMAGE;
    item.iImage = entry >= 0 ? entry : 0;
  }
  // The text is in place before the control may ask for it.
  list.rowTexts.insert(list.rowTexts.begin() + row, text);
  if (SendMessageW(list.view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) != row) {
    list.rowTexts.erase(list.rowTexts.begin() + row);
    return;
  }
  if (list.activeRow >= row) ++list.activeRow;
  if (icon == LoudStarIcon) list.activeRow = row;
  TellActiveRow(list, ListIdOf(TheWindow(), list));
}

void RemoveListRow(ListViewParts& list, int row) {
  if (!SendMessageW(list.view, LVM_DELETEITEM, static_cast<WPARAM>(row), 0)) return;
  list.rowTexts.erase(list.rowTexts.begin() + row);
  if (list.activeRow == row) list.activeRow = -1;
  if (list.activeRow > row) --list.activeRow;
  TellActiveRow(list, ListIdOf(TheWindow(), list));
}

void ClearListRows(ListViewParts& list) {
  SendMessageW(list.view, LVM_DELETEALLITEMS, 0, 0);
  list.rowTexts.clear();
  ClearRowImages(list);
  list.activeRow = -1;
  TellActiveRow(list, ListIdOf(TheWindow(), list));
}

int ListSelectedRow(const ListViewParts& list) {
  return static_cast<int>(SendMessageW(list.view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int ListFocusMarkedRow(const ListViewParts& list) {
  return static_cast<int>(SendMessageW(list.view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void MarkListRowFocused(ListViewParts& list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_FOCUSED;
  item.state = LVIS_FOCUSED;
  SendMessageW(list.view, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string ListRowBytes(const ListViewParts& list, int row) { return list.rowTexts[static_cast<size_t>(row)]; }
