// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the expected-value page as plain functions of the records they show: the option's
// display name and details, and every figure of a run's summary. Kept apart from the widgets so
// that each rule can be checked on its own.

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <string>

#include "core/model/models.h"
#include "option_ev/metrics.h"
#include "ui/widgets/exit_contribution_layout.h"

namespace velmora::ui {

// "KO K=55 2025-03-21 Put 0.85"
QString option_display_name(const Option& option);

// The detail panels' values in row order; every one the dash without an option.
struct OptionDetailTexts {
    QString strike, delta, theta, gamma, vega, iv, spread, open_interest;
    QString spot, moneyness, pct_under;

    bool operator==(const OptionDetailTexts&) const = default;
};
OptionDetailTexts option_detail_texts(const Option* option);

// "118.00 $", "-191.00 $"; "— $" when absent or not a number.
QString amount_text(std::optional<double> value);
// A fraction as percent with two decimals: 0.1234 gives "12.34%"; the dash alone when absent.
QString fraction_text(std::optional<double> value);
// A share of the simulated paths in percent: as fraction_text, but never a certainty the paths
// do not show ("> 99.99%" while one path loses, "< 0.01%" while one path has it; probability_text).
QString share_of_paths_text(std::optional<double> value, int places);

// The value labels of the result boxes, by id; the ids of figures from the summary are its keys.
inline constexpr std::array<const char*, 21> RESULT_IDS = {
    "ev_mean", "ev_median", "prob_profit", "prob_breakeven", "expected_return_margin",
    "expected_return_annualized", "worst_case", "var_95", "var_99", "cvar_95", "cvar_99", "std_dev",
    "prob_by_reason", "avg_pnl_by_reason", "contribution_ev", "avg_holding_days_by_reason",
    "avg_loss_given_stop", "prob_itm_at_expiry", "expected_payoff_at_expiry", "skewness", "kurtosis"};

using ResultTexts = std::map<std::string, QString>;

// Every label text of RESULT_IDS. Throws std::runtime_error naming the key when the summary lacks
// a figure or holds one of the wrong kind.
ResultTexts ev_result_texts(const ev::SummaryMap& summary);

// Share × average P&L per reason of either map (a missing value counting as 0). Throws like
// ev_result_texts.
ContributionMap ev_contributions(const ev::SummaryMap& summary);

}  // namespace velmora::ui
