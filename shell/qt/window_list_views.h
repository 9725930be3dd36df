#pragma once
// The two list views: the genre list in list mode and the station list in report mode. Both
// are built alike (single selection, no editing, sorting or reordering, grid lines drawn after
// the view has painted itself) and raise the same events.
class QAbstractItemView;
class QWidget;

// Each returns a visible view, a child of parent, placed by LayOutWidgets. Only the station list
// shows its column title, in its header line.
QAbstractItemView* CreateGenreListView(QWidget* parent);
QAbstractItemView* CreateStationListView(QWidget* parent);
