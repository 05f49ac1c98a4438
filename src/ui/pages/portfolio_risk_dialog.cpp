// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/portfolio_risk_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/support/i18n.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Builds the dialog that simulates the risk of one portfolio, and translates between its inputs
// and the parameters of the simulation. set_portfolio is the way in: it drops a running worker,
// takes over positions, name and parameters, fills the inputs and starts a run. The parameters
// passed in are kept as a base, and risk_settings overwrites in a copy only those that have an
// input, so the others reach the simulation unchanged. Titles and captions are kept with their
// translatable texts, which lets retranslate_ui set them again while the dialog is open.
constexpr int DIALOG_MARGIN = 16;
constexpr int DIALOG_SPACING = 12;
constexpr int GRID_SPACING = 12;
constexpr int STEPPER_MIN_WIDTH = 120;
constexpr int SCREEN_MARGIN = 40;
constexpr int BUSY_BAR_WIDTH = 120;
constexpr double RHO_STEP = 0.05;
constexpr int RHO_DECIMALS = 2;

// Searches the parameter table for the key and returns a reference into it. A key that is not
// listed is a programming error, so it throws instead of making up a range for an input.
const ev::EvParamInfo& param_info(std::string_view key) {
    for (const auto& info : ev::EV_PARAMS)
        if (info.key == key) return info;
    throw std::logic_error("unknown expected-value parameter");
}

// A key the map leaves out counts with the page's default.
double param_or_default(const ev::EvParams& params, std::string_view key) {
    // The default is looked up in either case, since value_or gets its argument evaluated first,
    // and it is dereferenced unchecked. The key must therefore be one for which the default
    // parameters have a value.
    return ev::ev_param_value(params, key).value_or(*ev::ev_param_value(ev::default_ev_params(), key));
}

}  // namespace

// In a group box title a single & is not drawn but marks the next letter as a shortcut. "P&L" is
// therefore handed over as "P&&L" and reads "P&L" on the screen.
QString PortfolioRiskDialog::title_text(const Text& title) {
    return title.tr().replace('&', QStringLiteral("&&"));  // "P&L" is no shortcut
}

// The settings and results are built before the parameters are applied, because _apply_params
// writes into the inputs made there. No run starts here; that is left to set_portfolio.
PortfolioRiskDialog::PortfolioRiskDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("portfolioRiskDialog");
    setProperty("workPage", "true");
    setWindowTitle(i18n::tr("risk.title", "Portfolio risk"));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DIALOG_MARGIN, DIALOG_MARGIN, DIALOG_MARGIN, DIALOG_MARGIN);
    layout->setSpacing(DIALOG_SPACING);
    auto* header = new QHBoxLayout;
    header_label_ = new QLabel(this);
    header_label_->setObjectName("riskHeader");
    // Labels are frames, which the sheet paints white; the header lies on the dialog's grey.
    header_label_->setProperty("transparentContainer", "true");
    QFont bold = header_label_->font();
    bold.setBold(true);
    header_label_->setFont(bold);
    header->addWidget(header_label_);
    progress = new QProgressBar(this);
    progress->setObjectName("riskProgress");
    progress->setRange(0, 0);  // busy: the run reports no steps
    progress->setFixedWidth(BUSY_BAR_WIDTH);
    progress->setVisible(false);
    header->addWidget(progress);
    status_label = new QLabel(this);
    status_label->setObjectName("riskStatus");
    status_label->setProperty("transparentContainer", "true");
    status_label->setWordWrap(true);
    status_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch gives the status all the width that the header and the bar leave over, so a long
    // message wraps as late as possible.
    header->addWidget(status_label, 1);
    layout->addLayout(header);
    layout->addWidget(_build_settings());
    layout->addWidget(_build_results(), 1);

    // The default size is cut in width and height separately to what the screen has free, less the
    // margin. On a free area of 1280 by 720 the dialog is at most 1240 by 680. Without a screen
    // the default stays.
    QSize size = DEFAULT_SIZE;
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(SCREEN_MARGIN, SCREEN_MARGIN));
    resize(size);
    // The member is assigned to itself in there; the call is made to fill the inputs and the note,
    // so that they hold usable values before a portfolio is set.
    _apply_params(base_params_);
    _update_header();
}

// Keeps the box together with its Text rather than the translated string, which is what lets
// retranslate_ui give it a title in another language.
QGroupBox* PortfolioRiskDialog::_tile(const Text& title) {
    auto* box = new QGroupBox(title_text(title), this);
    box->setProperty("mainTile", "true");
    titles_.emplace_back(box, title);
    return box;
}

