// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "core/scanner/tws/tws_client.h"
#include "core/support/message_text.h"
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

// Returns the text connect() failed with, or an empty string when it succeeded. The callers search
// the result for a fragment, so an unexpected success fails their check too. The client ID is
// fixed at 5, which is why the expected texts name "Client-ID 5".
std::string connect_error(int port, TwsClientOptions options = quick()) {
    TwsClient client(options);
    try {
        client.connect(HOST, port, 5);
    } catch (const IbConnectionError& e) {
        return e.what();
    }
    return "";
}

// Runs `call` on a connected client and returns the IbConnectionError text it ended with.
std::string failure_of(const std::function<void(PeerIo&)>& after_handshake,
                       const std::function<void(TwsClient&)>& call) {
    // The peer is declared before the client, so the client is destroyed first and the peer
    // outlives it. A handshake that returns a negative value ends the script without running
    // after_handshake.
    TwsPeer peer([&](PeerIo& io) {
        if (io.handshake() < 0) return;
        after_handshake(io);
    });
    TwsClient client(quick());
    // Connecting stays outside the try block: a failed handshake escapes as an exception and
    // cannot pass for the failure that `call` is meant to provoke.
    client.connect(HOST, peer.port(), 5);
    try {
        call(client);
    } catch (const IbConnectionError& e) {
        return e.what();
    }
    return "";
}

// Processes messages until the answer is in.
template <typename Answer>
const Answer& await(TwsClient& client, const std::shared_ptr<const Answer>& answer) {
    while (!answer->done) client.wait_for_news(1.0);
    // The reference is good only while some shared_ptr still holds the answer. A caller that reads
    // the result keeps its own pointer, as `asked` does further down; callers that pass a
    // temporary ignore the return value.
    return *answer;
}

// Like await(), this has no limit of its own. The 1.0 bounds a single wait, and the loop goes on
// until the quote has ended or wait_for_news() throws.
void await_end(TwsClient& client, const QuoteStream& stream) {
    while (!stream.quote->ended) client.wait_for_news(1.0);
}

// The fields of a "10" message count by position, so an empty one must keep its place. The request
// id is field 1 here, with no version before it, while the closing "52" message carries a version
// in field 1 and the id in field 2.
Fields contract_data(const std::string& req, const std::string& symbol, const std::string& con_id) {
    return {"10", req, symbol, "STK", "", "0", "", "SMART", "USD", symbol, "NMS", "NMS", con_id, "0.01", "",
            "LMT", "SMART", "1", "0", symbol + " INC", "NYSE", "", "", "", "", "US/Eastern", "", "", "", "", "0",
            "1", "", "", "", "", "COMMON", "0.0001", "0.0001", "100"};
}

// Gets a port nobody listens on: the probe takes one, and its destruction on return gives it up
// again, so a later connect is refused.
int free_port() {
    TwsPeer probe([](PeerIo&) {});
    const int port = probe.port();
    // Let the probe's thread end by connecting and leaving at once.
    TcpSocket s;
    s.connect(HOST, port, std::chrono::seconds(1));
    s.close();
    return port;
}

}  // namespace

TEST(TwsClientConnect, FailuresSayWhatWentWrong) {
    EXPECT_NE(connect_error(free_port()).find("Verbindung abgelehnt"), std::string::npos);

    // A limit of 0.3 s keeps the case quick, and the same number must turn up in the error text.
    TwsClientOptions short_wait = quick();
    short_wait.handshake_timeout = 0.3;
    {
        TwsPeer silent([](PeerIo& io) {
            io.read_hello();
            io.read_message();  // blocks until the client gives up
        });
        EXPECT_NE(connect_error(silent.port(), short_wait).find("nicht innerhalb von 0.3 s bestätigt"), std::string::npos);
    }
    {
        // The script ends straight after its part of the handshake, so the client sees the
        // connection close before it is ready. No error message came, so the text can only offer
        // the client ID as a possible cause; the next case sends error 326 and gets it stated with
        // its code.
        TwsPeer closes([](PeerIo& io) { io.handshake(178, false); });
        const std::string text = connect_error(closes.port());
        EXPECT_NE(text.find("vor der Anmeldung geschlossen"), std::string::npos) << text;
        EXPECT_NE(text.find("Client-ID 5 wird bereits verwendet"), std::string::npos) << text;
    }
    {
        TwsPeer in_use([](PeerIo& io) {
            io.handshake(178, false);
            io.send({"4", "2", "-1", "326", "Unable to connect as the client id is already in use.", ""});
        });
        EXPECT_NE(connect_error(in_use.port()).find("Client-ID 5 wird bereits verwendet (TWS-Fehler 326)"),
                  std::string::npos);
    }
    {
        TwsPeer old([](PeerIo& io) {
            io.read_hello();
            io.send({"151", "20250425 15:23:54 EST"});
            // Reading on keeps the connection open, so the failure comes from the version 151 and
            // not from a closed socket.
            io.read_message();
        });
        EXPECT_NE(connect_error(old.port()).find("Serverversion 151"), std::string::npos);
    }
}

