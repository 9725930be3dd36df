// The list contract over the list view's "A" messages; the texts are the Windows-1251 bytes
// they are, and the system's code page shows them.
#include <windows.h>
#include <commctrl.h>

#include "shell/win32/window_row_icons.h"
#include "shell/win32/window_state.h"
#include "shell/window.h"

namespace {

int RowCount(const ListViewParts& parts) { return static_cast<int>(SendMessageA(parts.view, LVM_GETITEMCOUNT, 0, 0)); }

}  // namespace

void InsertRow(int list, int position, const std::string& text, ImageId icon) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || position < -1) return;
  int count = RowCount(*parts);
  std::string bytes = text;
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = position == -1 || position > count ? count : position;
  item.pszText = bytes.data();
  int entry = RowImageEntry(*parts, icon);
  // A row without an icon of its own shows the blank entry, once the list has an image list.
  if (entry >= 0 || parts->images != nullptr) {
    item.mask |= LVIF_IMAGE;
    item.iImage = entry >= 0 ? entry : 0;
  }
  SendMessageA(parts->view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void RemoveRow(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || index < 0 || index >= RowCount(*parts)) return;
  SendMessageA(parts->view, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

void ReplaceRow(int list, int index, const std::string& text, ImageId icon) {
  RemoveRow(list, index);
  InsertRow(list, index, text, icon);
}

void ClearRows(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return;
  SendMessageA(parts->view, LVM_DELETEALLITEMS, 0, 0);
  ClearRowImages(*parts);
}

int SelectedRow(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return -1;
  return static_cast<int>(SendMessageA(parts->view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string RowText(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return {};
  if (index == -1) return parts->columnTitle;
  if (index < 0 || index >= RowCount(*parts)) return {};
  // The control copies at most the buffer less its terminator; a text that fills it may be
  // longer, so the buffer grows until it does not.
  std::string text(256, '\0');
  for (;;) {
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    auto length = static_cast<size_t>(SendMessageA(parts->view, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(text.size() * 2);
  }
}
