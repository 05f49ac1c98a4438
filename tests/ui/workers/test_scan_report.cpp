// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/model/models.h"
#include "core/scanner/scan_report.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::fixed;

namespace {

// Checks the German and English texts made from a scan's summary: the one-line status, the lead
// placed before it, the counts by kind of price, the market data hint and the full result log.
// Each test fills a ScanSummary, and a Portfolio where options matter, and compares the text
// exactly or by the passages it must contain. The status line and the log take their language as
// an argument and default to German, while the lead, the counts and the hint follow the language
// set in i18n. Tests that change that shared setting put English back at the end.
PositionPtr put(const std::string& ticker, double strike, std::optional<std::string> data_source,
                std::optional<std::string> delta_source) {
    // The parsed date is dereferenced without a check, which holds only because the literal is a
    // valid date.
    auto o = make_option(ticker, strike, *parse_date("2026-03-20"), "put", 1.0);
    o->delta = -0.2;
    o->data_source = std::move(data_source);
    o->delta_source = std::move(delta_source);
    return make_position(o, 1);
}

// The shared sample of a scan with every basic part filled in. Several tests copy it and change
// single members, so a new number here changes their expected texts too. The count of contracts
// without quotes is left unset on purpose of the cases that expect no such sentence.
ScanSummary full_summary() {
    ScanSummary s;
    // KO stands here twice: the status line repeats the list as given, "KO, AAPL, KO", while the
    // report sorts it and drops the duplicate, "AAPL, KO".
    s.loaded = std::vector<std::string>{"KO", "AAPL", "KO"};
    s.skipped = std::vector<SkippedTicker>{{"XYZ", fixed("unbekanntes Symbol")}, {"ABC", fixed("keine Optionskette")}};
    s.n_qualified = 120;
    s.n_with_market_data = 80;
    s.n_after_filter = 3;
    // The report lists reasons in the byte order of their German texts, so "Rendite" and "Spread"
    // come before the lower-case "kein", whatever the order here.
    s.filter_reasons =
        FilterReasons{{fixed("kein Bid"), 4}, {fixed("Spread zu groß"), 2}, {fixed("Rendite < min. (10%)"), 1}};
    // Fewer examples than counted contracts make the report add the rest: 4 without a bid less 2
    // named gives "... und 2 weitere". Both wide spreads are named, so no such line follows, and
    // the reason without an entry shows just its count.
    s.filter_details =
        FilterDetails{{fixed("kein Bid"), {text_message("KO 55.0 2026-03-20"), text_message("KO 57.5 2026-03-20")}},
                      {fixed("Spread zu groß"),
                       {text_message("AAPL 150.0 (0.30 > 0.10)"), text_message("AAPL 155.0 (0.25 > 0.10)")}}};
    return s;
}

}  // namespace

TEST(ScanStatus, OneLineFromTheSummary) {
    struct Case {
        const char* name;
        std::optional<ScanSummary> summary;
        // An absent value means there is no status line at all, which is not the same as an empty
        // one.
        std::optional<QString> want;
    };
    ScanSummary counts_only;
    counts_only.n_qualified = 12;
    // Zero is a count like any other: the line must still say "0 nach Filter", and only an unset
    // member suppresses it.
    counts_only.n_after_filter = 0;
    ScanSummary half_counts;
    // The sentence needs both numbers, so with n_after_filter unset nothing is written.
    half_counts.n_qualified = 12;
    ScanSummary empty_lists;
    // Lists that are set but empty must behave like absent ones and leave no stray separators or
    // words.
    empty_lists.loaded = std::vector<std::string>{};
    empty_lists.skipped = std::vector<SkippedTicker>{};
    ScanSummary skipped_only;
    // Two tickers with the same reason are not merged; each keeps its own clause, joined by a
    // semicolon.
    skipped_only.skipped = std::vector<SkippedTicker>{{"KO", fixed("Verbindung fehlgeschlagen")},
                                                      {"T", fixed("Verbindung fehlgeschlagen")}};
    const Case cases[] = {
        {"no summary", std::nullopt, std::nullopt},
        {"empty summary", ScanSummary{}, std::nullopt},
        {"only one of the two counts", half_counts, std::nullopt},
        {"members present but empty", empty_lists, std::nullopt},
        {"counts", counts_only, "12 Optionen gefunden, 0 nach Filter"},
        {"skipped only", skipped_only,
         "KO übersprungen (Verbindung fehlgeschlagen); T übersprungen (Verbindung fehlgeschlagen)"},
        {"everything", full_summary(),
         "120 Optionen gefunden, 3 nach Filter. KO, AAPL, KO geladen. XYZ übersprungen (unbekanntes Symbol); "
         "ABC übersprungen (keine Optionskette)"},
    };
    for (const auto& c : cases) EXPECT_EQ(_format_ib_scan_status(c.summary), c.want) << c.name;
}

