// SPDX-License-Identifier: GPL-3.0-or-later
#include "tws_sim/sim_market.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>

#include "core/scanner/ib_valuation.h"
#include "core/scanner/tws/messages.h"
#include "core/support/number_format.h"
#include "tws_sim/sim_account.h"

namespace velmora::sim {

namespace {

// Builds the simulated market, from built-in values or a JSON file, and works out its options on
// demand. A ticker stores little beyond its spot and volatility; expirations, strikes, contract
// ids, quotes and open interest are recomputed on each call from those and from today, so there is
// no cached chain to keep in step. Expiries travel as YYYYMMDD text and strikes as doubles, and
// lists() decides whether a pair exists by looking both up in the generated lists. quote() and
// open_interest() do not consult it and answer for unlisted strikes too.
constexpr int WEEKLY_EXPIRIES = 10;
constexpr int MONTHLY_EXPIRIES = 12;
constexpr double STRIKE_LOW = 0.5;      // strikes from half the spot
constexpr double STRIKE_HIGH = 1.5;     // to one and a half times it
constexpr double WEEKLY_BAND = 0.2;     // weeklies list strikes within 20 % of the spot
constexpr double RISK_FREE = 0.045;
constexpr double SKEW = 0.6;            // extra volatility per unit of moneyness below the spot
constexpr double MIN_TICK = 0.01;
constexpr double NO_BID_BELOW = 0.05;
constexpr long long FIRST_STOCK_CON_ID = 265598;
constexpr long long OPTION_CON_ID_BASE = 600000000;
constexpr long long OPTION_CON_ID_SPAN = 100000000;
constexpr long long MAX_OPEN_INTEREST = 4000;

// std::hash promises equal results for equal keys only within one run of the program, so numbers
// drawn from it must not be stored and compared with those of a later run.
std::size_t mix(const std::string& key) { return std::hash<std::string>{}(key); }

// Picks the digits by position, which relies on format_date writing YYYY-MM-DD.
std::string compact(Date d) {
    const std::string s = format_date(d);
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2);
}

// The limits are exclusive: a spot of exactly 25 already steps by 1. Each step is a multiple of
// 0.5, which a double holds exactly; that lets strikes() add steps without drift and lists() find
// a strike by plain equality.
double strike_step(double spot) {
    if (spot < 25.0) return 0.5;
    if (spot < 50.0) return 1.0;
    if (spot < 200.0) return 2.5;
    return 5.0;
}

// Strictly after d: a Friday gives the Friday a week later, so no expiry falls on today. Sunday
// encodes as 0 and Friday as 5; a Saturday gives (5 - 6 + 7) % 7 = 6 days, the + 7 keeping the
// remainder from going negative.
Date next_friday(Date d) {
    const std::chrono::weekday wd{std::chrono::sys_days{d}};
    const int ahead = (5 - static_cast<int>(wd.c_encoding()) + 7) % 7;
    return add_days(d, ahead == 0 ? 7 : ahead);
}

// The first Friday plus two weeks, so between the 15th and the 21st. A month starting on a
// Saturday gives 6 + 14 = 20 days after the 1st, the 21st.
Date third_friday(std::chrono::year_month ym) {
    const Date first{ym.year(), ym.month(), std::chrono::day{1}};
    const std::chrono::weekday wd{std::chrono::sys_days{first}};
    const int to_friday = (5 - static_cast<int>(wd.c_encoding()) + 7) % 7;
    return add_days(first, to_friday + 14);
}

bool is_third_friday(Date d) { return third_friday(d.year() / d.month()) == d; }

// Fault::None comes back both for "none" and for an unrecognised name, so the caller must look at
// ok to tell them apart. A missing "fail" key arrives as empty text and counts as none.
Fault parse_fault(const QString& text, bool* ok) {
    *ok = true;
    if (text.isEmpty() || text == "none") return Fault::None;
    if (text == "unknown") return Fault::Unknown;
    if (text == "no_market_data") return Fault::NoMarketData;
    if (text == "no_chain") return Fault::NoChain;
    if (text == "no_option_data") return Fault::NoOptionData;
    if (text == "close_connection") return Fault::CloseConnection;
    if (text == "connectivity_lost") return Fault::ConnectivityLost;
    if (text == "malformed_message") return Fault::MalformedMessage;
    if (text == "sentinel_prices") return Fault::SentinelPrices;
    if (text == "no_snapshot_answer") return Fault::NoSnapshotAnswer;
    if (text == "insane_values") return Fault::InsaneValues;
    if (text == "wrong_symbol") return Fault::WrongSymbol;
    if (text == "call_for_put") return Fault::CallForPut;
    if (text == "repeated_expiry") return Fault::RepeatedExpiry;
    if (text == "endless_contract_data") return Fault::EndlessContractData;
    if (text == "endless_chain") return Fault::EndlessChain;
    if (text == "huge_message") return Fault::HugeMessage;
    *ok = false;
    return Fault::None;
}

// Contract ids are spaced 1000 apart by the number of tickers already present: 265598 for the
// first, 266598 for the second. The order of the calls therefore decides them.
void add_ticker(Market& m, const std::string& symbol, double spot, double vol, Fault fault = Fault::None) {
    Ticker t{symbol, spot, vol, FIRST_STOCK_CON_ID + static_cast<long long>(m.tickers.size()) * 1000, fault};
    m.tickers[symbol] = t;
}

}  // namespace

