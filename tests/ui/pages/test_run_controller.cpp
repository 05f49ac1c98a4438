// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <atomic>

#include "ui/pages/run_controller.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/optimization_progress_dialog.h"

using namespace velmora;

namespace {

// Reports once, then waits until released or asked to stop, and hands back its number.
class FakeWorker : public RunWorker {
    Q_OBJECT
public:
    explicit FakeWorker(int result) : result_(result) {}
    // The thread has to end before release_ and stop_ are destroyed, because run() polls both; a
    // test that fails early still gets out of the loop this way.
    ~FakeWorker() override {
        request_stop();
        wait();
    }
    // Only sets a flag, so it returns at once; run() sees it at its next check, about a
    // millisecond later.
    void request_stop() noexcept override { stop_ = true; }
    void release() { release_ = true; }

signals:
    void done(int result, bool stopped);

protected:
    void run() override {
        emit progress("Lade Daten für KO (1/2)...", 20, ProgressCounts{0, 60, 95.0});
        emit progress("halfway", 50, ProgressCounts{60, 130, 21.4});
        while (!release_ && !stop_) msleep(1);
        // Sent after a stop as well as after a release, so keeping a cancelled result from the
        // receiver is left to the controller.
        emit done(result_, stop_);
    }

private:
    const int result_;
    // Atomic because the test's thread sets them while the worker's thread reads them.
    std::atomic<bool> release_{false}, stop_{false};
};

struct Delivery {
    int calls = 0;
    int result = 0;
    // Both flags start as true, the opposite of what the test expects, so only a delivery that
    // recorded false can pass.
    bool run_active_then = true;
    bool dialog_then = true;
};

// The controller holds pointers to state and window, so it is declared after them and destroyed
// before them.
struct Harness {
    QWidget window;
    WindowState state;
    RunController run{&state, &window};
    Delivery delivered;

    FakeWorker* start(int result) {
        auto* worker = new FakeWorker(result);
        run.start(worker, &FakeWorker::done,
                  [this](int value, bool) {
                      ++delivered.calls;
                      delivered.result = value;
                      // Read inside the callback, since the order of clean-up and delivery can't
                      // be told from the state afterwards.
                      delivered.run_active_then = state.run_active();
                      delivered.dialog_then = run.dialog() != nullptr;
                  },
                  QString("Title"), QString("Starting"));
        return worker;
    }
};

}  // namespace

TEST(RunController, BlocksTheWindowShowsProgressAndDeliversOnceTheDialogHasGone) {
    Harness h;
    QSignalSpy running(&h.run, &RunController::running_changed);
    FakeWorker* worker = h.start(7);
    EXPECT_TRUE(h.state.run_active());
    EXPECT_TRUE(h.run.running());
    QPointer<OptimizationProgressDialog> dialog = h.run.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Title");
    // The worker stays in its loop after the second report, so 50 is a stable value to wait for;
    // the 20 before it may pass unseen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->percent() == 50; }, 5000));
    EXPECT_EQ(dialog->message(), "halfway");
    // The worker's counts reach the dialog with its text, through the queued progress signal.
    EXPECT_EQ(dialog->counts_text(), "60 of 130 contracts quoted · about 21 s left");

    worker->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.delivered.calls > 0; }, 5000));
    EXPECT_EQ(h.delivered.calls, 1);
    EXPECT_EQ(h.delivered.result, 7);
    EXPECT_FALSE(h.delivered.run_active_then) << "the window takes input again before the result is shown";
    EXPECT_FALSE(h.delivered.dialog_then);
    // The QPointer turns null if the dialog has been deleted; one that is merely hidden passes
    // too.
    EXPECT_TRUE(!dialog || dialog->isHidden());
    EXPECT_FALSE(h.run.running());
    ASSERT_EQ(running.count(), 2);
    EXPECT_EQ(running.at(0).at(0).toBool(), true);
    EXPECT_EQ(running.at(1).at(0).toBool(), false);
}

TEST(RunController, CancelStopsTheTaskAndDropsItsResult) {
    Harness h;
    QSignalSpy cancelled(&h.run, &RunController::cancelled);
    h.start(3);
    ASSERT_TRUE(h.run.dialog());
    h.run.dialog()->cancel_button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.count() > 0; }, 5000)) << "the task was not stopped";
    // Keeps the event loop running a little longer, so that a result delivered late would still be
    // counted below.
    QTest::qWait(50);
    EXPECT_EQ(h.delivered.calls, 0);
    EXPECT_FALSE(h.state.run_active());
    EXPECT_FALSE(h.run.running());

    // The next task is delivered again; the last worker is replaced, not kept beside it.
    QPointer<FakeWorker> first = h.run.findChild<FakeWorker*>();
    FakeWorker* second = h.start(4);
    // The finished first worker is still a child of the controller until the next start deletes
    // it, which clears the QPointer.
    EXPECT_TRUE(first.isNull());
    second->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.delivered.calls > 0; }, 5000));
    EXPECT_EQ(h.delivered.result, 4);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST(RunController, TheWindowClosingStopsTheTaskWithoutDroppingItsResult) {
    Harness h;
    h.start(5);
    // The worker is never released here: it ends through its stop flag as after Cancel, yet its 5
    // must arrive.
    h.state.request_stop_runs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.delivered.calls > 0; }, 5000)) << "the task was not stopped";
    EXPECT_EQ(h.delivered.result, 5);
    EXPECT_FALSE(h.state.run_active());
}

#include "test_run_controller.moc"
