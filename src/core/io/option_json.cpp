// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/io/option_json.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <map>

#include "core/model/option_checks.h"
#include "core/support/i18n.h"
#include "core/support/json_reader.h"
#include "core/support/message_value.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

// Turns options into JSON members and back, and judges a list once it is loaded.
// options_from_json_text parses the text, settles which array holds the options and hands each
// object to option_from_json, which pulls the fields through one Reader. The Reader keeps the
// first error text and a flag that stays false once cleared, so the fields are read in a row and
// the flag is tested at the end. The sanity check and the search for duplicates are separate:
// option_list_problem runs them on the finished list.
struct Reader {
    const QJsonObject& obj;
    QString* error;
    bool ok = true;

    // Later failures find ok already false and leave the text alone, so the message names the
    // earliest bad field. A null error pointer still clears ok.
    void fail(const QString& msg) {
        if (ok && error) *error = msg;
        ok = false;
    }
    // A missing member and a null one count as the same absence, which lets the nulls from
    // write_option_members read back as empty optionals.
    bool present(const char* name) const {
        auto v = obj.value(name);
        return !v.isUndefined() && !v.isNull();
    }
    // The 0.0 returned after a failure is a filler; the result means something only while ok is
    // true.
    double number(const char* name) {
        auto v = obj.value(name);
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail(QString("field '%1' must be a number").arg(name));
            return 0.0;
        }
        return v.toDouble();
    }
    std::string text(const char* name) {
        auto v = obj.value(name);
        if (!v.isString()) {
            fail(QString("field '%1' must be a text").arg(name));
            return {};
        }
        return v.toString().toStdString();
    }
    // Absence is no error here, but a present value of the wrong type is: a null delta gives
    // nothing, a delta of "x" fails the read.
    std::optional<double> opt_number(const char* name) {
        if (!present(name)) return std::nullopt;
        return number(name);
    }
    std::optional<long long> opt_whole(const char* name) {
        if (!present(name)) return std::nullopt;
        const double d = number(name);
        // 2.5 differs from its floor and is refused. The limit of 9.0e15 lies just below 2^53
        // (about 9.007e15), up to which a double holds each whole number exactly.
        if (ok && (d != std::floor(d) || std::abs(d) > 9.0e15)) {
            fail(QString("field '%1' must be a whole number").arg(name));
            return std::nullopt;
        }
        return static_cast<long long>(d);
    }
    // A whole number that an int holds; larger ones would wrap.
    std::optional<int> opt_int(const char* name) {
        const auto v = opt_whole(name);
        if (!v) return std::nullopt;
        // 3000000000 passes opt_whole but exceeds the usual int maximum of 2147483647, so it is
        // refused here.
        if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
            fail(QString("field '%1' is out of range").arg(name));
            return std::nullopt;
        }
        return static_cast<int>(*v);
    }
    std::optional<std::string> opt_text(const char* name) {
        if (!present(name)) return std::nullopt;
        return text(name);
    }
};

}  // namespace

// The caller must have an object open and must close it. The names have to match those
// option_from_json reads, and an empty optional goes out as null through JsonWriter's optional
// overload.
void write_option_members(JsonWriter& j, const Option& o) {
    j.member("ticker", o.ticker)
        .member("strike", o.strike)
        .member("expiry", format_date(o.expiry))
        .member("option_type", o.option_type)
        .member("premium", o.premium)
        .member("delta", o.delta)
        .member("gamma", o.gamma)
        .member("theta", o.theta)
        .member("vega", o.vega)
        .member("spot_price", o.spot_price)
        .member("dte", o.dte)
        .member("annualized_return", o.annualized_return)
        .member("bid", o.bid)
        .member("ask", o.ask)
        .member("implied_volatility", o.implied_volatility)
        .member("open_interest", o.open_interest)
        .member("delta_source", o.delta_source)
        .member("data_source", o.data_source)
        .member("break_even", o.break_even)
        .member("cushion", o.cushion)
        .member("prob_otm", o.prob_otm)
        .member("prob_touch", o.prob_touch)
        .member("expected_move", o.expected_move)
        .member("iv_rank", o.iv_rank)
        .member("iv_percentile", o.iv_percentile);
}

