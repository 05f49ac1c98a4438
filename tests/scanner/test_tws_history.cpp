// SPDX-License-Identifier: GPL-3.0-or-later
// The client's historical-data request against a scripted TWS: bars, the failures of TWS's
// historical data service told apart, the time limit with its cancel, requests under way side by
// side, and no identical request sent twice within TWS's pacing window.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

#include "core/scanner/ib_client_calls.h"
#include "core/scanner/tws/tws_client.h"
#include "tws_client_fixture.h"
#include "tws_peer.h"

using namespace velmora;
using namespace velmora::tws;
using velmora::test::Fields;
using velmora::test::PeerIo;
using velmora::test::TwsPeer;
using velmora::test::HOST;
using velmora::test::quick;
using velmora::test::stock;

namespace {

// Drives a TwsClient against a scripted peer and checks what historical_bars and
// req_historical_data deliver. The peer is built first because the client connects to its port;
// the script does the handshake and then loops until read_message yields nothing. It picks its
// reply by message id and, for history requests, by symbol, so the symbol a test asks for decides
// whether bars or an error come back. Replies to a history request repeat the id read from it,
// which ties the answer to its request.
constexpr const char* HMDS = "Historical Market Data Service error message:";

// Field positions of REQ_HISTORICAL_DATA: 1 reqId, 3 symbol, 19 whatToShow.
constexpr std::size_t REQ_ID = 1, SYMBOL = 3, WHAT = 19;

}  // namespace

