// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/expectation_value_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/model/data_provider.h"
#include "core/support/i18n.h"
#include "ui/pages/ev_texts.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/workers/ev_worker.h"

namespace velmora {

namespace {

constexpr int PAGE_MARGIN = 16;
constexpr int PAGE_SPACING = 12;
constexpr int SETTINGS_ROW_SPACING = 16;
constexpr int SELECTION_SPACING = 6;
constexpr int COLUMN_GAP = 24;
constexpr int COLUMN_SPACING = 12;
constexpr int OPTION_COMBO_MIN_WIDTH = 220;
constexpr int STEPPER_MIN_WIDTH = 120;
constexpr int TEST_MODE_OPTIONS = 50;
constexpr int EXIT_MODE_MAX_TIME = 1;
constexpr int STOP_TYPE_ABSOLUTE = 1;
constexpr int TAIL_PRESET_NEUTRAL = 1;
constexpr std::array<int, 3> TAIL_PRESET_NU = {5, 7, 12};

const char* const WHITE_BACKGROUND = "background-color: #ffffff;";
const char* const DETAILS_CONTAINER_STYLE =
    "QWidget#evOptionUnderlyingContainer { background-color: #ffffff; border: none; border-radius: 0px; "
    "padding: 2px; }";
const char* const DETAILS_PANEL_STYLE = "background-color: #ffffff; border: none; border-radius: 8px; padding: 6px 8px;";

const ev::EvParamInfo& param_info(std::string_view key) {
    for (const auto& info : ev::EV_PARAMS)
        if (info.key == key) return info;
    throw std::logic_error("unknown expected-value parameter");
}

QVBoxLayout* column(QHBoxLayout* row) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(COLUMN_SPACING);
    row->addLayout(layout);
    return layout;
}

QHBoxLayout* column_row(QWidget* box) {
    auto* outer = new QVBoxLayout(box);
    // The tile's own padding frames the columns; a second default margin would only widen it.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(COLUMN_GAP);
    row->setAlignment(Qt::AlignTop);
    outer->addLayout(row);
    return row;
}

}  // namespace

// One numeric input of the page: its map key, caption, tooltip, step and decimals; range and
// default come from the parameter definitions shared with the command line.
struct ExpectationValuePage::StepperSpec {
    std::string_view key;
    Text caption;
    Text tooltip;
    double step;
    int decimals;  // 0 for a whole-number input
};

QString ExpectationValuePage::Text::tr() const { return i18n::tr(key, text); }

double ExpectationValuePage::NumberInput::value() const {
    return whole ? static_cast<double>(whole->value()) : decimal->value();
}

ExpectationValuePage::ExpectationValuePage(WindowState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("expectationValuePage");
    setProperty("workPage", "true");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN);
    layout->setSpacing(PAGE_SPACING);

    auto* top = new QWidget(this);
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* top_layout = new QVBoxLayout(top);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->setSpacing(PAGE_SPACING);
    for (QHBoxLayout*& row : settings_rows_) {
        row = new QHBoxLayout;
        row->setSpacing(SETTINGS_ROW_SPACING);
        row->setAlignment(Qt::AlignTop);
        top_layout->addLayout(row);
    }
    layout->addWidget(top);

    _build_selection_box();
    _build_settings_box();
    _build_expert_settings_box();
    _place_settings_boxes(1);
    // The selection's height settles late (details, fonts, the arrangement): follow it.
    selection_box_->installEventFilter(this);

    connect(option_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_on_option_changed);
    connect(exit_mode_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_on_exit_mode_changed);
    connect(stop_type_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_on_stop_type_changed);
    connect(tail_preset_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_on_tail_preset_changed);
    connect(stop_check_, &QCheckBox::toggled, this, &ExpectationValuePage::_on_stop_toggled);
    connect(buyback_check_, &QCheckBox::toggled, this, &ExpectationValuePage::_on_buyback_toggled);
    if (state_) {
        connect(state_, &WindowState::working_set_changed, this, &ExpectationValuePage::_refresh_options_from_source);
        connect(state_, &WindowState::test_mode_changed, this, &ExpectationValuePage::_refresh_options_from_source);
    }

    _refresh_options_from_source();
    _on_exit_mode_changed();
    _on_stop_toggled();
    _on_buyback_toggled();

    auto* button_row = new QHBoxLayout;
    run_button_ = new QPushButton(i18n::tr("ev.calculate_btn", "Calculate Expected Value"), top);
    run_button_->setObjectName("evRunButton");
    progress_ = new QProgressBar(top);
    progress_->setObjectName("evProgress");
    progress_->setVisible(false);
    button_row->addWidget(run_button_);
    button_row->addWidget(progress_);
    button_row->addStretch(1);
    top_layout->addLayout(button_row);
    connect(run_button_, &QPushButton::clicked, this, &ExpectationValuePage::_on_run);

    _build_result_area(layout);
    layout->addStretch(1);
}

