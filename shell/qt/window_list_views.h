#pragma once
// The two list views: the genre list in list mode and the station list in report mode. Both
// are built alike (single selection, no editing, sorting or reordering, grid lines drawn after
// the view has painted itself) and raise the same events.
#include <string>

class QAbstractItemView;
class QWidget;

// Each returns a visible view at the lists' common rectangle, a child of parent.
QAbstractItemView* CreateGenreListView(QWidget* parent);
// columnTitle: Windows-1251, shown in the header line.
QAbstractItemView* CreateStationListView(QWidget* parent, const std::string& columnTitle);

// The width of the one column of both lists.
constexpr int ListColumnWidth = 350;
