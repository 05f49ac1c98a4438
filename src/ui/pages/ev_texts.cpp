// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/ev_texts.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>
#include <variant>

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora::ui {

namespace {

// Turns options and expected-value summaries into the texts the page shows. Values pass through
// small helpers that treat NaN like a missing value and show a dash for both. Summary figures are
// fetched by key, and there a missing key or a wrong type is an error, while a key that is present
// without a value is shown as a dash. The contributions per exit reason are worked out from two of
// the summary's maps and then formatted like the rest.
QString dash() { return i18n::tr("metrics.dash", "—"); }

// Probabilities with two decimals, exit shares with one, as the page has always shown them.
constexpr int PROBABILITY_PLACES = 2;
constexpr int SHARE_PLACES = 1;

// Folds NaN into "no value", so the callers have one case to test. Infinite values pass through.
std::optional<double> number(std::optional<double> v) {
    if (v && std::isnan(*v)) return std::nullopt;
    return v;
}

QString fixed_or_dash(std::optional<double> v, int places, bool thousands = false) {
    v = number(v);
    return v ? fixed_text(*v, places, thousands) : dash();
}

// Throws on an unknown key, so a misspelt or dropped figure is noticed instead of looking like an
// absent one. The reference points into the summary and is valid as long as that is.
const ev::SummaryValue& entry(const ev::SummaryMap& summary, const char* key) {
    const ev::SummaryValue* v = ev::find_summary_value(summary, key);
    if (!v) throw std::runtime_error(std::string("the summary has no figure '") + key + "'");
    return *v;
}

// Three outcomes: an empty entry gives no value, a number is returned, and another type throws.
std::optional<double> scalar(const ev::SummaryMap& summary, const char* key) {
    const ev::SummaryValue& v = entry(summary, key);
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    if (const double* d = std::get_if<double>(&v)) return *d;
    throw std::runtime_error(std::string("the summary figure '") + key + "' is not a number");
}

std::optional<ev::PerReason> per_reason(const ev::SummaryMap& summary, const char* key) {
    const ev::SummaryValue& v = entry(summary, key);
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    if (const auto* p = std::get_if<ev::PerReason>(&v)) return *p;
    throw std::runtime_error(std::string("the summary figure '") + key + "' is not a value per exit reason");
}

// "Stop: 12.3%, Buyback: 45.6%, ..." in reason order; the dash for an absent map.
template <typename Format>
QString reason_line(const std::optional<ev::PerReason>& values, Format format) {
    if (!values) return dash();
    QStringList parts;
    // Walks the fixed list of reasons, so the order is the same in each line and a reason with no
    // paths is still named.
    for (ev::ExitReason r : ev::EXIT_REASONS)
        parts << exit_reason_label(std::string(ev::to_string(r))) + QStringLiteral(": ") + format((*values)[r]);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// The strike is rounded to whole units here while the premium keeps two decimals, so two strikes
// less than one unit apart can read the same.
QString option_display_name(const Option& o) {
    return QStringLiteral("%1 K=%2 %3 Put %4")
        .arg(QString::fromStdString(o.ticker), fixed_text(o.strike, 0, false),
             QString::fromStdString(format_date(o.expiry)), fixed_text(o.premium, 2, false));
}

OptionDetailTexts option_detail_texts(const Option* o) {
    OptionDetailTexts t;
    if (!o) {
        // Without an option the fields listed here get the dash, so nothing of the option shown
        // before stays on the page. A new field in OptionDetailTexts has to be added to this list
        // too.
        for (QString* s : {&t.strike, &t.delta, &t.theta, &t.gamma, &t.vega, &t.iv, &t.spread, &t.open_interest,
                           &t.spot, &t.moneyness, &t.pct_under})
            *s = dash();
        return t;
    }
    t.strike = fixed_text(o->strike, 2, true);
    t.delta = fixed_or_dash(o->delta, 4);
    t.theta = fixed_or_dash(o->theta, 4);
    t.gamma = fixed_or_dash(o->gamma, 4);
    t.vega = fixed_or_dash(o->vega, 4);
    const auto iv = number(o->implied_volatility);
    // The volatility is held as a fraction: 0.25 is shown as "25.00%".
    t.iv = iv ? fixed_text(*iv * 100.0, 2, false) + QStringLiteral("%") : dash();
    // Both sides must be real numbers before they are dereferenced. A bid of 1.20 and an ask of
    // 1.35 give "0.15 (1.20 / 1.35)".
    if (number(o->bid) && number(o->ask)) {
        t.spread = QStringLiteral("%1 (%2 / %3)")
                       .arg(fixed_text(*o->ask - *o->bid, 2, false), fixed_text(*o->bid, 2, false),
                            fixed_text(*o->ask, 2, false));
    } else {
        t.spread = dash();
    }
    t.open_interest = o->open_interest ? QString::number(*o->open_interest) : dash();
    const auto spot = number(o->spot_price);
    t.spot = spot ? fixed_text(*spot, 2, true) : dash();
    // The test for a positive spot keeps the divisions below from dividing by zero; a zero strike
    // counts as having no figure. With a strike of 95 and a spot of 100 the texts are "95.00%" and
    // "5.0%"; a strike of 105 gives "-5.0%" for the second.
    if (spot && *spot > 0.0 && o->strike != 0.0) {
        t.moneyness = fixed_text(o->strike / *spot * 100.0, 2, false) + QStringLiteral("%");
        t.pct_under = fixed_text((*spot - o->strike) / *spot * 100.0, 1, false) + QStringLiteral("%");
    } else {
        t.moneyness = dash();
        t.pct_under = dash();
    }
    return t;
}

// The currency sign is added to the dash as well, so a missing amount reads "— $".
QString amount_text(std::optional<double> value) { return fixed_or_dash(value, 2) + QStringLiteral(" $"); }

// Takes a fraction, not a percentage: 0.125 becomes "12.50%".
QString fraction_text(std::optional<double> value) {
    value = number(value);
    return value ? fixed_text(*value * 100.0, 2, false) + QStringLiteral("%") : dash();
}

QString share_of_paths_text(std::optional<double> value, int places) {
    value = number(value);
    return value ? probability_text(*value, places) : dash();
}

// The texts are stored under the summary's own keys, plus "contribution_ev", which is computed
// here. The lists group the keys by format, so a new figure belongs in the list whose unit it has.
// A missing key throws, and then no partial result is returned.
ResultTexts ev_result_texts(const ev::SummaryMap& s) {
    ResultTexts t;
    for (const char* key : {"ev_mean", "ev_median", "worst_case", "var_95", "var_99", "cvar_95", "cvar_99", "std_dev",
                            "avg_loss_given_stop", "expected_payoff_at_expiry"})
        t[key] = amount_text(scalar(s, key));
    for (const char* key : {"prob_profit", "prob_breakeven", "prob_itm_at_expiry"})
        t[key] = share_of_paths_text(scalar(s, key), PROBABILITY_PLACES);
    for (const char* key : {"expected_return_margin", "expected_return_annualized"}) t[key] = fraction_text(scalar(s, key));
    for (const char* key : {"skewness", "kurtosis"}) t[key] = fixed_or_dash(scalar(s, key), 3);

    t["prob_by_reason"] = reason_line(per_reason(s, "prob_by_reason"),
                                      [](double v) { return share_of_paths_text(v, SHARE_PLACES); });
    t["avg_pnl_by_reason"] = reason_line(per_reason(s, "avg_pnl_by_reason"), [](double v) {
        return fixed_or_dash(v, 2) + QStringLiteral(" $");
    });
    t["avg_holding_days_by_reason"] = reason_line(per_reason(s, "avg_holding_days_by_reason"), [](double v) {
        return fixed_or_dash(v, 1) + QStringLiteral("d");
    });

    const ContributionMap contributions = ev_contributions(s);
    // Empty only when the summary has neither the shares nor the averages.
    if (contributions.empty()) {
        t["contribution_ev"] = dash();
    } else {
        QStringList parts;
        for (ev::ExitReason r : ev::EXIT_REASONS) {
            const std::string reason(ev::to_string(r));
            if (auto it = contributions.find(reason); it != contributions.end())
                parts << exit_reason_label(reason) + QStringLiteral(": ") + fixed_or_dash(it->second, 2) +
                             QStringLiteral(" $");
        }
        t["contribution_ev"] = parts.join(QStringLiteral(", "));
    }
    return t;
}

// Multiplies each reason's share of paths by its average result: a share of 0.25 with an average
// of -200 contributes -50. If just one of the two maps is absent, its values count as 0 and so do
// the products. A NaN in either factor carries into the product, which ev_result_texts then shows
// as a dash.
ContributionMap ev_contributions(const ev::SummaryMap& s) {
    const auto shares = per_reason(s, "prob_by_reason");
    const auto averages = per_reason(s, "avg_pnl_by_reason");
    ContributionMap out;
    if (!shares && !averages) return out;
    for (ev::ExitReason r : ev::EXIT_REASONS) {
        const double share = shares ? (*shares)[r] : 0.0;
        const double average = averages ? (*averages)[r] : 0.0;
        out[std::string(ev::to_string(r))] = share * average;
    }
    return out;
}

}  // namespace velmora::ui