// The pointer leads into this Market's own map: later insertions leave it valid, removing the
// entry or destroying the Market does not. The match is case-sensitive.
const Ticker* Market::find(const std::string& symbol) const {
    auto it = tickers.find(symbol);
    return it == tickers.end() ? nullptr : &it->second;
}

const Ticker* Market::find_by_con_id(long long con_id) const {
    for (const auto& [s, t] : tickers)
        if (t.con_id == con_id) return &t;
    return nullptr;
}

// Ascending, without duplicates and never empty, since the weeklies are added unconditionally;
// expiry_at_least() relies on all three.
std::vector<std::string> Market::expirations() const {
    std::vector<Date> dates;
    Date d = next_friday(today);
    for (int i = 0; i < WEEKLY_EXPIRIES; ++i, d = add_days(d, 7)) dates.push_back(d);
    std::chrono::year_month ym = today.year() / today.month();
    for (int i = 0; i <= MONTHLY_EXPIRIES; ++i, ym += std::chrono::months{1}) {
        const Date f = third_friday(ym);
        // Third Fridays within the weekly stretch are already in the list, and this month's may be
        // past. Comparing with the last date drops both and keeps the order.
        if (f > dates.back()) dates.push_back(f);
    }
    std::vector<std::string> out;
    for (const Date& x : dates) out.push_back(compact(x));
    return out;
}

std::vector<double> Market::strikes(const Ticker& t) const {
    const double step = strike_step(t.spot);
    std::vector<double> out;
    // Starts at the first multiple of the step at or above half the spot. A spot of 30.40 steps by
    // 1: 15.2 rounds up to 16, and the last strike is 45, as 46 exceeds 45.6.
    for (double k = std::ceil(t.spot * STRIKE_LOW / step) * step; k <= t.spot * STRIKE_HIGH; k += step)
        out.push_back(round_half_even(k, 2));
    return out;
}

bool Market::lists(const Ticker& t, const std::string& expiry, double strike) const {
    const auto all = expirations();
    if (std::find(all.begin(), all.end(), expiry) == all.end()) return false;
    const auto ks = strikes(t);
    if (std::find(ks.begin(), ks.end(), strike) == ks.end()) return false;
    const auto date = parse_date(expiry);
    // The expiry's date decides, not which loop of expirations() produced it: a third Friday among
    // the ten weeklies lists the full range of strikes too.
    if (date && is_third_friday(*date)) return true;
    // With a spot of 30.40 the band is 6.08 either way, so of the strikes 16 to 45 a weekly lists
    // 25 to 36.
    return std::abs(strike - t.spot) <= WEEKLY_BAND * t.spot;
}

