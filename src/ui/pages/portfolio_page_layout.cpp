// SPDX-License-Identifier: GPL-3.0-or-later
// How the portfolio page places its lower tiles: side by side, in the columns of the two upper
// tiles, where half the page holds each tile's content (the options table up to Ann. Return
// beside the detail view; the portfolio list, the metrics and the positions at their widths);
// else one above the other at the page's full width. The splitters inside take their shares
// from their content.

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/pages/portfolio_optimization_page.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"

namespace velmora {

namespace {

// Sizes given to a splitter before it has its final width are not kept as shares (the widest
// minimum took nearly all of it, or the options table shrank to one column): they are computed
// and applied at the splitter's next real width, once.
class SplitterSharesOnNextLayout : public QObject {
public:
    using Shares = std::function<QList<int>(const QSplitter&)>;

    // Found by this name among the splitter's children (the class has no meta-object of its own).
    static inline const QString NAME = QStringLiteral("splitterSharesOnNextLayout");

    SplitterSharesOnNextLayout(QSplitter* splitter, Shares shares)
        : QObject(splitter), splitter_(splitter), shares_(std::move(shares)) {
        setObjectName(NAME);
        splitter->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == splitter_ && event->type() == QEvent::Resize && splitter_->isVisible() &&
            splitter_->width() > 0) {
            splitter_->setSizes(shares_(*splitter_));
            splitter_->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSplitter* splitter_;
    Shares shares_;
};

// What a pane needs at least: its own minimum where one is set, else its hint (as layouts take it).
QSize least_size(const QWidget* pane) { return pane->minimumSizeHint().expandedTo(pane->minimumSize()); }

// Side by side, the options table as wide as its columns and the detail view the rest; one above
// the other, the detail view as tall as its figures and the table the rest.
QList<int> table_and_detail(const QSplitter& splitter) {
    const QSize table = least_size(splitter.widget(0));
    const QSize detail = least_size(splitter.widget(1));
    if (splitter.orientation() == Qt::Horizontal)
        return {table.width(), std::max(detail.width(), splitter.width() - table.width() - splitter.handleWidth())};
    return {std::max(table.height(), splitter.height() - detail.height() - splitter.handleWidth()), detail.height()};
}

// Every pane in proportion to what it needs: the splitter scales these to its width.
QList<int> panes_by_their_minimum(const QSplitter& splitter) {
    QList<int> sizes;
    for (int i = 0; i < splitter.count(); ++i) sizes.append(std::max(1, least_size(splitter.widget(i)).width()));
    return sizes;
}

void share_on_next_layout(QSplitter* splitter, SplitterSharesOnNextLayout::Shares shares) {
    // One pending share per splitter: a newer arrangement replaces an older one not yet applied.
    for (QObject* pending :
         splitter->findChildren<QObject*>(SplitterSharesOnNextLayout::NAME, Qt::FindDirectChildrenOnly)) {
        splitter->removeEventFilter(pending);
        pending->deleteLater();
    }
    new SplitterSharesOnNextLayout(splitter, std::move(shares));
}

}  // namespace

void PortfolioOptimizationPage::_arrange_lower_tiles(int half, int full) {
    // The options tile holds the table up to Ann. Return beside the detail view's narrowest form;
    // its frame is what it needs beyond its splitter, the widest of its parts in either direction.
    QWidget* detail = detail_area_;
    const int detail_width = single_view->stacked_width();
    const int options_frame =
        _options_overview_group->minimumSizeHint().width() - options_splitter_->minimumSizeHint().width();
    const int options_beside = options_frame + portfolio_table->minimumSizeHint().width() +
                               options_splitter_->handleWidth() + detail_width;
    const bool stacked = std::max(options_beside, _portfolio_overview_group->minimumSizeHint().width()) > half;
    // Where even the whole width is too narrow, the detail view goes below the table.
    const bool detail_below = (stacked ? full : half) < options_beside;
    for (QWidget* tile : {static_cast<QWidget*>(_options_overview_group), static_cast<QWidget*>(_portfolio_overview_group)})
        tile->setMaximumWidth(stacked ? QWIDGETSIZE_MAX : half);
    const Qt::Orientation orientation = detail_below ? Qt::Vertical : Qt::Horizontal;
    // Beside the table the detail keeps the width of its captions and values; below it, its tiles
    // stand side by side.
    detail->setMinimumWidth(detail_below ? 0 : detail_width);
    single_view->set_tiles_side_by_side(detail_below);
    if (stacked == lower_stacked_ && orientation == options_splitter_->orientation()) return;
    lower_stacked_ = stacked;
    lower_row_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    options_splitter_->setOrientation(orientation);
    _share_lower_splitters();
}

void PortfolioOptimizationPage::_fit_detail_height() {
    // The detail's rows wrap in a narrow pane: its height follows its width, so that every row is
    // in sight and the page scrolls instead.
    QScrollArea* area = detail_area_;
    const int width = area->viewport()->width();
    const int content = single_view->hasHeightForWidth() && width > 0 ? single_view->heightForWidth(width)
                                                                      : single_view->minimumSizeHint().height();
    const int bar = area->horizontalScrollBar()->isVisible() ? area->horizontalScrollBar()->height() : 0;
    area->setMinimumHeight(content + bar);
}

void PortfolioOptimizationPage::_share_lower_splitters() {
    share_on_next_layout(options_splitter_, table_and_detail);
    share_on_next_layout(portfolio_splitter_, panes_by_their_minimum);
}

}  // namespace velmora