// captioned() has to run first: it adds the new caption at the end of the list, from where back()
// takes it to be measured.
QWidget* PortfolioRiskDialog::_captioned(QWidget* input, const Text& title, const Text& tooltip) {
    input->setAccessibleName(title.tr());
    QWidget* column = inputs_.captioned(input, title, tooltip);
    _fit_caption(inputs_.captions().back());
    return column;
}

void PortfolioRiskDialog::showEvent(QShowEvent* event) {
    // The window may have given the tiles their fonts since the captions were measured.
    for (const Caption& c : inputs_.captions()) _fit_caption(c);
    QDialog::showEvent(event);
}

void PortfolioRiskDialog::_fit_caption(const Caption& c) {
    // The rows have room for every caption on one line: a wrapped one would make its row taller,
    // and the dialog's height is what is short.
    const QLabel* title = ui::caption_title_label(c.column);
    if (!title) return;
    const int one_line = title->sizeHint().width() + ui::CAPTION_SPACING + ui::TOOLTIP_ICON_SIZE;
    // The input's own least width counts too: a column narrower than a stepper's cut off its "+"
    // where the caption is short ("Korrelation ρ").
    const int input = std::max(c.input->minimumSizeHint().width(), c.input->minimumWidth());
    // The wider of the two wins: a caption of 90 pixels with its icon over a stepper of 120 gives
    // a column of 120, a caption of 150 gives 150.
    c.column->setMinimumWidth(std::max(one_line, input));
}

// The range comes from the parameter table, so a misspelt key throws while the dialog is being
// built. Only the step is chosen by the caller.
IntStepperInput* PortfolioRiskDialog::_whole(std::string_view key, double step) {
    const ev::EvParamInfo& info = param_info(key);
    auto* s = new IntStepperInput;
    s->setRange(info.min, info.max);
    s->setSingleStep(step);
    s->setMinimumWidth(STEPPER_MIN_WIDTH);
    return s;
}

DoubleStepperInput* PortfolioRiskDialog::_decimal(double min, double max, double step, int decimals) {
    auto* s = new DoubleStepperInput;
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setDecimals(decimals);
    s->setMinimumWidth(STEPPER_MIN_WIDTH);
    return s;
}

