// SPDX-License-Identifier: GPL-3.0-or-later
// The account requests of the socket client against a scripted TWS: positions and summary rows
// read to their end and cancelled, and the ways those requests fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "core/scanner/tws/tws_client.h"
#include "tws_peer.h"

using namespace velmora;
using namespace velmora::tws;
using velmora::test::Fields;
using velmora::test::PeerIo;
using velmora::test::TwsPeer;

namespace {

// The script and the client meet over a real loopback socket. The port is not fixed here: each
// test asks its own peer for it.
constexpr const char* HOST = "127.0.0.1";
const std::vector<std::string> TAGS = {"NetLiquidation", "TotalCashValue", "Cushion"};

// The one-second request timeout is tied to the failure cases below, which look for "1 s" in the
// error text; changing it means changing those texts too.
TwsClientOptions quick() {
    TwsClientOptions o;
    o.handshake_timeout = 2.0;
    o.request_timeout = 1.0;
    o.messages_per_second = 1000.0;
    o.liveness = {3.0, 0.5, 1.0};
    return o;
}

// Lays out a version 3 position row in wire order. Only options get a multiplier; the exchange
// stays empty, and the symbol also serves as local symbol and trading class.
Fields position(const std::string& account, const std::string& con_id, const std::string& symbol,
                const std::string& sec_type, const std::string& expiry, const std::string& strike,
                const std::string& right, const std::string& quantity, const std::string& avg_cost) {
    return {"61", "3", account, con_id, symbol, sec_type, expiry, strike, right, sec_type == "OPT" ? "100" : "",
            "", "USD", symbol, symbol, quantity, avg_cost};
}

// req has to be the id the client chose, which callers take from field 2 of the request they have
// just read.
Fields summary(const std::string& req, const std::string& account, const std::string& tag, const std::string& value,
               const std::string& currency) {
    return {"63", "1", req, account, tag, value, currency};
}

// The messages the scripted TWS received after the handshake, kept for the test thread.
struct Seen {
    std::mutex mutex;
    std::vector<Fields> messages;
    void add(const Fields& f) {
        std::lock_guard lock(mutex);
        messages.push_back(f);
    }
    // Copies the first field of each message under the lock, so callers can search the result
    // without holding it.
    std::vector<std::string> ids() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.at(0));
        return out;
    }
};

// Reads until the client has gone, keeping what it sent.
void drain(PeerIo& io, Seen& seen) {
    while (auto m = io.read_message()) seen.add(*m);
}

}  // namespace

// Both lists end with their end markers; changes TWS pushes afterwards, positions that are flat
// (0) and a second summary end are the client's business, and both subscriptions are cancelled.
TEST(TwsClientAccount, ListsAreReadToTheirEndsAndCancelled) {
    Seen seen;
    std::vector<PositionData> rows;
    std::vector<AccountSummaryRow> values;
    {
        TwsPeer peer([&](PeerIo& io) {
            if (io.handshake() < 0) return;
            auto req = io.read_message();
            if (!req) return;
            seen.add(*req);
            io.send(position("DU9000001", "728937835", "QQQ", "OPT", "20270115", "500.0", "P", "-3", "2100.6321"));
            io.send(position("DU9000002", "3691937", "AMZN", "STK", "", "0.0", "", "15", "200.25"));
            // A flat position is still a row of the list: it has to come back as the third entry
            // with size 0.
            io.send(position("DU9000002", "8314", "KO", "STK", "", "0.0", "", "0", "0"));
            io.send({"62", "1"});
            // Arrives after the end marker, so it must not become a fourth row.
            io.send(position("DU9000001", "3691937", "AMZN", "STK", "", "0.0", "", "20", "201.0"));
            auto cancel = io.read_message();
            if (!cancel) return;
            seen.add(*cancel);
            auto sum = io.read_message();
            if (!sum) return;
            seen.add(*sum);
            // The rows must carry the client's own id; a request too short to have one gives an
            // empty id instead of an exception inside the script.
            const std::string id = sum->size() > 2 ? sum->at(2) : "";
            io.send(summary(id, "DU9000001", "NetLiquidation", "100000.50", "USD"));
            io.send(summary(id, "DU9000002", "NetLiquidation", "5000.00", "USD"));
            io.send(summary(id, "DU9000001", "Cushion", "0.42", ""));
            io.send({"64", "1", id});
            io.send({"64", "1", id});
            io.send(summary(id, "DU9000001", "NetLiquidation", "99999.00", "USD"));
            drain(io, seen);
        });
        // Declared after the peer and therefore destroyed first; the client's going is what lets
        // drain() return.
        TwsClient client(quick());
        client.connect(HOST, peer.port(), 5);
        rows = client.req_positions();
        values = client.req_account_summary(ACCOUNT_GROUP_ALL, TAGS);
        // Keeps the client running for a moment, so that the second end and the late row can reach
        // it and a wrong extra cancel would still be recorded.
        client.wait(0.2);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].contract.symbol, "QQQ");
    EXPECT_EQ(rows[0].position, -3.0);
    EXPECT_EQ(rows[1].avg_cost, 200.25);
    EXPECT_EQ(rows[2].position, 0.0);
    ASSERT_EQ(values.size(), 3u);
    // The client picks the id, so it is copied from the row itself and only tag, value and
    // currency are really compared.
    EXPECT_EQ(values[1], (AccountSummaryRow{values[1].req_id, "NetLiquidation", "5000.00", "USD"}));

    const auto ids = seen.ids();
    // Has to stop the test when messages are missing, since begin() + 4 and the indexes up to m[3]
    // would go past the end.
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4), (std::vector<std::string>{"61", "64", "62", "63"}));
    const std::vector<Fields>& m = seen.messages;
    EXPECT_EQ(m[0], (Fields{"61", "1"}));
    // The tags travel as one comma-separated field. The id is whatever the client chose, but the
    // cancel checked next must repeat it.
    EXPECT_EQ(m[2], (Fields{"62", "1", m[2].at(2), "All", "NetLiquidation,TotalCashValue,Cushion"}));
    EXPECT_EQ(m[3], (Fields{"63", "1", m[2].at(2)}));
    // Nothing but the liveness probe may follow: no second cancel for the second end.
    for (std::size_t i = 4; i < ids.size(); ++i) EXPECT_EQ(ids[i], "49") << i;
}