TEST(TwsClientConnect, ReadyAfterAccountsAndNextId) {
    int seen_client_id = 0;
    // Held by pointer so that the test can end the peer's thread before it reads seen_client_id,
    // which that thread writes.
    auto peer = std::make_unique<TwsPeer>([&](PeerIo& io) {
        seen_client_id = io.handshake(173);
        io.read_message();
    });
    TwsClient client(quick());
    client.connect(HOST, peer->port(), 4321);
    EXPECT_EQ(client.server_version(), 173);
    // Nothing has been requested yet, so the whole budget is free.
    EXPECT_EQ(client.free_market_data_lines(), DEFAULT_LINE_BUDGET);
    client.disconnect();
    EXPECT_THROW(client.wait(0.01), IbConnectionError);
    peer.reset();
    EXPECT_EQ(seen_client_id, 4321);
}

TEST(TwsClientConnect, InterruptFromAnotherThreadEndsAnyWaitAtOnce) {
    // Time-outs far beyond the test's patience: only the interruption can end these calls.
    TwsClientOptions patient = quick();
    // With 600 s limits and a 5 s bound on the measured time, a time-out cannot pass for an
    // interruption.
    patient.handshake_timeout = 600.0;
    patient.request_timeout = 600.0;
    struct Case {
        const char* name;
        bool interrupt_before;
        std::function<void(PeerIo&)> peer;
        std::function<void(TwsClient&, int port)> call;
    };
    const Case cases[] = {
        {"before connecting", true, [](PeerIo&) {},
         [](TwsClient& c, int port) { c.connect(HOST, port, 5); }},
        {"during the handshake", false, [](PeerIo& io) { io.read_hello(); io.read_message(); },
         [](TwsClient& c, int port) { c.connect(HOST, port, 5); }},
        {"during a wait", false, [](PeerIo& io) { io.handshake(); io.read_message(); },
         [](TwsClient& c, int port) { c.connect(HOST, port, 5); c.wait(600.0); }},
        {"during a request", false, [](PeerIo& io) { io.handshake(); io.read_message(); io.read_message(); },
         [](TwsClient& c, int port) {
             c.connect(HOST, port, 5);
             await(c, c.req_contract_details(stock("KO")));
         }},
    };
    for (const auto& c : cases) {
        TwsPeer peer(c.peer);
        TwsClient client(patient);
        // An interruption that comes before connect() must not be lost: the call that follows has
        // to fail with the same text.
        if (c.interrupt_before) client.interrupt();
        std::thread stopper([&] {
            // The 200 ms give the call time to get into the wait that the case is named after.
            if (!c.interrupt_before) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client.interrupt();
        });
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        try {
            c.call(client, peer.port());
        } catch (const IbConnectionError& e) {
            error = e.what();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        // The stopper refers to the client and must be joined before both go out of scope;
        // destroying a joinable std::thread would terminate the program.
        stopper.join();
        TcpSocket release;  // a peer that was never called stops waiting for its connection
        release.connect(HOST, peer.port(), std::chrono::seconds(1));
        EXPECT_EQ(error, "Scan abgebrochen") << c.name;
        EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
        // The interruption lasts: a later wait on the same client throws as well.
        EXPECT_THROW(client.wait(0.01), IbConnectionError) << c.name;
    }
}

TEST(TwsClientSession, BrokenDataAndLostConnectionsEndTheScanWithAText) {
    // Sends a single request, which each peer script reads before it misbehaves, so the fault
    // arrives while the client is waiting for the answer.
    const auto chain_request = [](TwsClient& c) { await(c, c.req_sec_def_opt_params("KO", "", "STK", 1)); };
    const struct {
        const char* name;
        std::function<void(PeerIo&)> peer;
        const char* fragment;
    } cases[] = {
        {"malformed field",
         [](PeerIo& io) {
             io.read_message();
             // The bad value is the third field of the message, and the expected text counts from
             // one: "Feld 3".
             io.send({"1", "6", "not-a-number", "1", "1.0", "1", "0"});
             // Without this read the script would end and close the connection, and the client
             // might report that instead of the bad field.
             io.read_message();
         },
         "Fehlerhafte Nachricht von TWS (Nachricht 1: Feld 3"},
        {"truncated message",
         [](PeerIo& io) {
             io.read_message();
             io.send({"1", "6"});
             io.read_message();
         },
         "Nachricht zu kurz"},
        {"oversized length", [](PeerIo& io) {
             io.read_message();
             // The four bytes are a length prefix of 2147483647. No content follows, so the client
             // has to refuse on the length alone.
             io.send_raw(std::string("\x7f\xff\xff\xff", 4));
             io.read_message();
         },
         "ungültige Nachrichtenlänge"},
        {"closed mid-message", [](PeerIo& io) {
             io.read_message();
             // The prefix announces 32 bytes but only three follow, "75" and its terminator,
             // before the script ends and closes. The explicit 7 (4 + 3) is needed because the
             // text contains zero bytes, and the literal is split so that "75" is not read as part
             // of the \x20 escape.
             io.send_raw(std::string("\0\0\0\x20" "75\0", 7));
         },
         "mitten in einer Nachricht"},
        {"closed between messages", [](PeerIo& io) { io.read_message(); }, "während des Scans geschlossen"},
        {"half a message, then silence", [](PeerIo& io) {
             io.read_message();
             // The same seven bytes as above, but the connection stays open, so only the client's
             // own time limit can end the wait for the other 29.
             io.send_raw(std::string("\0\0\0\x20" "75\0", 7));
             io.read_message();  // until the client gives up
         },
         "nicht vollständig gesendet"},
        {"connectivity lost",
         [](PeerIo& io) {
             io.read_message();
             // Id -1 ties the message to no request, yet code 1100 must end the one under way. The
             // next test sends 2158 with the same id, and there the request goes on.
             io.send({"4", "2", "-1", "1100", "Connectivity between IB and Trader Workstation has been lost.", ""});
             io.read_message();
         },
         "TWS-Fehler 1100"},
    };
    for (const auto& k : cases) {
        // If the call ends without a failure the text is empty, no fragment is found and the case
        // fails.
        const std::string text = failure_of(k.peer, chain_request);
        EXPECT_NE(text.find(k.fragment), std::string::npos) << k.name << ": " << text;
    }
}

TEST(TwsClientSession, NoticesAdvisoriesAndUnknownMessagesDoNotEndARequest) {
    TwsPeer peer([](PeerIo& io) {
        io.handshake();
        const auto req = io.read_message();
        // This request carries its id in field 1; the contract and market data requests below
        // carry theirs in field 2.
        const std::string id = req->at(1);
        io.send({"4", "2", "-1", "2158", "Sec-def data farm connection is OK:secdefil", ""});
        // This one bears the request's own id and still must not fail it; it is only counted, as
        // the last check shows.
        io.send({"4", "2", id, "10167", "Displaying delayed market data", ""});
        io.send({"99", "1", "open order or bulletin", "x"});
        // The lists are preceded by their lengths: one expiry, 20250117, then two strikes, 45 and
        // 50. Each "75" message adds one chain, and the answer is done only when "76" arrives.
        io.send({"75", id, "CBOE", "1", "KO", "100", "1", "20250117", "2", "45", "50"});
        io.send({"75", id, "SMART", "1", "KO", "100", "1", "20250117", "1", "45"});
        io.send({"76", id});
        io.read_message();
    });
    TwsClient client(quick());
    client.connect(HOST, peer.port(), 5);
    const auto asked = client.req_sec_def_opt_params("KO", "", "STK", 1);
    const ChainAnswer& answer = await(client, asked);
    EXPECT_FALSE(answer.failure);
    const auto& chains = answer.chains;
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[1].exchange, "SMART");
    EXPECT_EQ(chains[0].strikes, (std::vector<double>{45.0, 50.0}));
    EXPECT_EQ(client.error_counts().at(10167), 1);
}

