#pragma once
// What Windows' assistive technology reads of the widgets beyond what the controls tell it
// themselves. Active Accessibility names a list view by its window text and a trackbar by the
// static text before it, and UI Automation names both by that static text; so each of them gets
// its name as its window text and as an invisible label created right before it. The active row
// of a list is told by the description of its item, through Active Accessibility's annotation
// of the control. GUI thread only; failures are silent.
#include "shell/win32/window_state.h"

// An invisible static text holding the widget's name, a child of parent: created right before
// the widget, it is the label that names it.
void CreateNameLabel(HWND parent, int widgetId);

// Tells assistive technology which row of the list is active now (list.activeRow), in place of
// the one it was told before.
void TellActiveRow(ListViewParts& list, int widgetId);

// Withdraws what TellActiveRow told, before the lists go.
void ReleaseAccessibility();