TEST(ScanReport, FullReportOfALiveScan) {
    Portfolio p;
    // A missing source and an empty one count alike. For the data source both mean "Live", so 1 +
    // 2 = 3; for the delta source both mean "Unbekannt", so 2.
    p.positions = {put("KO", 55, "Live", "Markt"), put("AAPL", 150, "Letzte", "BS-Schätzung"),
                   put("KO", 57.5, std::nullopt, std::nullopt), put("KO", 60, "", "")};
    // Two different totals appear here: "3 nach Filter" comes from the summary, while "Aktive
    // Optionen nach Filter: 4" counts the portfolio's positions. The text ends without a line
    // break.
    const QString want =
        "Ergebnis-Protokoll – IB Scan\n"
        "\n"
        "Gesamt: 120 qualifizierte Kontrakte, 80 mit Marktdaten, 3 nach Filter.\n"
        "Geladene Underlyings: AAPL, KO\n"
        "Übersprungene Underlyings:\n"
        "  - XYZ: unbekanntes Symbol\n"
        "  - ABC: keine Optionskette\n"
        "\n"
        "Aktive Optionen nach Filter: 4\n"
        "  AAPL: 1 Kontrakte\n"
        "  KO: 3 Kontrakte\n"
        "\n"
        "Datenquelle (Optionen im Portfolio):\n"
        "  - Letzte: 1\n"
        "  - Live: 3\n"
        "\n"
        "Delta-Quelle (Optionen im Portfolio):\n"
        "  - BS-Schätzung: 1\n"
        "  - Markt: 1\n"
        "  - Unbekannt: 2\n"
        "\n"
        "Ausgefilterte Kontrakte nach Gründen:\n"
        "  - Rendite < min. (10%): 1\n"
        "  - Spread zu groß: 2\n"
        "      AAPL 150.0 (0.30 > 0.10)\n"
        "      AAPL 155.0 (0.25 > 0.10)\n"
        "  - kein Bid: 4\n"
        "      KO 55.0 2026-03-20\n"
        "      KO 57.5 2026-03-20\n"
        "      ... und 2 weitere";
    EXPECT_EQ(build_scan_report(p, full_summary()), want);
}

TEST(ScanReport, WithoutSummaryOrOptions) {
    struct Case {
        const char* name;
        std::vector<PositionPtr> positions;
        std::optional<ScanSummary> summary;
        // The source only picks the name in the headline, "IB Scan" or "Schnelle Optimierung".
        Message source;
        QString want;
    };
    // An absent summary and a default one both leave the summary block blank, hence the three line
    // breaks after the headline. Without positions the blocks on data source and delta source
    // disappear, headings included, but the line with the count of 0 stays.
    const Case cases[] = {
        {"test data, no summary",
         {put("T", 20, std::nullopt, std::nullopt)},
         std::nullopt,
         SCAN_REPORT_SOURCE_IB,
         "Ergebnis-Protokoll – IB Scan\n\n\nAktive Optionen nach Filter: 1\n  T: 1 Kontrakte\n\n"
         "Datenquelle (Optionen im Portfolio):\n  - Live: 1\n\nDelta-Quelle (Optionen im Portfolio):\n"
         "  - Unbekannt: 1\n"},
        {"nothing passed the filters",
         {},
         ScanSummary{},
         SCAN_REPORT_SOURCE_QUICK,
         "Ergebnis-Protokoll – Schnelle Optimierung\n\n\nAktive Optionen nach Filter: 0\n"},
    };
    for (const auto& c : cases) {
        Portfolio p;
        p.positions = c.positions;
        EXPECT_EQ(build_scan_report(p, c.summary, c.source), c.want) << c.name;
    }
}