TEST(TwsClientSession, QualificationOutcomes) {
    TwsPeer peer([](PeerIo& io) {
        io.handshake();
        while (auto m = io.read_message()) {
            if (m->at(0) != "9") continue;
            const std::string& id = m->at(2);
            const std::string& symbol = m->at(4);
            if (symbol == "KO") {
                io.send(contract_data(id, "KO", "8894"));
                io.send({"52", "1", id});
            } else if (symbol == "AMB") {  // ambiguous: two answers
                io.send(contract_data(id, "AMB", "1"));
                io.send(contract_data(id, "AMB", "2"));
                io.send({"52", "1", id});
            } else if (symbol == "BAD") {
                io.send({"4", "2", id, "321", "Error validating request", ""});
            } else {
                io.send({"4", "2", id, "200", "No security definition has been found for the request", ""});
            }
        }
    });
    TwsClient client(quick());
    client.connect(HOST, peer.port(), 5);

    // Asked for together, answered each on its own.
    const auto ko = client.req_contract_details(stock("KO"));
    const auto xx = client.req_contract_details(stock("XX"));
    const auto amb = client.req_contract_details(stock("AMB"));
    const auto bad = client.req_contract_details(stock("BAD"));
    // The order of waiting does not matter: while one answer is awaited, messages for the others
    // are processed too, and await() returns at once for an answer that is already done.
    for (const auto& a : {ko, xx, amb, bad}) await(client, a);
    ASSERT_EQ(ko->contracts.size(), 1u);
    EXPECT_FALSE(ko->failure);
    EXPECT_EQ(ko->contracts[0].con_id, 8894);
    EXPECT_EQ(ko->contracts[0].primary_exchange, "NYSE");
    EXPECT_EQ(ko->contracts[0].exchange, "SMART") << "the exchange asked for stays";
    EXPECT_TRUE(xx->contracts.empty()) << "unknown";
    EXPECT_FALSE(xx->failure) << "not found is an answer, not a failure";
    EXPECT_EQ(amb->contracts.size(), 2u) << "ambiguous: both answers";
    ASSERT_TRUE(bad->failure);
    EXPECT_EQ(bad->failure->code, MessageCode::TwsDetailsRefused);
    EXPECT_NE(render_message(*bad->failure).find("Kontraktanfrage für BAD abgelehnt (TWS-Fehler 321"), std::string::npos)
        << *bad->failure;

    const auto not_ascii = client.req_contract_details(stock("K\xC3\x96"));
    EXPECT_TRUE(not_ascii->done && not_ascii->failure) << "refused before sending";
    // Closing the connection makes the peer's read_message() come back empty, which ends its loop.
    client.disconnect();
}