QGroupBox* ExpectationValuePage::_tile(const Text& title) {
    auto* box = new QGroupBox(title.tr(), this);
    box->setProperty("mainTile", "true");
    box_titles_.emplace_back(box, title);
    return box;
}

QWidget* ExpectationValuePage::_captioned(QWidget* input, const Text& title, const Text& tooltip) {
    // Captions wrap by themselves where the column is narrower than their text.
    QWidget* col = ui::_label_above(input, title.tr(), tooltip.tr());
    captions_.push_back({col, title, tooltip});
    return col;
}

QWidget* ExpectationValuePage::_stepper(const StepperSpec& spec) {
    const ev::EvParamInfo& info = param_info(spec.key);
    const double start = ev::ev_param_value(ev::default_ev_params(), spec.key).value_or(info.min);
    NumberInput input{spec.key};
    QWidget* widget = nullptr;
    if (spec.decimals == 0) {
        auto* s = new IntStepperInput;
        s->setRange(info.min, info.max);
        s->setValue(start);
        s->setSingleStep(spec.step);
        input.whole = s;
        widget = s;
    } else {
        auto* s = new DoubleStepperInput;
        s->setRange(info.min, info.max);
        s->setValue(start);
        s->setSingleStep(spec.step);
        s->setDecimals(spec.decimals);
        input.decimal = s;
        widget = s;
    }
    widget->setProperty("evParam", QString::fromUtf8(spec.key.data(), qsizetype(spec.key.size())));
    widget->setMinimumWidth(STEPPER_MIN_WIDTH);  // room for "-100.00" beside the two buttons
    numbers_.push_back(input);
    return _captioned(widget, spec.caption, spec.tooltip);
}

ComboBoxWithArrow* ExpectationValuePage::_combo(std::vector<Text> items, int index) {
    auto* combo = new ComboBoxWithArrow;
    // Never narrower than its longest item, so that the chosen text is never cut.
    combo->setSizePolicy(QSizePolicy::Minimum, combo->sizePolicy().verticalPolicy());
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // follows the items after a language switch
    for (const Text& item : items) combo->addItem(item.tr());
    combo->setCurrentIndex(index);
    combo_items_.push_back({combo, std::move(items)});
    return combo;
}

QCheckBox* ExpectationValuePage::_check_box(const Text& text, const Text& tooltip) {
    auto* box = new QCheckBox(text.tr());
    box->setToolTip(tooltip.tr());
    box->setStyleSheet(WHITE_BACKGROUND);
    box->setChecked(true);
    check_texts_.push_back({box, text, tooltip});
    return box;
}

QWidget* ExpectationValuePage::_details_panel(const Text& title, const std::vector<Text>& rows,
                                              std::vector<QLabel*>& values) {
    auto* panel = new QWidget;
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    panel->setStyleSheet(DETAILS_PANEL_STYLE);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title_label = new QLabel(title.tr(), panel);
    title_label->setStyleSheet("font-weight: bold;");
    label_texts_.emplace_back(title_label, title);
    layout->addWidget(title_label);
    auto* form = new QFormLayout;
    form->setSpacing(0);
    for (const Text& row : rows) {
        auto* caption = new QLabel(row.tr(), panel);
        label_texts_.emplace_back(caption, row);
        auto* value = new QLabel(i18n::tr("metrics.dash", "—"), panel);
        value->setObjectName(QStringLiteral("evDetail%1").arg(values.size()));
        values.push_back(value);
        form->addRow(caption, value);
    }
    layout->addLayout(form);
    return panel;
}