// Snapshots that timed out are named in the status line and in the report, as the command line
// names them, not only for a moment in the progress dialog.
TEST(ScanReport, ContractsWithoutQuotesAreNamedInStatusAndReport) {
    ScanSummary s = full_summary();
    s.n_without_quotes = 12;
    EXPECT_EQ(_format_ib_scan_status(s),
              "120 Optionen gefunden, 3 nach Filter. 12 Kontrakte ohne Kursdaten innerhalb von 30 s. KO, AAPL, KO geladen. "
              "XYZ übersprungen (unbekanntes Symbol); ABC übersprungen (keine Optionskette)");
    // An empty portfolio is enough, as the lines checked here come from the summary alone.
    const QString report = build_scan_report(Portfolio{}, s);
    // The match spans two lines, so it also fixes the place of the sentence: directly under the
    // totals.
    EXPECT_TRUE(report.contains("Gesamt: 120 qualifizierte Kontrakte, 80 mit Marktdaten, 3 nach Filter.\n"
                                "12 Kontrakte ohne Kursdaten innerhalb von 30 s.\n"))
        << report.toStdString();

    s.n_without_quotes = 0;  // all answered: nothing to say
    // The optional can be dereferenced because the sample's counts always give a line. "Kursdaten"
    // is a fair marker, since the totals line says "Marktdaten".
    EXPECT_FALSE(_format_ib_scan_status(s)->contains("Kursdaten"));
    EXPECT_FALSE(build_scan_report(Portfolio{}, s).contains("Kursdaten"));
}

// A scan that asked for more than live data names the setting, the price and kind of every
// underlying, and the kinds of the options' prices.
TEST(ScanReport, ReportOfAScanWithDelayedAndClosingPrices) {
    ScanSummary s;
    s.loaded = std::vector<std::string>{"KO", "T"};
    s.skipped = std::vector<SkippedTicker>{{"MO", fixed("keine Marktdaten")}};
    s.n_qualified = 30;
    s.n_with_market_data = 30;
    s.n_after_filter = 3;
    // Set but empty, so the report must end after the delta sources with no heading for filtered
    // contracts.
    s.filter_reasons = FilterReasons{};
    s.filter_details = FilterDetails{};
    // The setting's key is not printed; it is turned into a readable name with its TWS type, here
    // 4, and "delayed" becomes type 3 in the English test below.
    s.market_data = "delayed-frozen";
    // Prices are written with two decimals: 61.8 becomes 61.80.
    s.underlying_prices = std::vector<UnderlyingPrice>{{"KO", 61.8, "Verzögert"}, {"T", 21.6, "Schlusskurs"}};
    // These counts agree with the portfolio below, two delayed KO puts and one closing price for
    // T; keep the two in step when changing either.
    s.data_sources = std::map<std::string, int>{{"Schlusskurs", 1}, {"Verzögert", 2}};
    Portfolio p;
    p.positions = {put("KO", 55, "Verzögert", "Markt"), put("KO", 57.5, "Verzögert", "Markt"),
                   put("T", 20, "Schlusskurs", "Markt")};
    const QString want =
        "Ergebnis-Protokoll – IB Scan\n"
        "\n"
        "Gesamt: 30 qualifizierte Kontrakte, 30 mit Marktdaten, 3 nach Filter.\n"
        "Geladene Underlyings: KO, T\n"
        "Übersprungene Underlyings:\n"
        "  - MO: keine Marktdaten\n"
        "Marktdaten: Beste verfügbare Daten (TWS-Marktdatentyp 4)\n"
        "Kurse der Underlyings:\n"
        "  - KO: 61.80 (Verzögert)\n"
        "  - T: 21.60 (Schlusskurs)\n"
        "\n"
        "Aktive Optionen nach Filter: 3\n"
        "  KO: 2 Kontrakte\n"
        "  T: 1 Kontrakte\n"
        "\n"
        "Datenquelle (Optionen im Portfolio):\n"
        "  - Schlusskurs: 1\n"
        "  - Verzögert: 2\n"
        "\n"
        "Delta-Quelle (Optionen im Portfolio):\n"
        "  - Markt: 3\n";
    // Compared as std::string so that gtest can print a mismatch in this long text readably, line
    // by line.
    EXPECT_EQ(build_scan_report(p, s).toStdString(), want.toStdString());

    // A live-only scan without prices says why in the report, under the counts.
    ScanSummary empty;
    empty.n_qualified = 12;
    empty.n_with_market_data = 12;
    empty.n_after_filter = 0;
    // The refusals argument is a list of messages, each with its own code and count. The one entry
    // is written out inside the hint as "TWS-Fehler 10089 bei 12 Anfragen".
    empty.market_data_hint =
        Message{MessageCode::ScanNoLiveQuotesHintRefusals,
                {{"refusals", std::vector<Message>{{MessageCode::RefusalCount, {{"code", 10089}, {"count", 12}}}}}}};
    // Nothing was loaded or skipped, so the hint follows the totals directly and those headings
    // are left out.
    EXPECT_EQ(build_scan_report(Portfolio{}, empty),
              "Ergebnis-Protokoll – IB Scan\n\n"
              "Gesamt: 12 qualifizierte Kontrakte, 12 mit Marktdaten, 0 nach Filter.\n"
              "Hinweis: Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement (TWS-Fehler 10089 bei 12 "
              "Anfragen) – siehe Einstellungen › TWS-Verbindung › Marktdaten\n\n"
              "Aktive Optionen nach Filter: 0\n");
}

