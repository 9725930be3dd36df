// The list contract. Each row's text is held here, once, as the Windows-1251 bytes it is; the
// control holds none and asks for what it shows (window_list_views.cpp).
#include <windows.h>
#include <commctrl.h>

#include "shell/win32/window_row_icons.h"
#include "shell/win32/window_state.h"
#include "shell/window.h"

namespace {

int RowCount(const ListViewParts& parts) { return static_cast<int>(parts.rowTexts.size()); }

}  // namespace

void InsertRow(int list, int position, const std::string& text, ImageId icon) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || position < -1) return;
  int count = RowCount(*parts);
  int at = position == -1 || position > count ? count : position;
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = at;
  item.pszText = LPSTR_TEXTCALLBACKW;
  int entry = RowImageEntry(*parts, icon);
  // A row without an icon of its own shows the blank entry, once the list has an image list.
  if (entry >= 0 || parts->images != nullptr) {
    item.mask |= LVIF_IMAGE;
    item.iImage = entry >= 0 ? entry : 0;
  }
  // The text is in place before the control may ask for it.
  parts->rowTexts.insert(parts->rowTexts.begin() + at, text);
  if (SendMessageW(parts->view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) != at) {
    parts->rowTexts.erase(parts->rowTexts.begin() + at);
  }
}

void RemoveRow(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || index < 0 || index >= RowCount(*parts)) return;
  if (SendMessageW(parts->view, LVM_DELETEITEM, static_cast<WPARAM>(index), 0)) {
    parts->rowTexts.erase(parts->rowTexts.begin() + index);
  }
}

void ReplaceRow(int list, int index, const std::string& text, ImageId icon) {
  RemoveRow(list, index);
  InsertRow(list, index, text, icon);
}

void ClearRows(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return;
  SendMessageW(parts->view, LVM_DELETEALLITEMS, 0, 0);
  parts->rowTexts.clear();
  ClearRowImages(*parts);
}

int SelectedRow(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return -1;
  return static_cast<int>(SendMessageW(parts->view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string RowText(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return {};
  if (index == -1) return parts->columnTitle;
  if (index < 0 || index >= RowCount(*parts)) return {};
  return parts->rowTexts[static_cast<size_t>(index)];
}
