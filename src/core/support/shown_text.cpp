// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/shown_text.h"

#include "core/support/i18n.h"

namespace velmora::i18n {

namespace {
// Derives wording and number form from the i18n settings at each call, so a changed option shows
// in the next message.
bool german_shown() { return get_language() == QLatin1String("de"); }
}  // namespace

TextLanguage message_language() {
    return one_language() && !german_shown() ? TextLanguage::English : TextLanguage::German;
}

NumberConvention shown_numbers() {
    // With the option off, German words go with English figures.
    return one_language() && german_shown() ? NumberConvention::German : NumberConvention::English;
}

QString shown_message(const Message& message) {
    return QString::fromStdString(render_message(message, message_language(), shown_numbers()));
}

}  // namespace velmora::i18n
