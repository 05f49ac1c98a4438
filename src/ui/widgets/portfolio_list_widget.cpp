// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/portfolio_list_widget.h"

#include <QMenu>

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Keeps the visible lines and positions_ in step, so a row number that _find takes from one also
// addresses the other. Positions enter through add_position, which also stores the pointer in the
// item; later calls look their line up by contract, not by pointer. Clicks and the context menu go
// the other way: they read the position back out of the item and emit a signal, and the menu
// handler removes nothing itself.
PositionPtr item_position(const QListWidgetItem* item) {
    if (!item) return nullptr;
    const QVariant data = item->data(Qt::UserRole);
    // An item without data, or with data of another type, gives null instead of a converted value.
    return data.metaType() == QMetaType::fromType<PositionPtr>() ? data.value<PositionPtr>() : nullptr;
}

}  // namespace

bool same_contract(const Position& a, const Position& b) {
    // Without both options there is nothing to compare: two positions without an option match, one
    // with and one without do not.
    if (!a.option || !b.option) return a.option == b.option;
    const Option& x = *a.option;
    const Option& y = *b.option;
    return x.ticker == y.ticker && x.expiry == y.expiry && x.strike == y.strike && x.option_type == y.option_type;
}

QString position_line_text(const Position& position) {
    if (!position.option) return QString::number(position.contracts);
    const Option& o = *position.option;
    return QString::fromStdString(o.ticker) + " " + QString::fromStdString(format_date(o.expiry)) + " " +
           ui::short_text(o.strike) + QStringLiteral(" × ") + QString::number(position.contracts);
}

PortfolioListWidget::PortfolioListWidget(QWidget* parent) : FittedListWidget(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QListWidget::itemClicked, this, &PortfolioListWidget::_on_item_clicked);
    connect(this, &QWidget::customContextMenuRequested, this, &PortfolioListWidget::_on_context_menu);
}

void PortfolioListWidget::add_position(const PositionPtr& position) {
    // No null enters positions_, which is why _find can dereference its entries unchecked.
    if (!position) return;
    auto* item = new QListWidgetItem(position_line_text(*position));
    item->setData(Qt::UserRole, QVariant::fromValue(position));
    addItem(item);
    positions_.push_back(position);
}

int PortfolioListWidget::_find(const PositionPtr& position) const {
    if (!position) return -1;
    for (std::size_t i = 0; i < positions_.size(); ++i)
        if (same_contract(*positions_[i], *position)) return static_cast<int>(i);
    return -1;
}

void PortfolioListWidget::remove_position(const PositionPtr& position) {
    const int i = _find(position);
    if (i < 0) return;
    positions_.erase(positions_.begin() + i);
    // takeItem() gives up ownership of the item, so it has to be deleted here.
    delete takeItem(i);
}

void PortfolioListWidget::refresh_position_display(const PositionPtr& position) {
    const int i = _find(position);
    if (i < 0) return;
    // The count plays no part in _find, so a position changed from 2 to 3 contracts still finds
    // its line.
    item(i)->setText(position_line_text(*position));
}

void PortfolioListWidget::highlight_position(const PositionPtr& position) {
    const int i = _find(position);
    if (i < 0) {
        clearSelection();
        return;
    }
    setCurrentRow(i);
    scrollToItem(item(i), QAbstractItemView::PositionAtCenter);
}

void PortfolioListWidget::clear_positions() {
    clear();
    positions_.clear();
}

PositionPtr PortfolioListWidget::position_at(const QPoint& viewport_point) const {
    return item_position(itemAt(viewport_point));
}

void PortfolioListWidget::_on_item_clicked(QListWidgetItem* item) {
    if (PositionPtr position = item_position(item)) emit position_selected(position);
}

void PortfolioListWidget::_on_context_menu(const QPoint& point) {
    const PositionPtr position = position_at(point);
    if (!position) return;
    // No parent: the list may be gone by the time the modal menu returns.
    QMenu menu;
    QAction* remove = menu.addAction(i18n::tr("portfolio.remove", "Remove"));
    // The lambda holds its own copy of the pointer while the menu is open, and the connection ends
    // with the list.
    connect(remove, &QAction::triggered, this, [this, position] { emit position_remove_requested(position); });
    menu.exec(viewport()->mapToGlobal(point));
}

}  // namespace velmora
