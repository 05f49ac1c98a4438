// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/option_node.h"

#include <limits>

#include "core/support/i18n.h"

namespace velmora {

namespace {
constexpr int MAX_INT = std::numeric_limits<int>::max();
constexpr long long MAX_WHOLE = 9007199254740992LL;  // 2^53, the largest whole number a double holds exactly
}  // namespace

Option read_option(const JsonNode& n) {
    Option o;
    o.ticker = n.member("ticker").non_empty_text();
    o.strike = n.member("strike").above(0.0);
    o.expiry = n.member("expiry").date();
    const JsonNode type = n.member("option_type");
    o.option_type = type.text();
    if (QString::fromStdString(o.option_type).toLower() != "put")
        type.fail(i18n::tr("session.error.put", "must be \"put\", got \"%1\"").arg(QString::fromStdString(o.option_type)));
    o.premium = n.member("premium").at_least(0.0);
    const auto number = [](const JsonNode& v) { return v.number(); };
    const auto not_negative = [](const JsonNode& v) { return v.at_least(0.0); };
    o.delta = n.member("delta").optional([](const JsonNode& v) { return v.within(-1.0, 1.0); });
    o.gamma = n.member("gamma").optional(number);
    o.theta = n.member("theta").optional(number);
    o.vega = n.member("vega").optional(number);
    o.spot_price = n.member("spot_price").optional([](const JsonNode& v) { return v.above(0.0); });
    o.dte = n.member("dte").optional([](const JsonNode& v) { return v.whole_int(0, MAX_INT); });
    o.annualized_return = n.member("annualized_return").optional(number);
    o.bid = n.member("bid").optional(not_negative);
    o.ask = n.member("ask").optional(not_negative);
    o.implied_volatility = n.member("implied_volatility").optional(not_negative);
    o.open_interest = n.member("open_interest").optional([](const JsonNode& v) { return v.whole(0, MAX_WHOLE); });
    const auto text = [](const JsonNode& v) { return v.text(); };
    o.delta_source = n.member("delta_source").optional(text);
    o.data_source = n.member("data_source").optional(text);
    return o;
}

}  // namespace velmora
