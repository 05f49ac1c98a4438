// SPDX-License-Identifier: GPL-3.0-or-later
// The portfolio risk dialog's run and results: the worker with its busy indicator and stop
// button, the figures, the sorted P&L chart and the table of positions.

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/support/i18n.h"
#include "ui/charts/sorted_pnl_chart.h"
#include "ui/pages/portfolio_risk_dialog.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/risk_position_model.h"
#include "ui/workers/risk_worker.h"

namespace velmora {

namespace {

// Runs the simulation of the dialog's positions on a worker and puts its outcome into labels, a
// chart and table rows. start_run replaces any earlier worker; the new one's signals lead to
// _on_finished or _on_error, which both end the busy state, update the display and emit
// outcome_shown. values_ ties each figure's key to its label: _build_results fills it, and showing
// or clearing the figures reads it. _build_results must come before any run, because the handlers
// use the chart, the table model and the labels without checking them.
constexpr int FORM_SPACING = 4;
constexpr int RESULTS_SPACING = 12;
constexpr int COLUMN_GAP = 24;
constexpr int TABLE_MIN_HEIGHT = 120;
constexpr int CHART_MIN_WIDTH = 360;
// Lower than on the expected-value page: the dialog holds settings, figures and table as well.
constexpr int CHART_MIN_HEIGHT = 140;
const char* const FAILURE_STYLE = "color: #b91c1c;";

// Looked up on each call rather than kept, so a text set after a language switch is in the new
// language.
QString dash() { return i18n::tr("metrics.dash", "—"); }

QString money(const std::optional<double>& v) { return v ? ui::money_text(*v) : dash(); }

// Takes a fraction and scales it here: 0.0123 goes to percent_text as 1.23. An empty optional
// gives the dash, so a missing figure is not taken for zero.
QString percent(const std::optional<double>& fraction, int places) {
    return fraction ? ui::percent_text(*fraction * 100.0, places) : dash();
}

// A share of the paths: never 100.0% while one path loses, nor 0.0% while one path has it.
QString share_of_paths(const std::optional<double>& fraction) {
    constexpr int PLACES = 1;
    return fraction ? ui::probability_text(*fraction, PLACES) : dash();
}

}  // namespace

// Enters the caption in labels_ with its lookup text and the value label in values_ under its key.
// values_ keeps a view of the key, not a copy, so the key must outlive the dialog; the callers
// here pass string literals.
std::pair<QLabel*, QLabel*> PortfolioRiskDialog::_figure(const char* key, const Text& caption) {
    auto* label = new QLabel(caption.tr());
    labels_.emplace_back(label, caption);
    auto* value = new QLabel(dash());
    value->setObjectName(QStringLiteral("risk.value.") + key);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_.emplace_back(key, value);
    return {label, value};
}

void PortfolioRiskDialog::_add_figures(QFormLayout* form, const Text& heading,
                                       const std::vector<std::pair<const char*, Text>>& rows) {
    auto* title = new QLabel(heading.tr());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // In labels_ but not in values_: clearing the figures leaves the heading alone.
    labels_.emplace_back(title, heading);
    // A row of a single widget spans the caption and the value column.
    form->addRow(title);
    for (const auto& [key, caption] : rows) {
        const auto [label, value] = _figure(key, caption);
        // Both labels were created without a parent; the form's parent widget takes them over and
        // deletes them.
        form->addRow(label, value);
    }
}

QWidget* PortfolioRiskDialog::_build_results() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(RESULTS_SPACING);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(RESULTS_SPACING);
    QGroupBox* figures = _tile({"risk.figures", "Figures"});
    figures->setObjectName("riskFiguresGroup");
    auto* columns = new QHBoxLayout(figures);
    columns->setSpacing(COLUMN_GAP);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    for (QFormLayout* form : {left, right}) {
        form->setVerticalSpacing(FORM_SPACING);
        form->setAlignment(Qt::AlignTop);
        columns->addLayout(form);
    }
    // These keys must be the ones _show_figures writes to. A key missing there would leave its
    // label at the dash, without any message.
    _add_figures(left, {"ev.result_group", "Result"},
                 {{"ev_mean", {"risk.ev_mean", "Expected P&L ± standard error:"}},
                  {"ev_median", {"ev.median_pnl", "Median P&L:"}},
                  {"std_dev", {"ev.std_dev", "Standard deviation:"}},
                  {"prob_profit", {"ev.prob_profit", "Probability of profit P(P&L>0):"}},
                  {"ev_per_capital", {"risk.ev_per_capital", "Expected P&L / capital:"}}});
    _add_figures(right, {"ev.risk_group", "Risk metrics"},
                 {{"var_95", {"ev.var_95", "VaR 95%:"}},
                  {"cvar_95", {"ev.cvar_95", "CVaR / ES 95%:"}},
                  {"var_99", {"ev.var_99", "VaR 99%:"}},
                  {"cvar_99", {"ev.cvar_99", "CVaR / ES 99%:"}},
                  {"worst_case", {"risk.worst_case", "Worst path:"}},
                  {"best_case", {"risk.best_case", "Best path:"}}});
    upper->addWidget(figures, 0);