TEST(ScanStatus, KindsOfPricesAndTheHintInBothLanguages) {
    // The texts under test take no language argument, so the translations must be loaded before
    // the first set_language().
    i18n::initialize(resource_path("i18n"));
    const auto kinds = [](std::map<std::string, int> counts) {
        ScanSummary s;
        s.data_sources = std::move(counts);
        return std::optional<ScanSummary>(s);
    };
    // "Live" and "Letzte" are added up as live, so 2 + 1 gives "3 live". If there is nothing but
    // live prices, no text is made. Delayed comes before closing although the map sorts
    // "Schlusskurs" ahead of "Verzögert", so the order is the text's own and not the map's.
    const struct {
        const char* name;
        std::optional<ScanSummary> summary;
        std::optional<QString> en, de;
    } cases[] = {
        {"no summary", std::nullopt, std::nullopt, std::nullopt},
        {"live only: no counts", ScanSummary{}, std::nullopt, std::nullopt},
        {"all live", kinds({{"Live", 5}, {"Letzte", 1}}), std::nullopt, std::nullopt},
        {"delayed and closing", kinds({{"Verzögert", 8}, {"Schlusskurs", 4}}), "8 delayed, 4 from the last close",
         "8 verzögert, 4 vom letzten Schlusskurs"},
        {"some live", kinds({{"Live", 2}, {"Letzte", 1}, {"Verzögert", 8}}), "3 live, 8 delayed", "3 live, 8 verzögert"},
    };
    for (const char* lang : {"en", "de"}) {
        i18n::set_language(lang);
        // The language is wrapped in std::string because comparing two const char* would compare
        // addresses, not letters.
        for (const auto& c : cases)
            EXPECT_EQ(data_kind_counts_text(c.summary), std::string(lang) == "en" ? c.en : c.de) << lang << " " << c.name;
    }
    ScanSummary hinted;
    hinted.market_data_hint = Message{MessageCode::ScanNoLiveQuotesHint};
    i18n::set_language("en");
    // The status text in English has a wording of its own, "— try Settings"; the English report
    // writes "– see Settings" for the same message code. A change to one does not cover the other.
    EXPECT_EQ(market_data_hint_text(hinted),
              "No live option quotes: market closed or no subscription — try Settings › TWS Connection › Market data");
    i18n::set_language("de");
    EXPECT_EQ(market_data_hint_text(hinted),
              "Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement – siehe Einstellungen › "
              "TWS-Verbindung › Marktdaten");
    // Without a hint the result is an absent value, not an empty string.
    EXPECT_FALSE(market_data_hint_text(ScanSummary{}));
    // The language is shared by the whole process. A failed EXPECT does not leave the test, so
    // this line is still reached and later tests start in English.
    i18n::set_language("en");
}

