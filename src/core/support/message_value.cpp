// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/message_value.h"

namespace velmora {

namespace {
// Shortens values for quoting in messages; the UTF-8 overload goes through the QString one, so
// both count UTF-16 units.
constexpr QChar ELLIPSIS(0x2026);
}

QString shown_value(const QString& value) {
    if (value.size() <= MAX_SHOWN_VALUE_CHARS) return value;
    // One place is kept for the ellipsis: 100 units become 79 plus "…".
    qsizetype cut = MAX_SHOWN_VALUE_CHARS - 1;
    // Never split a surrogate pair.
    if (value[cut - 1].isHighSurrogate()) --cut;
    return value.left(cut) + ELLIPSIS;
}

std::string shown_value(const std::string& utf8_value) {
    return shown_value(QString::fromUtf8(utf8_value.data(), static_cast<qsizetype>(utf8_value.size()))).toStdString();
}

}  // namespace velmora
