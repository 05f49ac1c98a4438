// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSettings>
#include <QVariant>

#include "core/support/tws_settings.h"

using namespace velmora;

namespace {

// Checks how the TWS connection settings are read from and written to QSettings, including what
// replaces unusable values. This helper writes raw variants past store_tws_settings(), so a test
// can plant text, negative numbers or nothing at all; an invalid variant leaves its key absent.
// The tests share one persistent store, so each call first clears the group. Reading is checked
// against planted values, storing against the raw keys, and market data in both directions.
void store_raw(const QVariant& host, const QVariant& port, const QVariant& client_id) {
    QSettings s;
    // Removes the whole group, so the market data key goes too, although this helper does not
    // write it. Otherwise a value from an earlier row would survive.
    s.remove(TWS_SETTINGS_GROUP);
    s.beginGroup(TWS_SETTINGS_GROUP);
    if (host.isValid()) s.setValue("host", host);
    if (port.isValid()) s.setValue("port", port);
    if (client_id.isValid()) s.setValue("client_id", client_id);
    s.endGroup();
    s.sync();
}

}  // namespace

TEST(TwsSettings, StoredValuesAndTheirFallbacks) {
    struct Case {
        const char* name;
        QVariant host, port, client_id;
        TwsSettings want;
    };
    // A default QVariant is invalid, so store_raw() skips the key. That differs from "", which is
    // stored as an empty text.
    const QVariant none;
    const Case cases[] = {
        {"nothing stored", none, none, none, {"127.0.0.1", 7496, std::nullopt}},
        {"all usable", "10.0.0.5", 4002, 17, {"10.0.0.5", 4002, 17}},
        {"numbers stored as text", "gateway.local", "7497", "123", {"gateway.local", 7497, 123}},
        {"host with spaces", "  10.0.0.7 ", 7496, 0, {"10.0.0.7", 7496, std::nullopt}},
        {"empty host", "", 7496, 0, {"127.0.0.1", 7496, std::nullopt}},
        {"blank host", "   ", 7496, 0, {"127.0.0.1", 7496, std::nullopt}},
        {"port not a number", "h", "abc", 5, {"h", 7496, 5}},
        {"port zero", "h", 0, 5, {"h", 7496, 5}},
        {"port negative", "h", -1, 5, {"h", 7496, 5}},
        {"port above 65535", "h", 65536, 5, {"h", 7496, 5}},
        {"port with decimals", "h", "7497.5", 5, {"h", 7496, 5}},
        {"port at the upper bound", "h", 65535, 5, {"h", 65535, 5}},
        {"port at the lower bound", "h", 1, 5, {"h", 1, 5}},
        {"client id zero is automatic", "h", 7496, 0, {"h", 7496, std::nullopt}},
        {"client id negative", "h", 7496, "-3", {"h", 7496, std::nullopt}},
        {"client id not a number", "h", 7496, "x1", {"h", 7496, std::nullopt}},
        {"client id above 9999", "h", 7496, 10000, {"h", 7496, std::nullopt}},
        {"client id at the upper bound", "h", 7496, 9999, {"h", 7496, 9999}},
    };
    for (const auto& c : cases) {
        // Must come before the read: it replaces everything the previous row left behind.
        store_raw(c.host, c.port, c.client_id);
        const TwsSettings got = _get_tws_settings();
        EXPECT_EQ(got.host, c.want.host) << c.name;
        EXPECT_EQ(got.port, c.want.port) << c.name;
        EXPECT_EQ(got.client_id, c.want.client_id) << c.name;
    }
}

TEST(TwsSettings, StoringNormalisesWhatTheDialogHandsOver) {
    struct Case {
        const char* name;
        TwsSettings given;
        QString host;
        // A plain int, because an automatic id is stored as 0. The first test shows the way back,
        // where a stored 0 reads as no id.
        int port, client_id;
    };
    const Case cases[] = {
        {"plain", {"10.1.1.1", 4001, 42}, "10.1.1.1", 4001, 42},
        {"empty host and automatic id", {"", 7496, std::nullopt}, "127.0.0.1", 7496, 0},
        {"host trimmed", {" tws.example ", 7497, 1}, "tws.example", 7497, 1},
        {"out of range values clamped", {"h", 70000, 12345}, "h", 65535, 9999},
    };
    for (const auto& c : cases) {
        // Nothing clears the group between rows, so every call has to replace what the last one
        // stored. Storing clamps, 70000 to 65535 and 12345 to 9999, whereas reading a port of
        // 65536 falls back to 7496.
        store_tws_settings(c.given);
        QSettings s;
        s.beginGroup(TWS_SETTINGS_GROUP);
        EXPECT_EQ(s.value("host").toString(), c.host) << c.name;
        EXPECT_EQ(s.value("port").toInt(), c.port) << c.name;
        EXPECT_EQ(s.value("client_id").toInt(), c.client_id) << c.name;
    }
    // Three invalid variants write nothing, which leaves the group empty for whatever runs next.
    store_raw({}, {}, {});
}

TEST(TwsSettings, MarketDataIsStoredByNameAndAnythingElseIsLive) {
    const struct {
        const char* name;
        QVariant stored;
        MarketDataSetting want;
    } cases[] = {
        {"nothing stored", QVariant(), MarketDataSetting::Live},
        {"live", "live", MarketDataSetting::Live},
        {"frozen", "frozen", MarketDataSetting::Frozen},
        {"delayed", "delayed", MarketDataSetting::Delayed},
        {"delayed-frozen", "delayed-frozen", MarketDataSetting::DelayedFrozen},
        {"hand-edited spelling", " Delayed_Frozen ", MarketDataSetting::DelayedFrozen},
        {"TWS's number is not a name", 3, MarketDataSetting::Live},
        {"unknown word", "realtime", MarketDataSetting::Live},
        {"empty", "", MarketDataSetting::Live},
        {"a list", QStringList{"delayed", "frozen"}, MarketDataSetting::Live},
    };
    for (const auto& c : cases) {
        // Also drops the market data key of the previous row, which the row with nothing stored
        // depends on.
        store_raw("h", 7496, 1);
        // The full path is needed because this temporary QSettings has no group open. An invalid
        // variant is not written, so the key stays absent.
        if (c.stored.isValid()) QSettings().setValue(QString(TWS_SETTINGS_GROUP) + "/" + TWS_MARKET_DATA_KEY, c.stored);
        const TwsSettings got = _get_tws_settings();
        EXPECT_EQ(got.market_data, c.want) << c.name;
        EXPECT_EQ(got.host, "h") << c.name << ": the other values are read as before";
        EXPECT_EQ(got.client_id, 1) << c.name;
    }

    // Round trip for each listed setting: the stored text must be its name, and reading must give
    // the same setting back.
    for (MarketDataSetting m : MARKET_DATA_SETTINGS) {
        TwsSettings s;
        s.market_data = m;
        store_tws_settings(s);
        EXPECT_EQ(QSettings().value(QString(TWS_SETTINGS_GROUP) + "/" + TWS_MARKET_DATA_KEY).toString().toStdString(),
                  market_data_setting_name(m));
        EXPECT_EQ(_get_tws_settings().market_data, m);
    }
    store_raw({}, {}, {});
}
