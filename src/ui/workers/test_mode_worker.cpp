// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/test_mode_worker.h"

#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/support/i18n.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Fills a new portfolio, marks its front and hands it over through finished, sending progress at
// 20, 70 and 100 percent.
TestModeWorker::TestModeWorker(QObject* parent) : RunWorker(parent) {}

// run() emits through this object, so it must have returned first; request_stop() is not
// overridden, so this waits for the whole task.
TestModeWorker::~TestModeWorker() { wait(); }

void TestModeWorker::run() {
    auto portfolio = std::make_shared<Portfolio>();
    const QString failure = run_guarded(
        [&] {
            emit progress(i18n::tr("progress.loading_test_data", "Loading test data..."), 20);
            for (const auto& option : get_pareto_test_options()) portfolio->positions.push_back(make_position(option, 1));
            emit progress(i18n::tr("progress.computing_pareto", "Computing Pareto front..."), 70);
            compute_pareto_front(*portfolio);
            emit progress(i18n::tr("progress.done", "Done"), 100);
        },
        "TestModeWorker");
    if (!failure.isEmpty()) {
        // A fresh portfolio, since the body may have thrown with the first one half filled.
        emit finished(std::make_shared<Portfolio>(), text_message(failure.toStdString()));
        return;
    }
    emit finished(portfolio, std::nullopt);
}

}  // namespace velmora