// Creates the inputs first, then places them in rows with their captions, and connects the signals
// last.
QWidget* PortfolioRiskDialog::_build_settings() {
    QGroupBox* box = _tile({"risk.settings", "Simulation"});
    box->setObjectName("riskSettingsGroup");
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(GRID_SPACING / 2);

    // The correlation is not one of the expected-value parameters, so its range and start value
    // come from the risk constants. _apply_params does not touch it either: a value set by the
    // user stays when another portfolio is set.
    rho_input = _decimal(0.0, ev::RISK_MAX_RHO, RHO_STEP, RHO_DECIMALS);
    rho_input->setObjectName("riskRho");
    rho_input->setValue(ev::RISK_DEFAULT_RHO);
    paths_input = _whole("n_paths", 1000);
    exit_mode_combo = inputs_.combo(ui::exit_mode_items());
    max_days_input = _whole("t_max_days", 1);
    stop_check = inputs_.check(ui::stop_switch_texts().title, ui::stop_switch_texts().tooltip);
    stop_type_combo = inputs_.combo(ui::stop_type_items());
    const ev::EvParamInfo& multiple = param_info("stop_multiple");
    stop_multiple_input = _decimal(multiple.min, multiple.max, 0.1, 2);
    const ev::EvParamInfo& absolute = param_info("stop_absolute");
    stop_absolute_input = _decimal(absolute.min, absolute.max, 1.0, 2);
    buyback_check = inputs_.check(ui::buyback_switch_texts().title, ui::buyback_switch_texts().tooltip);
    tp_multiple_input = _whole("tp_multiple", 5);
    tp_window_input = _whole("tp_window_pct", 1);

    // Two rows: the simulation, the exit mode, the rules' switches and the buttons; the rules'
    // levels. Below them what the run takes from the expected-value page unchanged.
    const auto caption = [](std::string_view key) -> const ui::CaptionTexts& { return ui::exit_rule_caption(key); };
    // The order of the entries is the order from left to right within a row. The row number is
    // used as an index into rows below, so it must be 0 or 1; four inputs go to the first row and
    // five to the second.
    const struct {
        QWidget* input;
        Text title, tooltip;
        int row;
    } cells[] = {
        {rho_input, {"risk.rho", "Correlation ρ"},
         {"risk.rho_tooltip",
          "Correlation of the daily returns of any two underlyings, from 0 to 0.95: how much the market falls "
          "together. Positions on one ticker always share its price path."},
         0},
        {paths_input, caption("n_paths").title, caption("n_paths").tooltip, 0},
        {exit_mode_combo, caption("exit_mode").title, caption("exit_mode").tooltip, 0},
        {max_days_input, caption("t_max_days").title, caption("t_max_days").tooltip, 0},
        {stop_type_combo, caption("stop_type").title, caption("stop_type").tooltip, 1},
        {stop_multiple_input, caption("stop_multiple").title, caption("stop_multiple").tooltip, 1},
        {stop_absolute_input, caption("stop_absolute").title, caption("stop_absolute").tooltip, 1},
        {tp_multiple_input, caption("tp_multiple").title, caption("tp_multiple").tooltip, 1},
        {tp_window_input, caption("tp_window_pct").title, caption("tp_window_pct").tooltip, 1},
    };
    QHBoxLayout* rows[2];
    // The element is taken by reference so that the new layout is stored in the array; a plain
    // copy would leave rows uninitialized for the loop that follows.
    for (QHBoxLayout*& row : rows) {
        row = new QHBoxLayout;
        row->setSpacing(GRID_SPACING);
        layout->addLayout(row);
    }
    for (const auto& c : cells) rows[c.row]->addWidget(_captioned(c.input, c.title, c.tooltip), 0, Qt::AlignBottom);

    auto* switches = new QVBoxLayout;
    switches->addWidget(stop_check);
    switches->addWidget(buyback_check);
    rows[0]->addLayout(switches);
    // Items appear in the order they are added, so a stretch between the switches and the buttons
    // pushes the buttons to the right edge.
    rows[0]->addStretch(1);
    run_button = new QPushButton(i18n::tr("risk.calculate", "Calculate risk"), box);
    run_button->setObjectName("riskRunButton");
    stop_button = new QPushButton(i18n::tr("risk.stop", "Stop"), box);
    stop_button->setObjectName("riskStopButton");
    // While the dialog is being built there is no run that could be stopped.
    stop_button->setEnabled(false);
    rows[0]->addWidget(run_button, 0, Qt::AlignBottom);
    rows[0]->addWidget(stop_button, 0, Qt::AlignBottom);
    rows[1]->addStretch(1);

    note_label_ = new QLabel(box);
    note_label_->setObjectName("riskMarketNote");
    note_label_->setStyleSheet("color: #495057;");
    note_label_->setWordWrap(true);
    layout->addWidget(note_label_);

    connect(run_button, &QPushButton::clicked, this, &PortfolioRiskDialog::start_run);
    connect(stop_button, &QPushButton::clicked, this, &PortfolioRiskDialog::stop_run);
    // These signals are connected only now because _update_enabled passes on nine inputs at once,
    // and all of them must exist before the first call.
    connect(exit_mode_combo, &QComboBox::currentIndexChanged, this, &PortfolioRiskDialog::_update_enabled);
    connect(stop_type_combo, &QComboBox::currentIndexChanged, this, &PortfolioRiskDialog::_update_enabled);
    connect(stop_check, &QCheckBox::toggled, this, &PortfolioRiskDialog::_update_enabled);
    connect(buyback_check, &QCheckBox::toggled, this, &PortfolioRiskDialog::_update_enabled);
    return box;
}

// Keeps the parameters as the base for risk_settings and the note, then copies those with an input
// into the dialog. A key without a value gets its default.
void PortfolioRiskDialog::_apply_params(const ev::EvParams& params) {
    base_params_ = params;
    auto value = [&](std::string_view key) { return param_or_default(params, key); };
    paths_input->setValue(value("n_paths"));
    // Switches are kept as numbers here: 0 chooses the first entry and any other value the one at
    // EXIT_MODE_MAX_TIME. risk_settings goes the other way by comparing the index with the same
    // constant, and the stop type below works alike.
    exit_mode_combo->setCurrentIndex(value("exit_mode_max_time") != 0.0 ? ui::EXIT_MODE_MAX_TIME : 0);
    max_days_input->setValue(value("t_max_days"));
    stop_check->setChecked(value("stop_enabled") != 0.0);
    stop_type_combo->setCurrentIndex(value("stop_type_absolute") != 0.0 ? ui::STOP_TYPE_ABSOLUTE : 0);
    stop_multiple_input->setValue(value("stop_multiple"));
    stop_absolute_input->setValue(value("stop_absolute"));
    buyback_check->setChecked(value("buyback_enabled") != 0.0);
    tp_multiple_input->setValue(value("tp_multiple"));
    tp_window_input->setValue(value("tp_window_pct"));
    // Qt sends the change signals only when a value really changes. If the new parameters equal
    // what the inputs already show, no signal comes, so the enabling is brought up to date here.
    _update_enabled();
    _update_note();
}

