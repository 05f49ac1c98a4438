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

// Pixel distances of the page. PAGE_MARGIN and SETTINGS_ROW_SPACING also steer the arrangement:
// _available_width() takes the margin off both sides (2 × 16 = 32) and the one-row test counts the
// row spacing twice, so larger values make the boxes wrap at a wider page.
constexpr int PAGE_MARGIN = 16;
constexpr int PAGE_SPACING = 12;
constexpr int SETTINGS_ROW_SPACING = 16;
constexpr int SELECTION_SPACING = 6;
constexpr int COLUMN_GAP = 24;
constexpr int COLUMN_SPACING = 12;
constexpr int OPTION_COMBO_MIN_WIDTH = 220;
constexpr int STEPPER_MIN_WIDTH = 120;
// Upper bound of the test-mode list; a shorter source list is taken whole.
constexpr int TEST_MODE_OPTIONS = 50;
// Index into the preset combo's items and into TAIL_PRESET_NU alike: 1 is "Neutral" in the one and
// 7 in the other. Reordering either means changing all three together.
constexpr int TAIL_PRESET_NEUTRAL = 1;
// The ν for each preset in the combo's order, conservative to optimistic. Whole numbers, since the
// "nu" input is an integer stepper.
constexpr std::array<int, 3> TAIL_PRESET_NU = {5, 7, 12};

const char* const WHITE_BACKGROUND = "background-color: #ffffff;";
const char* const DETAILS_CONTAINER_STYLE =
    "QWidget#evOptionUnderlyingContainer { background-color: #ffffff; border: none; border-radius: 0px; "
    "padding: 2px; }";
const char* const DETAILS_PANEL_STYLE = "background-color: #ffffff; border: none; border-radius: 8px; padding: 6px 8px;";

// Linear lookup by key, handing out a reference to the table's own entry. A key without an entry
// is a programming error, and as _stepper() asks while the page is being built, it shows as soon
// as the page is constructed.
const ev::EvParamInfo& param_info(std::string_view key) {
    for (const auto& info : ev::EV_PARAMS)
        if (info.key == key) return info;
    throw std::logic_error("unknown expected-value parameter");
}

// Appends an empty column to the row, which takes ownership of it. Callers end each column with a
// stretch so that its inputs stay at the top when a neighbour is taller.
QVBoxLayout* column(QHBoxLayout* row) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(COLUMN_SPACING);
    row->addLayout(layout);
    return layout;
}

// Installs the box's layout and returns the row inside it that column() fills.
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
    // A view, not a copy: the text behind it must outlive the page, as string literals do, because
    // _stepper() stores the same view in numbers_.
    std::string_view key;
    Text caption;
    Text tooltip;
    double step;
    int decimals;  // 0 for a whole-number input
};

// Spec for a parameter whose caption and tooltip come from the shared exit-rule texts; only step
// and decimals are chosen here. The key serves both lookups, so it must be known to the captions
// and to EV_PARAMS.
ExpectationValuePage::StepperSpec ExpectationValuePage::_exit_rule_stepper(std::string_view key, double step,
                                                                         int decimals) {
    const ui::CaptionTexts& texts = ui::exit_rule_caption(key);
    return {key, texts.title, texts.tooltip, step, decimals};
}

// _stepper() sets exactly one of the two pointers, so a null whole means that decimal is there.
double ExpectationValuePage::NumberInput::value() const {
    return whole ? static_cast<double>(whole->value()) : decimal->value();
}

