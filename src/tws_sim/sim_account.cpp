// SPDX-License-Identifier: GPL-3.0-or-later
#include "tws_sim/sim_account.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/support/number_format.h"

namespace velmora::sim {

namespace {

// Builds the simulated account, either from the market file's "account" member or as a fixed
// built-in book. A member given as an object is read in a set order: the account number first,
// since positions and a flat summary fall back to it, then positions, summaries and the fault.
// They collect in a local book that reaches the market only when every part was accepted. Position
// expiries given in days are looked up in the market, so its expiries must be usable before either
// entry point is called.
constexpr int MONEY_DECIMALS = 2;
constexpr const char* CUSHION_TAG = "Cushion";
constexpr const char* CURRENCY_KEY = "currency";

// A missing "fail" arrives as empty text and means no fault. An unknown word gives nullopt
// instead, so that a misspelt fault is reported and not quietly played as a healthy account.
std::optional<AccountFault> parse_account_fault(const QString& text) {
    if (text.isEmpty() || text == "none") return AccountFault::None;
    if (text == "positions_no_end") return AccountFault::PositionsNoEnd;
    if (text == "positions_not_available") return AccountFault::PositionsNotAvailable;
    if (text == "positions_close_connection") return AccountFault::PositionsCloseConnection;
    if (text == "positions_malformed_message") return AccountFault::PositionsMalformed;
    if (text == "summary_no_end") return AccountFault::SummaryNoEnd;
    if (text == "summary_refused") return AccountFault::SummaryRefused;
    return std::nullopt;
}

bool read_position(const QJsonObject& o, const Market& m, SimPosition& p, QString* error) {
    p.account = o.value("account").toString(QString::fromStdString(m.account)).toStdString();
    p.symbol = o.value("symbol").toString().toUpper().toStdString();
    p.sec_type = o.value("sec_type").toString("OPT").toStdString();
    // NaN stands for a missing or non-numeric quantity, which the finite check below refuses; a
    // default of 0 could not be told from a quantity really given as 0. A missing cost is accepted
    // as 0.
    p.quantity = o.value("quantity").toDouble(NAN);
    p.avg_cost = o.value("avg_cost").toDouble(0.0);
    if (p.symbol.empty() || !std::isfinite(p.quantity)) {
        *error = "needs a \"symbol\" and a \"quantity\"";
        return false;
    }
    // Every type other than "OPT" takes this exit, so right, strike and expiry in the file are
    // neither read nor checked for it.
    if (p.sec_type != "OPT") {
        p.right.clear();
        return true;
    }
    p.right = o.value("right").toString("P").toStdString();
    p.strike = o.value("strike").toDouble(0.0);
    // When both are given, "dte" wins and "expiry" is ignored.
    if (o.contains("dte")) p.expiry = m.expiry_at_least(o.value("dte").toInt());
    else p.expiry = o.value("expiry").toString().toStdString();
    // Writing the strike test as !(strike > 0) refuses NaN along with zero and negative values.
    if ((p.right != "P" && p.right != "C") || !(p.strike > 0.0) || p.expiry.size() != 8) {
        *error = "an option needs a \"right\" of P or C, a \"strike\" > 0 and a \"dte\" or an eight-digit \"expiry\"";
        return false;
    }
    return true;
}

SimAccountSummary read_summary(const QJsonObject& o, const std::string& account) {
    SimAccountSummary s;
    s.account = account;
    s.currency = o.value(CURRENCY_KEY).toString("USD").toStdString();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // The currency has its own field; without this skip it would also appear among the values
        // as if it were an amount.
        if (it.key() == CURRENCY_KEY) continue;
        const std::string tag = it.key().toStdString();
        // Text is tested first, so a quoted amount keeps its exact spelling, even for Cushion. A
        // number such as 250000 becomes "250000.00", while Cushion is a fraction that two decimals
        // would cut short: 0.525 needs three.
        if (it.value().isString()) s.values[tag] = it.value().toString().toStdString();
        else if (tag == CUSHION_TAG) s.values[tag] = format_short(it.value().toDouble());
        else s.values[tag] = format_fixed(it.value().toDouble(), MONEY_DECIMALS);
    }
    return s;
}

}  // namespace

