#pragma once
// The modal progress dialog of every long task (scan, test data, optimization, quick
// optimization). It is shown without blocking the caller, which closes it when the task's
// result arrives; being modal, it blocks input to the window meanwhile. Closing it does not
// stop the task.

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;

namespace velmora {

class OptimizationProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptimizationProgressDialog(QWidget* parent, const std::optional<QString>& title = std::nullopt,
                                        const std::optional<QString>& message = std::nullopt);

    QString message() const;
    int percent() const;

public slots:
    void update_progress(const QString& message, int percent);

private:
    // As tall as the message needs (at least the usual height), within half the screen.
    void _fit_to_message();

    QLabel* status_label_ = nullptr;
    QScrollArea* message_area_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QLabel* percent_label_ = nullptr;
};

}  // namespace velmora
