// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/support/message.h"
#include "core/support/message_text.h"

using namespace velmora;

namespace {

// Checks how messages, which are a code with named parameters, become German or English text and
// how some texts are turned back into codes. The first test walks through all codes by number and
// compares the two languages; tables with exact texts then fix how numbers, lists and nested
// messages are written. The later tests cover reading back fixed texts, sorting by German text,
// exceptions that carry a message, equality, and the labels of data sources. This helper makes a
// message without parameters from a number, which must lie below MESSAGE_CODE_COUNT.
Message code(std::size_t i) { return Message{static_cast<MessageCode>(i)}; }

// Without parameters a text shows its placeholders: the names it expects.
std::set<QString> placeholders(std::size_t i, TextLanguage language) {
    // Matches {name} as well as {name:format} and captures the name alone, so the two languages
    // may format a parameter differently.
    static const QRegularExpression field(R"(\{(\w+)(:[^}]*)?\})");
    std::set<QString> names;
    const QString text = QString::fromStdString(render_message(code(i), language));
    // A set ignores order and repetition, since a translation may need its parameters in another
    // order.
    for (auto m = field.globalMatch(text); m.hasNext();) names.insert(m.next().captured(1));
    return names;
}

}  // namespace

TEST(MessageText, EveryCodeHasAnEnglishTextWithTheSameParameters) {
    // A cheap sign of a text left untranslated: umlauts or ß in the English version. German words
    // without such letters pass unnoticed.
    static const QRegularExpression german_letters("[äöüßÄÖÜ]");
    for (std::size_t i = 0; i < MESSAGE_CODE_COUNT; ++i) {
        // Without a second argument the language is German.
        const std::string german = render_message(code(i));
        const std::string english = render_message(code(i), TextLanguage::English);
        EXPECT_FALSE(german.empty()) << i;
        EXPECT_FALSE(english.empty()) << i;
        EXPECT_EQ(placeholders(i, TextLanguage::German), placeholders(i, TextLanguage::English)) << i << ": " << german;
        EXPECT_FALSE(QString::fromStdString(english).contains(german_letters)) << i << ": " << english;
    }
}

