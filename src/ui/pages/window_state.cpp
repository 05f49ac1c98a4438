// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/window_state.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/history/history_database.h"
#include "core/scanner/scan_report.h"
#include "core/support/i18n.h"
#include "core/support/shown_text.h"

namespace velmora {

// Holds what the pages share and announces each change with a signal once the members are updated,
// so a slot that reads back sees the new state. The lists hold pointers to shared position
// records, so changing a record in the manual portfolio changes it in the working set too. A
// session must set the working set before restore_scan_report(), which tries to rebuild the saved
// text from it. The inputs left by set_scan_report() or restore_scan_report() are what
// shown_scan_report() words anew in another language. Overlapping runs are counted.
WindowState::WindowState(QObject* parent) : QObject(parent), status_(new StatusService(this)) {}

QString WindowState::history_path() const {
    return history_path_.isEmpty() ? HistoryDatabase::default_path() : history_path_;
}

void WindowState::set_test_mode(bool on) {
    if (on == test_mode_) return;
    test_mode_ = on;
    emit test_mode_changed(on);
}

void WindowState::set_working_set(const PortfolioPtr& options, const std::optional<QDateTime>& loaded_at) {
    // A new Portfolio is filled instead of trimming `options`, because the caller's list must keep
    // the positions without a delta for the scan report. Null `options` give an empty working set,
    // not a null one.
    auto working_set = std::make_shared<Portfolio>();
    if (options)
        for (const auto& p : options->positions)
            if (p && p->option && p->option->delta) working_set->positions.push_back(p);
    _all_portfolio = working_set;
    _scan_time = loaded_at;
    _selected_positions.clear();
    _active_position = nullptr;
    emit working_set_changed();
}

void WindowState::set_selected_positions(std::vector<PositionPtr> positions) {
    _selected_positions = std::move(positions);
    emit manual_portfolio_changed();
}

void WindowState::add_selected_position(const PositionPtr& position) {
    _selected_positions.push_back(position);
    emit manual_portfolio_changed();
}

void WindowState::raise_selected_position(const PositionPtr& position) {
    position->contracts += 1;
    emit manual_portfolio_changed();
}

void WindowState::remove_selected_position(const PositionPtr& position) {
    // Compares pointers, not contents: an equal option held in another record is not found, and of
    // a record added twice only the first entry goes.
    const auto it = std::find(_selected_positions.begin(), _selected_positions.end(), position);
    if (it == _selected_positions.end()) return;
    _selected_positions.erase(it);
    emit manual_portfolio_changed();
}

void WindowState::set_active_position(const PositionPtr& position) {
    _active_position = position;
    emit active_position_changed();
}

void WindowState::set_results(std::vector<OptimizedPortfolioPtr> portfolios, OptimizedPortfolioPtr recommended) {
    _optimized_portfolios = std::move(portfolios);
    _recommended_portfolio = std::move(recommended);
    emit shared_results_changed();
}

void WindowState::set_selected_optimized(const std::optional<PortfolioSelection>& selection) {
    _selected_optimized = selection;
    emit selected_optimized_changed();
}

bool WindowState::showing_manual_portfolio() const {
    // No selection at all counts as the manual portfolio too.
    return !_selected_optimized || std::holds_alternative<CustomPortfolioChoice>(*_selected_optimized);
}

void WindowState::set_scan_report(const ScanReportInputs& inputs) {
    const Portfolio none;
    // Without a language argument the text comes out in its fixed wording, the form
    // restore_scan_report() later compares against.
    _last_scan_report = build_scan_report(inputs.options ? *inputs.options : none, inputs.summary, inputs.source);
    _last_scan_summary = inputs.summary;
    report_inputs_ = inputs;
    emit scan_report_changed();
}

void WindowState::restore_scan_report(const std::optional<QString>& report, const std::optional<ScanSummary>& summary) {
    _last_scan_report = report;
    _last_scan_summary = summary;
    // Inputs of an earlier scan must not reword the restored text.
    report_inputs_.reset();
    // The source of the report is not passed in, so both are tried and the one that reproduces the
    // text exactly is kept. Without a match report_inputs_ stays empty and shown_scan_report()
    // returns the stored text.
    if (report && _all_portfolio)
        for (const Message& source : {SCAN_REPORT_SOURCE_IB, SCAN_REPORT_SOURCE_QUICK})
            if (build_scan_report(*_all_portfolio, summary, source) == *report) {
                report_inputs_ = ScanReportInputs{_all_portfolio, summary, source};
                break;
            }
    emit scan_report_changed();
}

std::optional<QString> WindowState::shown_scan_report() const {
    if (!_last_scan_report || !report_inputs_ || !i18n::one_language()) return _last_scan_report;
    const Portfolio none;
    const ScanReportInputs& in = *report_inputs_;
    return build_scan_report(in.options ? *in.options : none, in.summary, in.source, i18n::message_language(),
                             i18n::shown_numbers());
}

void WindowState::set_account_book(const AccountBookPtr& book, const std::optional<QDateTime>& read_at) {
    _account_book = book;
    _book_read_time = read_at;
    emit account_book_changed();
}

void WindowState::begin_run() {
    // Only the step from 0 to 1 is announced. With two overlapping runs the count goes 1, 2, 1, 0
    // and listeners hear true once and false once.
    if (++runs_ == 1) emit run_active_changed(true);
}

void WindowState::end_run() {
    // An end without a begin is ignored; a count of -1 would make the next begin_run() reach 0 and
    // announce nothing.
    if (runs_ == 0) return;
    if (--runs_ == 0) emit run_active_changed(false);
}

}  // namespace velmora
