// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/setting_ranges.h"

#include <cmath>

#include "core/support/i18n.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

// Whole settings as whole numbers ("10000", not "10000.0").
QString shown(const SettingRange& range, double v) {
    // A refused value may be 2.5, infinite or NaN even for a whole setting; those go to
    // format_short instead of being rounded. The largest seed, 9007199254740992, lies below the
    // 1e16 limit and so is written out as a whole number.
    if (range.kind == SettingKind::whole && std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e16)
        return QString::fromStdString(format_fixed(v, 0));
    return QString::fromStdString(format_short(v));
}

}  // namespace

// Both ends are accepted, and the negated test also refuses NaN. A whole setting refuses 2.5 under
// the same range rule. The fault keeps a pointer to the range, which therefore has to outlive it.
std::optional<SettingFault> check_setting(const SettingRange& range, double value) {
    const bool whole = range.kind == SettingKind::whole;
    if (!(value >= range.min && value <= range.max) || (whole && value != std::floor(value)))
        return SettingFault{&range, SettingFault::Rule::range, value};
    return std::nullopt;
}

std::optional<SettingFault> check_order(const SettingRange& low, double low_value, const SettingRange& high,
                                        double high_value) {
    // Equal values pass. The fault is laid on the lower setting and carries the upper one for the
    // message.
    if (low_value > high_value) return SettingFault{&low, SettingFault::Rule::above_other, low_value, &high, high_value};
    return std::nullopt;
}

QString setting_name(const SettingRange& range, SettingNames names) {
    const std::string_view n = names == SettingNames::flags ? range.flag : range.key;
    return (names == SettingNames::flags ? QStringLiteral("--") : QString()) +
           QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

QString setting_fault_problem(const SettingFault& f, SettingNames names) {
    // Dereferenced for every rule, all_zero included, so a fault must have its setting filled in
    // before it gets here.
    const SettingRange& r = *f.setting;
    switch (f.rule) {
        case SettingFault::Rule::range:
            if (r.kind == SettingKind::whole)
                return i18n::tr("setting.error.whole_range", "must be a whole number from %1 to %2, got %3")
                    .arg(shown(r, r.min), shown(r, r.max), shown(r, f.value));
            return i18n::tr("setting.error.range", "must be from %1 to %2, got %3")
                .arg(shown(r, r.min), shown(r, r.max), shown(r, f.value));
        // Needs the other setting as well, which check_order fills in. Its value is formatted by
        // its own kind, not by that of the refused setting.
        case SettingFault::Rule::above_other:
            return i18n::tr("setting.error.above_other", "must not be greater than %1 (%2), got %3")
                .arg(setting_name(*f.other, names), shown(*f.other, f.other_value), shown(r, f.value));
        case SettingFault::Rule::all_zero:
            return i18n::tr("setting.error.all_zero", "must not all be 0: one of them has to count");
    }
    return {};
}

}  // namespace velmora
