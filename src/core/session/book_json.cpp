// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/book_json.h"

#include <cmath>
#include <limits>

#include "core/io/option_json.h"
#include "core/positions/account_summary.h"
#include "core/session/option_node.h"
#include "core/support/i18n.h"

namespace velmora {

namespace {

// Writes an AccountBook as JSON and reads it back, with a writer and a reader for settings,
// account and positions that must agree on member names. The tables EV_PARAMS and
// ACCOUNT_SUMMARY_TAGS drive both directions, so their entries need no code of their own here.
// Ranges are checked on reading, not on writing, so a value outside them can be written but is
// refused when the book is loaded.
constexpr int MAX_INT = std::numeric_limits<int>::max();
constexpr long long MAX_WHOLE = 9007199254740992LL;  // 2^53, the largest whole number a double holds exactly

// Writes a value only, so the caller must have written the key. The braces belong here because
// write_option_members adds just the members.
void write_option_or_null(JsonWriter& out, const OptionPtr& option) {
    if (!option) {
        out.null();
        return;
    }
    out.begin_object();
    write_option_members(out, *option);
    out.end_object();
}

void write_settings(JsonWriter& out, const BookSettings& s) {
    out.begin_object()
        .member("min_days", s.window.min_days)
        .member("max_days", s.window.max_days)
        .member("seed", static_cast<long long>(s.seed));
    // These members lie flat beside the three above, so no parameter key may be "min_days",
    // "max_days" or "seed".
    write_ev_param_members(out, s.params);
    out.end_object();
}

void write_account(JsonWriter& out, const AccountFigures& a) {
    out.begin_object().member("accounts", a.accounts).member("currency", a.currency);
    // Each tag pairs a JSON key with a pointer to a field of AccountFigures; read_account walks
    // the same table.
    for (const SummaryTag& tag : ACCOUNT_SUMMARY_TAGS) out.member(tag.key, a.*tag.member);
    out.member("short_put_capital", a.short_put_capital).member("free_cash", a.free_cash).end_object();
}

void write_position(JsonWriter& out, const BookPosition& p) {
    out.begin_object()
        .member("ticker", p.ticker)
        .member("type", p.type)
        .member("right", p.right)
        .member("strike", p.strike);
    out.key("expiry");
    if (p.expiry) out.value(format_date(*p.expiry));
    else out.null();
    out.member("quantity", p.quantity)
        .member("avg_cost", p.avg_cost)
        .member("multiplier", p.multiplier)
        .member("open_premium", p.open_premium)
        .member("bid", p.bid)
        .member("ask", p.ask)
        .member("mid", p.mid)
        .member("unrealized_pnl", p.unrealized_pnl)
        .member("dte", p.dte)
        .member("delta", p.delta)
        .member("spot", p.spot)
        .member("implied_volatility", p.implied_volatility)
        .member("capital", p.capital)
        .member("ev_hold", p.ev_hold)
        .member("ev_close", p.ev_close);
    out.key("rolls");
    // A short put gets an array even when it has no rolls, and other positions get null. Reading
    // gives an empty list for both, so the difference is for users of the JSON.
    if (p.is_short_put()) {
        out.begin_array();
        for (const RollCandidate& r : p.rolls) {
            out.begin_object().key("option");
            write_option_or_null(out, r.option);
            out.member("credit", r.credit).member("ev_roll", r.ev_roll).member("ev_gain", r.ev_gain).end_object();
        }
        out.end_array();
    } else {
        out.null();
    }
    out.key("advice");
    // The name must be one that parse_advice accepts, or the position cannot be read back.
    if (p.advice) out.value(advice_name(*p.advice));
    else out.null();
    out.member("ev_error", p.ev_error);
    out.key("option");
    write_option_or_null(out, p.option);
    out.end_object();
}

// Passed to optional() as the conversion for a value that is present.
const auto number = [](const JsonNode& v) { return v.number(); };
const auto text = [](const JsonNode& v) { return v.text(); };

BookSettings read_settings(const JsonNode& n) {
    BookSettings s;
    s.window.min_days = n.member("min_days").whole_int(0, MAX_INT);
    s.window.max_days = n.member("max_days").whole_int(0, MAX_INT);
    // A double would turn 9007199254740993 into 9007199254740992, so larger seeds are refused
    // rather than changed.
    s.seed = static_cast<std::uint64_t>(n.member("seed").whole(0, MAX_WHOLE));
    for (const ev::EvParamInfo& info : ev::EV_PARAMS) {
        // member() is given a C string, so the key is copied into a string that lives as long as
        // `v` is used.
        const std::string key(info.key);
        const JsonNode v = n.member(key.c_str());
        double value = 0.0;
        // set_ev_param takes a double for each kind, so true becomes 1.0 and a whole number is
        // converted. Whole and decimal values must lie within the table's limits.
        switch (info.kind) {
            case ev::EvParamKind::BOOLEAN: value = v.boolean() ? 1.0 : 0.0; break;
            case ev::EvParamKind::WHOLE:
                value = static_cast<double>(
                    v.whole(static_cast<long long>(info.min), static_cast<long long>(info.max)));
                break;
            case ev::EvParamKind::DECIMAL: value = v.within(info.min, info.max); break;
        }
        ev::set_ev_param(s.params, info.key, value);
    }
    return s;
}

AccountFigures read_account(const JsonNode& n) {
    AccountFigures a;
    a.accounts = n.member("accounts").whole_int(0, MAX_INT);
    a.currency = n.member("currency").optional(text);
    for (const SummaryTag& tag : ACCOUNT_SUMMARY_TAGS) a.*tag.member = n.member(tag.key).optional(number);
    // The short put capital is required and cannot be negative, while free cash may be missing or
    // below zero.
    a.short_put_capital = n.member("short_put_capital").at_least(0.0);
    a.free_cash = n.member("free_cash").optional(number);
    return a;
}

// Ticker, type, quantity, average cost and multiplier are required. The other plain figures may be
// missing, but once present they must pass their range check.
BookPositionPtr read_position(const JsonNode& n) {
    auto p = std::make_shared<BookPosition>();
    p->ticker = n.member("ticker").non_empty_text();
    p->type = n.member("type").non_empty_text();
    p->right = n.member("right").optional(text);
    p->strike = n.member("strike").optional(number);
    p->expiry = n.member("expiry").optional([](const JsonNode& v) { return v.date(); });
    p->quantity = n.member("quantity").number();
    p->avg_cost = n.member("avg_cost").number();
    // Zero is refused as well as negative values, unlike the quantity, which may have either sign.
    p->multiplier = n.member("multiplier").above(0.0);
    p->open_premium = n.member("open_premium").optional(number);
    // A price of 0 is an error, not a missing price; a missing one has to be null.
    const auto price = [](const JsonNode& v) { return v.above(0.0); };
    p->bid = n.member("bid").optional(price);
    p->ask = n.member("ask").optional(price);
    p->mid = n.member("mid").optional(price);
    p->unrealized_pnl = n.member("unrealized_pnl").optional(number);
    // Negative values are allowed, for a position whose expiry has passed.
    p->dte = n.member("dte").optional([](const JsonNode& v) { return v.whole_int(-MAX_INT, MAX_INT); });
    p->delta = n.member("delta").optional([](const JsonNode& v) { return v.within(-1.0, 1.0); });
    p->spot = n.member("spot").optional(price);
    p->implied_volatility = n.member("implied_volatility").optional([](const JsonNode& v) { return v.at_least(0.0); });
    p->capital = n.member("capital").optional([](const JsonNode& v) { return v.at_least(0.0); });
    p->ev_hold = n.member("ev_hold").optional(number);
    p->ev_close = n.member("ev_close").optional(number);
    // Null, as written for positions other than short puts, leaves the list empty.
    if (const JsonNode rolls = n.member("rolls"); !rolls.absent()) {
        for (qsizetype i = 0; i < rolls.size(); ++i) {
            const JsonNode r = rolls.at(i);
            // The values fill RollCandidate by position. Credit, ev_roll and ev_gain are all
            // numbers, so a changed order would compile and mix them up.
            p->rolls.push_back({std::make_shared<Option>(read_option(r.member("option"))), r.member("credit").number(),
                                r.member("ev_roll").number(), r.member("ev_gain").number()});
        }
    }
    const JsonNode advice = n.member("advice");
    p->advice = advice.optional([](const JsonNode& v) {
        const auto a = parse_advice(v.text());
        // Dereferencing `a` below relies on fail() not returning.
        if (!a) v.fail(i18n::tr("session.error.advice", "must be \"hold\", \"close\" or \"roll\""));
        return *a;
    });
    p->ev_error = n.member("ev_error").optional(text);
    // Without an option the pointer stays null, which write_option_or_null writes as null again.
    if (const JsonNode option = n.member("option"); !option.absent())
        p->option = std::make_shared<Option>(read_option(option));
    return p;
}

}  // namespace

// Adds members to an object the caller has already opened, as write_settings does.
void write_ev_param_members(JsonWriter& out, const ev::EvParams& params) {
    for (const ev::EvParamInfo& info : ev::EV_PARAMS) {
        const auto v = ev::ev_param_value(params, info.key);
        out.key(info.key);
        // The stored double goes out in the parameter's own kind: 1.0 becomes true for a BOOLEAN,
        // and 30.0 becomes the integer 30 for a WHOLE. An unknown value is tested first, because
        // the other branches dereference it.
        if (!v) out.null();
        else if (info.kind == ev::EvParamKind::BOOLEAN) out.value(*v != 0.0);
        else if (info.kind == ev::EvParamKind::WHOLE) out.value(static_cast<long long>(*v));
        else out.value(*v);
    }
}

// Opens no object of its own: the caller begins and ends it and may add further members.
void write_account_book(JsonWriter& out, const AccountBook& book) {
    out.member("source", book.source);
    out.key("settings");
    write_settings(out, book.settings);
    out.key("account");
    write_account(out, book.account);
    out.key("positions").begin_array();
    for (const BookPositionPtr& p : book.positions) write_position(out, *p);
    out.end_array();
    out.key("notes").begin_array();
    for (const std::string& note : book.notes) out.value(note);
    out.end_array();
}

AccountBook read_account_book(const JsonNode& n) {
    AccountBook book;
    const JsonNode source = n.member("source");
    book.source = source.text();
    // Checked before the rest is read, and failed on the source node itself so that the error
    // belongs to that member.
    if (book.source != BOOK_SOURCE_TWS && book.source != BOOK_SOURCE_TEST)
        source.fail(i18n::tr("session.error.book_source", "must be \"tws\" or \"test\""));
    book.settings = read_settings(n.member("settings"));
    book.account = read_account(n.member("account"));
    const JsonNode positions = n.member("positions");
    // Array order is kept, so positions come back in the order they were written.
    for (qsizetype i = 0; i < positions.size(); ++i) book.positions.push_back(read_position(positions.at(i)));
    const JsonNode notes = n.member("notes");
    for (qsizetype i = 0; i < notes.size(); ++i) book.notes.push_back(notes.at(i).text());
    return book;
}

}  // namespace velmora