// What the cap on quoted contracts left out leads the status line in the user's language, after
// why nothing was quoted; the result log keeps its German line.
TEST(ScanStatus, TheCapsDropsLeadTheLineInTheUsersLanguage) {
    i18n::initialize(resource_path("i18n"));
    ScanSummary capped;
    // The numbers belong together: 732 qualified less 232 beyond the cap leaves 500, the limit
    // named in the expected sentence.
    capped.n_qualified = 732;
    capped.n_with_market_data = 500;
    capped.n_after_filter = 80;
    capped.n_beyond_cap = 232;
    capped.tickers_beyond_cap = std::vector<std::string>{"P10", "P11", "P12"};
    // Copied only after capped is complete, so this case differs from it in the hint alone.
    ScanSummary capped_and_unpriced = capped;
    capped_and_unpriced.market_data_hint = Message{MessageCode::ScanNoLiveQuotesHint};
    ScanSummary count_without_tickers = capped;
    // The count stays at 232 while the tickers become absent: the sentence needs both, so the lead
    // must be empty.
    count_without_tickers.tickers_beyond_cap.reset();
    const struct {
        const char* name;
        std::optional<ScanSummary> summary;
        // Plain strings, because having no lead is an empty string here and not an absent value.
        // Each sentence ends with a space so that the status line can follow directly.
        QString en, de;
    } cases[] = {
        {"no summary", std::nullopt, "", ""},
        {"nothing beyond the cap", full_summary(), "", ""},
        {"a count but no tickers", count_without_tickers, "", ""},
        {"three tickers beyond the cap", capped,
         "P10, P11, P12: 232 contracts beyond the limit of 500 not quoted — raise Max. contracts. ",
         "P10, P11, P12: 232 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen. "},
        {"and nothing quoted", capped_and_unpriced,
         "No live option quotes: market closed or no subscription — try Settings › TWS Connection › Market data. "
         "P10, P11, P12: 232 contracts beyond the limit of 500 not quoted — raise Max. contracts. ",
         "Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement – siehe Einstellungen › TWS-Verbindung › "
         "Marktdaten. P10, P11, P12: 232 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen. "},
    };
    for (const char* lang : {"en", "de"}) {
        i18n::set_language(lang);
        for (const auto& c : cases)
            EXPECT_EQ(scan_status_lead(c.summary), std::string(lang) == "en" ? c.en : c.de) << lang << " " << c.name;
        // The report keeps to its default German while the loop switches the i18n language. The
        // line breaks on both sides prove that the sentence has a line to itself, without the
        // trailing space of the lead.
        EXPECT_TRUE(build_scan_report(Portfolio{}, capped).contains(
            "\nP10, P11, P12: 232 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen.\n"))
            << lang;
    }
    i18n::set_language("en");
}

