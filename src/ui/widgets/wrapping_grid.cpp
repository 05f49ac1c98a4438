// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/wrapping_grid.h"

#include <QGridLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <map>

namespace velmora::ui {

// Works out how many columns fit into a tile and moves a grid's widgets to match. The two free
// functions give the usable width and the column count; a WrappingGrid records the widgets row by
// row when it is built, and set_columns places them from that record. Since the record does not
// change, the first arrangement can be restored after any number of wraps. It holds plain
// pointers, so the grid and its widgets must outlive it.
int content_width_in(const QWidget& tile, int width) {
    // A tile not shown yet has no padding from the style sheet until it is polished.
    tile.ensurePolished();
    const QMargins frame = tile.contentsMargins();
    const QMargins layout = tile.layout() ? tile.layout()->contentsMargins() : QMargins();
    return width - frame.left() - frame.right() - layout.left() - layout.right();
}

int wrapped_column_count(int width, int min_column_width, int spacing, int max_columns, int min_columns) {
    // Columns have one gap fewer than their number, so one spacing is added to the width: 320 wide
    // with a minimum of 100 and a spacing of 10 gives 330 / 110 = 3. The test keeps the divisor
    // above zero.
    const int fitting = min_column_width + spacing > 0 ? (width + spacing) / (min_column_width + spacing) : max_columns;
    // std::clamp needs its lower bound no higher than the upper one, hence the inner min.
    return std::clamp(fitting, std::min(min_columns, max_columns), max_columns);
}

WrappingGrid::WrappingGrid(QGridLayout* grid) : grid_(grid) {
    // The ordered maps bring the widgets into reading order, whatever order they were added to the
    // grid in.
    std::map<int, std::map<int, QWidget*>> cells;
    for (int i = 0; i < grid_->count(); ++i) {
        QWidget* w = grid_->itemAt(i)->widget();
        if (!w) continue;
        int row = 0, column = 0, row_span = 0, column_span = 0;
        grid_->getItemPosition(i, &row, &column, &row_span, &column_span);
        cells[row][column] = w;
    }
    for (const auto& [row, columns] : cells) {
        rows_.emplace_back();
        for (const auto& [column, w] : columns) rows_.back().push_back(w);
        original_columns_ = std::max(original_columns_, static_cast<int>(rows_.back().size()));
    }
    columns_ = original_columns_;
}

int WrappingGrid::widest_minimum() const {
    int widest = 0;
    for (const auto& row : rows_)
        for (const QWidget* w : row) widest = std::max(widest, w->minimumSizeHint().width());
    return widest;
}

void WrappingGrid::set_columns(int columns, int min_column_width) {
    // At least one column, because the placement below divides by this number.
    columns = std::clamp(columns, 1, std::max(1, original_columns_));
    if (columns == columns_ && min_column_width == min_column_width_) return;
    // Columns left empty take no room; the ones in use share the width evenly.
    for (int c = 0; c < original_columns_; ++c) {
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
        grid_->setColumnMinimumWidth(c, c < columns && columns < original_columns_ ? min_column_width : 0);
    }
    min_column_width_ = min_column_width;
    if (columns == columns_) return;
    columns_ = columns;
    // removeWidget only takes a widget out of the layout and does not delete it, so all can be
    // placed again.
    for (const auto& row : rows_)
        for (QWidget* w : row) grid_->removeWidget(w);
    int grid_row = 0;
    for (const auto& row : rows_) {
        for (std::size_t i = 0; i < row.size(); ++i)
            grid_->addWidget(row[i], grid_row + static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        // Rounds up to the grid rows this group filled: five widgets in three columns take (5 + 2)
        // / 3 = 2, and the next group starts below them.
        grid_row += (static_cast<int>(row.size()) + columns - 1) / columns;
    }
}

}  // namespace velmora::ui