std::optional<Option> option_from_json(const QJsonObject& object, QString* error) {
    Reader r{object, error};
    Option o;
    o.ticker = r.text("ticker");
    o.strike = r.number("strike");
    const std::string expiry = r.text("expiry");
    // After a failed read the expiry text is empty, so parsing waits on ok; a bad ticker or strike
    // skips it as well.
    if (r.ok) {
        if (auto d = parse_date(expiry)) o.expiry = *d;
        else r.fail(QString("field 'expiry' must be a date YYYY-MM-DD, got '%1'").arg(QString::fromStdString(expiry)));
    }
    // A missing or null type falls back to "put"; a present one must be text, but its wording is
    // not checked here.
    o.option_type = r.present("option_type") ? r.text("option_type") : std::string("put");
    o.premium = r.number("premium");
    o.delta = r.opt_number("delta");
    o.gamma = r.opt_number("gamma");
    o.theta = r.opt_number("theta");
    o.vega = r.opt_number("vega");
    o.spot_price = r.opt_number("spot_price");
    o.dte = r.opt_int("dte");
    o.annualized_return = r.opt_number("annualized_return");
    o.bid = r.opt_number("bid");
    o.ask = r.opt_number("ask");
    o.implied_volatility = r.opt_number("implied_volatility");
    o.open_interest = r.opt_whole("open_interest");
    o.delta_source = r.opt_text("delta_source");
    o.data_source = r.opt_text("data_source");
    // Written since the volatility figures came; older files simply lack them.
    o.break_even = r.opt_number("break_even");
    o.cushion = r.opt_number("cushion");
    o.prob_otm = r.opt_number("prob_otm");
    o.prob_touch = r.opt_number("prob_touch");
    o.expected_move = r.opt_number("expected_move");
    o.iv_rank = r.opt_number("iv_rank");
    o.iv_percentile = r.opt_number("iv_percentile");
    // This one test covers the reads above, so a half-filled Option never reaches the caller.
    if (!r.ok) return std::nullopt;
    return o;
}

std::optional<std::vector<OptionPtr>> options_from_json_text(const QByteArray& text, QString* error) {
    const JsonRead json = read_json(text);
    if (!json.document) {
        if (error) *error = json_fault_text(json.fault);
        return std::nullopt;
    }
    const QJsonDocument& doc = *json.document;
    QJsonArray items;
    // Three shapes are told apart: a bare array, an object whose "options" is an array, and an
    // object without such an array, which is taken as a single option.
    if (doc.isArray()) items = doc.array();
    else if (doc.isObject() && doc.object().value("options").isArray()) items = doc.object().value("options").toArray();
    else if (doc.isObject()) items.append(doc.object());
    // The count is tested before the first element is converted. A list of exactly
    // MAX_OPTIONS_PER_SET still passes.
    if (items.size() > MAX_OPTIONS_PER_SET) {
        if (error)
            *error = QString("the file holds %1 options; at most %2 are read").arg(items.size()).arg(MAX_OPTIONS_PER_SET);
        return std::nullopt;
    }
    std::vector<OptionPtr> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].isObject()) {
            if (error) *error = QString("option %1 is not an object").arg(i);
            return std::nullopt;
        }
        // A local text catches the field error so that the element's index, counted from 0, can go
        // in front, as in "option 2: field 'strike' must be a number".
        QString e;
        auto o = option_from_json(items[i].toObject(), &e);
        if (!o) {
            if (error) *error = QString("option %1: %2").arg(i).arg(e);
            return std::nullopt;
        }
        out.push_back(std::make_shared<Option>(std::move(*o)));
    }
    return out;
}

// Stops at the first problem in list order and tests an option's sanity before its uniqueness. The
// pointers must not be null, since each is dereferenced.
std::optional<QString> option_list_problem(const std::vector<OptionPtr>& options, Date loaded_on, const QString& noun) {
    std::map<ContractKey, std::size_t> first;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const Option& o = *options[i];
        const QString which = QString("%1 %2 (%3)").arg(noun).arg(i).arg(shown_value(QString::fromStdString(o.ticker)));
        if (const auto fault = check_option(o, {"", "put", loaded_on})) return which + ": " + option_fault_text(*fault);
        // emplace leaves an existing entry alone, so it->second is the index of the earlier
        // option: with one contract at 1 and 4, the text for 4 points back to 1. The key ignores
        // the case of the type, so "PUT" and "put" collide.
        if (const auto [it, fresh] = first.emplace(contract_key(o), i); !fresh)
            return which + QString(": names the same option as %1 %2 (%3 %4 %5)")
                               .arg(noun)
                               .arg(it->second)
                               .arg(QString::fromStdString(o.ticker), QString::fromStdString(format_short(o.strike)),
                                    QString::fromStdString(format_date(o.expiry)));
    }
    return std::nullopt;
}

}  // namespace velmora