TEST(ScanReport, VolatilityOfTheUnderlyingsWithTheReasonsForWhatIsMissing) {
    ScanSummary s;
    TickerVolatility ko;
    ko.ticker = "KO";
    // Volatilities are fractions and are shown as percent, 0.182 as "18.2 %", whereas rank and
    // percentile are already on a scale to 100 and are only rounded, 45.26 to "45.3".
    ko.iv_now = 0.182;
    ko.iv_rank = 45.26;
    ko.iv_percentile = 52.0;
    ko.iv_low = 0.151;
    ko.iv_high = 0.284;
    ko.hv30 = 0.16;
    ko.history_days = 252;
    ko.history_source = HISTORY_SOURCE_DATABASE;
    TickerVolatility t;
    t.ticker = "T";
    // One value for now, low and high gives the flat range "22.0–22.0 %". The rank stays unset, so
    // the line has to say why it is missing.
    t.iv_now = t.iv_low = t.iv_high = 0.22;
    t.history_days = 3;
    t.history_source = HISTORY_SOURCE_SCANS;
    const Message tws_error{MessageCode::TwsError, {{"code", 162}, {"text", "No market data permissions"}}};
    // Messages nest three deep: the TWS error sits in the missing permission, which is the cause
    // beside the reason of too little history. The report writes the cause first, then a semicolon
    // and the reason.
    t.reason = Message{MessageCode::VolatilityReasons,
                       {{"cause", Message{MessageCode::TwsHistoryNoPermission, {{"error", tws_error}}}},
                        {"reason", Message{MessageCode::VolatilityTooLittleHistory, {{"days", 3}, {"minimum", 20}}}}}};
    TickerVolatility none;
    none.ticker = "MO";
    // With neither a volatility nor any days of history, the line shrinks to "kein Verlauf" and
    // this reason.
    none.reason = Message{MessageCode::VolatilityNoImpliedVolatility};
    // Has no rank and no reason either, so its line must end after the history without a "kein
    // IV-Rank" part.
    TickerVolatility sample;
    sample.ticker = "JNJ";
    sample.iv_now = 0.15;
    sample.history_days = 252;
    sample.history_source = HISTORY_SOURCE_TEST;
    s.volatility = std::vector<TickerVolatility>{ko, t, none, sample};
    // The problem is wrapped twice as well: the lock message names path and cause, and the outer
    // one adds that the scan ran without stored history.
    const Message locked{MessageCode::HistoryDbLocked,
                         {{"path", "/x/history.sqlite"}, {"problem", text_message("database is locked")}}};
    s.history_problem = Message{MessageCode::HistoryDbScanWithout, {{"problem", locked}}};
    const QString report = build_scan_report(Portfolio{}, s);
    EXPECT_TRUE(report.contains(
        "Volatilität der Underlyings:\n"
        "  - KO: IV 18.2 %, IV-Rank 45.3, IV-Perzentil 52.0, Spanne 15.1–28.4 %, HV30 16.0 %, "
        "252 Tage Verlauf aus der Datenbank\n"
        "  - T: IV 22.0 %, Spanne 22.0–22.0 %, 3 Tage Verlauf aus eigenen Scans – kein IV-Rank: keine "
        "Berechtigung für historische Daten (TWS-Fehler 162: No market data permissions); zu wenig IV-Verlauf (3 "
        "Tage, mindestens 20)\n"
        "  - MO: kein Verlauf – kein IV-Rank: keine implizite Volatilität\n"
        "  - JNJ: IV 15.0 %, 252 Tage Verlauf Testdaten\n"
        "Volatilitätsverlauf: Verlaufsdatenbank /x/history.sqlite ist gesperrt, ein anderes Programm schreibt gerade "
        "(database is locked) – Scan ohne gespeicherten Verlauf"))
        << report.toStdString();
    // The same summary must give the same facts in English. Texts passed in as they are, such as
    // "No market data permissions" and "database is locked", read the same in both reports.
    const QString english = build_scan_report(Portfolio{}, s, SCAN_REPORT_SOURCE_IB, TextLanguage::English);
    EXPECT_TRUE(english.contains(
        "Volatility of the underlyings:\n"
        "  - KO: IV 18.2 %, IV rank 45.3, IV percentile 52.0, range 15.1–28.4 %, HV30 16.0 %, "
        "252 days of history from the database\n"
        "  - T: IV 22.0 %, range 22.0–22.0 %, 3 days of history from our own scans – no IV rank: no permission for "
        "historical data (TWS error 162: No market data permissions); too little IV history (3 days, at least 20)\n"
        "  - MO: no history – no IV rank: no implied volatility\n"
        "  - JNJ: IV 15.0 %, 252 days of history from test data\n"
        "Volatility history: History database /x/history.sqlite is locked, another program is writing to it "
        "(database is locked) – scan without stored history"))
        << english.toStdString();
}

