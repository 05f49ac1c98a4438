// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The portfolios of the last optimization run, grouped by Pareto front 1 to 3 under header
// lines, best return first, the recommendation starred; always headed by the manual portfolio
// ("custom"). A click tells the page which portfolio to show.

#include <QColor>
#include <QListWidget>

#include <optional>
#include <vector>

#include "core/model/models.h"
#include "ui/widgets/fitted_list_widget.h"
#include "ui/widgets/record_metatypes.h"

namespace velmora {

class OptimizedPortfolioListWidget : public FittedListWidget {
    Q_OBJECT
public:
    static inline const QColor FRONT_COLORS[3] = {QColor("#e7f3f8"), QColor("#f1f3f5"), QColor("#f8f9fa")};
    static inline const QColor CUSTOM_COLOR{"#f8f9fa"};
    static inline const QColor HEADER_COLOR{"#f8f9fa"};
    static inline const QColor RECOMMENDED_COLOR{"#d1ecf1"};
    // Item data of the manual portfolio's entry.
    static inline const QString CUSTOM = QStringLiteral("custom");

    explicit OptimizedPortfolioListWidget(QWidget* parent = nullptr);

    // Rebuilds the list; the custom entry becomes current. Emits nothing.
    void set_optimized_portfolios(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                  const OptimizedPortfolioPtr& recommended = nullptr);
    // The first entry equal to `selection` becomes current, else the custom entry. Emits nothing.
    void select_portfolio(const PortfolioSelection& selection);
    // The current entry's choice; custom when there is no current entry, nothing on a header.
    std::optional<PortfolioSelection> get_selected_portfolio() const;
    void retranslate_ui();

    // The choice an entry stands for: nothing for a header line.
    static std::optional<PortfolioSelection> item_selection(const QListWidgetItem* item);

signals:
    void portfolio_selected(std::optional<velmora::PortfolioSelection> selection);

private:
    void _add_custom_entry();
    QString _custom_text() const;

    std::vector<OptimizedPortfolioPtr> portfolios_;
    OptimizedPortfolioPtr recommended_;
    QListWidgetItem* custom_item_ = nullptr;
};

// "  Front 1 - 3: 18.4% | Δ-Summe=1.25", with "⭐ " in front for the recommendation.
QString optimized_portfolio_line_text(const OptimizedPortfolio& portfolio, bool recommended);

}  // namespace velmora
