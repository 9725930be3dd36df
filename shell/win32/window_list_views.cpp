#include "shell/win32/window_list_views.h"

#include <windows.h>
#include <commctrl.h>

#include "shell/win32/window_state.h"
#include "shell/window.h"
#include "shell/window_events.h"

namespace {

constexpr int ListX = 5, ListY = 30, ListWidth = 390, ListHeight = 465;
constexpr int ListColumnWidth = 350;
constexpr DWORD ListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_SINGLESEL | LVS_SHAREIMAGELISTS;

HWND CreateListView(HWND parent, int widgetId, DWORD mode, const std::string& columnTitle) {
  HWND view = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", ListStyle | mode, ListX, ListY, ListWidth, ListHeight,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(widgetId)),
                              GetModuleHandleA(nullptr), nullptr);
  SendMessageA(view, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  std::string title = columnTitle;
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = ListColumnWidth;
  column.pszText = title.data();
  SendMessageA(view, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  // In list mode the column's width is the width of every row.
  SendMessageA(view, LVM_SETCOLUMNWIDTH, 0, ListColumnWidth);
  return view;
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A horizontal line at every row boundary, continued at the same row pitch down to the bottom,
// and a vertical line at the right edge of the column. An empty list has no row pitch.
void DrawGridLines(HWND view, HDC dc) {
  if (SendMessageA(view, LVM_GETITEMCOUNT, 0, 0) == 0) return;
  RECT firstRow{};
  firstRow.left = LVIR_BOUNDS;
  if (!SendMessageA(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstRow))) return;
  int pitch = firstRow.bottom - firstRow.top;
  if (pitch <= 0) return;
  RECT client;
  GetClientRect(view, &client);
  // The report view's header line is no part of the rows.
  int top = client.top;
  HWND header = reinterpret_cast<HWND>(SendMessageA(view, LVM_GETHEADER, 0, 0));
  if (header != nullptr && IsWindowVisible(header)) {
    RECT headerRect;
    GetWindowRect(header, &headerRect);
    top += headerRect.bottom - headerRect.top;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Start from the boundary of the first row in sight, scrolled or not.
  int boundary = firstRow.bottom - 1;
  if (boundary < top) boundary += (top - boundary + pitch - 1) / pitch * pitch;
  for (; boundary < client.bottom; boundary += pitch) DrawLine(dc, client.left, boundary, client.right, boundary);
  int columnRight = firstRow.right - 1;
  DrawLine(dc, columnRight, top, columnRight, client.bottom);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

LRESULT CustomDraw(const NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYPOSTPAINT;
    case CDDS_POSTPAINT: DrawGridLines(draw.nmcd.hdr.hwndFrom, draw.nmcd.hdc); return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

int EventType(const NMHDR& header) {
  switch (header.code) {
    case NM_CLICK: return Click;
    case NM_DBLCLK: return DoubleClick;
    case NM_RCLICK: return RightClick;
    case NM_RDBLCLK: return RightDoubleClick;
    case LVN_BEGINDRAG: return BeginDrag;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      return ((change.uOldState ^ change.uNewState) & LVIS_SELECTED) != 0 ? SelectionChange : 0;
    }
    default: return 0;
  }
}

}  // namespace

HWND CreateGenreListView(HWND parent, const std::string& columnTitle) {
  return CreateListView(parent, GenreListView, LVS_LIST, columnTitle);
}

HWND CreateStationListView(HWND parent, const std::string& columnTitle) {
  return CreateListView(parent, StationListView, LVS_REPORT, columnTitle);
}

bool HandleListNotification(const NMHDR& header, LRESULT& result) {
  WindowState& window = TheWindow();
  int widgetId = header.hwndFrom == nullptr                   ? 0
                 : header.hwndFrom == window.genreList.view   ? GenreListView
                 : header.hwndFrom == window.stationList.view ? StationListView
                                                              : 0;
  if (widgetId == 0) return false;
  if (header.code == NM_CUSTOMDRAW) {
    result = CustomDraw(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
    return true;
  }
  int type = EventType(header);
  if (type != 0) QueueWidgetEvent(widgetId, type);
  result = 0;
  return type != 0;
}