TEST(MessageText, ParametersInBothLanguages) {
    // Used below as a parameter of another message. Its "text" parameter is plain text, so it
    // stays English inside the German sentence.
    const Message refused{MessageCode::TwsError, {{"code", 200}, {"text", "No security definition"}}};
    // Each text fixes the number of decimals for its parameter. 1.30 - 1.20 is slightly more than
    // 0.1 in binary, yet with three decimals it reads 0.100. 10500.5 without decimals gives 10500
    // and 42.25 with one decimal gives 42.2, because both lie exactly halfway and go to the even
    // digit. Seconds drop a zero fraction, so 5.0 reads 5 while 2.5 stays; other reals in shortest
    // form keep it, as in 20000.0. Braces in a text from outside are not placeholders, so "{x}"
    // comes through unchanged.
    const struct {
        const char* name;
        Message message;
        const char* german;
        const char* english;
    } cases[] = {
        {"whole numbers and a text",
         {MessageCode::ScanLoadingTicker, {{"symbol", "INTC"}, {"p", 1}, {"n", 4}}},
         "Lade Daten für INTC (1/4)...",
         "Loading data for INTC (1/4)..."},
        {"reals: shortest form with a decimal, fixed decimals, an absent value as text",
         {MessageCode::DetailReturnTooLow,
          {{"label", "KO Strike 45.0 Exp 2025-01-17"}, {"return", "None"}, {"min", 0.1}}},
         "KO Strike 45.0 Exp 2025-01-17: annualized_return=None, Vorgabe min=0.1",
         "KO Strike 45.0 Exp 2025-01-17: annualized_return=None, required min=0.1"},
        {"fixed decimals round the binary value",
         {MessageCode::DetailSpreadTooWide, {{"label", "KO"}, {"spread", 1.30 - 1.20}, {"max", 0.1}}},
         "KO: Spread=0.100, Vorgabe max=0.1",
         "KO: spread=0.100, required max=0.1"},
        {"no decimals",
         {MessageCode::OptProblemMinCapitalAboveTotal, {{"min_capital", 20000.0}, {"total", 10500.5}}},
         "min_capital (20000.0) > Gesamtkosten aller Optionen (10500)",
         "min_capital (20000.0) > total cost of all options (10500)"},
        {"seconds: whole without decimals",
         {MessageCode::TwsConnectTimeout, {{"seconds", 5.0}}},
         "Zeitüberschreitung beim Verbindungsaufbau nach 5 s",
         "Timed out connecting after 5 s"},
        {"seconds: a fraction in its shortest form",
         {MessageCode::TwsOutageEnded, {{"seconds", 2.5}}},
         "Verbindung zu den Servern von Interactive Brokers nach 2.5 s wiederhergestellt, Daten erhalten "
         "(TWS-Meldung 1102) – Scan läuft weiter",
         "Connection to the servers of Interactive Brokers restored after 2.5 s, data kept (TWS message 1102) – "
         "the scan goes on"},
        {"negative reals",
         {MessageCode::OptNoOptionsInDeltaRange, {{"delta_min", -0.4}, {"delta_max", -0.05}}},
         "Keine Optionen im Delta-Bereich [-0.4, -0.05].",
         "No options in the delta range [-0.4, -0.05]."},
        {"a nested message in the same language",
         {MessageCode::ScanConnectFailed,
          {{"host", "127.0.0.1"}, {"port", 7496}, {"description", Message{MessageCode::TwsRefused}}}},
         "Verbindung zu TWS/IB Gateway fehlgeschlagen (127.0.0.1:7496): Verbindung abgelehnt – läuft TWS/IB "
         "Gateway, und ist die API-Schnittstelle auf diesem Port aktiviert?",
         "Connection to TWS/IB Gateway failed (127.0.0.1:7496): Connection refused – is TWS/IB Gateway running, "
         "with the API enabled on this port?"},
        {"TWS's own words stay as they are",
         {MessageCode::TwsChainRefused, {{"symbol", "KO"}, {"error", refused}}},
         "Optionsketten-Anfrage für KO abgelehnt (TWS-Fehler 200: No security definition)",
         "Option chain request for KO refused (TWS error 200: No security definition)"},
        {"a list joined by commas",
         {MessageCode::OptNoSolutionsProblems,
          {{"problems",
            std::vector<Message>{{MessageCode::OptProblemMinContracts, {{"min_contracts", 3}, {"count", 2u}}},
                                 {MessageCode::OptProblemMinUnderlyings, {{"min_underlyings", 2LL}, {"count", 1}}}}}}},
         "NSGA-II fand keine Lösungen. Mögliche Probleme: min_contracts (3) > verfügbare Optionen (2), "
         "min_underlyings (2) > verfügbare Ticker (1)",
         "NSGA-II found no solutions. Possible problems: min_contracts (3) > available options (2), "
         "min_underlyings (2) > available tickers (1)"},
        {"the account's requests: whole seconds and a count",
         {MessageCode::TwsPositionsTimeout, {{"seconds", 20LL}, {"count", 1}}},
         "Zeitüberschreitung: TWS hat die Positionsliste nicht innerhalb von 20 s abgeschlossen (1 Positionen erhalten)",
         "Timed out: TWS did not complete the list of positions within 20 s (1 positions received)"},
        {"a rank with one decimal",
         {MessageCode::DetailIvRankTooLow, {{"label", "KO Strike 45.0 Exp 2025-01-17"}, {"rank", 42.25}, {"min", 50.0}}},
         "KO Strike 45.0 Exp 2025-01-17: iv_rank=42.2, Vorgabe min=50.0",
         "KO Strike 45.0 Exp 2025-01-17: iv_rank=42.2, required min=50.0"},
        {"a time limit with a fraction",
         {MessageCode::TwsHistoryTimeout, {{"what", "TRADES"}, {"seconds", 7.5}}},
         "keine Antwort von TWS auf die Verlaufsanfrage (TRADES) innerhalb von 7.5 s",
         "no answer from TWS to the history request (TRADES) within 7.5 s"},
        {"a text from outside, in every language", text_message("Zufall {x}"), "Zufall {x}", "Zufall {x}"},
        {"a missing parameter stays visible",
         {MessageCode::ScanNoChain},
         "Keine Optionskette für {symbol} – überspringe",
         "No option chain for {symbol} – skipping"},
    };
    for (const auto& c : cases) {
        // The number convention is left at its default, which writes the decimal point in German
        // texts as well.
        EXPECT_EQ(render_message(c.message), c.german) << c.name;
        EXPECT_EQ(render_message(c.message, TextLanguage::English), c.english) << c.name;
    }
}

