// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/status_service.h"

namespace velmora {

// Keeps no message itself; the text leaves only as a signal.
void StatusService::show_message(const QString& text, int timeout_ms) { emit message_requested(text, timeout_ms); }

}  // namespace velmora