// Builds in a fixed order: the empty rows, the three setting boxes, their placement, the signal
// connections, the first filling of the option list, then the run button and the result area. Each
// step uses widgets made by an earlier one. The first filling already runs _on_option_changed(),
// which returns before touching the result boxes because no result belongs to an option yet.
ExpectationValuePage::ExpectationValuePage(WindowState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("expectationValuePage");
    setProperty("workPage", "true");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN);
    layout->setSpacing(PAGE_SPACING);

    auto* top = new QWidget(this);
    // Maximum keeps the settings at their natural height; spare height goes to the stretch at the
    // page's end.
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* top_layout = new QVBoxLayout(top);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->setSpacing(PAGE_SPACING);
    // By reference, because the loop creates the rows that the members point to. Rows that stay
    // empty in a given arrangement remain in place, ready for a narrower one.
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
    // A provisional arrangement, as the page has no real width yet; _arrange_for_width() corrects
    // it on the first resize or layout request that finds another number of rows fitting.
    _place_settings_boxes(1);
    // The selection's height settles late (details, fonts, the arrangement): follow it.
    selection_box_->installEventFilter(this);

    // Connected only after the inputs have their start values, so building them triggers no
    // handler. In particular the preset's start index does not write to "nu", which therefore
    // opens with the parameter default rather than with the preset's figure.
    connect(option_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_on_option_changed);
    connect(exit_mode_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_update_enabled);
    connect(stop_type_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_update_enabled);
    connect(tail_preset_combo_, &QComboBox::currentIndexChanged, this, &ExpectationValuePage::_on_tail_preset_changed);
    connect(stop_check_, &QCheckBox::toggled, this, &ExpectationValuePage::_update_enabled);
    connect(buyback_check_, &QCheckBox::toggled, this, &ExpectationValuePage::_update_enabled);
    // Without a window state the list stays empty until show_option() supplies an option.
    if (state_) {
        connect(state_, &WindowState::working_set_changed, this, &ExpectationValuePage::_refresh_options_from_source);
        connect(state_, &WindowState::test_mode_changed, this, &ExpectationValuePage::_refresh_options_from_source);
    }

    // No signal has fired so far, so the list, the details and the enabled states are brought up
    // to date by hand.
    _refresh_options_from_source();
    _update_enabled();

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

// Makes a titled box owned by the page and records it with its text, so that retranslate_ui() can
// set the title again. A box made without this would keep its first language.
QGroupBox* ExpectationValuePage::_tile(const Text& title) {
    auto* box = new QGroupBox(title.tr(), this);
    box->setProperty("mainTile", "true");
    box_titles_.emplace_back(box, title);
    return box;
}

QWidget* ExpectationValuePage::_captioned(QWidget* input, const Text& title, const Text& tooltip) {
    // Captions wrap by themselves where the column is narrower than their text.
    return inputs_.captioned(input, title, tooltip);
}

// Turns a spec into a captioned input: range from the parameter definition, start value from the
// default parameters. The input is registered in numbers_, through which the run parameters, the
// enabling rules and the tail preset reach it by key.
QWidget* ExpectationValuePage::_stepper(const StepperSpec& spec) {
    const ev::EvParamInfo& info = param_info(spec.key);
    // A parameter that yields no default value starts at its minimum.
    const double start = ev::ev_param_value(ev::default_ev_params(), spec.key).value_or(info.min);
    NumberInput input{spec.key};
    QWidget* widget = nullptr;
    // The decimals pick the widget: "t_max_days" with 0 gets an integer stepper, "stop_multiple"
    // with 2 a decimal one. Only the matching pointer of the NumberInput is filled.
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
    // A string_view need not end in a null character, so the length is passed along.
    widget->setProperty("evParam", QString::fromUtf8(spec.key.data(), qsizetype(spec.key.size())));
    widget->setMinimumWidth(STEPPER_MIN_WIDTH);  // room for "-100.00" beside the two buttons
    // Without this entry the input would still be shown, but its value would never reach
    // _get_params().
    numbers_.push_back(input);
    return _captioned(widget, spec.caption, spec.tooltip);
}

ComboBoxWithArrow* ExpectationValuePage::_combo(std::vector<Text> items, int index) {
    return inputs_.combo(std::move(items), index);
}

QCheckBox* ExpectationValuePage::_check_box(const Text& text, const Text& tooltip) {
    QCheckBox* box = inputs_.check(text, tooltip);
    box->setStyleSheet(WHITE_BACKGROUND);
    // Checked from the start, so the stop and buyback rules are both on when the page opens.
    box->setChecked(true);
    return box;
}

