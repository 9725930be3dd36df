#include "shell/win32/window_list_views.h"

#include <windows.h>
#include <commctrl.h>

#include "shell/win32/window_dpi.h"
#include "shell/win32/window_state.h"
#include "shell/win32/window_text.h"
#include "shell/window.h"
#include "shell/window_events.h"
#include "shell/window_layout.h"
#include "shell/window_records.h"

namespace {

// The selection stays in sight while the focus is elsewhere, so that a user who tabs on to the
// slider still sees where they were.
constexpr DWORD ListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_SHOWSELALWAYS;

HWND CreateListView(HWND parent, int widgetId, DWORD mode) {
  // The window text is no caption the list shows: it names the list for assistive technology.
  HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, ShownText(WidgetName(widgetId)).c_str(),
                              ListStyle | mode, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(widgetId)), GetModuleHandleW(nullptr),
                              nullptr);
  SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  std::wstring title = ShownText(ListColumnTitle(widgetId));
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = Scaled(ListColumnWidth, TheWindow().dpi);
  column.pszText = title.data();
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  KeepColumnWidth(view);
  return view;
}

ListViewParts* PartsOf(HWND view) {
  WindowState& window = TheWindow();
  if (view == nullptr) return nullptr;
  if (view == window.genreList.view) return &window.genreList;
  if (view == window.stationList.view) return &window.stationList;
  return nullptr;
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A horizontal line at every row boundary, continued at the same row pitch down to the bottom,
// and a vertical line at the right edge of the column. An empty list has no row pitch.
void DrawGridLinesOn(HWND view, HDC dc) {
  if (SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) == 0) return;
  RECT firstRow{};
  firstRow.left = LVIR_BOUNDS;
  if (!SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstRow))) return;
  int pitch = firstRow.bottom - firstRow.top;
  if (pitch <= 0) return;
  RECT client;
  GetClientRect(view, &client);
  // The report view's header line is no part of the rows.
  int top = client.top;
  HWND header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
  if (header != nullptr && IsWindowVisible(header)) {
    RECT headerRect;
    GetWindowRect(header, &headerRect);
    top += headerRect.bottom - headerRect.top;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int boundary = FirstGridLineInSight(firstRow.bottom - 1, pitch, top);
  for (; boundary < client.bottom; boundary += pitch) DrawLine(dc, client.left, boundary, client.right, boundary);
  int columnRight = firstRow.right - 1;
  DrawLine(dc, columnRight, top, columnRight, client.bottom);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// The lines go into the control's own drawing and straight onto the window as well: with
// double buffering a list copies only the area it keeps rows in to the screen, and in list mode
// (Wine's, at least) that area stops a scroll bar's height short of the bottom.
void DrawGridLines(HWND view, HDC paintDc) {
  DrawGridLinesOn(view, paintDc);
  HDC windowDc = GetDC(view);
  DrawGridLinesOn(view, windowDc);
  ReleaseDC(view, windowDc);
}

LRESULT CustomDraw(const NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: KeepColumnWidth(draw.nmcd.hdr.hwndFrom); return CDRF_NOTIFYPOSTPAINT;
    case CDDS_POSTPAINT: DrawGridLines(draw.nmcd.hdr.hwndFrom, draw.nmcd.hdc); return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

// The control asks for a row's text each time it needs it, into a buffer of its own.
void GiveRowText(const ListViewParts& parts, LVITEMW& item) {
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  bool isRow = item.iItem >= 0 && static_cast<size_t>(item.iItem) < parts.rowTexts.size() && item.iSubItem == 0;
  CopyWideText(isRow ? std::string_view(parts.rowTexts[static_cast<size_t>(item.iItem)]) : std::string_view(),
               item.pszText, static_cast<size_t>(item.cchTextMax));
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

void KeepColumnWidth(HWND view) {
  int width = Scaled(ListColumnWidth, TheWindow().dpi);
  if (SendMessageW(view, LVM_GETCOLUMNWIDTH, 0, 0) == width) return;
  // In list mode the column's width is the width of every row, and so of each column of rows
  // the list scrolls through; a list measures its scroll range again when redrawing is turned
  // back on, where Wine's would not for the width alone.
  SendMessageW(view, WM_SETREDRAW, FALSE, 0);
  SendMessageW(view, LVM_SETCOLUMNWIDTH, 0, width);
  SendMessageW(view, WM_SETREDRAW, TRUE, 0);
}

HWND CreateGenreListView(HWND parent) { return CreateListView(parent, GenreListView, LVS_LIST); }

HWND CreateStationListView(HWND parent) { return CreateListView(parent, StationListView, LVS_REPORT); }

bool HandleListNotification(NMHDR& header, LRESULT& result) {
  ListViewParts* parts = PartsOf(header.hwndFrom);
  if (parts == nullptr) return false;
  result = 0;
  switch (header.code) {
    case NM_CUSTOMDRAW: result = CustomDraw(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)); return true;
    case LVN_GETDISPINFOW: GiveRowText(*parts, reinterpret_cast<NMLVDISPINFOW&>(header).item); return true;
    default: break;
  }
  int type = EventType(header);
  if (type != 0) QueueWidgetEvent(ListIdOf(TheWindow(), *parts), type);
  return type != 0;
}
