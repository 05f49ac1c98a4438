// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timing pieces shared by the benchmarks that run a whole command-line process: its wall time
// and peak resident memory, this process's CPU time, and the median of repeated readings.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace velmora::bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct ProcessRun {
    double wall = 0.0;     // seconds
    double peak_mb = 0.0;  // peak resident memory
    int exit_code = -1;    // -1 when it did not exit by itself
};

// One run of the program, its standard output discarded (and standard error with `quiet`),
// whatever its exit code.
inline ProcessRun run_process_to_end(const std::vector<std::string>& args, bool quiet = false) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ProcessRun run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    run.peak_mb = usage.ru_maxrss / 1024.0;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

// Wall seconds and peak resident memory (MB) of one run of the program, its standard output
// discarded (and standard error with `quiet`). Exits the benchmark when the run fails.
inline std::pair<double, double> run_process(const std::vector<std::string>& args, bool quiet = false) {
    const ProcessRun run = run_process_to_end(args, quiet);
    if (run.exit_code != 0) {
        std::fprintf(stderr, "%s failed with exit code %d\n", args.front().c_str(), run.exit_code);
        std::exit(1);
    }
    return {run.wall, run.peak_mb};
}

// User and system CPU seconds of this process so far.
inline double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace velmora::bench
