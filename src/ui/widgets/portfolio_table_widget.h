// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options table: one row per position of the loaded scan, sortable by any column, with a
// two-tone hover, one row always selected while there are rows, and a context menu that asks
// the page to add an option to the manual portfolio. The header's context menu shows or hides
// any column but the last one shown; the choice is kept in the user settings (HIDDEN_COLUMNS_KEY,
// by column name). Signals carry source rows (indexes into the loaded portfolio), never view rows.

#include <QModelIndex>
#include <QWidget>

#include <vector>

#include "core/model/models.h"
#include "ui/widgets/record_metatypes.h"

class QItemSelectionModel;
class QMenu;
class QTableView;

namespace velmora {

class PortfolioTableModel;
class SortablePortfolioProxy;

inline constexpr const char* HIDDEN_COLUMNS_KEY = "table/hidden_columns";

class PortfolioTableWidget : public QWidget {
    Q_OBJECT
public:
    explicit PortfolioTableWidget(QWidget* parent = nullptr);

    QTableView* table_view = nullptr;

    // Absent before the first load. The page maps the view's selection through proxy() to a
    // source row itself.
    SortablePortfolioProxy* proxy() const { return proxy_; }
    PortfolioTableModel* source_model() const { return model_; }
    const PortfolioPtr& portfolio() const { return portfolio_; }
    // The view index under the mouse; invalid when the mouse is over no cell.
    QModelIndex hover_index() const { return hover_index_; }

    // Shows a new set of options, sorted by the header's current sort column and order.
    void load_portfolio(PortfolioPtr portfolio);
    // Selects and centres the row of this very record; nothing when it is not loaded.
    void highlight_position(const PositionPtr& position);
    // The source row of the view row at a viewport point; -1 when there is none.
    int source_row_at(const QPoint& viewport_point) const;
    void retranslate_ui();

    // Shows or hides a column (PortfolioTableModel::Column) and stores the choice; the last column
    // shown stays.
    void set_column_visible(int column, bool visible);
    bool column_visible(int column) const;
    // The header's menu of columns, one checkable entry each (object name "tableColumnsMenu").
    QMenu* columns_menu() const { return columns_menu_; }

    // The width that shows the first `columns` columns side by side without scrolling sideways.
    int width_for_columns(int columns) const;
    // From now on the widget is never narrower than its first `columns` columns; 0 leaves the
    // toolkit's minimum.
    void set_min_visible_columns(int columns);
    QSize minimumSizeHint() const override;

signals:
    void position_add_requested(int source_row);
    // Null when the mouse is over no row or has left the table.
    void position_hovered(velmora::PositionPtr position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void _on_cell_entered(const QModelIndex& index);
    void _on_context_menu(const QPoint& point);
    void _on_header_menu(const QPoint& point);
    void _ensure_one_row_selected();

private:
    void _set_hover(const QModelIndex& index);
    void _repaint_row(int view_row);
    void _select_view_row(int view_row);
    void _fit_columns();
    void _fit_header_texts();
    void _apply_hidden_columns();
    void _refresh_columns_menu();

    PortfolioPtr portfolio_;
    PortfolioTableModel* model_ = nullptr;
    SortablePortfolioProxy* proxy_ = nullptr;
    QModelIndex hover_index_;
    int min_visible_columns_ = 0;
    std::vector<bool> hidden_;  // by column
    QMenu* columns_menu_ = nullptr;
};

}  // namespace velmora
