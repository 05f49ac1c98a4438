// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a whole portfolio of short puts is expected to earn and can lose when its underlyings
// fall together: the correlation, the number of paths and the exit rules (starting from the
// expected-value page's settings), the portfolio's figures, its sorted P&L over all paths and
// each position's share. Opened from page 1 and from the quick page's result boxes; one dialog
// for the window, reused for each portfolio. The simulation runs on a RiskWorker; the dialog
// never waits for it longer than one block of paths.

#include <QDialog>
#include <QSize>
#include <QString>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "option_ev/ev_params.h"
#include "option_ev/portfolio_risk.h"
#include "ui/widgets/exit_rule_inputs.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace velmora {

class ComboBoxWithArrow;
class DoubleStepperInput;
class IntStepperInput;
class RiskPositionModel;
class RiskWorker;
class SortedPnlChart;

class PortfolioRiskDialog : public QDialog {
    Q_OBJECT
public:
    // Inside a 1400 × 800 window with room for the frame; smaller on a smaller screen.
    static constexpr QSize DEFAULT_SIZE{1320, 760};

    explicit PortfolioRiskDialog(QWidget* parent = nullptr);
    ~PortfolioRiskDialog() override;

    // Shows `positions` (copies) under `name`, takes the number of paths and the exit rules from
    // `params` into its inputs and the fees, slippage, ν and drift as they are (the correlation
    // stays as set), and starts the simulation.
    void set_portfolio(std::vector<ev::RiskPosition> positions, const QString& name, const ev::EvParams& params);
    void retranslate_ui();

    // The settings the inputs hold, over those the portfolio came with.
    ev::RiskSettings risk_settings() const;
    const std::vector<ev::RiskPosition>& positions() const { return positions_; }
    const std::optional<ev::RiskOutcome>& outcome() const { return outcome_; }
    RiskWorker* worker() const { return worker_; }
    // The text of a figure's value label (object names "risk.value.<key>", keys as in the CLI's output).
    QLabel* value_label(std::string_view key) const;

    // Inputs.
    DoubleStepperInput* rho_input = nullptr;
    IntStepperInput* paths_input = nullptr;
    ComboBoxWithArrow* exit_mode_combo = nullptr;
    IntStepperInput* max_days_input = nullptr;
    QCheckBox* stop_check = nullptr;
    ComboBoxWithArrow* stop_type_combo = nullptr;
    DoubleStepperInput* stop_multiple_input = nullptr;
    DoubleStepperInput* stop_absolute_input = nullptr;
    QCheckBox* buyback_check = nullptr;
    IntStepperInput* tp_multiple_input = nullptr;
    IntStepperInput* tp_window_input = nullptr;
    QPushButton* run_button = nullptr;
    QPushButton* stop_button = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status_label = nullptr;
    // Results.
    SortedPnlChart* chart = nullptr;
    QTableView* table = nullptr;
    RiskPositionModel* table_model = nullptr;

public slots:
    void start_run();
    void stop_run();

signals:
    // An outcome (figures or a failure) is on display.
    void outcome_shown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A lookup key and its English default, re-read on a language switch.
    using Text = ui::TrText;

    // A group box title: "&" shown as it is.
    static QString title_text(const Text& title);

    using Caption = ui::TranslatedInputs::Caption;

    // Construction (portfolio_risk_dialog.cpp).
    QGroupBox* _tile(const Text& title);
    QWidget* _build_settings();
    QWidget* _captioned(QWidget* input, const Text& title, const Text& tooltip);
    void _fit_caption(const Caption& caption);
    IntStepperInput* _whole(std::string_view key, double step);
    DoubleStepperInput* _decimal(double min, double max, double step, int decimals);
    void _apply_params(const ev::EvParams& params);
    void _update_note();
    void _update_enabled();
    void _update_header();

    // Run and results (portfolio_risk_results.cpp).
    QWidget* _build_results();
    // A caption and its value label, the value under the object name "risk.value.<key>".
    std::pair<QLabel*, QLabel*> _figure(const char* key, const Text& caption);
    void _add_figures(QFormLayout* form, const Text& heading, const std::vector<std::pair<const char*, Text>>& rows);
    void _drop_worker();
    void _set_running(bool running);
    void _on_finished(const ev::RiskOutcome& outcome);
    void _on_error(const QString& message, bool stopped);
    void _show_figures();
    void _clear_figures();
    void _set_chart_labels();
    void _show_failure();

    std::vector<ev::RiskPosition> positions_;
    QString name_;
    ev::EvParams base_params_ = ev::default_ev_params();
    std::optional<ev::RiskOutcome> outcome_;
    double running_rho_ = 0.0;  // of the run going on
    double shown_rho_ = 0.0;    // of the outcome on display
    std::optional<QString> failure_;  // the last run's failure, worded again on a language switch
    RiskWorker* worker_ = nullptr;

    QLabel* header_label_ = nullptr;
    QLabel* note_label_ = nullptr;
    QGroupBox* chart_box_ = nullptr;
    std::vector<std::pair<QGroupBox*, Text>> titles_;
    std::vector<std::pair<QLabel*, Text>> labels_;
    ui::TranslatedInputs inputs_;
    std::vector<std::pair<std::string_view, QLabel*>> values_;
};

}  // namespace velmora
