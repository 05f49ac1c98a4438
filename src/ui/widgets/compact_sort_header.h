// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table header that keeps room for the sort arrow beside each title, but only as much as the
// arrow needs: the style reserves about a title's height for it, which in a table of short
// titles costs a third of the width.

#include <QHeaderView>

namespace velmora {

class CompactSortHeader : public QHeaderView {
    Q_OBJECT
public:
    // The width beside a title that the sheet's sort arrow (9 px) and its gap take.
    static constexpr int ARROW_ROOM = 14;

    explicit CompactSortHeader(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

}  // namespace velmora