// The German convention writes the real parameters with the decimal comma in either language;
// whole numbers and texts from outside (an option's label) stay as they are.
TEST(MessageText, GermanNumbersChangeOnlyTheRealParameters) {
    // 0.05 with four decimals becomes 0,0500, and 0.1 in shortest form becomes 0,1. A real shown
    // without decimals, such as 10500.5, has no separator to change. The last case shows that the
    // convention is passed on to the messages in a list. The 45.0 in the label keeps its point
    // because the label is a text parameter.
    const struct {
        Message message;
        const char* german;
        const char* english;
    } cases[] = {
        {{MessageCode::DetailReturnTooLow, {{"label", "KO Strike 45.0 Exp 2025-01-17"}, {"return", 0.05}, {"min", 0.1}}},
         "KO Strike 45.0 Exp 2025-01-17: annualized_return=0,0500, Vorgabe min=0,1",
         "KO Strike 45.0 Exp 2025-01-17: annualized_return=0,0500, required min=0,1"},
        {{MessageCode::DetailSpreadTooWide, {{"label", "KO"}, {"spread", 0.125}, {"max", 0.1}}},
         "KO: Spread=0,125, Vorgabe max=0,1", "KO: spread=0,125, required max=0,1"},
        {{MessageCode::OptProblemMinCapitalAboveTotal, {{"min_capital", 20000.0}, {"total", 10500.5}}},
         "min_capital (20000,0) > Gesamtkosten aller Optionen (10500)",
         "min_capital (20000,0) > total cost of all options (10500)"},
        {{MessageCode::TwsOutageBegan, {{"seconds", 2.5}}},
         "Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen (TWS-Meldung 1100) – warte bis "
         "zu 2,5 s auf die Wiederherstellung",
         "Connection between TWS and the servers of Interactive Brokers lost (TWS message 1100) – waiting up to "
         "2,5 s for it to come back"},
        {{MessageCode::ScanLoadingTicker, {{"symbol", "INTC"}, {"p", 1}, {"n", 4}}}, "Lade Daten für INTC (1/4)...",
         "Loading data for INTC (1/4)..."},
        {{MessageCode::OptNoSolutionsProblems,
          {{"problems",
            std::vector<Message>{{MessageCode::OptProblemMinCapitalAboveMargin, {{"min_capital", 9000.5}, {"margin", 9000.0}}}}}}},
         "NSGA-II fand keine Lösungen. Mögliche Probleme: min_capital (9000,5) > margin (9000,0)",
         "NSGA-II found no solutions. Possible problems: min_capital (9000,5) > margin (9000,0)"},
    };
    for (const auto& c : cases) {
        // Language and number convention are separate arguments, so English words with a decimal
        // comma are a valid combination.
        EXPECT_EQ(render_message(c.message, TextLanguage::German, NumberConvention::German), c.german);
        EXPECT_EQ(render_message(c.message, TextLanguage::English, NumberConvention::German), c.english);
    }
}

TEST(MessageText, FixedTextsReadBackAsTheirCodes) {
    for (std::size_t i = 0; i < MESSAGE_CODE_COUNT; ++i) {
        // A text with parameters changes with their values, so it cannot be matched as a whole;
        // only fixed texts are read back.
        if (!placeholders(i, TextLanguage::German).empty()) continue;
        const std::string german = render_message(code(i));
        // This also requires the fixed German texts to differ from each other: if two codes shared
        // one text, reading it back could give only one of them, and the check would fail for the
        // other.
        EXPECT_EQ(message_from_fixed_text(german), code(i)) << german;
    }
    EXPECT_EQ(message_from_fixed_text("Spread zu groß"), Message{MessageCode::FilterSpreadTooWide});
    EXPECT_EQ(message_from_fixed_text("spread too wide"), text_message("spread too wide")) << "English is not stored";
    // An unknown text is kept word for word as a text message, so nothing is lost when it is shown
    // again. The empty text below is treated the same way.
    EXPECT_EQ(message_from_fixed_text("Rendite < min. (10%)"), text_message("Rendite < min. (10%)"));
    EXPECT_EQ(message_from_fixed_text("{label}"), text_message("{label}")) << "a text with parameters is not a code";
    EXPECT_EQ(message_from_fixed_text(""), text_message(""));
}