void ExpectationValuePage::_build_selection_box() {
    selection_box_ = _tile({"Selection", "Auswahl"});
    selection_box_->setObjectName("evAuswahlGroup");
    selection_box_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(selection_box_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(SELECTION_SPACING);

    option_combo_ = new ComboBoxWithArrow;
    option_combo_->setObjectName("evOptionCombo");
    option_combo_->setMinimumWidth(OPTION_COMBO_MIN_WIDTH);
    layout->addWidget(_captioned(option_combo_, {"ev.option", "Option"},
                                 {"ev.option_tooltip",
                                  "Option for EV simulation: in test mode (menu) dummy data, otherwise options from IB."}));

    auto* container = new QWidget(selection_box_);
    container->setObjectName("evOptionUnderlyingContainer");
    container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    container->setStyleSheet(DETAILS_CONTAINER_STYLE);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(SELECTION_SPACING);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(_details_panel({"metrics.option", "Option"},
                                  {{"metrics.strike", "Strike:"},
                                   {"metrics.delta", "Delta:"},
                                   {"metrics.theta", "Theta:"},
                                   {"metrics.gamma", "Gamma:"},
                                   {"metrics.vega", "Vega:"},
                                   {"ev.iv", "IV (impl. vol.):"},
                                   {"metrics.bid_ask_spread", "Bid/Ask spread:"},
                                   {"metrics.open_interest", "Open interest:"}},
                                  detail_values_),
                   0, Qt::AlignTop);
    row->addWidget(_details_panel({"metrics.underlying", "Underlying"},
                                  {{"metrics.spot", "Spot price:"},
                                   {"metrics.moneyness", "Moneyness (Strike/Spot):"},
                                   {"metrics.pct_under", "% below stock price:"}},
                                  detail_values_),
                   0, Qt::AlignTop);
    layout->addWidget(container);
}

void ExpectationValuePage::_build_settings_box() {
    settings_box_ = _tile({"ev.settings", "Settings"});
    settings_box_->setObjectName("evSettingsGroup");
    QHBoxLayout* row = column_row(settings_box_);

    QVBoxLayout* left = column(row);
    exit_mode_combo_ = _combo({{"ev.exit_hold", "Hold to expiry (if no exit)"},
                               {"ev.exit_max_days", "Max holding time (days)"}},
                              0);
    exit_mode_combo_->setObjectName("evExitModeCombo");
    left->addWidget(_captioned(exit_mode_combo_, {"ev.exit_mode", "Exit mode"},
                               {"ev.exit_mode_tooltip", "How the position is closed if no stop or buyback rule applies."}));
    left->addWidget(_stepper({"t_max_days", {"ev.max_holding", "Max Holding Time (days)"},
                              {"ev.max_holding_tooltip", "Maximum holding period in days."}, 1, 0}));
    left->addWidget(_stepper({"fees", {"ev.fee_per_contract", "Fee per contract"},
                              {"ev.fee_tooltip", "Order fees per contract, deducted from P&L."}, 1, 2}));
    left->addStretch(1);

    QVBoxLayout* middle = column(row);
    stop_type_combo_ = _combo({{"ev.stop_type_multiple", "Option price multiple (× premium)"},
                               {"ev.stop_type_absolute", "Option price absolute ($)"}},
                              0);
    stop_type_combo_->setObjectName("evStopTypeCombo");
    middle->addWidget(_captioned(stop_type_combo_, {"ev.stop_type", "Stop type"},
                                 {"ev.stop_type_tooltip", "Threshold as multiple of premium or absolute price."}));
    middle->addWidget(_stepper({"stop_multiple", {"ev.stop_multiple", "Stop multiple (× premium)"},
                                {"ev.stop_multiple_tooltip", "Stop-loss triggers when option price ≥ this multiple of premium."},
                                0.1, 2}));
    middle->addWidget(_stepper({"stop_absolute", {"ev.stop_absolute", "Stop absolute ($)"},
                                {"ev.stop_absolute_tooltip", "Stop-loss triggers when option price reaches this value."},
                                1, 2}));
    stop_check_ = _check_box({"ev.stop_enabled", "Stop-loss active"},
                             {"ev.stop_enabled_tooltip",
                              "When active, the short option is closed once the option price reaches the threshold."});
    stop_check_->setObjectName("evStopCheck");
    middle->addWidget(stop_check_);
    middle->addStretch(1);

    QVBoxLayout* right = column(row);
    right->addWidget(_stepper({"tp_multiple", {"ev.buyback_threshold", "Buyback threshold (%)"},
                               {"ev.buyback_threshold_tooltip", "Buy back when option price falls to X% of premium."},
                               5, 0}));
    right->addWidget(_stepper({"tp_window_pct", {"ev.buyback_window", "Buyback window (% of time to expiry)"},
                               {"ev.buyback_window_tooltip",
                                "Buyback threshold applies only in the first X% of time to expiry."},
                               1, 0}));
    buyback_check_ = _check_box({"ev.buyback_enabled", "Buyback rules active"},
                                {"ev.buyback_enabled_tooltip",
                                 "Buy back when option reaches take-profit threshold in a configurable time window."});
    buyback_check_->setObjectName("evBuybackCheck");
    right->addWidget(buyback_check_);
    right->addStretch(1);
}

void ExpectationValuePage::_build_expert_settings_box() {
    expert_box_ = _tile({"ev.expert_settings", "Expert settings"});
    expert_box_->setObjectName("evExpertGroup");
    QHBoxLayout* row = column_row(expert_box_);

    QVBoxLayout* first = column(row);
    first->addWidget(_stepper({"n_paths", {"ev.n_paths", "Number of paths"},
                               {"ev.n_paths_tooltip", "Number of Monte Carlo simulation paths."}, 1000, 0}));
    tail_preset_combo_ = _combo({{"ev.tail_conservative", "Conservative (fatter tails)"},
                                 {"ev.tail_neutral", "Neutral"},
                                 {"ev.tail_optimistic", "Optimistic (thinner tails)"}},
                                TAIL_PRESET_NEUTRAL);
    tail_preset_combo_->setObjectName("evTailPresetCombo");
    first->addWidget(_captioned(tail_preset_combo_, {"ev.tail_preset", "Tail-risk preset"},
                                {"ev.tail_preset_tooltip", "Strength of distribution tails (Student-t)."}));
    first->addWidget(_stepper({"nu", {"ev.nu_direct", "Student-t ν (nu) direct"},
                               {"ev.nu_tooltip", "Degrees of freedom of Student-t for returns."}, 1, 0}));
    first->addStretch(1);

    QVBoxLayout* second = column(row);
    second->addWidget(_stepper({"slippage_normal", {"ev.slippage_normal", "Slippage normal (%)"},
                                {"ev.slippage_normal_tooltip",
                                 "Additional markup on exit price for normal exit, in percent."},
                                0.5, 1}));
    second->addWidget(_stepper({"slippage_stress", {"ev.slippage_stress", "Slippage stress (%)"},
                                {"ev.slippage_stress_tooltip", "Additional markup for stop-loss exit, in percent."},
                                0.5, 1}));
    second->addWidget(_stepper({"drift_pct", {"ev.drift", "Drift (%)"},
                                {"ev.drift_tooltip", "Expected drift of underlying p.a. in percent."}, 0.5, 2}));
    second->addStretch(1);
}

// ---- option source and details

void ExpectationValuePage::_refresh_options_from_source() {
    // The chosen option stays chosen while the new list still holds its contract.
    const Option* chosen = _selected_option();
    const std::optional<Option> previous = chosen ? std::optional<Option>(*chosen) : std::nullopt;
    options_.clear();
    if (state_ && state_->test_mode()) {
        auto all = get_pareto_test_options();
        all.resize(std::min<std::size_t>(all.size(), TEST_MODE_OPTIONS));
        options_ = std::move(all);
    } else if (state_ && state_->all_portfolio()) {
        for (const PositionPtr& p : state_->all_portfolio()->positions)
            if (p && p->option) options_.push_back(p->option);
    }
    {
        const QSignalBlocker block(option_combo_);
        option_combo_->clear();
        for (const OptionPtr& o : options_) option_combo_->addItem(ui::option_display_name(*o));
        if (options_.empty()) {
            option_combo_->setCurrentIndex(-1);
            option_combo_->setPlaceholderText(
                i18n::tr("ev.no_options_placeholder", "No options – enable test mode or load from IB"));
        } else {
            int index = 0;
            for (std::size_t i = 0; previous && i < options_.size(); ++i)
                if (same_contract(*options_[i], *previous)) {
                    index = static_cast<int>(i);
                    break;
                }
            option_combo_->setCurrentIndex(index);
            option_combo_->setPlaceholderText(QString());
        }
    }
    _on_option_changed();
}

void ExpectationValuePage::_on_option_changed() {
    _update_details();
    // Figures on the page always belong to the option shown: those of another one go.
    const Option* shown = _selected_option();
    if (!result_option_ || (shown && *shown == *result_option_)) return;
    result_option_.reset();
    if (worker_) {
        _drop_worker();
        _set_idle();
    }
    shown_summary_.reset();
    _show_result_groups(false);
}

const Option* ExpectationValuePage::_selected_option() const {
    const int i = option_combo_->currentIndex();
    if (i < 0 || i >= static_cast<int>(options_.size())) return nullptr;
    return options_[static_cast<std::size_t>(i)].get();
}

void ExpectationValuePage::_update_details() {
    const ui::OptionDetailTexts t = ui::option_detail_texts(_selected_option());
    const QString* texts[] = {&t.strike, &t.delta, &t.theta, &t.gamma, &t.vega, &t.iv,
                              &t.spread, &t.open_interest, &t.spot, &t.moneyness, &t.pct_under};
    for (std::size_t i = 0; i < detail_values_.size() && i < std::size(texts); ++i)
        detail_values_[i]->setText(*texts[i]);
}

// ---- enabling rules

void ExpectationValuePage::_on_exit_mode_changed() {
    for (const NumberInput& n : numbers_)
        if (n.key == "t_max_days") n.whole->setEnabled(exit_mode_combo_->currentIndex() == EXIT_MODE_MAX_TIME);
}

void ExpectationValuePage::_on_stop_toggled() {
    stop_type_combo_->setEnabled(stop_check_->isChecked());
    const bool absolute = stop_type_combo_->currentIndex() == STOP_TYPE_ABSOLUTE;
    for (const NumberInput& n : numbers_) {
        if (n.key == "stop_multiple") n.decimal->setEnabled(stop_check_->isChecked() && !absolute);
        if (n.key == "stop_absolute") n.decimal->setEnabled(stop_check_->isChecked() && absolute);
    }
}

void ExpectationValuePage::_on_stop_type_changed() {
    if (!stop_check_->isChecked()) return;
    _on_stop_toggled();
}

void ExpectationValuePage::_on_buyback_toggled() {
    for (const NumberInput& n : numbers_)
        if (n.key == "tp_multiple" || n.key == "tp_window_pct") n.whole->setEnabled(buyback_check_->isChecked());
}

int ExpectationValuePage::_tail_preset_to_nu(int index) {
    return TAIL_PRESET_NU[static_cast<std::size_t>(std::clamp(index, 0, int(TAIL_PRESET_NU.size()) - 1))];
}

void ExpectationValuePage::_on_tail_preset_changed(int index) {
    for (const NumberInput& n : numbers_)
        if (n.key == "nu") n.whole->setValue(_tail_preset_to_nu(index));
}

// ---- parameter map

ev::EvParams ExpectationValuePage::_get_params() const {
    ev::EvParams p;
    p.exit_mode_max_time = exit_mode_combo_->currentIndex() == EXIT_MODE_MAX_TIME;
    p.stop_enabled = stop_check_->isChecked();
    p.stop_type_absolute = stop_type_combo_->currentIndex() == STOP_TYPE_ABSOLUTE;
    p.buyback_enabled = buyback_check_->isChecked();
    for (const NumberInput& n : numbers_) ev::set_ev_param(p, n.key, n.value());
    return p;
}

// ---- box heights, language

void ExpectationValuePage::_sync_settings_box_heights() {
    const int h = selection_box_->height();
    if (h <= 0) return;
    for (QGroupBox* box : {settings_box_, expert_box_}) {
        // Only a box beside the selection keeps to its height, and never below what its own
        // inputs need: a height taken before the page had settled cut the steppers in half.
        const bool beside_selection = settings_rows_[0]->indexOf(box) >= 0;
        box->setMaximumHeight(beside_selection ? std::max(h, box->minimumSizeHint().height()) : QWIDGETSIZE_MAX);
    }
}

void ExpectationValuePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _arrange_for_width();
    _sync_settings_box_heights();
}

void ExpectationValuePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &ExpectationValuePage::_sync_settings_box_heights);
}

void ExpectationValuePage::retranslate_ui() {
    for (const Caption& c : captions_) {
        if (QLabel* title = ui::caption_title_label(c.column)) title->setText(c.title.tr());
        if (QLabel* icon = ui::caption_tooltip_icon(c.column)) icon->setToolTip(c.tooltip.tr());
    }
    for (const auto& [box, title] : box_titles_) box->setTitle(title.tr());
    for (const auto& [label, text] : label_texts_) label->setText(text.tr());
    for (const CheckText& c : check_texts_) {
        c.box->setText(c.text.tr());
        c.box->setToolTip(c.tooltip.tr());
    }
    run_button_->setText(i18n::tr("ev.calculate_btn", "Calculate Expected Value"));
    _retranslate_results();
    for (const ComboItems& c : combo_items_) {
        const QSignalBlocker block(c.combo);
        const int index = std::clamp(c.combo->currentIndex(), 0, int(c.items.size()) - 1);
        c.combo->clear();
        for (const Text& item : c.items) c.combo->addItem(item.tr());
        c.combo->setCurrentIndex(index);
    }
    _refresh_options_from_source();
}

}  // namespace velmora
