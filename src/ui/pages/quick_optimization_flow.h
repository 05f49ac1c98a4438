// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quick optimization's run, beside its page: takes page 0's request, runs the worker behind
// the progress dialog and shows the result on page 0 and, through the shared state, on the
// portfolio page (options used, results, recommendation, scan report).

#include <QObject>
#include <QString>
#include <QVariantMap>

#include "ui/workers/quick_optimization_worker.h"

class QWidget;

namespace velmora {

class QuickOptimizationPage;
class RunController;
class WindowState;

class QuickOptimizationFlow : public QObject {
    Q_OBJECT
public:
    // Message boxes and the progress dialog open over `window`.
    QuickOptimizationFlow(QuickOptimizationPage* page, WindowState* state, QWidget* window);

    RunController* run() const { return run_; }

signals:
    // Results are about to reach the shared state: whoever builds the other pages builds them now.
    void results_arriving();
    // A run's outcome has been handled (shown, refused or dropped after Cancel).
    void run_ended(const velmora::QuickRunOutcome& outcome);

private slots:
    void _on_quick_optimize_requested(const QString& tickers, double max_capital, const QVariantMap& weights,
                                      bool test_mode);
    void _on_quick_optimization_finished(const velmora::QuickRunOutcome& outcome);

private:
    // Asks before a quick run replaces a manual portfolio that holds positions; true: go on.
    bool _confirm_replacing_manual_portfolio();
    void _show_failure(const QuickRunOutcome& outcome);
    void _show_quick_results(const QuickRunOutcome& outcome);

    QuickOptimizationPage* const page_;
    WindowState* const state_;
    QWidget* const window_;
    RunController* const run_;
};

}  // namespace velmora
