// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the scanner's hot paths on real inputs: decoding every captured TWS message of
// the test fixtures (one benchmark each, and all of them in one pass), and the filter chain
// over a 500-option scan.

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/scanner/ib_filters.h"
#include "core/scanner/tws/decoder.h"
#include "core/scanner/tws/wire.h"
#include "fixture.h"

using namespace velmora;

namespace {

// Loads the incoming captures once, decodes each as a trial, and registers a benchmark per capture
// plus one over the whole set. The trial result only marks the benchmark's name; decode handles
// accepted and refused captures alike. The registered lambdas hold references into the vector in
// main, which therefore must stay alive and unchanged until the benchmarks have run. The filter
// benchmark needs no captures and registers itself before main starts.
struct Capture {
    std::string name;
    test::Fixture fixture;
    bool hello = false;     // the server's reply to the client hello has a layout of its own
    bool rejected = false;  // a capture the decoder refuses (a later server's layout)
};

// Every incoming capture; outgoing ones (the client's own messages) are left out.
std::vector<Capture> captures() {
    std::vector<Capture> out;
    for (const auto& entry : std::filesystem::directory_iterator(VELMORA_SCANNER_FIXTURES)) {
        if (entry.path().extension() != ".txt") continue;
        QFile f(QString::fromStdString(entry.path().string()));
        // The first line of a capture states its direction, so one line is enough to leave the
        // outgoing ones out.
        if (!f.open(QIODevice::ReadOnly) || f.readLine().contains("outgoing")) continue;
        Capture c{entry.path().stem().string(), test::load_fixture(QString::fromStdString(entry.path().stem().string()))};
        // rfind with position 0 can match only at the start, so this is a prefix test.
        c.hello = c.name.rfind("handshake_reply", 0) == 0;
        // Only a ProtocolError counts as a refusal; another exception type would leave this
        // function and stop the program.
        try {
            if (c.hello) tws::decode_server_hello(c.fixture.payload);
            else tws::decode_message(c.fixture.payload, c.fixture.server_version);
        } catch (const tws::ProtocolError&) {
            c.rejected = true;
        }
        out.push_back(std::move(c));
    }
    // Directory iteration has no defined order; sorting keeps the list of benchmarks the same from
    // run to run.
    std::sort(out.begin(), out.end(), [](const Capture& a, const Capture& b) { return a.name < b.name; });
    return out;
}

void decode(const Capture& c) {
    try {
        // DoNotOptimize keeps the compiler from dropping a result nobody reads. For a refused
        // capture the measured time includes throwing and catching.
        if (c.hello) benchmark::DoNotOptimize(tws::decode_server_hello(c.fixture.payload));
        else benchmark::DoNotOptimize(tws::decode_message(c.fixture.payload, c.fixture.server_version));
    } catch (const tws::ProtocolError&) {
    }
}

void BM_FilterChain500(benchmark::State& state) {
    std::vector<OptionPtr> options;
    for (int i = 0; i < 500; ++i) {
        // The fields vary with different periods, so options differ in which values they combine.
        // Option 10 has strike 40.5, bid 0.12, ask 0.20 and open interest 370; options 0, 9, 18
        // and so on have no delta.
        auto o = make_option("KO", 40.0 + i * 0.05, Date{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{17}},
                             "put", 0.1 + i * 0.002);
        o->bid = o->premium;
        o->ask = o->premium + 0.02 + (i % 7) * 0.02;
        o->annualized_return = 0.05 + (i % 10) * 0.02;
        if (i % 9) o->delta = -0.2;
        o->open_interest = (i * 37) % 400;
        options.push_back(o);
    }
    const FilterThresholds t{0.2, 0.1, 0.1, 100, 10.0, 300.0};
    for (auto _ : state) benchmark::DoNotOptimize(apply_filters(options, t));
}
BENCHMARK(BM_FilterChain500);

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Capture> all = captures();
    // Without this check an empty directory would still register the pass over all captures, with
    // nothing to decode.
    if (all.empty()) {
        std::fprintf(stderr, "bench_scanner: no captures found in %s\n", VELMORA_SCANNER_FIXTURES);
        return 1;
    }
    std::size_t total_bytes = 0;
    for (const Capture& c : all) {
        total_bytes += c.fixture.payload.size();
        const std::string name = "BM_Decode/" + c.name + (c.rejected ? " (rejected)" : "");
        // Capturing c by reference is valid after the loop because it names the vector's element,
        // not a copy.
        benchmark::RegisterBenchmark(name.c_str(), [&c](benchmark::State& state) {
            for (auto _ : state) decode(c);
            state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.fixture.payload.size()));
        });
    }
    benchmark::RegisterBenchmark("BM_DecodeAllCaptures", [&all, total_bytes](benchmark::State& state) {
        for (auto _ : state)
            for (const Capture& c : all) decode(c);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes));
        // One item is one message, so the reported item rate is messages per second.
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * all.size()));
    });
    // Initialize removes the flags it knows from argv; whatever is left is reported and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