long long Market::option_con_id(const Ticker& t, const std::string& expiry, double strike,
                                const std::string& right) const {
    // The same four values give the same id throughout a run, without a table to keep. The
    // remainder places it between 600000000 and 699999999, well above the ids add_ticker starts
    // from.
    const auto h = mix(t.symbol + expiry + format_short(strike) + right);
    return OPTION_CON_ID_BASE + static_cast<long long>(h % OPTION_CON_ID_SPAN);
}

// A KO put at 60 expiring 20250117 becomes "KO    250117P00060000". The root is cut as well as
// padded, so a symbol longer than six characters loses its tail.
std::string occ_symbol(const std::string& symbol, const std::string& expiry, const std::string& right, double strike) {
    std::string root = symbol;
    root.resize(6, ' ');
    const long long thousandths = std::llround(strike * 1000.0);
    std::string digits = std::to_string(thousandths);
    // The min keeps the unsigned subtraction from wrapping round when the strike already has more
    // than eight digits; no zeros are added then.
    digits.insert(0, 8 - std::min<std::size_t>(8, digits.size()), '0');
    return root + expiry.substr(2) + right + digits;
}

std::string Market::expiry_at_least(int days) const {
    const auto all = expirations();
    for (const std::string& e : all) {
        const auto date = parse_date(e);
        if (date && days_between(today, *date) >= days) return e;
    }
    return all.back();
}

long long Market::open_interest(const Ticker& t, const std::string& expiry, double strike,
                                const std::string& right) const {
    // Deterministic, with a share of thinly traded strikes far from the money.
    const auto h = mix("oi" + t.symbol + expiry + format_short(strike) + right);
    // 1 at the spot, falling to 0 a third of the spot away. The factor below thus runs from 0.1 to
    // 1.1: a strike 20 % off gets 0.4 + 0.1 = 0.5 of the hashed number, and one at the spot can
    // slightly exceed MAX_OPEN_INTEREST.
    const double closeness = std::max(0.0, 1.0 - std::abs(strike - t.spot) / t.spot * 3.0);
    return static_cast<long long>(static_cast<double>(h % MAX_OPEN_INTEREST) * (0.1 + closeness));
}

OptionQuote Market::quote(const Ticker& t, const std::string& expiry, double K, const std::string& right) const {
    OptionQuote q;
    const auto date = parse_date(expiry);
    // At least one day, because d1 divides by the square root of T. An expiry that is today, past
    // or unreadable is priced as one day out.
    const double T = std::max(1, date ? days_between(today, *date) : 1) / 365.0;
    const double S = t.spot;
    // Only strikes below the spot are raised: at 80 % of the spot the factor is 1 + 0.6 * 0.2 =
    // 1.12, turning 0.25 into 0.28.
    const double vol = t.volatility * (1.0 + SKEW * std::max(0.0, (S - K) / S));
    const double sqrtT = std::sqrt(T);
    const double d1 = (std::log(S / K) + (RISK_FREE + vol * vol / 2.0) * T) / (vol * sqrtT);
    const double d2 = d1 - vol * sqrtT;
    const double disc = std::exp(-RISK_FREE * T);
    const double pdf = std::exp(-d1 * d1 / 2.0) / std::sqrt(2.0 * M_PI);
    const bool put = right == "P";
    q.price = put ? K * disc * _norm_cdf(-d2) - S * _norm_cdf(-d1) : S * _norm_cdf(d1) - K * disc * _norm_cdf(d2);
    q.delta = black_scholes_delta(S, K, T, RISK_FREE, vol, put).value_or(std::numeric_limits<double>::quiet_NaN());
    q.gamma = pdf / (S * vol * sqrtT);
    // Per percentage point of volatility, hence the 100; theta below is per calendar day, hence
    // the 365.
    q.vega = S * pdf * sqrtT / 100.0;
    q.theta = (-S * pdf * vol / (2.0 * sqrtT) - (put ? -1.0 : 1.0) * RISK_FREE * K * disc * _norm_cdf(put ? -d2 : d2)) / 365.0;
    q.implied_vol = vol;
    // Spreads widen with the price: 2 % of it, at least a cent, at most a quarter.
    const double half = std::clamp(std::round(q.price * 0.02 / MIN_TICK) * MIN_TICK, MIN_TICK, 0.25);
    // half is taken off and added on, so the full spread is twice it: a price of 1.00 quotes 0.98
    // to 1.02. At 0.04 there is no bid (-1) and the ask is 0.05, its floor.
    q.bid = q.price < NO_BID_BELOW ? -1.0 : round_half_even(std::max(MIN_TICK, q.price - half), 2);
    q.ask = round_half_even(std::max(NO_BID_BELOW, q.price + half), 2);
    return q;
}

