// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the core's messages (message.h) become words. German gives the fixed
// texts that the window, the command line, the logs and the files have always shown (and that
// the command line keeps); English gives the same content in English. Numbers are written with
// "." as the decimal point in both.

#include <string>
#include <string_view>

#include "core/support/message.h"
#include "core/support/number_format.h"

namespace velmora {

enum class TextLanguage { German, English };

// `numbers` writes the real-number parameters ("0.2" or "0,2"); whole numbers have no marks.
std::string render_message(const Message& message, TextLanguage language = TextLanguage::German,
                           NumberConvention numbers = NumberConvention::English);

// The message whose German text without parameters is `text` (a skip or filter reason as a file
// holds it), else the text itself as a Text message.
Message message_from_fixed_text(std::string_view text);

// A data or delta source as an option record holds it ("Live", "Letzte", "Geschätzt", "Markt",
// "Verzögert", "Schlusskurs", "Unbekannt"), in the language; unknown ones as they are.
std::string source_label(std::string_view source, TextLanguage language);

// Orders messages by their German text, byte by byte: the order in which the summary, the log
// and the report list reasons ("Bid < min. Prämie" before "kein Bid").
struct FixedTextOrder {
    bool operator()(const Message& a, const Message& b) const;
};

}  // namespace velmora
