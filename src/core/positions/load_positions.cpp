// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/load_positions.h"

#include "core/positions/book_figures.h"
#include "core/positions/synthetic_book.h"
#include "core/support/i18n.h"
#include "option_ev/engine.h"

namespace velmora {

namespace {

// Produces a finished book or an error text from one request. The reading comes from the synthetic
// account or through the client, evaluate_book turns it into figures, and the source is added
// afterwards. PositionsLoad ties this to a client of its own and a stop flag that another thread
// may set.
constexpr int DONE_PERCENT = 100;

PositionsOutcome stopped_outcome() {
    PositionsOutcome out;
    out.error = i18n::tr("positions.error.stopped", "Loading the positions was cancelled.").toStdString();
    out.stopped = true;
    return out;
}

}  // namespace

PositionsOutcome load_positions(const PositionsRequest& request, IbClient& client, Date today,
                                const ProgressCallback& progress, const std::atomic<bool>* stop) {
    const auto stopping = [stop] { return stop && stop->load(); };
    PositionsOutcome out;
    try {
        AccountReading reading;
        if (request.test_mode) {
            reading = synthetic_account_reading(today);
        } else {
            AccountReadResult read = read_account(request.account, request.settings.window, client, today, progress);
            // Asked before the read's own error is looked at, so that a read broken off by a stop
            // is reported as stopped and not as a failure.
            if (stopping()) return stopped_outcome();
            if (!read.reading) {
                out.error = read.error;
                return out;
            }
            reading = std::move(*read.reading);
        }
        auto book = std::make_shared<AccountBook>(evaluate_book(reading, request.settings, today, stop, progress));
        book->source = request.test_mode ? BOOK_SOURCE_TEST : BOOK_SOURCE_TWS;
        if (progress)
            progress(text_message(
                         i18n::tr("positions.progress.done", "%1 positions loaded").arg(book->positions.size()).toStdString()),
                     DONE_PERCENT);
        // Assigned as the last step, so an exception from any step before it leaves the book null.
        out.book = std::move(book);
    } catch (const ev::RunStopped&) {
        return stopped_outcome();
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

PositionsLoad::PositionsLoad(PositionsRequest request, tws::TwsClientOptions client_options)
    : request_(std::move(request)), client_(client_options) {}

PositionsOutcome PositionsLoad::run(Date today, const ProgressCallback& progress) {
    return load_positions(request_, client_, today, progress, &stop_);
}

// The flag is set before the interrupt, so a read that returns because of the interrupt already
// finds it set.
void PositionsLoad::request_stop() noexcept {
    stop_.store(true);
    client_.interrupt();
}

}  // namespace velmora