bool read_sim_account(const QJsonValue& value, Market& m, QString* error) {
    // No "account" member is not an error: the account and book already in the market stay.
    if (value.isUndefined() || value.isNull()) return true;
    if (value.isString()) {
        // The short form changes the number only and leaves m.book alone, including positions that
        // name another account.
        m.account = value.toString().toStdString();
        return true;
    }
    if (!value.isObject()) {
        *error = "\"account\" must be the account's number or an object {id, positions, summary, fail}";
        return false;
    }
    const QJsonObject o = value.toObject();
    // Must come before the positions and the summary, which use m.account as their default. It is
    // also the one change that remains when a later entry is refused.
    m.account = o.value("id").toString(QString::fromStdString(m.account)).toStdString();
    SimAccount book;
    const QJsonArray positions = o.value("positions").toArray();
    for (qsizetype i = 0; i < positions.size(); ++i) {
        SimPosition p;
        QString problem;
        // The index in the message counts from 0, so positions[1] is the second entry.
        if (!read_position(positions.at(i).toObject(), m, p, &problem)) {
            *error = QString("\"account\".positions[%1]: %2").arg(i).arg(problem);
            return false;
        }
        book.positions.push_back(std::move(p));
    }
    const QJsonObject summary = o.value("summary").toObject();
    // One object among the values is enough to read the whole summary as account numbers mapped to
    // objects; otherwise its keys are tags of the first account.
    const bool per_account = std::any_of(summary.begin(), summary.end(), [](const QJsonValue& v) { return v.isObject(); });
    if (per_account) {
        for (auto it = summary.begin(); it != summary.end(); ++it)
            book.summaries.push_back(read_summary(it.value().toObject(), it.key().toStdString()));
    } else if (!summary.isEmpty()) {
        book.summaries.push_back(read_summary(summary, m.account));
    }
    const auto fault = parse_account_fault(o.value("fail").toString());
    if (!fault) {
        *error = QString("\"account\".fail: unknown value \"%1\"").arg(o.value("fail").toString());
        return false;
    }
    book.fault = *fault;
    // The book is replaced as a whole, so an object without "positions" leaves the account with
    // none, not with those it had before.
    m.book = std::move(book);
    return true;
}

// Account number and expiries are taken from m at the time of the call, so both must be set first.
// Negative quantities are short positions.
SimAccount default_sim_account(const Market& m) {
    const auto option = [&](const char* symbol, const char* right, double strike, int dte, double quantity,
                            double avg_cost) {
        return SimPosition{m.account, symbol, "OPT", right, strike, m.expiry_at_least(dte), quantity, avg_cost};
    };
    SimAccount book;
    book.positions = {
        option("KO", "P", 57.5, 20, -2, 95.0),
        option("INTC", "P", 28.0, 27, -3, 62.0),
        option("MSFT", "P", 395.0, 34, -1, 780.0),
        option("AAPL", "P", 235.0, 13, -1, 410.0),  // in the money
        option("XOM", "P", 100.0, 41, 1, 150.0),    // a long put
        SimPosition{m.account, "T", "STK", "", 0.0, "", 300, 19.80},
    };
    SimAccountSummary s;
    s.account = m.account;
    // These are stored as finished text, in the same form that read_summary produces from numbers.
    s.values = {{"NetLiquidation", "250000.00"},   {"TotalCashValue", "180000.00"},   {"AvailableFunds", "120000.00"},
                {"BuyingPower", "480000.00"},      {"ExcessLiquidity", "130000.00"},  {"FullInitMarginReq", "95000.00"},
                {"FullMaintMarginReq", "90000.00"}, {"Cushion", "0.52"}};
    book.summaries.push_back(std::move(s));
    return book;
}

}  // namespace velmora::sim
