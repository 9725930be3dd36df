#include "shell/win32/window_accessibility.h"

#include <windows.h>
#include <initguid.h>
#include <oleacc.h>

#include "shell/win32/window_text.h"
#include "shell/window.h"
#include "shell/window_layout.h"
#include "shell/window_records.h"

namespace {

// Active Accessibility's annotation service, made once it is first needed; null where the system
// has none.
IAccPropServices*& Annotations() {
  static IAccPropServices* services = nullptr;
  return services;
}

IAccPropServices* AnnotationService() {
  IAccPropServices*& services = Annotations();
  if (services != nullptr) return services;
  // The GUI thread is a single-threaded apartment; where the sound output made it one of another
  // kind already, that one serves as well.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  void* made = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &made))) {
    services = static_cast<IAccPropServices*>(made);
  }
  return services;
}

// The item of row in Active Accessibility's numbering, which counts the list itself as 0.
LONG ItemOf(int row) { return row + 1; }

}  // namespace

void CreateNameLabel(HWND parent, int widgetId) {
  CreateWindowExW(0, L"STATIC", ShownText(WidgetName(widgetId)).c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                  parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void TellActiveRow(ListViewParts& list, int widgetId) {
  if (list.annotatedRow == list.activeRow) return;
  IAccPropServices* services = AnnotationService();
  if (services == nullptr) return;
  MSAAPROPID description = PROPID_ACC_DESCRIPTION;
  if (list.annotatedRow >= 0) {
    services->ClearHwndProps(list.view, OBJID_CLIENT, ItemOf(list.annotatedRow), &description, 1);
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, list.view, OBJID_CLIENT, ItemOf(list.annotatedRow));
  }
  if (list.activeRow >= 0) {
    std::wstring note = ShownText(ActiveRowNote(widgetId));
    services->SetHwndPropStr(list.view, OBJID_CLIENT, ItemOf(list.activeRow), description, note.data());
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, list.view, OBJID_CLIENT, ItemOf(list.activeRow));
  }
  list.annotatedRow = list.activeRow;
}

void ReleaseAccessibility() {
  WindowState& window = TheWindow();
  for (ListViewParts* list : {&window.genreList, &window.stationList}) {
    list->activeRow = -1;
    if (list->view != nullptr) TellActiveRow(*list, ListIdOf(window, *list));
  }
  IAccPropServices*& services = Annotations();
  if (services != nullptr) services->Release();
  services = nullptr;
}
