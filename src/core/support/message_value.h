// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A value quoted in a message, cut so that a hostile input of 100,000 characters does not come
// back as a message of the same length.

#include <QString>

#include <string>

namespace velmora {

// Longest quoted value, in characters; longer ones end in "…".
inline constexpr qsizetype MAX_SHOWN_VALUE_CHARS = 80;

QString shown_value(const QString& value);
std::string shown_value(const std::string& utf8_value);

}  // namespace velmora
