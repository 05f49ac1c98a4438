// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/account_requests.h"

#include <stdexcept>

#include "core/scanner/tws/fields.h"

namespace velmora::tws {

namespace {
// Builds the payloads that request positions and account summaries and that cancel them. Each
// starts with its message id and version, followed by its own fields in wire order. Position
// requests carry no request id, while a summary is cancelled by the id it was requested with.
constexpr int REQ_POSITIONS_VERSION = 1;
constexpr int CANCEL_POSITIONS_VERSION = 1;
constexpr int REQ_ACCOUNT_SUMMARY_VERSION = 1;
constexpr int CANCEL_ACCOUNT_SUMMARY_VERSION = 1;
}  // namespace

std::string encode_req_positions() {
    MessageBuilder m;
    m.add(out::REQ_POSITIONS).add(REQ_POSITIONS_VERSION);
    return m.payload();
}

std::string encode_cancel_positions() {
    MessageBuilder m;
    m.add(out::CANCEL_POSITIONS).add(CANCEL_POSITIONS_VERSION);
    return m.payload();
}

std::string encode_req_account_summary(int req_id, std::string_view group, const std::vector<std::string>& tags) {
    std::string list;
    for (const std::string& tag : tags) {
        // The check comes before the payload is started, so a bad tag throws and no partial
        // message results.
        if (tag.empty() || tag.find(',') != std::string::npos)
            throw std::invalid_argument("account summary tag '" + tag + "' is empty or holds a comma");
        // The first tag gets no comma before it; without tags the field is sent empty.
        list += (list.empty() ? "" : ",") + tag;
    }
    MessageBuilder m;
    m.add(out::REQ_ACCOUNT_SUMMARY).add(REQ_ACCOUNT_SUMMARY_VERSION).add(req_id).add(group).add(list);
    return m.payload();
}

std::string encode_cancel_account_summary(int req_id) {
    MessageBuilder m;
    m.add(out::CANCEL_ACCOUNT_SUMMARY).add(CANCEL_ACCOUNT_SUMMARY_VERSION).add(req_id);
    return m.payload();
}

}  // namespace velmora::tws
