// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON form of the account's book, shared by `velmora-cli positions` and the session file:
// "source", "settings", "account" (the summed values, short_put_capital, free_cash),
// "positions" (each with its figures; short puts with "option", "ev_hold", "ev_close", "rolls"
// and "advice") and "notes". Absent values are null. It holds no account number: the records it
// is written from have none.

#include "core/io/json_writer.h"
#include "core/positions/account_book.h"
#include "core/session/json_node.h"
#include "option_ev/ev_params.h"

namespace velmora {

// Writes the book's members into the object the writer has open.
void write_account_book(JsonWriter& out, const AccountBook& book);

// Strict reader of those members; throws JsonReadError naming the place.
AccountBook read_account_book(const JsonNode& node);

// The parameter map's members (booleans, whole and decimal numbers as such), into the open object.
void write_ev_param_members(JsonWriter& out, const ev::EvParams& params);

}  // namespace velmora
