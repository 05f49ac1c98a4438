// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every worker body runs through run_guarded: whatever it throws becomes an error text for its
// `finished` signal, and nothing reaches std::terminate (which would end the whole program).

#include <QString>

#include <exception>
#include <functional>

namespace velmora {

// The text a user sees for an exception that ended a worker's body: its message, or a
// generic text for anything that is not a std::exception.
QString worker_error_text(const std::exception_ptr& error);

// Runs body; returns an empty text on success, else the error text. The error is also
// written to standard output and the error log, as for any unhandled error. Never throws.
QString run_guarded(const std::function<void()>& body, const QString& context) noexcept;

}  // namespace velmora