// Builds one panel of caption and value rows and appends its value labels to the caller's vector.
// Both panels share detail_values_: the option's eight rows take indices 0 to 7, the underlying's
// three 8 to 10. _update_details() writes by these indices, so the order of the rows and of the
// calls matters.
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
        // Captions are recorded for a language change; value labels are not, since
        // _update_details() rewrites them.
        label_texts_.emplace_back(caption, row);
        auto* value = new QLabel(i18n::tr("metrics.dash", "—"), panel);
        // Numbered by the size before the label is added, so the numbering runs on across panels:
        // the first row of the second one is evDetail8.
        value->setObjectName(QStringLiteral("evDetail%1").arg(values.size()));
        values.push_back(value);
        form->addRow(caption, value);
    }
    layout->addLayout(form);
    return panel;
}

// Builds the option combo above the two detail panels. The height this box settles at limits the
// boxes that stand beside it, see _sync_settings_box_heights().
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

// Three columns: exit mode and fees, the stop rule, the buyback rule. _update_enabled() looks up
// five of these steppers by key, so renaming or dropping one here makes that lookup throw.
void ExpectationValuePage::_build_settings_box() {
    settings_box_ = _tile({"ev.settings", "Settings"});
    settings_box_->setObjectName("evSettingsGroup");
    QHBoxLayout* row = column_row(settings_box_);

    QVBoxLayout* left = column(row);
    exit_mode_combo_ = _combo(ui::exit_mode_items(), 0);
    exit_mode_combo_->setObjectName("evExitModeCombo");
    left->addWidget(_captioned(exit_mode_combo_, ui::exit_rule_caption("exit_mode").title,
                               ui::exit_rule_caption("exit_mode").tooltip));
    left->addWidget(_stepper(_exit_rule_stepper("t_max_days", 1, 0)));
    left->addWidget(_stepper({"fees", {"ev.fee_per_contract", "Fee per contract"},
                              {"ev.fee_tooltip", "Order fees per contract, deducted from P&L."}, 1, 2}));
    left->addStretch(1);

    QVBoxLayout* middle = column(row);
    stop_type_combo_ = _combo(ui::stop_type_items(), 0);
    stop_type_combo_->setObjectName("evStopTypeCombo");
    middle->addWidget(_captioned(stop_type_combo_, ui::exit_rule_caption("stop_type").title,
                                 ui::exit_rule_caption("stop_type").tooltip));
    middle->addWidget(_stepper(_exit_rule_stepper("stop_multiple", 0.1, 2)));
    middle->addWidget(_stepper(_exit_rule_stepper("stop_absolute", 1, 2)));
    stop_check_ = _check_box(ui::stop_switch_texts().title, ui::stop_switch_texts().tooltip);
    stop_check_->setObjectName("evStopCheck");
    middle->addWidget(stop_check_);
    middle->addStretch(1);

    QVBoxLayout* right = column(row);
    right->addWidget(_stepper(_exit_rule_stepper("tp_multiple", 5, 0)));
    right->addWidget(_stepper(_exit_rule_stepper("tp_window_pct", 1, 0)));
    buyback_check_ = _check_box(ui::buyback_switch_texts().title, ui::buyback_switch_texts().tooltip);
    buyback_check_->setObjectName("evBuybackCheck");
    right->addWidget(buyback_check_);
    right->addStretch(1);
}

