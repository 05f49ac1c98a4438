// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command-line parsing for velmora-cli. Options are "--name value" or "--name=value";
// dashes and underscores in names are the same, and messages spell them as --help does. Every
// bad input throws UsageError, which the entry point turns into a message and exit code 2;
// values quoted in messages are cut to 80 characters.

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/setting_ranges.h"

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
    // A setting of the shared table under its flag, within its range.
    double setting(const SettingRange& range, double fallback) const;
    // Comma-separated numbers, e.g. "0.5,0.3,0.2".
    std::vector<double> numbers(const std::string& name, std::vector<double> fallback) const;

    // Throws for any option that was given but never asked for, naming it.
    void reject_unknown(const std::set<std::string>& known) const;

private:
    std::map<std::string, std::string> values_;
};

std::string normalise_name(std::string name);
// The flag as --help spells it: "--min-days" for "min_days".
std::string flag_text(const std::string& name);
double parse_number(const std::string& name, const std::string& text);

// Throws UsageError naming the flag when a check of the shared table failed.
void check_settings(const std::optional<SettingFault>& fault);

// Reads a file (a pipe too), or standard input for "-", up to the size of the largest session.
// Throws UsageError naming --`flag` when it cannot.
QByteArray read_input(const std::string& path, const std::string& flag);

}  // namespace velmora::cli