// Each case gets its own peer and client: the script reads one request and reacts to it, and the
// call must throw an error that contains the given text.
TEST(TwsClientAccount, FailuresEndTheRequestWithAText) {
    struct Case {
        const char* name;
        std::function<void(PeerIo&, const Fields& request)> answer;
        std::function<void(TwsClient&)> call;
        const char* text;
        // Expects an IbConnectionError instead of another IbError, and keeps the short liveness
        // times of quick().
        bool connection_lost;
    };
    const auto positions = [](TwsClient& c) { c.req_positions(); };
    const auto values = [](TwsClient& c) { c.req_account_summary(ACCOUNT_GROUP_ALL, TAGS); };
    const Case cases[] = {
        {"a position list that never ends",
         [](PeerIo& io, const Fields&) {
             // One row and no end marker: the client runs into its timeout, and the text has to
             // count the row already received.
             io.send(position("DU9000001", "1", "KO", "STK", "", "0.0", "", "100", "60.0"));
         },
         positions, "Positionsliste nicht innerhalb von 1 s abgeschlossen (1 Positionen erhalten)", false},
        {"positions while TWS is cut off from IB",
         [](PeerIo& io, const Fields&) {
             // A position request carries no id, so the error comes with id -1 and still has to
             // end the waiting call.
             io.send({"4", "2", "-1", "2151", "Positions info is not available yet.", ""});
         },
         positions, "Positionen gerade nicht liefern", false},
        {"a summary that never ends",
         [](PeerIo& io, const Fields& req) { io.send(summary(req.at(2), "DU9000001", "Cushion", "0.5", "")); },
         values, "Anfrage der Kontowerte nach 1 s", false},
        {"a third summary subscription",
         [](PeerIo& io, const Fields& req) {
             io.send({"4", "2", req.at(2), "322", "Error processing request: max 2 account summary requests", ""});
         },
         values, "Anfrage der Kontowerte abgelehnt (TWS-Fehler 322", false},
        {"a silent TWS", [](PeerIo&, const Fields&) {}, positions, "TWS antwortet nicht mehr", true},
        {"TWS closes the connection", [](PeerIo&, const Fields&) {}, values, "geschlossen", true},
    };
    for (const Case& c : cases) {
        Seen seen;
        std::string error;
        bool lost = false;
        {
            // The case name selects behaviour here and in two checks below, so renaming a case
            // silently changes what it tests.
            const bool closes = std::string(c.name) == "TWS closes the connection";
            TwsPeer peer([&](PeerIo& io) {
                if (io.handshake() < 0) return;
                auto req = io.read_message();
                if (!req) return;
                seen.add(*req);
                // Returning ends the script, and the client has to report the connection as
                // closed.
                if (closes) return;
                c.answer(io, *req);
                // Keeps the connection open after the answer; for the silent TWS it takes in the
                // probes without replying.
                drain(io, seen);
            });
            TwsClientOptions options = quick();
            // Quiet for longer than the request may take, so that only a truly silent TWS is probed.
            if (!c.connection_lost) options.liveness.silence_before_probe = 5.0;
            TwsClient client(options);
            client.connect(HOST, peer.port(), 5);
            try {
                // If the call does not throw, error stays empty and the text search below fails
                // the case.
                c.call(client);
            } catch (const IbConnectionError& e) {
                error = e.what();
                lost = true;
            } catch (const IbError& e) {
                error = e.what();
            }
            // The connection survives a failed request; only a lost one is gone.
            if (!lost) {
                EXPECT_NO_THROW(client.wait(0.05)) << c.name;
            }
        }
        EXPECT_NE(error.find(c.text), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(lost, c.connection_lost) << c.name;
        const auto ids = seen.ids();
        if (std::string(c.name) == "a position list that never ends") {
            EXPECT_NE(std::find(ids.begin(), ids.end(), "64"), ids.end()) << "the endless list is cancelled";
        }
        if (std::string(c.name) == "a third summary subscription") {
            EXPECT_EQ(std::find(ids.begin(), ids.end(), "63"), ids.end()) << "a refused summary holds nothing to cancel";
        }
    }
}