void ExpectationValuePage::_build_expert_settings_box() {
    expert_box_ = _tile({"ev.expert_settings", "Expert settings"});
    expert_box_->setObjectName("evExpertGroup");
    QHBoxLayout* row = column_row(expert_box_);

    QVBoxLayout* first = column(row);
    first->addWidget(_stepper(_exit_rule_stepper("n_paths", 1000, 0)));
    // The item order must match TAIL_PRESET_NU: conservative 5, neutral 7, optimistic 12.
    tail_preset_combo_ = _combo({{"ev.tail_conservative", "Conservative (fatter tails)"},
                                 {"ev.tail_neutral", "Neutral"},
                                 {"ev.tail_optimistic", "Optimistic (thinner tails)"}},
                                TAIL_PRESET_NEUTRAL);
    tail_preset_combo_->setObjectName("evTailPresetCombo");
    first->addWidget(_captioned(tail_preset_combo_, {"ev.tail_preset", "Tail-risk preset"},
                                {"ev.tail_preset_tooltip", "Strength of distribution tails (Student-t)."}));
    // Must stay a whole-number input (decimals 0), because _on_tail_preset_changed() writes
    // through its integer pointer. Only this value enters the parameters; the preset is merely a
    // way to fill it in.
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
    // Copied by value and before the list is cleared: the selection is read from options_ by
    // index, and clearing may release the object that chosen points to.
    const std::optional<Option> previous = chosen ? std::optional<Option>(*chosen) : std::nullopt;
    options_.clear();
    if (state_ && state_->test_mode()) {
        auto all = get_pareto_test_options();
        // The minimum makes this a cut only: 80 options become 50, 30 stay 30.
        all.resize(std::min<std::size_t>(all.size(), TEST_MODE_OPTIONS));
        options_ = std::move(all);
    } else if (state_ && state_->all_portfolio()) {
        // Null positions and positions without an option are skipped, as the loops below
        // dereference every entry.
        for (const PositionPtr& p : state_->all_portfolio()->positions)
            if (p && p->option) options_.push_back(p->option);
    }
    // The option handed to show_option() stays at index 0 through every refresh. The tooltip below
    // and show_option() rely on that place. If the source holds the same contract too, the search
    // below meets this entry first.
    if (shown_option_) options_.insert(options_.begin(), shown_option_);
    {
        // Clearing and refilling would otherwise emit index changes, and the passing state without
        // a selection would make _on_option_changed() discard a result that still belongs to the
        // chosen option.
        const QSignalBlocker block(option_combo_);
        option_combo_->clear();
        for (const OptionPtr& o : options_) option_combo_->addItem(ui::option_display_name(*o));
        if (shown_option_)
            option_combo_->setItemData(0, i18n::tr("ev.held_option_tip", "Your position: the premium is the one it was "
                                                                         "sold at."),
                                       Qt::ToolTipRole);
        if (options_.empty()) {
            option_combo_->setCurrentIndex(-1);
            option_combo_->setPlaceholderText(
                i18n::tr("ev.no_options_placeholder", "No options – enable test mode or load from IB"));
        } else {
            // Falls back to the first entry when the former contract is gone. With B chosen from
            // A, B, C, a new list C, B selects index 1, and a new list A, C selects index 0.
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
    // The signals were blocked, so the handler is called once here. It is needed even if the index
    // is unchanged, as another option may now stand behind it.
    _on_option_changed();
}

// Puts the option at the head of the list and selects it; null leaves the page as it was.
void ExpectationValuePage::show_option(const OptionPtr& option) {
    if (!option) return;
    shown_option_ = option;
    _refresh_options_from_source();
    // The refresh may have kept the former choice further down the list, so the new option is
    // selected explicitly.
    option_combo_->setCurrentIndex(0);
}

void ExpectationValuePage::_on_option_changed() {
    _update_details();
    // Figures on the page always belong to the option shown: those of another one go.
    const Option* shown = _selected_option();
    // Compared by value, not by pointer, so a rebuilt list with an equal option keeps the figures.
    // With no option selected, or one that differs in any compared field, they are dropped.
    if (!result_option_ || (shown && *shown == *result_option_)) return;
    result_option_.reset();
    // A worker still held belongs to the former option; it is let go and the page returns to idle,
    // so that its result cannot appear under the new one.
    if (worker_) {
        _drop_worker();
        _set_idle();
    }
    shown_summary_.reset();
    _show_result_groups(false);
}

// Maps the combo's index to options_, which are filled in the same order. The pointer is borrowed
// and holds only until options_ changes; it is null when nothing is selected.
const Option* ExpectationValuePage::_selected_option() const {
    const int i = option_combo_->currentIndex();
    if (i < 0 || i >= static_cast<int>(options_.size())) return nullptr;
    return options_[static_cast<std::size_t>(i)].get();
}

void ExpectationValuePage::_update_details() {
    const ui::OptionDetailTexts t = ui::option_detail_texts(_selected_option());
    // In the order in which _build_selection_box() created the rows; a new row needs its place in
    // both.
    const QString* texts[] = {&t.strike, &t.delta, &t.theta, &t.gamma, &t.vega, &t.iv,
                              &t.spread, &t.open_interest, &t.spot, &t.moneyness, &t.pct_under};
    for (std::size_t i = 0; i < detail_values_.size() && i < std::size(texts); ++i)
        detail_values_[i]->setText(*texts[i]);
}

// ---- enabling rules

QWidget* ExpectationValuePage::_number_input(std::string_view key) const {
    // The two stepper types are unrelated pointers to the compiler, so one is cast to give the
    // conditional a common type.
    for (const NumberInput& n : numbers_)
        if (n.key == key) return n.whole ? static_cast<QWidget*>(n.whole) : n.decimal;
    throw std::logic_error("unknown expected-value input");
}

// Passes the inputs to the shared enabling rules by position, so their order must match the
// receiving type. Runs at start and after each change of exit mode, stop type or either switch.
void ExpectationValuePage::_update_enabled() {
    ui::apply_exit_rule_enabling({exit_mode_combo_, _number_input("t_max_days"), stop_check_, stop_type_combo_,
                                  _number_input("stop_multiple"), _number_input("stop_absolute"), buyback_check_,
                                  _number_input("tp_multiple"), _number_input("tp_window_pct")});
}

int ExpectationValuePage::_tail_preset_to_nu(int index) {
    // Clamped, so an index outside the list still gives a valid entry: -1 gives 5, 1 gives 7, 9
    // gives 12.
    return TAIL_PRESET_NU[static_cast<std::size_t>(std::clamp(index, 0, int(TAIL_PRESET_NU.size()) - 1))];
}

void ExpectationValuePage::_on_tail_preset_changed(int index) {
    for (const NumberInput& n : numbers_)
        if (n.key == "nu") n.whole->setValue(_tail_preset_to_nu(index));
}

// ---- parameter map

ev::EvParams ExpectationValuePage::_get_params() const {
    ev::EvParams p;
    p.exit_mode_max_time = exit_mode_combo_->currentIndex() == ui::EXIT_MODE_MAX_TIME;
    p.stop_enabled = stop_check_->isChecked();
    p.stop_type_absolute = stop_type_combo_->currentIndex() == ui::STOP_TYPE_ABSOLUTE;
    p.buyback_enabled = buyback_check_->isChecked();
    // Reads every numeric input, disabled ones included; whether a value counts is left to the
    // mode and switches set above.
    for (const NumberInput& n : numbers_) ev::set_ev_param(p, n.key, n.value());
    return p;
}

// ---- box heights, language

void ExpectationValuePage::_sync_settings_box_heights() {
    const int h = selection_box_->height();
    // No height yet means that the box has not been laid out, and a limit taken from it would be
    // meaningless.
    if (h <= 0) return;
    for (QGroupBox* box : {settings_box_, expert_box_}) {
        // Only a box beside the selection keeps to its height, and never below what its own
        // inputs need: a height taken before the page had settled cut the steppers in half.
        const bool beside_selection = settings_rows_[0]->indexOf(box) >= 0;
        // With a selection height of 300, a box needing 340 is limited to 340 and one needing 250
        // to 300. In two rows this holds for the expert box only. A box that has left the first
        // row gets its limit lifted, or the old one would stay in force.
        box->setMaximumHeight(beside_selection ? std::max(h, box->minimumSizeHint().height()) : QWIDGETSIZE_MAX);
    }
}

void ExpectationValuePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Arranged first, because the height limits depend on which boxes share the selection's row.
    // The second call is still needed: _arrange_for_width() only syncs the heights when the number
    // of rows changes.
    _arrange_for_width();
    _sync_settings_box_heights();
}

void ExpectationValuePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Deferred to the event loop, so that heights are read after the showing itself is done. With
    // the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &ExpectationValuePage::_sync_settings_box_heights);
}

void ExpectationValuePage::retranslate_ui() {
    inputs_.retranslate();
    for (const auto& [box, title] : box_titles_) box->setTitle(title.tr());
    for (const auto& [label, text] : label_texts_) label->setText(text.tr());
    run_button_->setText(i18n::tr("ev.calculate_btn", "Calculate Expected Value"));
    _retranslate_results();
    // Rebuilds the combo with its translated tooltip and placeholder, and through
    // _on_option_changed() the detail values, which are not among the recorded labels. The chosen
    // contract is kept.
    _refresh_options_from_source();
}

}  // namespace velmora