// A snapshot that ends gives its line back; one that never ends is given up after the time limit,
// cancelled, and keeps the ticks that came.
TEST(TwsClientSession, SnapshotsEndOrAreGivenUp) {
    std::set<std::string> cancelled;
    auto peer = std::make_unique<TwsPeer>([&](PeerIo& io) {
        io.handshake();
        while (auto m = io.read_message()) {
            if (m->at(0) == "49") io.send({"49", "1", "1781163646"});  // alive, just slow with snapshots
            if (m->at(0) == "2") cancelled.insert(m->at(2));
            if (m->at(0) != "1") continue;
            const std::string id = m->at(2);
            io.send({"1", "6", id, "1", "1.25", "10", "0"});
            if (m->at(4) != "SILENT") io.send({"57", "1", id});
        }
    });
    TwsClientOptions o = quick();
    // Three lines with two snapshots under way leave one free, and all three must be free once
    // both are over.
    o.line_budget = 3;
    o.snapshot_timeout = 0.5;
    TwsClient client(o);
    client.connect(HOST, peer->port(), 5);

    const QuoteStream ends = client.req_mkt_data(stock("KO"), "", true);
    const QuoteStream silent = client.req_mkt_data(stock("SILENT"), "", true);
    EXPECT_EQ(client.free_market_data_lines(), 1);
    await_end(client, ends);
    EXPECT_EQ(ends.quote->bid, 1.25);
    EXPECT_FALSE(ends.quote->timed_out);
    await_end(client, silent);
    EXPECT_TRUE(silent.quote->timed_out);
    EXPECT_EQ(silent.quote->bid, 1.25) << "the ticks that came are kept";
    EXPECT_EQ(client.free_market_data_lines(), 3) << "every line is given back";
    EXPECT_EQ(client.timed_out_snapshots(), 1);
    EXPECT_TRUE(client.req_mkt_data(stock("KO"), "101", true).quote->ended) << "a snapshot takes no generic ticks";
    client.disconnect();
    peer.reset();  // the peer's records are read once its thread has ended
    // Only the snapshot that was given up is cancelled. The one that ended by itself needs no
    // cancel message, and the one refused for its generic ticks leaves none either.
    EXPECT_EQ(cancelled, std::set<std::string>{std::to_string(silent.req_id)});
}

