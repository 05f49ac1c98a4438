// SPDX-License-Identifier: GPL-3.0-or-later
// A driver for libFuzzer targets where libFuzzer is not at hand (g++ builds): replays every file
// of the corpus folders given, then feeds the target mutations of them (bits flipped, bytes set to
// characters the formats care about, pieces cut, repeated or spliced in from another input) for
// a bounded time, from a fixed seed. A crash, a sanitizer report or an exception escaping the
// target ends the process with a failure, as under libFuzzer.
//
//   fuzz_X [--seconds N] [--seed N] [--max-len BYTES] CORPUS_DIR_OR_FILE...

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr double DEFAULT_SECONDS = 5.0;
constexpr std::size_t DEFAULT_MAX_LEN = 256 * 1024;
constexpr int MAX_MUTATIONS = 8;
// Bytes that change the meaning of JSON and of the TWS protocol's NUL-separated fields.
constexpr char INTERESTING[] = "{}[]\",:0123456789-+.eE\\u tfnrl\n\t\x01\x7f\xc3\xff";

using Input = std::vector<std::uint8_t>;

void run(const Input& in) { LLVMFuzzerTestOneInput(in.data(), in.size()); }

void load(const std::filesystem::path& path, std::vector<Input>& corpus) {
    if (std::filesystem::is_directory(path)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());  // the same order on every machine
        for (const auto& f : files) load(f, corpus);
        return;
    }
    std::ifstream file(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Input mutate(Input in, const std::vector<Input>& corpus, std::mt19937_64& rng, std::size_t max_len) {
    const auto below = [&rng](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    const int mutations = 1 + static_cast<int>(below(MAX_MUTATIONS));
    for (int m = 0; m < mutations; ++m) {
        const std::size_t at = below(in.size() + 1);
        switch (below(6)) {
            case 0:
                if (!in.empty()) in[below(in.size())] ^= static_cast<std::uint8_t>(1u << below(8));
                break;
            case 1:
                if (!in.empty()) in[below(in.size())] = static_cast<std::uint8_t>(INTERESTING[below(sizeof INTERESTING - 1)]);
                break;
            case 2: in.insert(in.begin() + long(at), static_cast<std::uint8_t>(INTERESTING[below(sizeof INTERESTING - 1)])); break;
            case 3: {
                const std::size_t n = std::min(in.size() - std::min(at, in.size()), 1 + below(16));
                in.erase(in.begin() + long(at), in.begin() + long(at + n));
                break;
            }
            case 4: {  // a piece repeated: lists and fields named twice
                if (in.empty()) break;
                const std::size_t from = below(in.size()), n = std::min(in.size() - from, 1 + below(64));
                const Input piece(in.begin() + long(from), in.begin() + long(from + n));
                in.insert(in.begin() + long(std::min(at, in.size())), piece.begin(), piece.end());
                break;
            }
            default: {  // a piece of another input
                const Input& other = corpus[below(corpus.size())];
                if (other.empty()) break;
                const std::size_t from = below(other.size()), n = std::min(other.size() - from, 1 + below(256));
                in.insert(in.begin() + long(std::min(at, in.size())), other.begin() + long(from),
                          other.begin() + long(from + n));
            }
        }
        if (in.size() > max_len) in.resize(max_len);
    }
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = DEFAULT_SECONDS;
    std::uint64_t seed = 1;
    std::size_t max_len = DEFAULT_MAX_LEN;
    std::vector<Input> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--max-len" && i + 1 < argc) max_len = std::strtoull(argv[++i], nullptr, 10);
        else load(a, corpus);
    }
    if (corpus.empty()) corpus.emplace_back();
    for (const Input& in : corpus) run(in);

    std::mt19937_64 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        run(mutate(corpus[rng() % corpus.size()], corpus, rng, max_len));
        ++runs;
    }
    std::printf("%zu corpus inputs replayed, %lld mutated inputs in %.1f s, no failure\n", corpus.size(), runs, seconds);
    return 0;
}
