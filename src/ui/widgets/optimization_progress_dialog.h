// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress dialog of every long task (scan, test data, optimization, quick optimization). It
// is shown without blocking the caller, which closes it when the task's result arrives. It is not
// modal: the window blocks its own input while a task runs, so that closing the window and its
// File menu's Exit still reach it. Cancel, Escape and the dialog's own close button all ask the
// task to stop (cancel_requested); the dialog then says so and waits for the task to report.

#include <QDialog>
#include <QString>

#include <optional>

#include "core/support/progress_counts.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace velmora {

class OptimizationProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptimizationProgressDialog(QWidget* parent, const std::optional<QString>& title = std::nullopt,
                                        const std::optional<QString>& message = std::nullopt);

    QString message() const;
    int percent() const;
    // The line below the percentage: contracts quoted and time left, joined by " · " (the dialog
    // puts them on two lines where one is too narrow); empty while none is shown.
    QString counts_text() const;
    QPushButton* cancel_button() const { return cancel_button_; }
    bool cancelling() const { return cancelling_; }

public slots:
    // With `counts` (a scan's reports) the line below the percentage says how many contracts have
    // their quotes and about how long the rest takes; without, it is hidden.
    void update_progress(const QString& message, int percent,
                         const std::optional<velmora::ProgressCounts>& counts = std::nullopt);
    // Cancel, Escape or the dialog's close button: the task is asked to stop.
    void reject() override;

signals:
    void cancel_requested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // As tall as the message needs (at least the usual height), within half the screen.
    void _fit_to_message();
    int _text_width() const;

    QLabel* status_label_ = nullptr;
    QScrollArea* message_area_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* percent_label_ = nullptr;
    QLabel* counts_label_ = nullptr;
    QString counts_text_;
    QPushButton* cancel_button_ = nullptr;
    bool cancelling_ = false;
};

}  // namespace velmora
