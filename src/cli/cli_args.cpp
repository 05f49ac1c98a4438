// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_args.h"

#include "core/support/bounded_file.h"
#include "core/support/message_value.h"
#include "core/support/number_format.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <iterator>

namespace velmora::cli {

// Turns command-line arguments into named text values and converts them when a caller asks. The
// Args constructor stores each option under its name with underscores, and the getters normalise
// the requested name the same way, so dashes and underscores are interchangeable. For a missing
// option the typed getters return the caller's fallback unchecked. Bad input throws UsageError,
// mostly with the option spelled as a flag. reject_unknown compares the stored names with the
// caller's list; read_input loads the data a path option names.
std::string normalise_name(std::string name) {
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Goes the other way for messages: max_size becomes --max-size.
std::string flag_text(const std::string& name) {
    std::string flag = "--" + name;
    for (char& c : flag)
        if (c == '_') c = '-';
    return flag;
}

double parse_number(const std::string& name, const std::string& text) {
    // from_chars reads "." as the decimal point whatever the process locale (Qt adopts the
    // user's, where strtod would want a comma).
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars does not accept a leading plus sign.
    if (begin != end && *begin == '+') ++begin;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    // The whole text must be used, so 12x fails because ptr stops before the end. inf and nan do
    // parse, and isfinite turns them away.
    if (begin == end || ec != std::errc{} || ptr != end || !std::isfinite(v))
        throw UsageError(flag_text(name) + ": '" + shown_value(text) + "' is not a number");
    return v;
}

Args::Args(const std::vector<std::string>& argv, const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a.rfind("--", 0) != 0 || a.size() == 2) throw UsageError("unexpected argument '" + shown_value(a) + "'");
        std::string name = a.substr(2);
        std::optional<std::string> value;
        // Splits at the first equals sign: --a=b=c gives a the value b=c. The value is cut out
        // before name is shortened.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        name = normalise_name(name);
        // flags must hold names with underscores, since name is normalised by now.
        if (flags.count(name)) {
            if (value) throw UsageError(flag_text(name) + " takes no value");
            values_[name] = "1";
            continue;
        }
        if (!value) {
            if (i + 1 >= argv.size()) throw UsageError(flag_text(name) + " needs a value");
            // Takes the next argument whatever it starts with, so a negative number works as a
            // value.
            value = argv[++i];
        }
        // A repeated option replaces the earlier value.
        values_[name] = *value;
    }
}

bool Args::has(const std::string& name) const { return values_.count(normalise_name(name)) > 0; }

std::optional<std::string> Args::text(const std::string& name) const {
    auto it = values_.find(normalise_name(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Args::text(const std::string& name, const std::string& fallback) const {
    return text(name).value_or(fallback);
}

double Args::number(const std::string& name, double fallback, double min, double max) const {
    auto t = text(name);
    if (!t) return fallback;
    const double v = parse_number(normalise_name(name), *t);
    if (v < min || v > max) {
        throw UsageError(flag_text(normalise_name(name)) + ": " + shown_value(*t) + " is outside the allowed range " +
                         format_short(min) + " to " + format_short(max));
    }
    return v;
}

long long Args::whole(const std::string& name, long long fallback, long long min, long long max) const {
    auto t = text(name);
    if (!t) return fallback;
    const std::string n = normalise_name(name);
    const double v = parse_number(n, *t);
    // The text is read as a double, so 1e3 and 2.0 are whole numbers too, while 2.5 is refused.
    if (v != std::floor(v)) throw UsageError(flag_text(n) + ": '" + shown_value(*t) + "' is not a whole number");
    if (v < static_cast<double>(min) || v > static_cast<double>(max))
        throw UsageError(flag_text(n) + ": " + shown_value(*t) + " is outside the allowed range " + std::to_string(min) +
                         " to " + std::to_string(max));
    // Checked against the range first, because converting a double that long long cannot hold is
    // undefined.
    return static_cast<long long>(v);
}

bool Args::boolean(const std::string& name, bool fallback) const {
    auto t = text(name);
    if (!t) return fallback;
    const std::string& v = *t;
    // A bare flag is stored as 1 and so reads as true. Case matters: True is refused.
    if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
    if (v == "0" || v == "false" || v == "no" || v == "off") return false;
    throw UsageError(flag_text(normalise_name(name)) + ": '" + shown_value(v) + "' is not true or false");
}

std::vector<double> Args::numbers(const std::string& name, std::vector<double> fallback) const {
    auto t = text(name);
    if (!t) return fallback;
    std::vector<double> out;
    std::string item;
    const std::string n = normalise_name(name);
    // Runs one step past the last character to close the final item: 1,2 has three characters, and
    // i = 3 adds the 2. An empty item, as in 1,,2, makes parse_number throw.
    for (std::size_t i = 0; i <= t->size(); ++i) {
        if (i == t->size() || (*t)[i] == ',') {
            out.push_back(parse_number(n, item));
            item.clear();
        } else {
            item += (*t)[i];
        }
    }
    return out;
}

// known needs the underscore spelling, as the stored names have it.
void Args::reject_unknown(const std::set<std::string>& known) const {
    for (const auto& [name, value] : values_)
        if (!known.count(name)) throw UsageError("unknown option " + shown_value(flag_text(name)));
}

// Parses like number(), but leaves the range check to check_setting and quotes its fault.
double Args::setting(const SettingRange& range, double fallback) const {
    const std::string name = normalise_name(std::string(range.flag));
    const auto t = text(name);
    if (!t) return fallback;
    const double v = parse_number(name, *t);
    if (const auto fault = check_setting(range, v))
        throw UsageError(flag_text(name) + ": " + setting_fault_problem(*fault, SettingNames::flags).toStdString());
    return v;
}

void check_settings(const std::optional<SettingFault>& fault) {
    if (fault)
        throw UsageError(setting_name(*fault->setting, SettingNames::flags).toStdString() + ": " +
                         setting_fault_problem(*fault, SettingNames::flags).toStdString());
}

QByteArray read_input(const std::string& path, const std::string& flag) {
    // A path of - means descriptor 0, standard input; the same size limit applies to both ways.
    const FileRead r = path == "-" ? read_bounded_descriptor(0, MAX_DATA_FILE_BYTES)
                                   : read_bounded_file(QString::fromStdString(path), MAX_DATA_FILE_BYTES,
                                                       FileSource::streams_too);
    if (!r.ok())
        throw UsageError(flag_text(flag) + " " + shown_value(path == "-" ? std::string("(standard input)") : path) +
                         ": " + file_problem_text(r, MAX_DATA_FILE_BYTES).toStdString());
    return r.bytes;
}

}  // namespace velmora::cli