// The same status line and result log in English: every fixed word, every reason the scan names
// and the kinds of data; tickers, numbers and texts from outside stay as they are.
TEST(ScanReport, StatusAndReportInEnglish) {
    ScanSummary s = full_summary();
    s.n_without_quotes = 2;
    // Replaces the sample's first reason with a message code, while the second stays a German text
    // that must still come out as "no option chain".
    s.skipped =
        std::vector<SkippedTicker>{{"XYZ", Message{MessageCode::SkipNotFound}}, {"ABC", fixed("keine Optionskette")}};
    s.market_data = "delayed";
    s.underlying_prices = std::vector<UnderlyingPrice>{{"KO", 61.8, "Verzögert"}};
    s.market_data_hint = Message{MessageCode::ScanNoLiveQuotesHint};
    EXPECT_EQ(_format_ib_scan_status(s, TextLanguage::English),
              "120 options found, 3 after filter. 2 contracts without quotes within 30 s. KO, AAPL, KO loaded. "
              "XYZ skipped (not found or not tradable); ABC skipped (no option chain)");
    Portfolio p;
    p.positions = {put("KO", 55, "Letzte", "Geschätzt")};
    // The kinds stored in German are translated, "Letzte" to "Last" and "Geschätzt" to
    // "Estimated". "Rendite < min. (10%)" is expected unchanged. The reasons keep their German
    // order, which is why "spread too wide" stands before "no bid".
    EXPECT_EQ(build_scan_report(p, s, SCAN_REPORT_SOURCE_QUICK, TextLanguage::English).toStdString(),
              "Result log – Quick optimization\n"
              "\n"
              "Total: 120 qualified contracts, 80 with market data, 3 after filter.\n"
              "2 contracts without quotes within 30 s.\n"
              "Loaded underlyings: AAPL, KO\n"
              "Skipped underlyings:\n"
              "  - XYZ: not found or not tradable\n"
              "  - ABC: no option chain\n"
              "Market data: Live, else delayed (TWS market data type 3)\n"
              "Prices of the underlyings:\n"
              "  - KO: 61.80 (Delayed)\n"
              "Note: No live option quotes: market closed or no subscription – see Settings › TWS Connection › "
              "Market data\n"
              "\n"
              "Active options after filter: 1\n"
              "  KO: 1 contracts\n"
              "\n"
              "Data source (options in the portfolio):\n"
              "  - Last: 1\n"
              "\n"
              "Delta source (options in the portfolio):\n"
              "  - Estimated: 1\n"
              "\n"
              "Contracts filtered out, by reason:\n"
              "  - Rendite < min. (10%): 1\n"
              "  - spread too wide: 2\n"
              "      AAPL 150.0 (0.30 > 0.10)\n"
              "      AAPL 155.0 (0.25 > 0.10)\n"
              "  - no bid: 4\n"
              "      KO 55.0 2026-03-20\n"
              "      KO 57.5 2026-03-20\n"
              "      ... and 2 more");
}

// With every number in German the prices and the figures of the result log take the decimal
// comma; counts, tickers and the options' own labels stay as they are.
TEST(ScanReport, GermanNumbersInTheResultLog) {
    ScanSummary s = full_summary();
    s.underlying_prices = std::vector<UnderlyingPrice>{{"KO", 61.8, "Verzögert"}};
    TickerVolatility ko;
    ko.ticker = "KO";
    ko.iv_now = 0.182;
    ko.history_days = 252;
    ko.history_source = HISTORY_SOURCE_DATABASE;
    s.volatility = std::vector<TickerVolatility>{ko};
    Portfolio p;
    p.positions = {put("KO", 55, std::nullopt, std::nullopt)};
    // Relies on the defaults for source, language and number style. The second report spells out
    // the first two with the same values, so only the number style may differ between them.
    const QString point = build_scan_report(p, s);
    const QString comma = build_scan_report(p, s, SCAN_REPORT_SOURCE_IB, TextLanguage::German, NumberConvention::German);
    EXPECT_TRUE(point.contains("  - KO: 61.80 (Verzögert)\n")) << point.toStdString();
    EXPECT_TRUE(comma.contains("  - KO: 61,80 (Verzögert)\n")) << comma.toStdString();
    EXPECT_TRUE(comma.contains("  - KO: IV 18,2 %, 252 Tage Verlauf aus der Datenbank\n")) << comma.toStdString();
    // Every other line reads the same.
    const QStringList a = point.split('\n'), b = comma.split('\n');
    // ASSERT, because the loop below indexes b with the length of a; going on with unequal lengths
    // could read past the end.
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    // Each comparison adds 0 or 1, which makes this the number of lines that differ.
    for (qsizetype i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    // The price line and the volatility line for KO, and no others.
    EXPECT_EQ(differing, 2);
    EXPECT_TRUE(comma.contains("Gesamt: 120 qualifizierte Kontrakte, 80 mit Marktdaten, 3 nach Filter."));
    // The strikes and spreads in these examples arrive as finished text, not as numbers, so they
    // keep their decimal point.
    EXPECT_TRUE(comma.contains("      AAPL 150.0 (0.30 > 0.10)"));
}
