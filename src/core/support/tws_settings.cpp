// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/tws_settings.h"

#include <QSettings>

#include <algorithm>

namespace velmora {

namespace {

// Loads and stores the TWS connection settings in one QSettings group. Loading checks each entry
// separately, so one unusable value falls back without losing the others; storing brings host,
// port and client id within the same limits first.
QString usable_host(const QString& text) {
    const QString host = text.trimmed();
    return host.isEmpty() ? QString(TWS_DEFAULT_HOST) : host;
}

// A whole number within [low, high], written as such ("7497", not "7497.5" or "abc").
std::optional<int> whole_number_in(const QVariant& value, int low, int high) {
    bool ok = false;
    // Parsed as 64 bits and range-checked before the cast, so a number too big for int is refused,
    // not wrapped.
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

TwsSettings _get_tws_settings() {
    QSettings settings;
    settings.beginGroup(TWS_SETTINGS_GROUP);
    TwsSettings out;
    out.host = usable_host(settings.value("host", TWS_DEFAULT_HOST).toString());
    // A missing key reads as empty text, which fails to parse and so gives the default port.
    out.port = whole_number_in(settings.value("port"), TWS_MIN_PORT, TWS_MAX_PORT).value_or(TWS_DEFAULT_PORT);
    const auto id = whole_number_in(settings.value("client_id"), TWS_AUTOMATIC_CLIENT_ID, TWS_MAX_CLIENT_ID);
    // The automatic id, a missing one and one out of range all leave client_id empty.
    if (id && *id != TWS_AUTOMATIC_CLIENT_ID) out.client_id = id;
    const QString market_data = settings.value(TWS_MARKET_DATA_KEY).toString().trimmed();
    out.market_data = parse_market_data_setting(market_data.toStdString()).value_or(MarketDataSetting::Live);
    settings.endGroup();
    return out;
}

void store_tws_settings(const TwsSettings& s) {
    QSettings settings;
    settings.beginGroup(TWS_SETTINGS_GROUP);
    settings.setValue("host", usable_host(s.host));
    // Out-of-range ports are stored as the nearest limit, whereas loading one gives the default.
    settings.setValue("port", std::clamp(s.port, TWS_MIN_PORT, TWS_MAX_PORT));
    const int id = s.client_id ? std::clamp(*s.client_id, TWS_AUTOMATIC_CLIENT_ID, TWS_MAX_CLIENT_ID)
                               : TWS_AUTOMATIC_CLIENT_ID;
    settings.setValue("client_id", id);
    settings.setValue(TWS_MARKET_DATA_KEY, QString::fromStdString(market_data_setting_name(s.market_data)));
    settings.endGroup();
    // Writes the changes out now instead of leaving them to a later flush.
    settings.sync();
}

}  // namespace velmora