// The subscription is settled first: a subscribed account gets live or frozen data even when it
// asked for delayed. Without one, the request is refused or served delayed.
Serving Market::serving(bool option, int requested) const {
    constexpr int NEEDS_SUBSCRIPTION = 10089;
    Serving s;
    const bool frozen_asked = requested == tws::market_data::FROZEN || requested == tws::market_data::DELAYED_FROZEN;
    const bool delayed_asked = requested == tws::market_data::DELAYED || requested == tws::market_data::DELAYED_FROZEN;
    if (option ? options_subscribed : stocks_subscribed) {
        // Frozen data are the last live values; without asking for them a closed market has none.
        if (market_closed && frozen_asked) s.type = tws::market_data::FROZEN;
        else s.close_only = market_closed;
        return s;
    }
    // Asking for plain frozen data does not count as accepting delayed data, so it is refused here
    // too unless delayed_anyway is set.
    if (!delayed_asked && !delayed_anyway) {
        s.refusal = NEEDS_SUBSCRIPTION;
        return s;
    }
    s.delayed_notice = true;
    s.delayed_ticks = true;
    s.type = market_closed && frozen_asked ? tws::market_data::DELAYED_FROZEN : tws::market_data::DELAYED;
    s.close_only = market_closed && !frozen_asked;
    return s;
}

Market default_market(Date today) {
    Market m;
    m.today = today;
    add_ticker(m, "AAPL", 228.50, 0.27);
    add_ticker(m, "MSFT", 415.20, 0.25);
    add_ticker(m, "INTC", 30.40, 0.42);
    add_ticker(m, "KO", 61.80, 0.21);
    add_ticker(m, "T", 21.60, 0.25);
    add_ticker(m, "MO", 45.30, 0.23);
    add_ticker(m, "JNJ", 155.70, 0.20);
    add_ticker(m, "PFE", 28.90, 0.30);
    add_ticker(m, "XOM", 112.40, 0.26);
    add_ticker(m, "VZ", 40.10, 0.23);
    add_ticker(m, "PG", 168.30, 0.19);
    add_ticker(m, "WMT", 80.60, 0.22);
    // Comes last because the account is built from the market passed in, which by now has its date
    // and tickers.
    m.book = default_sim_account(m);
    return m;
}