// One connection serves all the cases in turn, so a failure that damaged the session would show in
// the cases after it. Several replies share code 162, so the code alone cannot separate the
// outcomes: the text has to decide between an empty series, missing permission, pacing and a plain
// refusal.
TEST(TwsClientHistory, BarsAndTheFailuresOfTheHistoricalDataService) {
    TwsPeer peer([](PeerIo& io) {
        io.handshake();
        while (auto m = io.read_message()) {
            // The positions REQ_ID and SYMBOL hold for message 20 alone, so other messages are
            // skipped before those fields are read.
            if (m->at(0) != "20") continue;
            const std::string& id = m->at(REQ_ID);
            const std::string& symbol = m->at(SYMBOL);
            // Errors go out under the id of the request being answered. The farm notice below
            // carries -1 instead, which belongs to no request.
            const auto error = [&](const std::string& code, const std::string& text) {
                io.send({"4", "2", id, code, text, ""});
            };
            if (symbol == "KO") {
                // A farm notice in between does not end the request.
                io.send({"4", "2", "-1", "2106", "HMDS data farm connection is OK:ushmds", ""});
                // After the id come the start, the end and the number of bars, then eight fields
                // for each bar: date, open, high, low, close and three more. The close is the
                // fifth, so the second bar yields the 0.225 checked below.
                io.send({"17", id, "20250101  16:00:00", "20250103  16:00:00", "2",
                         "20250102", "0.21", "0.22", "0.20", "0.215", "1", "0.21", "0",
                         "20250103", "0.215", "0.23", "0.21", "0.225", "1", "0.22", "0"});
            } else if (symbol == "NOPERM") {
                error("162", std::string(HMDS) + "No market data permissions for NYSE STK");
            } else if (symbol == "PACE") {
                error("162", std::string(HMDS) + "Historical data request pacing violation");
            } else if (symbol == "ES") {  // TWS in Spanish: the prefix is translated, the rest is not
                // The doubled backslash sends the escape as six ASCII characters, not as the
                // accented letter. Only the English ending matches the PACE reply, so the expected
                // Pacing result cannot depend on the HMDS prefix.
                error("162", "Mensaje de error de los servicios de datos de mercado hist\\u00f3ricos:Historical data "
                             "request pacing violation");
            } else if (symbol == "EMPTY") {
                // The same code as the failures around it, but this text must lead to an empty
                // vector and no exception.
                error("162", std::string(HMDS) + "HMDS query returned no data: EMPTY@SMART " + m->at(WHAT));
            } else if (symbol == "SUB") {
                error("354", "Requested market data is not subscribed.");
            } else if (symbol == "OPT") {
                // Reads much like the EMPTY reply, yet it has to end as a refusal: TWS has no such
                // series here, which is different from a window without bars.
                error("162", std::string(HMDS) + "No historical market data for OPT/OPT@IBVOL OptionImpliedVol 86400");
            } else {
                error("321", "Error validating request.-'D' : cause - Historical data requested duration is invalid");
            }
        }
    });
    TwsClient client(quick());
    client.connect(HOST, peer.port(), 5);

    // This request asks KO for implied volatility and the last one in the test asks for trades.
    // The two are not identical, so the last one has to reach the peer and shows that the session
    // still works.
    const auto bars = historical_bars(client, stock("KO"), daily_bars_of_a_year(WHAT_TO_SHOW_IMPLIED_VOLATILITY));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].date, "20250102");
    EXPECT_EQ(bars[1].close, 0.225);
    EXPECT_TRUE(historical_bars(client, stock("EMPTY"), daily_bars_of_a_year(WHAT_TO_SHOW_TRADES)).empty())
        << "no data in the window is an empty series, not a failure";

    const struct {
        const char* symbol;
        HistoryFailure failure;
        int code;
        MessageCode message;
        const char* text;
    } failures[] = {
        {"NOPERM", HistoryFailure::NoPermission, 162, MessageCode::TwsHistoryNoPermission,
         "keine Berechtigung für historische Daten (TWS-Fehler 162"},
        {"SUB", HistoryFailure::NoPermission, 354, MessageCode::TwsHistoryNoPermission, "keine Berechtigung"},
        {"PACE", HistoryFailure::Pacing, 162, MessageCode::TwsHistoryPacing,
         "Abfragelimit für historische Daten überschritten"},
        {"ES", HistoryFailure::Pacing, 162, MessageCode::TwsHistoryPacing, "Abfragelimit"},
        {"OPT", HistoryFailure::Refused, 162, MessageCode::TwsHistoryRefused, "Verlaufsanfrage abgelehnt (TWS-Fehler 162"},
        {"BAD", HistoryFailure::Refused, 321, MessageCode::TwsHistoryRefused, "Verlaufsanfrage abgelehnt (TWS-Fehler 321"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.symbol);
        // Three ways to fail the case: no exception, a connection error in place of a history
        // error, or a history error with the wrong kind, code or text.
        try {
            historical_bars(client, stock(f.symbol), daily_bars_of_a_year(WHAT_TO_SHOW_IMPLIED_VOLATILITY));
            ADD_FAILURE() << "no failure";
        } catch (const IbConnectionError& e) {
            ADD_FAILURE() << "the connection is fine: " << e.what();
        } catch (const IbHistoryError& e) {
            EXPECT_EQ(e.failure, f.failure);
            EXPECT_EQ(e.code, f.code);
            EXPECT_EQ(e.message().code, f.message);
            EXPECT_NE(std::string(e.what()).find(f.text), std::string::npos) << e.what();
        }
    }
    // The session goes on after all of them.
    EXPECT_EQ(historical_bars(client, stock("KO"), daily_bars_of_a_year(WHAT_TO_SHOW_TRADES)).size(), 2u);
}

