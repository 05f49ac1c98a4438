// SPDX-License-Identifier: GPL-3.0-or-later
// The lower half of the expected-value page: the background run, its outcome and the result boxes.

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "ui/charts/sorted_pnl_chart.h"
#include "ui/pages/ev_texts.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/status_service.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/exit_contribution_bar_widget.h"
#include "ui/workers/ev_worker.h"

namespace velmora {

namespace {

// Builds the result boxes, runs the calculation on a worker thread and brings its outcome onto the
// page. _on_run lets go of any earlier worker, starts a new one and returns; the worker's signals
// then lead to _on_finished or _on_error, which set the page idle, show the boxes, fill them and
// announce outcome_shown. worker_ tells the current worker from dropped ones, result_option_ holds
// the option the outcome belongs to, and shown_summary_ keeps the figures for a language switch.
// _build_result_area has to come before a run or a retranslation, because both use the widgets it
// creates.
constexpr int ROW_SPACING = 12;
constexpr int REVEAL_MARGIN = 8;  // above the results when the view scrolls to them
constexpr int CONTRIBUTION_MIN_HEIGHT = 252;
constexpr int CONTRIBUTION_MIN_WIDTH = 220;

QString chart_y_label() { return i18n::tr("ev.chart_ylabel", "P&L ($)"); }
QString chart_x_label() { return i18n::tr("ev.chart_xlabel", "Simulation run (sorted ascending)"); }

}  // namespace

void ExpectationValuePage::_build_result_area(QVBoxLayout* page_layout) {
    auto* charts_row = new QHBoxLayout;
    charts_row->setSpacing(ROW_SPACING);
    chart_box_ = _tile({"ev.chart_title", "Monte Carlo: result over simulation runs (ascending)"});
    chart_box_->setObjectName("evChartGroup");
    chart_ = new SortedPnlChart(chart_box_);
    chart_->setObjectName("evPnlChart");
    // The chart takes finished strings, so _retranslate_results and _fill_result_ui set them again
    // in the language then in use.
    chart_->set_axis_labels(chart_y_label(), chart_x_label());
    (new QVBoxLayout(chart_box_))->addWidget(chart_);
    contribution_box_ = _tile({"ev.sankey_title", "Contribution to EV by exit reason"});
    contribution_box_->setObjectName("evContributionGroup");
    contribution_bars_ = new ExitContributionBarWidget(contribution_box_);
    contribution_bars_->setObjectName("evContributionBars");
    contribution_bars_->setMinimumSize(CONTRIBUTION_MIN_WIDTH, CONTRIBUTION_MIN_HEIGHT);
    (new QVBoxLayout(contribution_box_))->addWidget(contribution_bars_);
    charts_row->addWidget(chart_box_, 1);
    charts_row->addWidget(contribution_box_, 1);
    page_layout->addLayout(charts_row);

    // The position of a box counts: the object names below go by index, and _reveal_results falls
    // back on the first box. The id of each row is the key under which _apply_result_texts finds
    // its text; ev_mean and prob_by_reason also carry the title and message of a failure.
    figure_boxes_ = {
        _result_box({"ev.result_group", "Result"},
                    {{"ev_mean", {"ev.ev_mean", "Expected value (Mean P&L) $:"}},
                     {"ev_median", {"ev.median_pnl", "Median P&L:"}},
                     {"prob_profit", {"ev.prob_profit", "Probability of profit P(P&L>0):"}},
                     {"prob_breakeven", {"ev.prob_breakeven", "Break-even P(P&L≥0):"}},
                     {"expected_return_margin", {"ev.ret_margin", "Expected return (EV/Margin):"}},
                     {"expected_return_annualized", {"ev.ret_annual", "Expected return (annualized):"}}}),
        _result_box({"ev.risk_group", "Risk metrics"},
                    {{"worst_case", {"ev.worst_case", "Worst case (Min P&L):"}},
                     {"var_95", {"ev.var_95", "VaR 95%:"}},
                     {"var_99", {"ev.var_99", "VaR 99%:"}},
                     {"cvar_95", {"ev.cvar_95", "CVaR / ES 95%:"}},
                     {"cvar_99", {"ev.cvar_99", "CVaR / ES 99%:"}},
                     {"std_dev", {"ev.std_dev", "Standard deviation:"}}}),
        _result_box({"ev.exit_group", "Exit analysis"},
                    {{"prob_by_reason", {"ev.exit_share", "Exit reason shares (%):"}},
                     {"avg_pnl_by_reason", {"ev.avg_pnl_reason", "Avg P&L per exit reason:"}},
                     {"contribution_ev", {"ev.contribution_ev", "Contribution to EV (share × avg P&L):"}},
                     {"avg_holding_days_by_reason", {"ev.avg_holding_reason", "Avg holding (days) per reason:"}},
                     {"avg_loss_given_stop", {"ev.avg_loss_stop", "Avg loss | Stop:"}}},
                    // Its values are lines of four reasons: below their captions they wrap as sentences.
                    true),
        _result_box({"ev.opt_group", "Optional (short options)"},
                    {{"prob_itm_at_expiry", {"ev.itm_expiry", "P(ITM/Assignment) at expiry:"}},
                     {"expected_payoff_at_expiry", {"ev.payoff_expiry", "Expected payoff at expiry:"}},
                     {"skewness", {"ev.skewness", "Skewness P&L:"}},
                     {"kurtosis", {"ev.kurtosis", "Kurtosis P&L:"}}}),
    };
    figure_boxes_[0]->setObjectName("evResultGroup");
    figure_boxes_[1]->setObjectName("evRiskGroup");
    figure_boxes_[2]->setObjectName("evExitGroup");
    figure_boxes_[3]->setObjectName("evOptGroup");
    auto* figures = new QVBoxLayout;
    figures->setSpacing(ROW_SPACING);
    // Four rows are enough for the narrowest arrangement, the four boxes one by one; with fewer
    // rows in use the others stay empty.
    for (QHBoxLayout*& row : figure_rows_) {
        row = new QHBoxLayout;
        row->setSpacing(ROW_SPACING);
        figures->addLayout(row);
    }
    _place_figure_boxes(4);
    page_layout->addLayout(figures);
    // Nothing is shown until the first outcome.
    _show_result_groups(false);
}

// Builds one box of caption and value rows and registers both labels: the caption with its lookup
// in label_texts_, the value under its id in value_labels_. The ids are kept as bare pointers, so
// they must live as long as the page, as the string literals passed in do.
QGroupBox* ExpectationValuePage::_result_box(const Text& title, const std::vector<std::pair<const char*, Text>>& rows,
                                             bool values_below) {
    QGroupBox* box = _tile(title);
    auto* form = new QFormLayout(box);
    if (values_below) form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    for (const auto& [id, caption] : rows) {
        auto* caption_label = new QLabel(caption.tr(), box);
        label_texts_.emplace_back(caption_label, caption);
        auto* value = new QLabel(i18n::tr("metrics.dash", "—"), box);
        value->setObjectName(QStringLiteral("evValue_%1").arg(id));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value_labels_.emplace_back(id, value);
        form->addRow(caption_label, value);
    }
    return box;
}

// Compares the text of the ids, since equal literals need not share an address. An unknown id
// gives null, and the callers here use the result at once, so they may pass only ids listed in
// _build_result_area.
QLabel* ExpectationValuePage::_value_label(const char* id) const {
    for (const auto& [key, label] : value_labels_)
        if (std::string_view(key) == id) return label;
    return nullptr;
}

void ExpectationValuePage::_retranslate_results() {
    chart_->set_axis_labels(chart_y_label(), chart_x_label());
    contribution_bars_->retranslate_ui();
    // The values are written again from the stored summary, without a new run. After a failure or
    // an expired option there is none, and the value labels stay as they are.
    if (shown_summary_) _apply_result_texts(*shown_summary_);
}

// ---- run

void ExpectationValuePage::_on_run() {
    const Option* option = _selected_option();
    if (!option) return;
    // A copy, so the status message names the option this run was started for even if the
    // selection changes meanwhile.
    result_option_ = *option;
    // An option that expires today has 0 days left and counts as expired; one that expires
    // tomorrow has 1 and is calculated. This branch returns before a worker is made or the
    // progress bar appears.
    if (days_between(today_local(), option->expiry) <= 0) {
        _show_result_groups(true, false);
        _value_label("ev_mean")->setText(i18n::tr("ev.option_expired", "Option expired"));
        shown_summary_.reset();
        emit outcome_shown();
        return;
    }
    // _on_finished and _on_error leave a finished worker in worker_, so it is cleared away here
    // before the pointer is used again.
    _drop_worker();
    run_button_->setEnabled(false);
    // Equal minimum and maximum turn the bar into a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setVisible(true);

    auto* worker = new EVWorker(*option, _get_params(), ev::EV_DEFAULT_SEED, this);
    worker_ = worker;
    // A queued outcome of a worker that was dropped meanwhile is ignored.
    connect(worker, &EVWorker::finished, this,
            [this, worker](const ev::SummaryMap& summary, const std::vector<double>& pnl) {
                if (worker == worker_) _on_finished(summary, pnl);
            });
    connect(worker, &EVWorker::error, this, [this, worker](const QString& message) {
        if (worker == worker_) _on_error(message);
    });
    worker->start();
}

// Empties worker_ first, so an outcome already queued no longer matches it, then cuts the
// connections, asks the worker to stop and waits. The window thread is blocked for that time, at
// most WORKER_WAIT_MS or 60 seconds. Without a worker it does nothing, so it can be called again
// at any point.
void ExpectationValuePage::_drop_worker() {
    EVWorker* worker = std::exchange(worker_, nullptr);
    if (!worker) return;
    disconnect(worker, nullptr, this, nullptr);
    worker->request_stop();
    if (worker->isRunning() && !worker->wait(WORKER_WAIT_MS)) {
        // Deleting a running thread would end the program; it deletes itself once it ends.
        worker->setParent(nullptr);
        // QThread::finished is named in full because EVWorker has a finished signal of its own,
        // which carries the figures.
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        return;
    }
    worker->deleteLater();
}

void ExpectationValuePage::_set_idle() {
    run_button_->setEnabled(true);
    progress_->setVisible(false);
}

// The worker is a child of the page and a QThread must not be destroyed while it runs, so it is
// stopped or let go before the base class deletes the children.
ExpectationValuePage::~ExpectationValuePage() { _drop_worker(); }

// Hiding the page gives up a running calculation without an outcome. A worker that has already
// ended stays until the next run or the destructor.
void ExpectationValuePage::hideEvent(QHideEvent* event) {
    if (worker_ && worker_->isRunning()) {
        _drop_worker();
        _set_idle();
    }
    QWidget::hideEvent(event);
}

// ---- outcome

void ExpectationValuePage::_on_finished(const ev::SummaryMap& summary, const std::vector<double>& pnl_list) {
    // Comes first, so the run button works again even if filling the boxes throws.
    _set_idle();
    _show_result_groups(true, true);
    try {
        _fill_result_ui(summary, pnl_list);
    } catch (const std::exception& e) {
        // Otherwise a language switch would write the figures of an earlier run over the error
        // text.
        shown_summary_.reset();
        _show_failure({"error.ev_display", "Result could not be displayed."}, QString::fromUtf8(e.what()));
        return;
    }
    state_->status()->show_message(i18n::tr("ev.status_done", "Expected value of %1 calculated.")
                                       .arg(result_option_ ? ui::option_display_name(*result_option_) : QString()));
    _reveal_results();
    emit outcome_shown();
}

void ExpectationValuePage::_on_error(const QString& message) {
    _set_idle();
    // There is no distribution to draw after a failed calculation, so only the figure boxes
    // appear, with the message in them.
    _show_result_groups(true, false);
    shown_summary_.reset();
    _show_failure({"error.ev_calculation", "Calculation failed."}, message);
}

void ExpectationValuePage::_reveal_results() {
    // A scroll area keeps its widget inside a viewport, so the area is the page's grandparent. If
    // there is none, or it shows another widget, nothing scrolls.
    auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    if (!area || area->widget() != this) return;
    // Once the shown groups have their place: the first result (the chart, else the figures) at the
    // view's top, or as far as the view goes.
    QWidget* first = chart_box_->isVisibleTo(this) ? static_cast<QWidget*>(chart_box_) : figure_boxes_[0];
    // The area is the timer's context, so the call lapses if the area is destroyed first; the
    // QPointer covers the box in the same way.
    QTimer::singleShot(0, area, [area, box = QPointer<QWidget>(first)] {
        if (!box) return;
        QScrollBar* bar = area->verticalScrollBar();
        // A box 300 pixels below the top of the content gives 300 - 8 = 292; if the bar ends at
        // 250, the view stops there.
        const int top = box->mapTo(area->widget(), QPoint(0, 0)).y() - REVEAL_MARGIN;
        bar->setValue(std::clamp(top, bar->minimum(), bar->maximum()));
    });
}

void ExpectationValuePage::_show_failure(const Text& intro, const QString& message) {
    _value_label("ev_mean")->setText(i18n::tr("error.title", "Error"));
    _value_label("prob_by_reason")->setText(message);
    state_->status()->show_message(i18n::tr("ev.status_failed", "Expected value not calculated: %1").arg(message));
    _reveal_results();
    emit outcome_shown();
    // Last, because the dialog blocks until it is closed; by then the page, the status line and
    // the listeners of outcome_shown have the failure.
    QMessageBox::warning(this, i18n::tr("ev.error_title", "Expected value – Error"),
                         intro.tr() + QStringLiteral("\n\n") + message);
}

// The chart and the contributions need both flags: (true, false) leaves the figure boxes alone on
// the page, and a false first flag hides everything.
void ExpectationValuePage::_show_result_groups(bool visible, bool show_chart) {
    chart_box_->setVisible(visible && show_chart);
    contribution_box_->setVisible(visible && show_chart);
    for (QGroupBox* box : figure_boxes_) box->setVisible(visible);
}

void ExpectationValuePage::_fill_result_ui(const ev::SummaryMap& summary, const std::vector<double>& pnl_list) {
    // Texts first: a summary that cannot be shown leaves chart and bars as they were.
    _apply_result_texts(summary);
    // Worked out before the chart is touched, for the same reason.
    const ui::ContributionMap contributions = ui::ev_contributions(summary);
    chart_->set_pnl(pnl_list);
    chart_->set_axis_labels(chart_y_label(), chart_x_label());
    contribution_bars_->set_contributions(contributions);
    // Stored last, so a summary is kept for later only once all of it has been shown.
    shown_summary_ = summary;
}

void ExpectationValuePage::_apply_result_texts(const ev::SummaryMap& summary) {
    const ui::ResultTexts texts = ui::ev_result_texts(summary);
    for (const auto& [id, label] : value_labels_)
        if (auto it = texts.find(id); it != texts.end()) label->setText(it->second);
}

}  // namespace velmora
