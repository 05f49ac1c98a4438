// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <vector>

#include "ui/widgets/wrapping_grid.h"

using namespace velmora;

namespace {

// (row, column) of every label, in creation order.
std::vector<std::pair<int, int>> positions(QGridLayout* grid, const std::vector<QLabel*>& labels) {
    std::vector<std::pair<int, int>> out;
    for (QLabel* l : labels) {
        // The -1 pair survives for a label the layout does not hold, so a lost label shows up as
        // (-1, -1).
        int r = -1, c = -1, rs = 0, cs = 0;
        const int i = grid->indexOf(l);
        if (i >= 0) grid->getItemPosition(i, &r, &c, &rs, &cs);
        out.emplace_back(r, c);
    }
    return out;
}

}  // namespace

TEST(WrappingGrid, ColumnCountForAWidth) {
    struct Case {
        int width, min_column, spacing, max_columns, min_columns, want;
    };
    // Width plus one spacing is divided by column plus spacing, because n columns have n - 1 gaps:
    // 747 gives 759 / 152 = 4.99, so 4. Where the limits collide, as in the last case, the maximum
    // of 1 beats the minimum of 2.
    const Case cases[] = {
        {540, 140, 12, 5, 2, 3},   // (540 + 12) / 152 = 3.6
        {748, 140, 12, 5, 2, 5},   // exactly five: 5 × 140 + 4 × 12
        {747, 140, 12, 5, 2, 4},
        {2000, 140, 12, 5, 2, 5},  // never more than the grid has
        {100, 140, 12, 5, 2, 2},   // never fewer than asked
        {100, 140, 12, 1, 2, 1},   // a one-column grid stays one column
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::wrapped_column_count(c.width, c.min_column, c.spacing, c.max_columns, c.min_columns), c.want)
            << c.width;
}

TEST(WrappingGrid, EachRowWrapsOnItsOwnAndComesBack) {
    QWidget host;
    auto* grid = new QGridLayout(&host);
    std::vector<QLabel*> labels;
    const int row_lengths[] = {5, 5, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < row_lengths[r]; ++c) {
            labels.push_back(new QLabel(QString::number(labels.size())));
            grid->addWidget(labels.back(), r, c);
        }
    // Recorded before the wrapper touches the grid, as the reference for the way back.
    const auto original = positions(grid, labels);
    ui::WrappingGrid wrapping(grid);
    EXPECT_EQ(wrapping.original_columns(), 5);

    // Rows of 5, 5 and 3 become 3 + 2, 3 + 2 and 3, so the second starts at grid row 2 and the
    // third at row 4; no row moves up into the gap another leaves.
    wrapping.set_columns(3, 150);
    EXPECT_EQ(positions(grid, labels), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                                                        {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1},
                                                                        {4, 0}, {4, 1}, {4, 2}}));
    EXPECT_EQ(grid->columnMinimumWidth(0), 150);
    EXPECT_EQ(grid->columnMinimumWidth(3), 0);

    wrapping.set_columns(2);
    // Five labels in twos take grid rows 0 to 2: label 4 sits alone in row 2, and label 5 opens
    // the next original row at 3.
    EXPECT_EQ(positions(grid, labels)[4], (std::pair<int, int>{2, 0}));
    EXPECT_EQ(positions(grid, labels)[5], (std::pair<int, int>{3, 0}));

    wrapping.set_columns(9);  // more than the grid had: its own arrangement
    EXPECT_EQ(positions(grid, labels), original);
    EXPECT_EQ(grid->columnMinimumWidth(0), 0);
    // 5 + 5 + 3 labels: rearranging must neither drop an item nor add one twice.
    EXPECT_EQ(grid->count(), 13);
}
