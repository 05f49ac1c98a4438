// Throughput of the scanner's hot paths on captured-size inputs: decoding a CONTRACT_DATA
// answer and a quote tick, and the filter chain over a 500-option scan.

#include <benchmark/benchmark.h>

#include "core/scanner/ib_filters.h"
#include "core/scanner/tws/decoder.h"
#include "core/scanner/tws/fields.h"

using namespace velmora;

namespace {

std::string contract_data_payload() {
    tws::MessageBuilder m;
    m.add(10).add(1001).add("AAPL").add("OPT").add("20260618").add(100.0).add("P").add("SMART").add("USD")
        .add("AAPL  260618P00100000").add("AAPL").add("AAPL").add(675811965LL).add(0.01).add("100")
        .add(std::string(300, 'X')).add(std::string(150, 'Y')).add(1).add(265598LL).add("APPLE INC").add("")
        .add("202606").add("").add("").add("").add("US/Eastern").add(std::string(200, 'H'))
        .add(std::string(200, 'L')).add("").add("").add(0).add(2).add("AAPL").add("STK").add("32,109")
        .add("20260618").add("").add("1").add("1").add("1");
    return m.payload();
}

void BM_DecodeContractData(benchmark::State& state) {
    const std::string payload = contract_data_payload();
    for (auto _ : state) benchmark::DoNotOptimize(tws::decode_message(payload, 178));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_DecodeContractData);

void BM_DecodeTickPrice(benchmark::State& state) {
    const std::string payload = tws::MessageBuilder().add(1).add(6).add(9000).add(1).add(2.55).add(10).add(0).payload();
    for (auto _ : state) benchmark::DoNotOptimize(tws::decode_message(payload, 178));
}
BENCHMARK(BM_DecodeTickPrice);

void BM_FilterChain500(benchmark::State& state) {
    std::vector<OptionPtr> options;
    for (int i = 0; i < 500; ++i) {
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

BENCHMARK_MAIN();
