// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window words what the core tells it and writes its figures, after the one-language
// option (i18n.h): the fixed German texts and the English number form by default, else the
// language shown. The command line never asks: it keeps the fixed texts.

#include <QString>

#include "core/support/message.h"
#include "core/support/message_text.h"
#include "core/support/number_format.h"

namespace velmora::i18n {

TextLanguage message_language();
NumberConvention shown_numbers();

// The message as the window shows it now. Safe on worker threads (their progress texts).
QString shown_message(const Message& message);

}  // namespace velmora::i18n
