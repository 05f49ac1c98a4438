// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 2 of the window: pick one put option, set its exit rules and the simulation settings, run
// the Monte Carlo calculation in the background and read its figures, the sorted P&L chart and
// each exit reason's contribution. The page reads the working set and the test-mode check from
// the shared window state, and owns at most one worker at a time.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/models.h"
#include "option_ev/ev_params.h"
#include "option_ev/metrics.h"
#include "ui/widgets/exit_rule_inputs.h"

class QCheckBox;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class ComboBoxWithArrow;
class DoubleStepperInput;
class EVWorker;
class ExitContributionBarWidget;
class IntStepperInput;
class SortedPnlChart;
class WindowState;

class ExpectationValuePage : public QWidget {
    Q_OBJECT
public:
    // How long the window thread waits for a running calculation before it lets go of it.
    static constexpr int WORKER_WAIT_MS = 60000;

    explicit ExpectationValuePage(WindowState* state, QWidget* parent = nullptr);
    ~ExpectationValuePage() override;

    void retranslate_ui();
    // Every key of the parameter map, read from its input whether enabled or not.
    ev::EvParams _get_params() const;

    const std::vector<OptionPtr>& option_list() const { return options_; }
    EVWorker* worker() const { return worker_; }

    // ν for a tail-risk preset index (clamped into 0 to 2).
    static int _tail_preset_to_nu(int index);

    // True when the boxes are rearranged because one row would be wider than the page: selection
    // and expert settings above the settings (or each in a row of its own), the figures two by
    // two (or one by one).
    bool settings_compact() const { return settings_rows_used_ > 1; }
    bool figures_compact() const { return figure_columns_ < int(figure_boxes_.size()); }

public slots:
    // The option list from the current source: the test set in test mode, else the working set;
    // the option last shown by show_option stays first in it.
    void _refresh_options_from_source();
    // Puts `option` (a held put, its premium the one it was sold at) first in the option list and
    // chooses it; it stays there until another takes its place.
    void show_option(const velmora::OptionPtr& option);

signals:
    // An outcome (figures, a failure or the expired option) is on the page.
    void outcome_shown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void _on_run();
    void _on_finished(const velmora::ev::SummaryMap& summary, const std::vector<double>& pnl_list);
    void _on_error(const QString& message);

private:
    // A text and the lookup it came from, re-read on a language switch.
    using Text = ui::TrText;
    struct NumberInput {
        std::string_view key;
        IntStepperInput* whole = nullptr;
        DoubleStepperInput* decimal = nullptr;
        double value() const;
    };
    struct StepperSpec;
    // An exit-rule input with its shared caption and tooltip.
    static StepperSpec _exit_rule_stepper(std::string_view key, double step, int decimals);

    // Inputs (upper half).
    QGroupBox* _tile(const Text& title);
    void _build_selection_box();
    void _build_settings_box();
    void _build_expert_settings_box();
    QWidget* _details_panel(const Text& title, const std::vector<Text>& rows, std::vector<QLabel*>& values);
    QWidget* _captioned(QWidget* input, const Text& title, const Text& tooltip);
    QWidget* _stepper(const StepperSpec& spec);
    ComboBoxWithArrow* _combo(std::vector<Text> items, int index);
    QCheckBox* _check_box(const Text& text, const Text& tooltip);
    const Option* _selected_option() const;
    void _update_details();
    void _on_option_changed();
    // The exit rules' inputs enabled where their rule is on (apply_exit_rule_enabling).
    void _update_enabled();
    QWidget* _number_input(std::string_view key) const;
    void _on_tail_preset_changed(int index);
    void _sync_settings_box_heights();

    // Arrangement for the width at hand (expectation_value_layout.cpp).
    int _available_width() const;
    void _arrange_for_width();
    void _place_settings_boxes(int rows);
    void _place_figure_boxes(int columns);

    // Run and results (lower half).
    void _build_result_area(QVBoxLayout* page_layout);
    QGroupBox* _result_box(const Text& title, const std::vector<std::pair<const char*, Text>>& rows,
                           bool values_below = false);
    void _show_result_groups(bool visible, bool show_chart = true);
    // Scrolls the page's view to the results just shown.
    void _reveal_results();
    void _fill_result_ui(const ev::SummaryMap& summary, const std::vector<double>& pnl_list);
    void _show_failure(const Text& intro, const QString& message);
    void _apply_result_texts(const ev::SummaryMap& summary);
    void _retranslate_results();
    void _drop_worker();
    void _set_idle();
    QLabel* _value_label(const char* id) const;

    WindowState* const state_;
    std::vector<OptionPtr> options_;
    OptionPtr shown_option_;
    EVWorker* worker_ = nullptr;

    std::array<QHBoxLayout*, 3> settings_rows_{};
    std::array<QHBoxLayout*, 4> figure_rows_{};
    int settings_rows_used_ = 1;
    int figure_columns_ = 4;
    QPointer<QWidget> watched_parent_;
    QGroupBox* selection_box_ = nullptr;
    QGroupBox* settings_box_ = nullptr;
    QGroupBox* expert_box_ = nullptr;
    ComboBoxWithArrow* option_combo_ = nullptr;
    ComboBoxWithArrow* exit_mode_combo_ = nullptr;
    ComboBoxWithArrow* stop_type_combo_ = nullptr;
    ComboBoxWithArrow* tail_preset_combo_ = nullptr;
    QCheckBox* stop_check_ = nullptr;
    QCheckBox* buyback_check_ = nullptr;
    std::vector<NumberInput> numbers_;
    ui::TranslatedInputs inputs_;
    std::vector<std::pair<QGroupBox*, Text>> box_titles_;
    std::vector<std::pair<QLabel*, Text>> label_texts_;
    std::vector<QLabel*> detail_values_;  // option panel rows, then underlying panel rows

    QPushButton* run_button_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QGroupBox* chart_box_ = nullptr;
    QGroupBox* contribution_box_ = nullptr;
    std::vector<QGroupBox*> figure_boxes_;
    std::vector<std::pair<const char*, QLabel*>> value_labels_;
    std::optional<ev::SummaryMap> shown_summary_;  // the figures on the page, for a language switch
    std::optional<Option> result_option_;         // the option the outcome on the page (or running) is for
    SortedPnlChart* chart_ = nullptr;
    ExitContributionBarWidget* contribution_bars_ = nullptr;
};

}  // namespace velmora
