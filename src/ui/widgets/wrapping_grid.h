// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Re-lays a grid of input columns with fewer columns when its tile is too narrow for all of them,
// so that no input gets too small to show its value. Each row of the original grid is a group
// that wraps on its own (a row of five becomes a row of three and a row of two), in reading
// order; with enough room the original arrangement comes back.

#include <vector>

class QGridLayout;
class QWidget;

namespace velmora::ui {

// The width a tile `width` wide leaves its layout: less its frame, the padding its style sheet
// gives it and its layout's margins.
int content_width_in(const QWidget& tile, int width);

// How many columns of at least `min_column_width` fit into `width` with `spacing` between them,
// between `min_columns` and `max_columns`.
int wrapped_column_count(int width, int min_column_width, int spacing, int max_columns, int min_columns = 1);

class WrappingGrid {
public:
    // Takes the grid's widgets, row by row, as they are placed now.
    explicit WrappingGrid(QGridLayout* grid);

    int original_columns() const { return original_columns_; }
    int columns() const { return columns_; }
    // The widest minimum width among the grid's widgets: no column may be narrower.
    int widest_minimum() const;

    // Places the widgets in at most `columns` columns, each at least `min_column_width` wide;
    // nothing happens when that is the current count.
    void set_columns(int columns, int min_column_width = 0);

private:
    QGridLayout* grid_;
    std::vector<std::vector<QWidget*>> rows_;
    int original_columns_ = 0;
    int columns_ = 0;
    int min_column_width_ = 0;
};

}  // namespace velmora::ui
