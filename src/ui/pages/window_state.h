// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state the pages share: the working set of scanned options, the manual portfolio and the
// active option, the optimization results with their recommendation and the portfolio chosen,
// the last scan report, the account's book as last loaded, the test-mode switch and whether a
// run is going. The main window
// owns one and hands it to each page and flow; they change it only on the GUI thread, through
// its setters, and each setter announces its change with a signal, so no page reaches into
// another or into the window. It holds no widget.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "core/model/models.h"
#include "core/positions/account_book.h"
#include "core/scanner/ib_scan_summary.h"
#include "ui/pages/status_service.h"

namespace velmora {

// What a result log is worded from, so that the window can word it again in the language shown.
struct ScanReportInputs {
    PortfolioPtr options;  // as the scan returned them, also those without a delta
    std::optional<ScanSummary> summary;
    Message source;
};

class WindowState : public QObject {
    Q_OBJECT
public:
    explicit WindowState(QObject* parent = nullptr);

    // Where pages report to the user.
    StatusService* status() const { return status_; }

    // The history database the live scans keep each ticker's implied volatility in and the
    // option detail reads its chart from: the user's data folder unless set (tests set their own).
    QString history_path() const;
    void set_history_path(const QString& path) { history_path_ = path; }

    // Help › Test mode: the synthetic options instead of a live scan.
    bool test_mode() const { return test_mode_; }
    void set_test_mode(bool on);

    // The working set: the options of the last scan or quick optimization; absent before either.
    const PortfolioPtr& all_portfolio() const { return _all_portfolio; }
    bool has_options() const { return _all_portfolio && !_all_portfolio->positions.empty(); }
    // When the working set was loaded (UTC); kept in session files.
    const std::optional<QDateTime>& scan_time() const { return _scan_time; }
    // `options` (those without a delta left out) become the working set, loaded at `loaded_at`;
    // the manual portfolio and the active option are emptied.
    void set_working_set(const PortfolioPtr& options, const std::optional<QDateTime>& loaded_at);
    void set_working_set(const PortfolioPtr& options) { set_working_set(options, QDateTime::currentDateTimeUtc()); }

    // The manual portfolio ("Custom"): the working set's own records, in the order added.
    const std::vector<PositionPtr>& selected_positions() const { return _selected_positions; }
    void set_selected_positions(std::vector<PositionPtr> positions);
    void add_selected_position(const PositionPtr& position);
    // One contract more for a position of the manual portfolio (a record shared with the working set).
    void raise_selected_position(const PositionPtr& position);
    void remove_selected_position(const PositionPtr& position);

    const PositionPtr& active_position() const { return _active_position; }
    void set_active_position(const PositionPtr& position);

    // The results of the last optimization run or quick optimization, with the TOPSIS
    // recommendation among their front 1 (null without one).
    const std::vector<OptimizedPortfolioPtr>& optimized_portfolios() const { return _optimized_portfolios; }
    const OptimizedPortfolioPtr& recommended_portfolio() const { return _recommended_portfolio; }
    void set_results(std::vector<OptimizedPortfolioPtr> portfolios, OptimizedPortfolioPtr recommended);

    // The portfolio chosen in the list or the chart: "custom" (the manual one), an optimized one,
    // or absent (a front's header line).
    const std::optional<PortfolioSelection>& selected_optimized() const { return _selected_optimized; }
    void set_selected_optimized(const std::optional<PortfolioSelection>& selection);
    bool showing_manual_portfolio() const;

    // The last scan's result log in its fixed German words and the summary it was built from;
    // kept in session files.
    const std::optional<QString>& last_scan_report() const { return _last_scan_report; }
    const std::optional<ScanSummary>& last_scan_summary() const { return _last_scan_summary; }
    // A new result log, worded from its inputs.
    void set_scan_report(const ScanReportInputs& inputs);
    // A result log as a session file holds it. The working set, set first, words it again in
    // the language shown where it gives the same fixed text; otherwise the text is shown as it is.
    void restore_scan_report(const std::optional<QString>& report, const std::optional<ScanSummary>& summary);
    // The result log as the window shows it now (i18n::one_language); absent without one.
    std::optional<QString> shown_scan_report() const;

    // The account's book as last loaded (live, in test mode or from a session) and when it was
    // read (UTC); null and absent before the first.
    const AccountBookPtr& account_book() const { return _account_book; }
    const std::optional<QDateTime>& book_read_time() const { return _book_read_time; }
    void set_account_book(const AccountBookPtr& book, const std::optional<QDateTime>& read_at);

    // A scan, an optimization or a quick optimization runs behind its progress dialog: until it
    // ends the window takes no input except File › Exit, closing, and the dialog's Cancel. The
    // run controllers say when runs begin and end; the window listens.
    void begin_run();
    void end_run();
    bool run_active() const { return runs_ > 0; }
    // The window closes while a run goes: every run is asked to stop at once.
    void request_stop_runs() { emit stop_runs_requested(); }

signals:
    void test_mode_changed(bool on);
    // A new working set was applied (after a scan, a quick optimization or a session).
    void working_set_changed();
    // An option was added to the manual portfolio, raised or taken out of it, or it was replaced.
    void manual_portfolio_changed();
    void active_position_changed();
    // Results shared by a finished optimization run or quick optimization.
    void shared_results_changed();
    void selected_optimized_changed();
    void scan_report_changed();
    void account_book_changed();
    void run_active_changed(bool active);
    void stop_runs_requested();

private:
    StatusService* const status_;
    QString history_path_;
    bool test_mode_ = false;
    PortfolioPtr _all_portfolio;
    std::optional<QDateTime> _scan_time;
    std::vector<PositionPtr> _selected_positions;
    PositionPtr _active_position;
    std::vector<OptimizedPortfolioPtr> _optimized_portfolios;
    OptimizedPortfolioPtr _recommended_portfolio;
    std::optional<PortfolioSelection> _selected_optimized = PortfolioSelection{CustomPortfolioChoice{}};
    std::optional<QString> _last_scan_report;
    std::optional<ScanSummary> _last_scan_summary;
    std::optional<ScanReportInputs> report_inputs_;
    AccountBookPtr _account_book;
    std::optional<QDateTime> _book_read_time;
    int runs_ = 0;
};

}  // namespace velmora