TEST(TwsClientHistory, AnUnansweredRequestIsCancelledAtItsTimeLimit) {
    // Both are written by the peer's script and read by the test, hence atomic. They start at -1,
    // an id that no request uses.
    std::atomic<int> cancelled{-1};
    std::atomic<int> asked{-1};
    TwsPeer peer([&](PeerIo& io) {
        io.handshake();
        while (auto m = io.read_message()) {
            if (m->at(0) == "20") asked = std::stoi(m->at(REQ_ID));
            // Answering the current-time request keeps the connection looking alive, so the
            // missing bars must end as a history timeout and not as a lost connection.
            if (m->at(0) == "49") io.send({"49", "1", "1700000000"});  // still there, only slow
            if (m->at(0) == "25") {
                // The cancel has a version field before the id, so the id is at position 2, while
                // request 20 has it at position 1.
                cancelled = std::stoi(m->at(2));
                io.send({"4", "2", m->at(2), "162", std::string(HMDS) + "API historical data query cancelled: " + m->at(2), ""});
            }
        }
    });
    TwsClient client(quick());
    client.connect(HOST, peer.port(), 5);
    try {
        historical_bars(client, stock("KO"), daily_bars_of_a_year(WHAT_TO_SHOW_IMPLIED_VOLATILITY));
        ADD_FAILURE() << "no answer came";
    } catch (const IbHistoryError& e) {
        EXPECT_EQ(e.failure, HistoryFailure::TimedOut);
        EXPECT_EQ(e.message().code, MessageCode::TwsHistoryTimeout);
        EXPECT_STREQ(e.what(), "keine Antwort von TWS auf die Verlaufsanfrage (OPTION_IMPLIED_VOLATILITY) innerhalb von 1 s");
    }
    client.wait(0.3);  // TWS's confirmation of the cancel arrives and is taken calmly
    // If neither message had arrived, both would still be -1 and equal; the check for a positive
    // id below rules that out.
    EXPECT_EQ(cancelled.load(), asked.load());
    EXPECT_GT(asked.load(), 0);
}

TEST(TwsClientHistory, AnIdenticalRequestIsAnsweredWithoutAskingAgain) {
    // Declared outside the block so that it outlives the peer whose script fills it. It is read
    // only after the block has ended, when nothing writes to it any more.
    std::map<std::string, int> received;  // "symbol series" -> requests
    {
        TwsPeer peer([&](PeerIo& io) {
            io.handshake();
            while (auto m = io.read_message()) {
                if (m->at(0) != "20") continue;
                ++received[m->at(SYMBOL) + " " + m->at(WHAT)];
                // A single bar whose close names the symbol, 61.5 for KO and 30 for the rest, so
                // an answer kept for one symbol and handed to another would be noticed.
                io.send({"17", m->at(REQ_ID), "a", "b", "1", "20250102", "1", "1", "1",
                         m->at(SYMBOL) == "KO" ? "61.5" : "30", "1", "1", "0"});
            }
        });
        TwsClient client(quick());
        client.connect(HOST, peer.port(), 5);
        const auto trades = daily_bars_of_a_year(WHAT_TO_SHOW_TRADES);
        // The second KO call repeats the first and must be served from the earlier answer. INTC
        // differs in the symbol and the call after it in the series, so both count as new
        // requests.
        EXPECT_EQ(historical_bars(client, stock("KO"), trades)[0].close, 61.5);
        EXPECT_EQ(historical_bars(client, stock("KO"), trades)[0].close, 61.5);
        EXPECT_EQ(historical_bars(client, stock("INTC"), trades)[0].close, 30.0);
        historical_bars(client, stock("KO"), daily_bars_of_a_year(WHAT_TO_SHOW_IMPLIED_VOLATILITY));
        // Asked again while the first is under way: the same answer, one request.
        const auto first = client.req_historical_data(stock("MO"), trades);
        const auto again = client.req_historical_data(stock("MO"), trades);
        // Both calls return the same pointer, so waiting for the first also completes the second.
        EXPECT_EQ(first, again);
        while (!first->done) client.wait_for_news(1.0);
        EXPECT_FALSE(first->failure);
        client.disconnect();
    }  // the peer has seen everything once it is gone
    // Six calls were made, but KO trades and MO trades were each asked for twice, which leaves
    // four requests with a count of 1.
    EXPECT_EQ(received, (std::map<std::string, int>{
                            {"INTC TRADES", 1}, {"KO OPTION_IMPLIED_VOLATILITY", 1}, {"KO TRADES", 1}, {"MO TRADES", 1}}));
}
