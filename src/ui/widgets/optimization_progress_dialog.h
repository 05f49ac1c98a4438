#pragma once
// The modal progress dialog of every long task: a status line, a bar and the percentage. Shown
// without blocking the caller, who closes it when the result arrives.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace velmora {

class OptimizationProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptimizationProgressDialog(QWidget* parent, const QString& title = {}, const QString& message = {});

    QLabel* status_label() const { return status_label_; }
    QProgressBar* progress_bar() const { return bar_; }
    QLabel* percent_label() const { return percent_label_; }

public slots:
    void update_progress(const QString& message, int percent);

private:
    QLabel* status_label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_label_ = nullptr;
};

}  // namespace velmora
