// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positions of the portfolio shown on the portfolio page, one line each
// ("KO 2026-03-20 60.0 × 2"). A click selects the option on the page; the context menu asks the
// page to remove a position. Entry i of the position list belongs to line i.

#include <QListWidget>

#include <vector>

#include "core/model/models.h"
#include "ui/widgets/fitted_list_widget.h"
#include "ui/widgets/record_metatypes.h"

namespace velmora {

// Same ticker, expiry, strike and option type; contract counts and everything else are ignored.
bool same_contract(const Position& a, const Position& b);

// "KO 2026-03-20 60.0 × 2"
QString position_line_text(const Position& position);

class PortfolioListWidget : public FittedListWidget {
    Q_OBJECT
public:
    explicit PortfolioListWidget(QWidget* parent = nullptr);

    void add_position(const PositionPtr& position);
    std::vector<PositionPtr> get_positions() const { return positions_; }
    // The first entry of the same contract, if any.
    void remove_position(const PositionPtr& position);
    void refresh_position_display(const PositionPtr& position);
    // Makes the first line of the same contract current and centres it; clears the selection
    // when there is none.
    void highlight_position(const PositionPtr& position);
    void clear_positions();

    // The position of the line at a viewport point; null over empty space.
    PositionPtr position_at(const QPoint& viewport_point) const;

signals:
    void position_selected(velmora::PositionPtr position);
    void position_remove_requested(velmora::PositionPtr position);

private slots:
    void _on_item_clicked(QListWidgetItem* item);
    void _on_context_menu(const QPoint& point);

private:
    int _find(const PositionPtr& position) const;

    std::vector<PositionPtr> positions_;
};

}  // namespace velmora