// TWS has fewer lines than the budget (other windows hold some): the refused request ends with
// error 101, the budget drops to the lines then open, and the user hears of it once.
TEST(TwsClientSession, ARefusalForWantOfALineLowersTheBudget) {
    constexpr int TWS_LINES = 2;
    auto peer = std::make_unique<TwsPeer>([&](PeerIo& io) {
        io.handshake();
        // Counts the streams the peer has accepted. Requests S0 and S1 get a line; S2 and S3 find
        // both taken and are answered with error 101.
        int open = 0;
        while (auto m = io.read_message()) {
            if (m->at(0) != "1") continue;
            if (open >= TWS_LINES) io.send({"4", "2", m->at(2), "101", "Max number of tickers has been reached", ""});
            else ++open;
        }
    });
    TwsClientOptions o = quick();
    o.line_budget = 4;
    TwsClient client(o);
    std::vector<std::string> notices;
    // Set before connecting, so no notice can come before the handler is there.
    client.set_notice_handler([&](const Message& notice) { notices.push_back(render_message(notice)); });
    client.connect(HOST, peer->port(), 5);

    std::vector<QuoteStream> streams;
    for (int i = 0; i < 4; ++i) streams.push_back(client.req_mkt_data(stock("S" + std::to_string(i)), "101", false));
    while (!streams[2].quote->ended || !streams[3].quote->ended) client.wait_for_news(1.0);
    EXPECT_FALSE(streams[0].quote->ended);
    EXPECT_EQ(streams[2].quote->error_code, 101);
    // The budget falls from 4 to 2, and the two streams still open use it up, so no line is free.
    EXPECT_EQ(client.line_budget(), TWS_LINES);
    EXPECT_EQ(client.free_market_data_lines(), 0);
    // Two requests were refused, but the user gets a single notice.
    ASSERT_EQ(notices.size(), 1u);
    // rfind() with position 0 matches only at the start, so the notice must begin with this text.
    EXPECT_EQ(notices[0].rfind("TWS erlaubt nur 2 gleichzeitige Marktdatenzeilen (TWS-Fehler 101", 0), 0u) << notices[0];
    client.disconnect();
}

TEST(TwsClientSession, OutgoingMessagesArePaced) {
    TwsPeer peer([](PeerIo& io) {
        io.handshake();
        while (auto m = io.read_message())
            if (m->at(0) == "9") io.send({"4", "2", m->at(2), "200", "No security definition", ""});
    });
    TwsClientOptions o = quick();
    o.messages_per_second = MAX_MESSAGES_PER_SECOND;
    o.clock_scale = 0.2;  // 45 per clock second = 225 per real second
    TwsClient client(o);
    client.connect(HOST, peer.port(), 5);
    const auto start = std::chrono::steady_clock::now();
    // The answers are not awaited: the time is taken right after the last call, so the calls
    // themselves have to hold the messages back.
    for (int i = 0; i < 46; ++i) client.req_contract_details(stock("XX"));
    // Measured in real time, while the pacing runs on the scaled clock; hence the factor 0.2 in
    // the check below, with 0.999 as slack for rounding.
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 46 requests leave at least 1/45 clock seconds apart: 45 gaps of 1/45 s = 1 s, i.e. 0.2 s real.
    EXPECT_GE(real, 0.2 * 0.999);
    client.disconnect();
}