TEST(MessageText, ReasonsSortByTheBytesOfTheirGermanText) {
    std::vector<Message> reasons;
    for (MessageCode c : {MessageCode::FilterNoBid, MessageCode::FilterBelowMinPremium, MessageCode::FilterNoSpread,
                          MessageCode::FilterSpreadTooWide, MessageCode::FilterReturnTooLow, MessageCode::FilterNoDelta,
                          MessageCode::FilterOpenInterestTooLow, MessageCode::FilterStrikeOutOfRange})
        reasons.push_back(Message{c});
    // A text without a code of its own takes part in the sorting like the others.
    reasons.push_back(text_message("Rendite < min. (10%)"));
    // The order comes from the German text whatever language is shown later, so a list of reasons
    // keeps its order when the language changes.
    std::sort(reasons.begin(), reasons.end(), FixedTextOrder{});
    std::vector<std::string> texts;
    for (const Message& m : reasons) texts.push_back(render_message(m));
    // Comparing bytes puts all capitals before small letters, which is why the three texts with
    // "kein" come last, after "Strike". "Rendite" stands before "Return" because n is less than t,
    // and "kein Bid" before "kein Bid/Ask-Spread" because a shorter text precedes its own
    // continuation. A comparison by dictionary rules would give another list.
    EXPECT_EQ(texts, (std::vector<std::string>{"Bid < min. Prämie", "Open Interest zu niedrig", "Rendite < min. (10%)",
                                               "Return zu niedrig", "Spread zu groß", "Strike außerhalb Bereich",
                                               "kein Bid", "kein Bid/Ask-Spread", "kein Delta"}));
}

TEST(MessageText, FailuresCarryTheirMessage) {
    const Message why{MessageCode::TwsHostNotFound, {{"host", "tws.local"}}};
    try {
        throw MessageError(why);
    } catch (const std::exception& e) {
        // what() holds the German text with the parameter filled in, so code that knows only
        // std::exception still has something readable.
        EXPECT_STREQ(e.what(), "Host 'tws.local' nicht gefunden");
        // Caught by reference, the exception keeps its real type, and message_of() can return the
        // code and parameters instead of the finished text. That is what allows it to be shown in
        // another language later.
        EXPECT_EQ(message_of(e), why);
    }
    // Other exceptions have only their what() text, which becomes a text message.
    EXPECT_EQ(message_of(std::runtime_error("bad_alloc")), text_message("bad_alloc"));
}

TEST(MessageText, EqualityComparesCodeAndEveryParameter) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Message a{MessageCode::RefusalCount, {{"code", 354}, {"count", 3}}};
    EXPECT_EQ(a, (Message{MessageCode::RefusalCount, {{"code", 354}, {"count", 3}}}));
    EXPECT_NE(a, (Message{MessageCode::RefusalCount, {{"code", 354}, {"count", 4}}}));
    EXPECT_NE(a, (Message{MessageCode::RefusalCount, {{"code", 354}, {"count", 3.0}}}))
        << "a real is not a whole number";
    // The parameters are the same here and only the code differs.
    EXPECT_NE(a, (Message{MessageCode::RefusalCountOne, {{"code", 354}, {"count", 3}}}));
    // A missing parameter makes two messages unequal, even though the one that is left matches.
    EXPECT_NE(a, (Message{MessageCode::RefusalCount, {{"code", 354}}}));
    const Message odd{MessageCode::DetailSpreadTooWide, {{"spread", nan}}};
    // A NaN is unequal to itself under the usual comparison of doubles, so comparing parameters
    // with a plain == would fail here.
    EXPECT_EQ(odd, Message(odd)) << "a copy equals its original, also with a NaN";
}

TEST(MessageText, SourceLabelsInEnglish) {
    // The labels exist as German texts, and those are what the function takes. For English it
    // translates the ones it knows, while German gives them back as they are.
    EXPECT_EQ(source_label("Geschätzt", TextLanguage::English), "Estimated");
    EXPECT_EQ(source_label("Schlusskurs", TextLanguage::English), "Close");
    EXPECT_EQ(source_label("Geschätzt", TextLanguage::German), "Geschätzt");
    EXPECT_EQ(source_label("BS-Schätzung", TextLanguage::English), "BS-Schätzung") << "unknown sources as they are";
}
