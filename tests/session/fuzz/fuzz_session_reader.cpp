// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for everything that reads a file's bytes: the strict JSON reader, the session
// reader and the options reader. Any crash, hang or sanitizer report is a bug; a refusal with a
// problem is the expected way out, and what is read must be a whole session.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/io/option_json.h"
#include "core/session/session.h"
#include "core/support/json_reader.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const JsonRead json = read_json(text);
    if (!json.document && json_fault_text(json.fault).isEmpty()) std::abort();

    const SessionReadResult session = session_from_json(text);
    if (session.session) {
        if (!session.session->working_set) std::abort();
    } else if (session.error.problem.isEmpty()) {
        std::abort();
    }

    QString error;
    if (const auto options = options_from_json_text(text, &error)) {
        (void)option_list_problem(*options, today_local());
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
