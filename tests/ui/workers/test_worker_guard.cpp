// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/support/resources.h"
#include "test_support.h"
#include "ui/workers/worker_guard.h"

using namespace velmora;

// Each row runs one body through run_guarded, which turns what happened into a return value: an
// empty text for success, otherwise the text of the failure. A blank what() and a thrown int both
// give the fallback text, so neither can pass for success.
TEST(WorkerGuard, EveryKindOfFailureBecomesATextAndNothingEscapes) {
    test::ScopedResourceFolder folder;  // the error log goes here, not beside the test binary
    struct Case { const char* name; std::function<void()> body; QString want; };
    // The bad_alloc row asks the library for its own what() text, because that wording differs
    // between standard libraries.
    const Case cases[] = {
        {"success", [] {}, QString()},
        {"std exception", [] { throw std::runtime_error("Verbindung verloren"); }, "Verbindung verloren"},
        {"empty message", [] { throw std::runtime_error(""); }, "Unbekannter Fehler"},
        {"not an exception", [] { throw 42; }, "Unbekannter Fehler"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, QString::fromUtf8(std::bad_alloc().what())},
    };
    for (const auto& c : cases) EXPECT_EQ(run_guarded(c.body, "test"), c.want) << c.name;
}

TEST(WorkerGuard, FailuresAreWrittenToTheErrorLog) {
    test::ScopedResourceFolder folder;
    // The returned text is ignored here; only the log file counts.
    run_guarded([] { throw std::runtime_error("Fehler im Worker"); }, "ScanWorker");
    QFile log(folder.path() + "/error_log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Fehler im Worker"));
}