// Stops at the first problem, with error filled in; on success error is left untouched.
std::optional<Market> load_market(const QString& path, Date today, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QString("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QString("%1 is not a JSON object (%2)").arg(path, perr.errorString());
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    Market m;
    m.today = today;
    // The current member serves as the fallback, so a key that is absent or not a number keeps the
    // default declared in Market.
    m.server_version = o.value("server_version").toInt(m.server_version);
    m.snapshot_end_seconds = o.value("snapshot_end_seconds").toDouble(m.snapshot_end_seconds);
    m.open_interest_delay_seconds = o.value("open_interest_delay_seconds").toDouble(m.open_interest_delay_seconds);
    m.contract_details_per_second = o.value("contract_details_per_second").toDouble(m.contract_details_per_second);
    if (!(m.contract_details_per_second > 0.0)) {
        *error = QString("%1: \"contract_details_per_second\" must be greater than 0").arg(path);
        return std::nullopt;
    }
    if (!read_sim_account(o.value("account"), m, error)) {
        *error = path + ": " + *error;
        return std::nullopt;
    }
    m.max_market_data_lines = o.value("max_market_data_lines").toInt(m.max_market_data_lines);
    if (m.max_market_data_lines < 0) {
        *error = QString("%1: \"max_market_data_lines\" must not be negative").arg(path);
        return std::nullopt;
    }
    if (o.contains("silent_from")) {
        const QJsonObject q = o.value("silent_from").toObject();
        // A value that is not an object reads as an empty one, leaving message at 0, which the
        // check below rejects.
        Silence silence{q.value("message").toInt(0), q.value("count").toInt(1), q.value("only_that_message").toBool(false)};
        if (silence.message <= 0 || silence.count < 1) {
            *error = QString("%1: \"silent_from\" needs a message id > 0 and a count >= 1").arg(path);
            return std::nullopt;
        }
        m.silence = silence;
    }
    if (o.contains("connectivity_blip")) {
        const QJsonObject q = o.value("connectivity_blip").toObject();
        ConnectivityBlip blip{q.value("message").toInt(0), q.value("count").toInt(1),
                              q.value("restore_after_seconds").toDouble(3.0), q.value("restore_code").toInt(1102)};
        const bool known_code = blip.restore_code == 0 || blip.restore_code == 1101 || blip.restore_code == 1102;
        if (blip.message <= 0 || blip.count < 1 || !(blip.restore_after_seconds >= 0.0) || !known_code) {
            *error = QString("%1: \"connectivity_blip\" needs a message id > 0, a count >= 1, a delay >= 0 and a "
                             "restore_code of 1102, 1101 or 0").arg(path);
            return std::nullopt;
        }
        m.blip = blip;
    }
    if (o.contains("connectivity_flapping")) {
        const QJsonObject q = o.value("connectivity_flapping").toObject();
        // Both durations have defaults, so an empty object is enough to switch flapping on.
        Flapping f{q.value("down_seconds").toDouble(25.0), q.value("up_seconds").toDouble(2.0)};
        if (!(f.down_seconds > 0.0) || !(f.up_seconds > 0.0)) {
            *error = QString("%1: \"connectivity_flapping\" needs down_seconds and up_seconds > 0").arg(path);
            return std::nullopt;
        }
        m.flapping = f;
    }
    m.market_closed = o.value("market_closed").toBool(false);
    m.delayed_anyway = o.value("delayed_anyway").toBool(false);
    const QString subscription = o.value("subscription").toString("all");
    if (subscription != "all" && subscription != "stocks" && subscription != "none") {
        *error = QString("%1: \"subscription\" must be \"all\", \"stocks\" or \"none\"").arg(path);
        return std::nullopt;
    }
    m.stocks_subscribed = subscription != "none";
    m.options_subscribed = subscription == "all";
    const QString historical = o.value("historical_data").toString("all");
    if (historical != "all" && historical != "none") {
        *error = QString("%1: \"historical_data\" must be \"all\" or \"none\"").arg(path);
        return std::nullopt;
    }
    m.historical_data_permission = historical == "all";
    m.history_delay_seconds = o.value("history_delay_seconds").toDouble(m.history_delay_seconds);
    if (!(m.history_delay_seconds >= 0.0)) {
        *error = QString("%1: \"history_delay_seconds\" must not be negative").arg(path);
        return std::nullopt;
    }
    m.refuse_implied_vol_tick = o.value("refuse_implied_vol_tick").toBool(false);
    if (!o.value("tickers").isObject()) {
        *error = QString("%1: \"tickers\" must be an object from symbol to {spot, volatility, fail}").arg(path);
        return std::nullopt;
    }
    const QJsonObject tickers = o.value("tickers").toObject();
    // QJsonObject iterates in key order, not file order, so contract ids follow the sorted
    // symbols.
    for (auto it = tickers.begin(); it != tickers.end(); ++it) {
        const QJsonObject t = it.value().toObject();
        const double spot = t.value("spot").toDouble(0.0);
        const double vol = t.value("volatility").toDouble(0.25);
        bool ok = false;
        const Fault fault = parse_fault(t.value("fail").toString(), &ok);
        // A missing spot reads as 0 and is rejected here, while a missing volatility has already
        // become 0.25.
        if (!ok || !(spot > 0.0) || !(vol > 0.0)) {
            *error = QString("%1: ticker %2 needs a spot > 0, a volatility > 0 and a known \"fail\" value")
                         .arg(path, it.key());
            return std::nullopt;
        }
        add_ticker(m, it.key().toUpper().toStdString(), spot, vol, fault);
    }
    return m;
}

}  // namespace velmora::sim