// Reads the base parameters and not the inputs, as the five values named here have none in this
// dialog.
void PortfolioRiskDialog::_update_note() {
    auto value = [&](std::string_view key) { return param_or_default(base_params_, key); };
    // All five texts go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign in an inserted value cannot be taken for another marker.
    note_label_->setText(i18n::tr("risk.market_note",
                                  "As set on the Expected Value page: fee %1 per contract, slippage %2 (normal) and %3 "
                                  "(stop), Student-t ν %4, drift %5 a year.")
                             .arg(ui::money_text(value("fees")), ui::percent_text(value("slippage_normal"), 1),
                                  ui::percent_text(value("slippage_stress"), 1), ui::fixed_text(value("nu"), 0),
                                  ui::percent_text(value("drift_pct"), 2)));
}

void PortfolioRiskDialog::_update_enabled() {
    ui::apply_exit_rule_enabling({exit_mode_combo, max_days_input, stop_check, stop_type_combo, stop_multiple_input,
                                  stop_absolute_input, buyback_check, tp_multiple_input, tp_window_input});
}

// The counterpart of _apply_params: it starts from a copy of the base, so parameters without an
// input survive, and overwrites the rest from the dialog. Disabled inputs are read too, and the
// switches that say whether a rule applies travel with them. A new input needs a line in both
// methods.
ev::RiskSettings PortfolioRiskDialog::risk_settings() const {
    ev::RiskSettings s;
    s.params = base_params_;
    ev::EvParams& p = s.params;
    p.n_paths = paths_input->value();
    p.exit_mode_max_time = exit_mode_combo->currentIndex() == ui::EXIT_MODE_MAX_TIME;
    p.t_max_days = max_days_input->value();
    p.stop_enabled = stop_check->isChecked();
    p.stop_type_absolute = stop_type_combo->currentIndex() == ui::STOP_TYPE_ABSOLUTE;
    p.stop_multiple = stop_multiple_input->value();
    p.stop_absolute = stop_absolute_input->value();
    p.buyback_enabled = buyback_check->isChecked();
    p.tp_multiple = tp_multiple_input->value();
    p.tp_window_pct = tp_window_input->value();
    s.rho = rho_input->value();
    return s;
}

// Counts from the stored positions on each call, with a set so that a ticker held twice counts
// once. Positions of 2 and 3 contracts on one ticker and 1 on another give 3 positions, 6
// contracts and 2 underlyings.
void PortfolioRiskDialog::_update_header() {
    std::set<std::string> tickers;
    int contracts = 0;
    for (const auto& p : positions_) {
        tickers.insert(p.option.ticker);
        contracts += p.contracts;
    }
    const QString name = name_.isEmpty() ? i18n::tr("risk.unnamed", "Portfolio") : name_;
    header_label_->setText(
        i18n::tr("risk.header", "%1 · positions: %2 · contracts: %3 · underlyings: %4 · capital tied up: %5")
            .arg(name)
            .arg(positions_.size())
            .arg(contracts)
            .arg(tickers.size())
            .arg(ui::money_text(ev::portfolio_capital(positions_), 0)));
    setWindowTitle(i18n::tr("risk.title", "Portfolio risk") + " – " + name);
}

// The old worker is dropped before the positions are replaced, so that it does not go on working
// for a portfolio the dialog no longer shows. The inputs are filled and the old figures cleared
// before start_run, which therefore begins with the new portfolio's values.
void PortfolioRiskDialog::set_portfolio(std::vector<ev::RiskPosition> positions, const QString& name,
                                        const ev::EvParams& params) {
    _drop_worker();
    positions_ = std::move(positions);
    name_ = name;
    _apply_params(params);
    _update_header();
    _clear_figures();
    start_run();
}

// Fixed texts are set again from the pairs stored when the widgets were made. Texts that contain
// values, such as the note and the header, are built anew by the methods that first wrote them.
void PortfolioRiskDialog::retranslate_ui() {
    for (const auto& [box, title] : titles_) box->setTitle(title_text(title));
    for (const auto& [label, text] : labels_) label->setText(text.tr());
    inputs_.retranslate();
    // Follows inputs_.retranslate(), because the column width is measured on the new caption,
    // which may be longer than the one before.
    for (const Caption& c : inputs_.captions()) {
        c.input->setAccessibleName(c.title.tr());
        _fit_caption(c);
    }
    run_button->setText(i18n::tr("risk.calculate", "Calculate risk"));
    stop_button->setText(i18n::tr("risk.stop", "Stop"));
    _update_note();
    _update_header();
    _set_chart_labels();
    _show_figures();
    _show_failure();
}

}  // namespace velmora
