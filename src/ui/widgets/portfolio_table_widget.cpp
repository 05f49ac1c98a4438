// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/portfolio_table_widget.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/support/i18n.h"
#include "ui/widgets/portfolio_table_hover_delegate.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/sortable_portfolio_proxy.h"

namespace velmora {

namespace {
// The one entry of the context menu; it reads the same in both languages unless the
// one-language option is on.
QString add_entry_text() { return i18n::fixed_german("table.add", "Add", "Hinzufügen"); }
}  // namespace

PortfolioTableWidget::PortfolioTableWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The view's own frame is the table's edge: no margin around it, so its columns get the room.
    layout->setContentsMargins(0, 0, 0, 0);
    table_view = new QTableView(this);
    layout->addWidget(table_view);

    table_view->setAlternatingRowColors(true);
    table_view->verticalHeader()->setVisible(false);
    table_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_view->setSortingEnabled(true);
    table_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_view, &QWidget::customContextMenuRequested, this, &PortfolioTableWidget::_on_context_menu);
    table_view->setMouseTracking(true);
    connect(table_view, &QAbstractItemView::entered, this, &PortfolioTableWidget::_on_cell_entered);
    // Moving onto empty space below the rows reports no cell.
    connect(table_view, &QAbstractItemView::viewportEntered, this, [this] { _on_cell_entered(QModelIndex()); });
    table_view->viewport()->installEventFilter(this);
    table_view->setItemDelegate(new PortfolioTableHoverDelegate(this, table_view));
    // Column widths decide the width the widget asks for.
    connect(table_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometry(); });

    hidden_.assign(PortfolioTableModel::COLUMN_COUNT, false);
    for (const QString& name : QSettings().value(HIDDEN_COLUMNS_KEY).toStringList())
        if (const int c = PortfolioTableModel::column_of(name); c >= 0) hidden_[static_cast<std::size_t>(c)] = true;
    // A stored choice that hides everything shows everything.
    if (std::all_of(hidden_.begin(), hidden_.end(), [](bool h) { return h; })) hidden_.assign(hidden_.size(), false);
    columns_menu_ = new QMenu(this);
    columns_menu_->setObjectName("tableColumnsMenu");
    for (int c = 0; c < PortfolioTableModel::COLUMN_COUNT; ++c) {
        QAction* action = columns_menu_->addAction(PortfolioTableModel::header_text(c));
        action->setCheckable(true);
        action->setData(c);
        connect(action, &QAction::toggled, this, [this, c](bool on) { set_column_visible(c, on); });
    }
    _refresh_columns_menu();
    QHeaderView* header = table_view->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &PortfolioTableWidget::_on_header_menu);
}

bool PortfolioTableWidget::column_visible(int column) const {
    return column >= 0 && column < PortfolioTableModel::COLUMN_COUNT && !hidden_[static_cast<std::size_t>(column)];
}

void PortfolioTableWidget::set_column_visible(int column, bool visible) {
    if (column < 0 || column >= PortfolioTableModel::COLUMN_COUNT || column_visible(column) == visible) return;
    if (!visible && std::count(hidden_.begin(), hidden_.end(), false) <= 1) {
        _refresh_columns_menu();  // the entry of the last column shown stays ticked
        return;
    }
    hidden_[static_cast<std::size_t>(column)] = !visible;
    QStringList names;
    for (int c = 0; c < PortfolioTableModel::COLUMN_COUNT; ++c)
        if (hidden_[static_cast<std::size_t>(c)]) names << PortfolioTableModel::column_name(c);
    QSettings().setValue(HIDDEN_COLUMNS_KEY, names);
    _apply_hidden_columns();
    _refresh_columns_menu();
    updateGeometry();
}

void PortfolioTableWidget::_apply_hidden_columns() {
    if (!model_) return;
    QHeaderView* header = table_view->horizontalHeader();
    for (int c = 0; c < PortfolioTableModel::COLUMN_COUNT; ++c) header->setSectionHidden(c, hidden_[static_cast<std::size_t>(c)]);
}

void PortfolioTableWidget::_refresh_columns_menu() {
    const bool last_one = std::count(hidden_.begin(), hidden_.end(), false) <= 1;
    for (QAction* action : columns_menu_->actions()) {
        const int c = action->data().toInt();
        const QSignalBlocker quiet(action);
        action->setText(PortfolioTableModel::header_text(c));
        action->setChecked(column_visible(c));
        action->setEnabled(!(last_one && column_visible(c)));
    }
}

void PortfolioTableWidget::_on_header_menu(const QPoint& point) {
    _refresh_columns_menu();
    columns_menu_->popup(table_view->horizontalHeader()->mapToGlobal(point));
}

int PortfolioTableWidget::width_for_columns(int columns) const {
    table_view->ensurePolished();
    const QHeaderView* header = table_view->horizontalHeader();
    int width = 0;
    for (int column = 0; column < std::min(columns, header->count()); ++column) width += header->sectionSize(column);
    // The view's frame and padding, and a vertical scroll bar once the rows outgrow it (the
    // vertical header, which would sit in the viewport margins, is hidden).
    width += table_view->width() - table_view->contentsRect().width() +
             table_view->verticalScrollBar()->sizeHint().width();
    const QMargins own = layout()->contentsMargins();
    return width + own.left() + own.right();
}

void PortfolioTableWidget::set_min_visible_columns(int columns) {
    min_visible_columns_ = columns;
    updateGeometry();
}

QSize PortfolioTableWidget::minimumSizeHint() const {
    QSize hint = QWidget::minimumSizeHint();
    if (min_visible_columns_ > 0 && model_) hint.setWidth(std::max(hint.width(), width_for_columns(min_visible_columns_)));
    return hint;
}

