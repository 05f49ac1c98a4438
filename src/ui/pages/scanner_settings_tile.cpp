// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/scanner_settings_tile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/model/setting_ranges.h"
#include "core/scanner/ticker_list.h"
#include "core/support/i18n.h"
#include "ui/pages/max_contracts_input.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/wrapping_grid.h"

namespace velmora {

namespace {

// Builds the scanner tile and carries its inputs to and from a scan's parameters and a session.
// The constructor makes the ticker field and the steppers, wraps each in a captioned column and
// records that column, so that a language switch can later rewrite captions and tooltips from the
// recorded texts. scan_parameters reads the widgets afresh on each call, and session_part builds
// on it, while restore_session writes the same fields back. The tile starts no scan itself: its
// button and its log link only emit signals, and the owner reports back through set_scanning and
// set_report_available.
constexpr int SCANNER_SPACING = 10;
constexpr int GRID_SPACING = 12;
constexpr int SCAN_BUTTON_MIN_WIDTH = 110;
// The minimum return is a fraction in ScanParameters and in the session but a percentage on its
// stepper; every crossing multiplies or divides by this.
constexpr double PERCENT = 100.0;
constexpr double IV_RANK_STEP = 5.0;
// The property that names a stepper's ScanParameters field.
constexpr const char* SCAN_PARAM_PROPERTY = "scanParam";

// Works for both kinds of pair: English text with German text, or lookup key with English default.
QString tr_pair(const std::pair<QString, QString>& p) { return i18n::tr(p.first, p.second); }

// The button reads "Scan IB" in either language, except under the one-language option, where the
// lookup key applies and the German default is "IB scannen".
QString scan_button_text() {
    return i18n::one_language() ? i18n::language_text("scanner.scan_button", "Scan IB", "IB scannen")
                                : i18n::tr("Scan IB", "Scan IB");
}

// Range, step, start value, suffix, decimals: the order matters for the first text shown.
DoubleStepperInput* real_stepper(const char* field, double min, double max, double step, double start, int decimals,
                                 const QString& suffix = QString()) {
    // The caller places the new stepper in the tile; it has no parent yet.
    auto* s = new DoubleStepperInput;
    s->setProperty(SCAN_PARAM_PROPERTY, field);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(start);
    if (!suffix.isEmpty()) s->setSuffix(suffix);
    s->setDecimals(decimals);
    apply_compact_stepper_style(s);
    return s;
}

// The whole-number counterpart of real_stepper. With no suffix or decimals to set, the value is
// the last thing to shape the text.
IntStepperInput* int_stepper(const char* field, int min, int max, int step, int start) {
    auto* s = new IntStepperInput;
    s->setProperty(SCAN_PARAM_PROPERTY, field);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(start);
    apply_compact_stepper_style(s);
    return s;
}

}  // namespace

// With the one-language option the key is looked up with both texts as defaults, so "Min Days to
// Expiration" can read "Min Tage bis Verfall"; otherwise the pair decides, and its halves are
// mostly the same English words. The German text is a plain char literal, hence the explicit UTF-8
// decoding for umlauts.
QString ScannerSettingsTile::Caption::shown() const {
    return i18n::one_language() ? i18n::language_text(key, text.first, QString::fromUtf8(german)) : tr_pair(text);
}

// Creates every input the other methods use without a null check, so a new stepper must be made
// here before scan_parameters or restore_session may touch it.
ScannerSettingsTile::ScannerSettingsTile(QWidget* parent)
    : MainTileGroupBox(i18n::tr("IB Scanner Settings", "IB Scanner Einstellungen"), parent) {
    setObjectName("scannerSettingsGroup");
    // Maximum makes the size hint the upper limit for the height, so spare room on the page does
    // not stretch the tile; the horizontal policy stays as it was.
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(CONTENT_MARGINS, CONTENT_MARGINS, CONTENT_MARGINS, CONTENT_MARGINS);
    layout->setSpacing(SCANNER_SPACING);

    tickers_edit = new QLineEdit;
    tickers_edit->setObjectName("tickersEdit");
    tickers_edit->setAccessibleName("Ticker");
    tickers_edit->setPlaceholderText(i18n::tr("INTC, T, AAPL, KO", "INTC, T, AAPL, KO"));
    tickers_edit->setProperty("scannerLine", "true");
    // The ticker field goes through _scanner_column like the steppers, so retranslate_ui covers
    // its caption too. It sits outside the grid and keeps the full width.
    layout->addWidget(_scanner_column(tickers_edit, {{"Ticker", "Ticker"}, "scanner.ticker", "Ticker"},
                                      {"scanner.ticker_tooltip",
                                       "Comma-separated list of underlyings (tickers) to load from the IB scanner."}));

    // Each starts where a scan without inputs would (ScanParameters' defaults).
    // Bounds from the table the command line and the session reader keep to; the return in percent.
    using namespace setting;
    // The bounds are cast because the integer stepper takes int limits.
    min_days_spin = int_stepper("min_days", int(MIN_DAYS.min), int(MIN_DAYS.max), 1, DEFAULT_MIN_DAYS);
    max_days_spin = int_stepper("max_days", int(MAX_DAYS.min), int(MAX_DAYS.max), 1, DEFAULT_MAX_DAYS);
    lower_moneyness_spin = real_stepper("lower_moneyness", LOWER_MONEYNESS.min, LOWER_MONEYNESS.max, 0.05,
                                        DEFAULT_LOWER_MONEYNESS, 2);
    upper_moneyness_spin = real_stepper("upper_moneyness", UPPER_MONEYNESS.min, UPPER_MONEYNESS.max, 0.05,
                                        DEFAULT_UPPER_MONEYNESS, 2);
    // Bounds and start are scaled to percent, but the step is already in percent: 0.5 moves the
    // scan's fraction by 0.005.
    min_return_spin = real_stepper("min_return", MIN_RETURN.min * PERCENT, MIN_RETURN.max * PERCENT, 0.5,
                                   DEFAULT_MIN_RETURN * PERCENT, 2, " %");
    min_open_interest_spin = int_stepper("min_open_interest", int(MIN_OPEN_INTEREST.min), int(MIN_OPEN_INTEREST.max),
                                         1, DEFAULT_MIN_OPEN_INTEREST);
    min_premium_spin = real_stepper("min_premium", MIN_PREMIUM.min, MIN_PREMIUM.max, 0.1, DEFAULT_MIN_PREMIUM, 2);
    min_strike_spin = real_stepper("min_strike", MIN_STRIKE.min, MIN_STRIKE.max, 1, DEFAULT_MIN_STRIKE, 1);
    max_strike_spin = real_stepper("max_strike", MAX_STRIKE.min, MAX_STRIKE.max, 1, DEFAULT_MAX_STRIKE, 1);
    bid_ask_spread_spin = real_stepper("max_bid_ask_spread", MAX_BID_ASK_SPREAD.min, MAX_BID_ASK_SPREAD.max, 0.05,
                                       DEFAULT_MAX_BID_ASK_SPREAD, 2);
    // Off (0) unless asked for; traders speak of ranks in steps of five ("above 50").
    min_iv_rank_spin = real_stepper("min_iv_rank", MIN_IV_RANK.min, MIN_IV_RANK.max, IV_RANK_STEP, DEFAULT_MIN_IV_RANK, 0);
    // Whole ranks from the start (the decimals show from the next value on).
    min_iv_rank_spin->setValue(DEFAULT_MIN_IV_RANK);
    // This stepper comes from a shared factory, not from int_stepper, so the field name has to be
    // set here.
    max_contracts_spin = new_max_contracts_stepper();
    max_contracts_spin->setProperty(SCAN_PARAM_PROPERTY, "max_contracts");

    // One grid entry: the stepper, its place, and the texts that _scanner_column shows and
    // records.
    struct Cell {
        QWidget* input;
        int row, column;
        Caption caption;
        TextPair tooltip;
    };
    // Each entry names its own row and column. Row 0 fills columns 0 to 4, row 1 runs to column 5
    // with the contract cap, and row 2 holds the IV rank alone. A new entry needs a free place,
    // since QGridLayout would put two widgets in one cell on top of each other.
    const Cell cells[] = {
        {min_days_spin, 0, 0,
         {{"Min Days to Expiration", "Min Days to Expiration"}, "scanner.min_days", "Min Tage bis Verfall"},
         {"scanner.min_days_tooltip", "Minimum days to expiration. Options with shorter time to expiry are excluded."}},
        {max_days_spin, 0, 1,
         {{"Max Days to Expiration", "Max Days to Expiration"}, "scanner.max_days", "Max Tage bis Verfall"},
         {"scanner.max_days_tooltip", "Maximum days to expiration. Options with longer time to expiry are excluded."}},
        {lower_moneyness_spin, 0, 2, {{"Min Moneyness", "Min Moneyness"}, "scanner.min_moneyness", "Min Moneyness"},
         {"scanner.min_moneyness_tooltip",
          "Lower bound for Strike/Spot. E.g. 0.70 = only options with Strike ≥ 70% of spot."}},
        {upper_moneyness_spin, 0, 3, {{"Max Moneyness", "Max Moneyness"}, "scanner.max_moneyness", "Max Moneyness"},
         {"scanner.max_moneyness_tooltip", "Upper bound for Strike/Spot. E.g. 1.0 = only options with Strike ≤ spot."}},
        {min_return_spin, 0, 4, {{"Min Annual Return", "Min Annual Return"}, "scanner.min_return", "Min Jahresrendite"},
         {"scanner.min_return_tooltip", "Minimum annualized return in %. Options below this value are filtered out."}},
        {min_open_interest_spin, 1, 0,
         {{"Min Open Interest", "Min Open Interest"}, "scanner.min_open_interest", "Min Open Interest"},
         {"scanner.min_oi_tooltip", "Minimum open interest. Low values may indicate low liquidity."}},
        {min_premium_spin, 1, 1, {{"Min Premium $", "Min Prämie $"}, "scanner.min_premium", "Min Prämie $"},
         {"scanner.min_premium_tooltip", "Minimum option premium in $. Options with lower premium are excluded."}},
        {min_strike_spin, 1, 2, {{"Min Strike", "Min Strike"}, "scanner.min_strike", "Min Strike"},
         {"scanner.min_strike_tooltip", "Lower bound for strike price in $. Options with lower strike are filtered out."}},
        {max_strike_spin, 1, 3, {{"Max Strike", "Max Strike"}, "scanner.max_strike", "Max Strike"},
         {"scanner.max_strike_tooltip", "Upper bound for strike price in $. Options with higher strike are filtered out."}},
        {bid_ask_spread_spin, 1, 4,
         {{"Max Bid/Ask Spread", "Max Bid/Ask Spread"}, "scanner.max_spread", "Max Geld/Brief-Spanne"},
         {"scanner.bid_ask_tooltip", "Maximum bid-ask spread in $. Options with larger spread (illiquid) are excluded."}},
        {min_iv_rank_spin, 2, 0, {{"Min. IV rank", "Min. IV-Rank"}, "scanner.min_iv_rank", "Min. IV-Rank"},
         {"scanner.min_iv_rank_tooltip",
          "Minimum IV rank (0–100) of the option's underlying: today's implied volatility between its 52-week low (0) "
          "and high (100). 0 = off; above 0, options whose underlying has no IV rank are excluded too."}},
        {max_contracts_spin, 1, 5,
         {{MAX_CONTRACTS_CAPTION.first, MAX_CONTRACTS_CAPTION.second}, "scanner.max_contracts", MAX_CONTRACTS_CAPTION.second},
         {MAX_CONTRACTS_TOOLTIP.first, MAX_CONTRACTS_TOOLTIP.second}},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(GRID_SPACING);
    // The steppers keep their object name: their style sheet addresses them by it.
    for (const Cell& c : cells) {
        // The accessible name is the English text whatever the language, and retranslate_ui leaves
        // it alone.
        c.input->setAccessibleName(c.caption.text.first);
        grid->addWidget(_scanner_column(c.input, c.caption, c.tooltip), c.row, c.column);
    }
    // From here the tile's layout owns the grid; the tile itself owns only the wrapper that
    // re-lays it.
    layout->addLayout(grid);
    _scanner_grid = std::make_unique<ui::WrappingGrid>(grid);

    auto* buttons = new QHBoxLayout;
    // This stretch and the one after the link keep the button and the link centred together.
    buttons->addStretch();
    scan_ib_btn = new QPushButton(scan_button_text());
    scan_ib_btn->setObjectName("scanIbButton");
    scan_ib_btn->setMinimumWidth(SCAN_BUTTON_MIN_WIDTH);
    scan_ib_btn->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(scan_ib_btn);
    scan_report_label = new ClickableLabel(i18n::tr("Show result log", "Ergebnis Protokoll anzeigen"));
    scan_report_label->setObjectName("scanReportLabel");
    // font() gives no way to change the label in place, so a copy is underlined and set back.
    QFont link_font = scan_report_label->font();
    link_font.setUnderline(true);
    scan_report_label->setFont(link_font);
    scan_report_label->setStyleSheet("color: #124559;");
    scan_report_label->setCursor(Qt::PointingHandCursor);
    // No log exists yet, so the link stays off and hidden until set_report_available(true).
    scan_report_label->setEnabled(false);
    scan_report_label->setVisible(false);
    buttons->addWidget(scan_report_label);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The click is forwarded signal to signal; Qt drops the button's checked argument, which
    // scan_requested does not take.
    connect(scan_ib_btn, &QPushButton::clicked, this, &ScannerSettingsTile::scan_requested);
    connect(scan_report_label, &ClickableLabel::clicked, this, &ScannerSettingsTile::report_requested);
}

// Defined here because the header only forward-declares WrappingGrid, and the unique_ptr needs the
// complete type to delete it.
ScannerSettingsTile::~ScannerSettingsTile() = default;

// Records the column with its texts, not the translated strings, so retranslate_ui can work them
// out again for another language. The recorded pointer is not owned: the column has to stay in the
// tile as long as the tile lives.
QWidget* ScannerSettingsTile::_scanner_column(QWidget* input, const Caption& caption, const TextPair& tooltip) {
    QWidget* column = ui::_label_above(input, caption.shown(), tr_pair(tooltip));
    _scanner_label_infos.push_back({column, caption, tooltip});
    return column;
}

// Fields not assigned here keep the defaults of ScanParameters. A new threshold has to be added
// here and in restore_session, or it is lost on one of the two ways.
ScanParameters ScannerSettingsTile::scan_parameters() const {
    ScanParameters p;
    p.tickers = parse_tickers(tickers_edit->text());
    p.min_days = min_days_spin->value();
    p.max_days = max_days_spin->value();
    p.lower_moneyness = lower_moneyness_spin->value();
    p.upper_moneyness = upper_moneyness_spin->value();
    p.max_bid_ask_spread = bid_ask_spread_spin->value();
    // Back from percent to fraction: 12.5 on the stepper becomes 0.125.
    p.min_return = min_return_spin->value() / PERCENT;
    p.min_open_interest = min_open_interest_spin->value();
    p.min_premium = min_premium_spin->value();
    p.min_strike = min_strike_spin->value();
    p.max_strike = max_strike_spin->value();
    p.min_iv_rank = min_iv_rank_spin->value();
    p.max_contracts = max_contracts_spin->value();
    return p;
}

// The field's raw text goes along beside the parameters, because their ticker list has already
// been through parse_tickers and no longer shows what was typed.
SessionScanner ScannerSettingsTile::session_part() const {
    return session_scanner(tickers_edit->text().toStdString(), scan_parameters());
}

// Writes each input in turn and starts no scan.
void ScannerSettingsTile::restore_session(const SessionScanner& in) {
    tickers_edit->setText(QString::fromStdString(in.tickers));
    min_days_spin->setValue(in.min_days);
    max_days_spin->setValue(in.max_days);
    lower_moneyness_spin->setValue(in.lower_moneyness);
    upper_moneyness_spin->setValue(in.upper_moneyness);
    // The session holds a fraction, so 0.125 shows as 12.5 %.
    min_return_spin->setValue(in.min_return * PERCENT);
    min_open_interest_spin->setValue(in.min_open_interest);
    min_premium_spin->setValue(in.min_premium);
    min_strike_spin->setValue(in.min_strike);
    max_strike_spin->setValue(in.max_strike);
    bid_ask_spread_spin->setValue(in.max_bid_ask_spread);
    min_iv_rank_spin->setValue(in.min_iv_rank);
    max_contracts_spin->setValue(in.max_contracts);
}

void ScannerSettingsTile::set_tickers_text(const QString& text) { tickers_edit->setText(text); }

// Only the button is blocked; the inputs stay editable during a scan.
void ScannerSettingsTile::set_scanning(bool running) { scan_ib_btn->setEnabled(!running); }

void ScannerSettingsTile::set_report_available(bool available) {
    scan_report_label->setEnabled(available);
    scan_report_label->setVisible(available);
}

// Rewrites texts only, so the values entered stay. Texts set in the constructor that depend on the
// language must be set again here.
void ScannerSettingsTile::retranslate_ui() {
    setTitle(i18n::tr("IB Scanner Settings", "IB Scanner Einstellungen"));
    for (const auto& info : _scanner_label_infos) {
        // Either lookup may return null for a column without that label, which is then skipped.
        if (QLabel* title = ui::caption_title_label(info.column)) title->setText(info.caption.shown());
        if (QLabel* icon = ui::caption_tooltip_icon(info.column)) icon->setToolTip(tr_pair(info.tooltip));
    }
    scan_ib_btn->setText(scan_button_text());
    scan_report_label->setText(i18n::tr("Show result log", "Ergebnis Protokoll anzeigen"));
    tickers_edit->setPlaceholderText(i18n::tr("INTC, T, AAPL, KO", "INTC, T, AAPL, KO"));
}

}  // namespace velmora
