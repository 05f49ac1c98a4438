// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command-line parsing for velmora-cli. Options are "--name value" or "--name=value";
// dashes and underscores in names are the same. Every bad input throws UsageError, which
// the entry point turns into a message and exit code 2.

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
public:
    // `flags` are the options that take no value.
    Args(const std::vector<std::string>& argv, const std::set<std::string>& flags);

    bool has(const std::string& name) const;
    bool flag(const std::string& name) const { return has(name); }
    std::optional<std::string> text(const std::string& name) const;
    std::string text(const std::string& name, const std::string& fallback) const;
    double number(const std::string& name, double fallback, double min, double max) const;
    long long whole(const std::string& name, long long fallback, long long min, long long max) const;
    // "true/false/1/0/yes/no/on/off"
    bool boolean(const std::string& name, bool fallback) const;
    // Comma-separated numbers, e.g. "0.5,0.3,0.2".
    std::vector<double> numbers(const std::string& name, std::vector<double> fallback) const;

    // Throws for any option that was given but never asked for, naming it.
    void reject_unknown(const std::set<std::string>& known) const;

private:
    std::map<std::string, std::string> values_;
};

std::string normalise_name(std::string name);
double parse_number(const std::string& name, const std::string& text);

// Reads a file, or standard input for "-". Throws UsageError when it cannot.
QByteArray read_input(const std::string& path);

}  // namespace velmora::cli