void PortfolioTableWidget::load_portfolio(PortfolioPtr portfolio) {
    portfolio_ = std::move(portfolio);
    hover_index_ = QModelIndex();

    QItemSelectionModel* old_selection = table_view->selectionModel();
    PortfolioTableModel* old_model = model_;
    SortablePortfolioProxy* old_proxy = proxy_;

    model_ = new PortfolioTableModel(portfolio_, this);
    proxy_ = new SortablePortfolioProxy(this);
    proxy_->setSourceModel(model_);
    table_view->setModel(proxy_);
    // Re-sorts by the header's indicator, so the user's sort holds for the new scan.
    table_view->setSortingEnabled(true);
    _apply_hidden_columns();

    // setModel() leaves the old selection model to its owner.
    if (old_selection && old_selection != table_view->selectionModel()) old_selection->deleteLater();
    if (old_proxy) old_proxy->deleteLater();
    if (old_model) old_model->deleteLater();

    connect(table_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PortfolioTableWidget::_ensure_one_row_selected, Qt::UniqueConnection);
    if (proxy_->rowCount() > 0) _select_view_row(0);
    _fit_columns();
}

void PortfolioTableWidget::_fit_columns() {
    // Each column as wide as its header (with the sort arrow) and its widest cell over the loaded
    // rows: no text is elided, and the table leaves the detail view room beside it. Measured with
    // the fonts the sheet gives, also before the table is first shown.
    table_view->ensurePolished();
    table_view->horizontalHeader()->ensurePolished();
    table_view->resizeColumnsToContents();
    updateGeometry();
}

void PortfolioTableWidget::_fit_header_texts() {
    // Columns keep the toolkit's width unless their header text (with the sort arrow) needs more.
    QHeaderView* header = table_view->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const int needed = header->sectionSizeHint(column);
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

void PortfolioTableWidget::highlight_position(const PositionPtr& position) {
    if (!portfolio_ || !proxy_ || !position) return;
    const auto& positions = portfolio_->positions;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] != position) continue;
        const QModelIndex view_index = proxy_->mapFromSource(model_->index(static_cast<int>(i), 0));
        if (!view_index.isValid()) return;
        _select_view_row(view_index.row());
        table_view->scrollTo(view_index, QAbstractItemView::PositionAtCenter);
        return;
    }
}

int PortfolioTableWidget::source_row_at(const QPoint& viewport_point) const {
    if (!proxy_ || !portfolio_) return -1;
    const QModelIndex index = table_view->indexAt(viewport_point);
    if (!index.isValid()) return -1;
    const int row = proxy_->mapToSource(index).row();
    return (row >= 0 && row < static_cast<int>(portfolio_->positions.size())) ? row : -1;
}

void PortfolioTableWidget::retranslate_ui() {
    _refresh_columns_menu();
    if (!model_) return;
    model_->retranslate();
    _fit_header_texts();
    // Sources and numbers in other words may be wider than their column.
    if (!i18n::one_language()) return;
    const QAbstractItemView* view = table_view;
    for (int column = 0; column < PortfolioTableModel::COLUMN_COUNT; ++column)
        if (table_view->columnWidth(column) < view->sizeHintForColumn(column))
            table_view->setColumnWidth(column, view->sizeHintForColumn(column));
}

bool PortfolioTableWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_view->viewport() && event->type() == QEvent::Leave) {
        _set_hover(QModelIndex());
        emit position_hovered(nullptr);
    }
    return QWidget::eventFilter(watched, event);
}

void PortfolioTableWidget::_on_cell_entered(const QModelIndex& index) {
    _set_hover(index);
    PositionPtr position;
    if (index.isValid() && proxy_ && index.model() == proxy_ && model_)
        position = model_->position_at(proxy_->mapToSource(index).row());
    emit position_hovered(position);
}

void PortfolioTableWidget::_set_hover(const QModelIndex& index) {
    const QModelIndex old = hover_index_;
    hover_index_ = index;
    // Only the rows whose colours change are repainted, not the whole viewport.
    if (old.isValid()) _repaint_row(old.row());
    if (index.isValid() && (!old.isValid() || old.row() != index.row())) _repaint_row(index.row());
}

void PortfolioTableWidget::_repaint_row(int view_row) {
    if (view_row < 0) return;
    QWidget* viewport = table_view->viewport();
    const int top = table_view->rowViewportPosition(view_row);
    const int height = table_view->rowHeight(view_row);
    if (top < -height || top > viewport->height()) return;
    viewport->update(QRect(0, top, viewport->width(), height));
}

void PortfolioTableWidget::_on_context_menu(const QPoint& point) {
    const int row = source_row_at(point);
    if (row < 0) return;
    // No parent: the table may be gone by the time the modal menu returns.
    QMenu menu;
    QAction* add = menu.addAction(add_entry_text());
    // The row is the one under the mouse when the menu opened, whatever happens while it is open.
    connect(add, &QAction::triggered, this, [this, row] { emit position_add_requested(row); });
    menu.exec(table_view->viewport()->mapToGlobal(point));
}

void PortfolioTableWidget::_ensure_one_row_selected() {
    if (!proxy_ || proxy_->rowCount() == 0) return;
    QItemSelectionModel* selection = table_view->selectionModel();
    if (!selection || !selection->selectedRows().isEmpty()) return;
    _select_view_row(0);
}

void PortfolioTableWidget::_select_view_row(int view_row) {
    // Straight through the selection model: the view's own selectRow() would honour a Ctrl key
    // still held from the click that emptied the selection.
    table_view->selectionModel()->setCurrentIndex(proxy_->index(view_row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace velmora
