// SPDX-License-Identifier: GPL-3.0-or-later
// What the option detail reads of a ticker's history: test mode's synthetic year, the history
// database read-only (a missing or damaged file gives no days and no failure), the last scan's
// figures before those computed from the days, and one read per ticker until forget().
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/history/history_database.h"
#include "core/model/test_history.h"
#include "core/scanner/volatility_context.h"
#include "ui/pages/ticker_history_source.h"

using namespace velmora;

namespace {

const Date TODAY{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{2}};

// Forty weekdays of stored TWS bars up to yesterday, and one from two years ago.
void write_history(const QString& path) {
    std::vector<HistoryDay> days;
    for (int i = 60; i >= 1; --i) {
        const Date d = add_days(TODAY, -i);
        if (days.size() < 40) days.push_back({d, 0.20 + 0.002 * i, 50.0 + i, 0.18, DAY_SOURCE_TWS});
    }
    HistoryDatabase db(path);
    ASSERT_TRUE(db.store_bars("KO", days));
    ASSERT_TRUE(db.store_reading("KO", {add_days(TODAY, -800), 0.9, 40.0, std::nullopt, DAY_SOURCE_SCAN}));
}

}  // namespace

TEST(TickerHistorySource, ReadsTestModeTheDatabaseOrNothingAndPrefersTheScansFigures) {
    QTemporaryDir dir;
    const QString stored = dir.filePath("history.sqlite");
    write_history(stored);
    const QString damaged = dir.filePath("damaged.sqlite");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ScanSummary summary;
    TickerVolatility from_scan;
    from_scan.ticker = "KO";
    from_scan.iv_now = 0.31;
    from_scan.iv_rank = 77.0;
    summary.volatility = std::vector<TickerVolatility>{from_scan};

    struct Case {
        const char* name;
        std::string ticker;
        bool test_mode;
        QString database;
        std::optional<ScanSummary> summary;
        std::size_t days;
        std::optional<double> rank;  // of the figures shown; absent: no figures
    };
    const std::size_t test_days = test_history("KO", TODAY).size();
    const Case cases[] = {
        {"test mode", "KO", true, {}, std::nullopt, test_days, test_ticker_volatility("KO", TODAY).iv_rank},
        {"test mode, a ticker without history", "AAPL", true, {}, std::nullopt, 0, std::nullopt},
        // The IV falls day by day: today's (the last stored) is the year's low.
        {"live: the stored year, not the day two years ago", "KO", false, stored, std::nullopt, 40, 0.0},
        {"live with the scan's figures", "KO", false, stored, summary, 40, 77.0},
        {"live, a ticker not stored", "PEP", false, stored, summary, 0, std::nullopt},
        {"live, no file", "KO", false, dir.filePath("none.sqlite"), std::nullopt, 0, std::nullopt},
        {"live, a damaged file", "KO", false, damaged, summary, 0, 77.0},
        {"live, no path", "KO", false, {}, std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        TickerHistorySource source;
        const TickerHistoryView view = source.lookup(c.ticker, c.test_mode, c.database, c.summary, TODAY);
        EXPECT_EQ(view.days.size(), c.days) << c.name;
        const bool figures_expected = c.rank || c.days > 0;
        ASSERT_EQ(view.figures.has_value(), figures_expected) << c.name;
        if (view.figures) {
            EXPECT_EQ(view.figures->ticker, c.ticker) << c.name;
            EXPECT_EQ(view.figures->iv_rank, c.rank) << c.name;
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("none.sqlite"))) << "a read made the file";

    // From the stored days alone: the last stored IV stands for today's, the source says so.
    TickerHistorySource source;
    const TickerHistoryView computed = source.lookup("KO", false, stored, std::nullopt, TODAY);
    ASSERT_TRUE(computed.figures);
    EXPECT_EQ(computed.figures->history_source, HISTORY_SOURCE_DATABASE);
    EXPECT_DOUBLE_EQ(*computed.figures->iv_now, *computed.days.back().iv);
    // One read per ticker until forget(): a new scan's days come after forget().
    {
        HistoryDatabase db(stored);
        ASSERT_TRUE(db.store_reading("KO", {TODAY, 0.5, 60.0, std::nullopt, DAY_SOURCE_SCAN}));
    }
    EXPECT_EQ(source.lookup("KO", false, stored, std::nullopt, TODAY).days.size(), 40u);
    source.forget();
    EXPECT_EQ(source.lookup("KO", false, stored, std::nullopt, TODAY).days.size(), 41u);
}