    chart_box_ = _tile({"risk.chart_title", "Portfolio P&L per path (sorted)"});
    chart_box_->setObjectName("riskChartGroup");
    auto* chart_layout = new QVBoxLayout(chart_box_);
    chart = new SortedPnlChart(chart_box_);
    chart->setMinimumWidth(CHART_MIN_WIDTH);
    chart->setMinimumHeight(CHART_MIN_HEIGHT);
    _set_chart_labels();
    chart_layout->addWidget(chart);
    // Stretch 1 against the figures' 0: extra width goes to the chart.
    upper->addWidget(chart_box_, 1);
    layout->addLayout(upper, 0);  // figures and chart at their height; the table takes the rest

    QGroupBox* positions = _tile({"risk.positions", "Positions"});
    positions->setObjectName("riskPositionsGroup");
    auto* table_layout = new QVBoxLayout(positions);
    table_model = new RiskPositionModel(this);
    table = new QTableView(positions);
    table->setObjectName("riskPositionsTable");
    table->setModel(table_model);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // After the call for the whole header, which would otherwise overwrite it, and after setModel,
    // since the header has no such column before.
    table->horizontalHeader()->setSectionResizeMode(RiskPositionModel::POSITION, QHeaderView::Stretch);
    table->setMinimumHeight(TABLE_MIN_HEIGHT);
    table_layout->addWidget(table);
    // How many positions end by stop together: below the positions' own stop shares.
    auto* stops = new QHBoxLayout;
    stops->setSpacing(FORM_SPACING * 2);
    const std::pair<const char*, Text> stop_figures[] = {
        {"expected_stops", {"risk.expected_stops", "Positions ended by stop (expected):"}},
        {"prob_half_stopped", {"risk.prob_half_stopped", "P(half or more end by stop):"}}};
    for (const auto& [key, caption] : stop_figures) {
        const auto [label, value] = _figure(key, caption);
        stops->addWidget(label);
        stops->addWidget(value);
        stops->addSpacing(COLUMN_GAP);
    }
    stops->addStretch(1);
    table_layout->addLayout(stops);
    layout->addWidget(positions, 1);
    return area;
}

// Compares the characters, not the pointers. An unknown key gives nullptr, so the caller must
// check the result.
QLabel* PortfolioRiskDialog::value_label(std::string_view key) const {
    for (const auto& [k, label] : values_)
        if (k == key) return label;
    return nullptr;
}

// Needs the chart to exist. Calling it again after a language switch sets the axis titles in the
// new language.
void PortfolioRiskDialog::_set_chart_labels() {
    chart->set_axis_labels(i18n::tr("ev.chart_ylabel", "P&L ($)"),
                           i18n::tr("ev.chart_xlabel", "Simulation run (sorted ascending)"));
}

// Does nothing without a stored failure. Only the introduction is looked up again; the message
// itself stays as the worker gave it.
void PortfolioRiskDialog::_show_failure() {
    if (!failure_) return;
    status_label->setStyleSheet(FAILURE_STYLE);
    status_label->setText(i18n::tr("risk.error_calculation", "Calculation failed:") + " " + *failure_);
}

// Forgets the outcome and the failure together, so a caller with a new failure must store it
// afterwards. The table keeps its positions, with no results beside them.
void PortfolioRiskDialog::_clear_figures() {
    outcome_.reset();
    failure_.reset();
    for (const auto& [key, label] : values_) label->setText(dash());
    table_model->set_rows(positions_, {});
    chart->clearGraphs();
    chart->clearItems();
    // Removing graphs and items does not redraw the chart; the queued replot does so once control
    // is back in the event loop.
    chart->replot(QCustomPlot::rpQueuedReplot);
    status_label->clear();
}

