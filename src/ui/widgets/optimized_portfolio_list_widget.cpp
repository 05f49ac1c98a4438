// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/optimized_portfolio_list_widget.h"

#include <algorithm>
#include <cmath>

#include "core/support/i18n.h"
#include "ui/widgets/item_background_delegate.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Lists a custom entry first, then the portfolios of Pareto ranks 1 to 3, each rank under its own
// header and sorted by return. What an entry stands for is kept in its user data, not in its text;
// item_selection decodes it for clicks, for the current entry and for the search in
// select_portfolio. A new set of portfolios rebuilds the whole list and is remembered with its
// recommendation, so that a language change can rebuild it again.
constexpr int FRONT_COUNT = 3;
const QString STAR = QStringLiteral("⭐");

// Compares by content when the pointers differ, so a recommendation held as a separate but equal
// object is still found. Without a recommendation nothing matches.
bool is_recommended(const OptimizedPortfolioPtr& p, const OptimizedPortfolioPtr& recommended) {
    return recommended && p && (p == recommended || *p == *recommended);
}

bool same_choice(const PortfolioSelection& a, const PortfolioSelection& b) {
    // Both must hold the same alternative before std::get below, which would throw on the other
    // one.
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<CustomPortfolioChoice>(a)) return true;
    const auto& x = std::get<OptimizedPortfolioPtr>(a);
    const auto& y = std::get<OptimizedPortfolioPtr>(b);
    return x == y || (x && y && *x == *y);
}

}  // namespace

// The return is a fraction, so 0.123 shows as 12.3%. The delta sum loses its sign: -1.25 shows as
// 1.25.
QString optimized_portfolio_line_text(const OptimizedPortfolio& portfolio, bool recommended) {
    const QString line = QStringLiteral("  ") + QString::fromStdString(portfolio.name) + ": " +
                         ui::percent_text(portfolio.annualized_return_on_capital * 100.0, 1) +
                         QStringLiteral(" | ") + i18n::fixed_german("portfolio.delta_sum", "Δ sum", "Δ-Summe") + '=' +
                         ui::fixed_text(std::abs(portfolio.total_delta), 2);
    return recommended ? STAR + " " + line : line;
}

OptimizedPortfolioListWidget::OptimizedPortfolioListWidget(QWidget* parent) : FittedListWidget(parent) {
    // Every entry is one line of text: one size hint serves all, instead of measuring hundreds.
    setUniformItemSizes(true);
    setItemDelegate(new ItemBackgroundDelegate(this));
    _add_custom_entry();
    setCurrentItem(custom_item_);
    // itemClicked comes from the mouse, so selecting a row in code, as select_portfolio does, does
    // not emit portfolio_selected.
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit portfolio_selected(item_selection(item)); });
}

QString OptimizedPortfolioListWidget::_custom_text() const {
    return QStringLiteral("⬛ ") + i18n::tr("portfolio.custom", "Custom Portfolio");
}

void OptimizedPortfolioListWidget::_add_custom_entry() {
    custom_item_ = new QListWidgetItem(_custom_text());
    // The tag identifies the entry in every language; item_selection compares it, while the
    // visible text may change.
    custom_item_->setData(Qt::UserRole, CUSTOM);
    custom_item_->setBackground(CUSTOM_COLOR);
    addItem(custom_item_);
}

void OptimizedPortfolioListWidget::set_optimized_portfolios(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                                            const OptimizedPortfolioPtr& recommended) {
    // Copies first: the caller may hand in the very list remembered here (retranslation does).
    std::vector<OptimizedPortfolioPtr> list = portfolios;
    OptimizedPortfolioPtr rec = recommended;
    clear();
    portfolios_ = std::move(list);
    recommended_ = std::move(rec);
    setUpdatesEnabled(false);
    // clear() has deleted the previous custom item, so custom_item_ must be replaced before it is
    // used again.
    _add_custom_entry();

    for (int rank = 1; rank <= FRONT_COUNT; ++rank) {
        std::vector<OptimizedPortfolioPtr> front;
        for (const auto& p : portfolios_)
            if (p && p->pareto_rank == rank) front.push_back(p);
        if (front.empty()) continue;
        // Highest return first; the stable sort keeps portfolios with equal returns in the order
        // they were handed in.
        std::stable_sort(front.begin(), front.end(), [](const auto& a, const auto& b) {
            return a->annualized_return_on_capital > b->annualized_return_on_capital;
        });

        QString header = QStringLiteral("── ") + i18n::tr("portfolio.front", "Front") + " " + QString::number(rank) +
                         " (" + QString::number(front.size()) + ")";
        if (rank == 1 && recommended_)
            header += " " + STAR + " " + i18n::tr("portfolio.recommendation", "Recommendation");
        header += QStringLiteral(" ──");
        auto* header_item = new QListWidgetItem(header);
        // Without flags a header can be neither selected nor enabled. It carries no user data, so
        // item_selection returns nothing for it.
        header_item->setFlags(Qt::NoItemFlags);
        header_item->setBackground(HEADER_COLOR);
        addItem(header_item);

        for (const auto& p : front) {
            const bool rec = is_recommended(p, recommended_);
            auto* item = new QListWidgetItem(optimized_portfolio_line_text(*p, rec));
            // item_selection checks for exactly this pointer type; storing another type here would
            // make the entry read as no choice.
            item->setData(Qt::UserRole, QVariant::fromValue(p));
            // Rank 1 takes colour 0, so FRONT_COLORS needs an entry for each rank up to
            // FRONT_COUNT.
            item->setBackground(rec ? RECOMMENDED_COLOR : FRONT_COLORS[rank - 1]);
            addItem(item);
        }
    }
    setUpdatesEnabled(true);
    // Row 0 is the custom entry. The earlier selection is not kept across a rebuild;
    // select_portfolio can set it again.
    setCurrentRow(0);
}

std::optional<PortfolioSelection> OptimizedPortfolioListWidget::item_selection(const QListWidgetItem* item) {
    if (!item) return std::nullopt;
    const QVariant data = item->data(Qt::UserRole);
    if (data.metaType() == QMetaType::fromType<OptimizedPortfolioPtr>()) {
        if (auto p = data.value<OptimizedPortfolioPtr>()) return PortfolioSelection{p};
        return std::nullopt;
    }
    if (data.typeId() == QMetaType::QString && data.toString() == CUSTOM) return PortfolioSelection{CustomPortfolioChoice{}};
    return std::nullopt;
}

// The first matching entry wins, and headers are skipped because they yield no choice. A portfolio
// that is not listed falls back to the custom entry.
void OptimizedPortfolioListWidget::select_portfolio(const PortfolioSelection& selection) {
    for (int i = 0; i < count(); ++i) {
        const auto choice = item_selection(item(i));
        if (choice && same_choice(*choice, selection)) {
            setCurrentRow(i);
            return;
        }
    }
    setCurrentRow(0);
}

std::optional<PortfolioSelection> OptimizedPortfolioListWidget::get_selected_portfolio() const {
    const QListWidgetItem* current = currentItem();
    // No current entry counts as the custom choice, whereas a current entry without a choice gives
    // an empty result.
    if (!current) return PortfolioSelection{CustomPortfolioChoice{}};
    return item_selection(current);
}

void OptimizedPortfolioListWidget::retranslate_ui() {
    if (custom_item_) custom_item_->setText(_custom_text());
    // Headers and lines contain translated words and formatted numbers, so they are rebuilt rather
    // than edited, which also moves the selection to row 0.
    if (!portfolios_.empty()) set_optimized_portfolios(portfolios_, recommended_);
}

}  // namespace velmora
