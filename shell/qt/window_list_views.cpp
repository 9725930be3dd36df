#include "shell/qt/window_list_views.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "shell/window.h"
#include "shell/window_events.h"
#include "shell/qt/window_grid_lines.h"
#include "shell/qt/window_row_icons.h"
#include "shell/qt/window_text.h"
#include "shell/window_layout.h"

namespace {

// Turns mouse input on a list's viewport into the list's events, and gives the view the
// native list's manners: a press on empty space clears the selection, and dragging from a row
// starts a drag (reported, not performed) instead of dragging the selection along.
class ListViewInput final : public QObject {
 public:
  ListViewInput(QAbstractItemView& view, int widgetId) : QObject(&view), view_(view), widgetId_(widgetId) {}

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: return HandlePress(*static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove: return HandleMove(*static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease: dragPossible_ = false; return false;
      default: return false;
    }
  }

 private:
  bool HandlePress(const QMouseEvent& event) {
    bool doubleClick = event.type() == QEvent::MouseButtonDblClick;
    bool onRow = view_.indexAt(event.position().toPoint()).isValid();
    if (!onRow) view_.clearSelection();
    dragPossible_ = !doubleClick && onRow && event.button() == Qt::LeftButton;
    dragStart_ = event.position().toPoint();
    if (event.button() == Qt::LeftButton) QueueWidgetEvent(widgetId_, doubleClick ? DoubleClick : Click);
    if (event.button() == Qt::RightButton) QueueWidgetEvent(widgetId_, doubleClick ? RightDoubleClick : RightClick);
    return false;
  }

  bool HandleMove(const QMouseEvent& event) {
    if (event.buttons() == Qt::NoButton) return false;
    if (dragPossible_ && (event.position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
      dragPossible_ = false;
      QueueWidgetEvent(widgetId_, BeginDrag);
    }
    return true;
  }

  QAbstractItemView& view_;
  int widgetId_;
  bool dragPossible_ = false;  // a left press on a row that has not yet moved far enough
  QPoint dragStart_;
};

// In list mode the rows are as wide as the column, so the further columns of wrapped rows
// stand at the column's pitch.
class ColumnWidthDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(ListColumnWidth, QStyledItemDelegate::sizeHint(option, index).height());
  }
};

class GenreList final : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    // Rows are as wide as the column, so the first row ends where the column does.
    PaintGridLines(*this, visualRect(model()->index(0, 0)).right());
  }
};

class StationList final : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTreeWidget::paintEvent(event);
    PaintGridLines(*this, header()->sectionViewportPosition(0) + header()->sectionSize(0) - 1);
  }
};

void SetUpListView(QAbstractItemView& view, int widgetId) {
  view.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setDragDropMode(QAbstractItemView::NoDragDrop);
  view.setDragEnabled(false);
  view.setAcceptDrops(false);
  view.setIconSize(QSize(RowIconSize, RowIconSize));
  view.viewport()->installEventFilter(new ListViewInput(view, widgetId));
  QObject::connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, &view,
                   [widgetId] { QueueWidgetEvent(widgetId, SelectionChange); });
  view.show();
}

}  // namespace

QAbstractItemView* CreateGenreListView(QWidget* parent) {
  auto* view = new GenreList(parent);
  view->setViewMode(QListView::ListMode);
  view->setFlow(QListView::TopToBottom);
  view->setWrapping(true);
  view->setResizeMode(QListView::Adjust);
  view->setMovement(QListView::Static);
  view->setUniformItemSizes(true);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setSortingEnabled(false);
  view->setItemDelegate(new ColumnWidthDelegate(view));
  SetUpListView(*view, GenreListView);
  return view;
}

QAbstractItemView* CreateStationListView(QWidget* parent) {
  auto* view = new StationList(parent);
  view->setColumnCount(1);
  view->setHeaderLabels({QtText(ListColumnTitle(StationListView))});
  view->setHeaderHidden(false);
  view->header()->setStretchLastSection(false);
  view->header()->setSectionsMovable(false);
  view->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  view->header()->resizeSection(0, ListColumnWidth);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setSortingEnabled(false);
  SetUpListView(*view, StationListView);
  return view;
}