// The table's texts are renewed even without an outcome, so its headings follow a language switch
// before the first run. The other figures are written anew from outcome_, which must be set before
// the call.
void PortfolioRiskDialog::_show_figures() {
    table_model->retranslate();
    if (!outcome_) return;
    const ev::PortfolioRiskFigures& f = outcome_->figures;
    // Each key finds its label through value_label. The stops are given against the number of
    // positions in the outcome: 2.5 expected stops among 10 positions read "2.50 of 10" in
    // English.
    const std::pair<const char*, QString> texts[] = {
        {"ev_mean", ui::money_text(f.ev_mean) + " ± " + ui::money_text(f.ev_standard_error)},
        {"ev_median", money(f.ev_median)},
        {"std_dev", money(f.std_dev)},
        {"prob_profit", share_of_paths(f.prob_profit)},
        {"ev_per_capital", percent(f.ev_per_capital, 2)},
        {"expected_stops", i18n::tr("risk.stops_of", "%1 of %2")
                               .arg(ui::fixed_text(f.expected_stops, 2))
                               .arg(f.positions.size())},
        {"prob_half_stopped", share_of_paths(f.prob_half_stopped)},
        {"var_95", money(f.var_95)},
        {"cvar_95", money(f.cvar_95)},
        {"var_99", money(f.var_99)},
        {"cvar_99", money(f.cvar_99)},
        {"worst_case", money(f.worst_case)},
        {"best_case", money(f.best_case)},
    };
    for (const auto& [key, text] : texts)
        if (QLabel* label = value_label(key)) label->setText(text);
    // Takes away the red that a failed or stopped run may have left.
    status_label->setStyleSheet({});
    // Both numbers belong to the outcome, not to the inputs, which may have been changed since the
    // run began.
    status_label->setText(i18n::tr("risk.done", "%1 paths, correlation %2.")
                              .arg(ui::fixed_text(static_cast<double>(outcome_->pnl.size()), 0))
                              .arg(ui::fixed_text(shown_rho_, 2)));
}

// Run and stop are enabled in turn, never both.
void PortfolioRiskDialog::_set_running(bool running) {
    run_button->setEnabled(!running);
    stop_button->setEnabled(running);
    progress->setVisible(running);
}

void PortfolioRiskDialog::_drop_worker() {
    if (!worker_) return;
    // Before the deletion, so that what the worker emits while it winds down does not reach the
    // handlers. They can then no longer end the busy state, which is why it is ended below.
    disconnect(worker_, nullptr, this, nullptr);
    delete worker_;  // asks it to stop and waits: it ends within one block of paths
    worker_ = nullptr;
    _set_running(false);
}

// Without positions it reports the failure and starts nothing. Otherwise a run still going on is
// dropped first, so the dialog holds one worker at a time.
void PortfolioRiskDialog::start_run() {
    if (positions_.empty()) {
        status_label->setStyleSheet(FAILURE_STYLE);
        status_label->setText(i18n::tr("risk.error_no_positions", "The portfolio has no positions."));
        return;
    }
    _drop_worker();
    // Only the failure is forgotten: outcome_ and its figures stay on display until the new run
    // ends.
    failure_.reset();
    const ev::RiskSettings settings = risk_settings();
    // Becomes shown_rho_ only when this run finishes. While a run at 0.60 follows one at 0.30, the
    // figures on display still count as those of 0.30.
    running_rho_ = settings.rho;
    worker_ = new RiskWorker(positions_, settings, this);
    // Connected before start(), so that no signal of a very short run is missed.
    connect(worker_, &RiskWorker::finished, this, &PortfolioRiskDialog::_on_finished);
    connect(worker_, &RiskWorker::error, this, &PortfolioRiskDialog::_on_error);
    _set_running(true);
    status_label->setStyleSheet({});
    status_label->setText(
        i18n::tr("risk.running", "Simulating %1 paths…").arg(ui::fixed_text(paths_input->value(), 0)));
    worker_->start();
}

// Only asks. The buttons change when the worker reports its end, not here.
void PortfolioRiskDialog::stop_run() {
    if (worker_) worker_->request_stop();
}

void PortfolioRiskDialog::_on_finished(const ev::RiskOutcome& outcome) {
    _set_running(false);
    // The outcome and its correlation are stored first, because _show_figures reads both from the
    // members.
    outcome_ = outcome;
    shown_rho_ = running_rho_;
    chart->set_pnl(outcome.pnl);
    table_model->set_rows(positions_, outcome.figures.positions);
    _show_figures();
    emit outcome_shown();
}

// A stop keeps the earlier figures and says so; a real failure clears them, so that old figures do
// not stand beside its message.
void PortfolioRiskDialog::_on_error(const QString& message, bool stopped) {
    _set_running(false);
    status_label->setStyleSheet(FAILURE_STYLE);
    if (stopped) {
        status_label->setText(outcome_ ? i18n::tr("risk.stopped_kept", "Stopped; the figures are those of the last "
                                                                       "finished run.")
                                       : i18n::tr("risk.stopped", "Stopped."));
    } else {
        _clear_figures();
        // Stored after _clear_figures, which resets failure_; the other way round _show_failure
        // would find nothing to show.
        failure_ = message;
        _show_failure();
    }
    // Sent after a stop as well, when the figures, if there are any, are those of an earlier run.
    emit outcome_shown();
}

// Closing ends a run still going on, but outcome_ and the figures stay in the dialog.
void PortfolioRiskDialog::closeEvent(QCloseEvent* event) {
    _drop_worker();
    QDialog::closeEvent(event);
}

// The worker is a child of the dialog, but children are deleted only after this class's members
// are gone. Dropping it here ends the run while everything its handlers use still exists.
PortfolioRiskDialog::~PortfolioRiskDialog() { _drop_worker(); }

}  // namespace velmora
