#include "ui/widgets/optimization_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/support/i18n.h"

namespace velmora {

namespace {
constexpr int DIALOG_WIDTH = 400;
constexpr int DIALOG_HEIGHT = 150;
constexpr int PERCENT_POINT_SIZE = 12;
}  // namespace

OptimizationProgressDialog::OptimizationProgressDialog(QWidget* parent, const QString& title, const QString& message)
    : QDialog(parent) {
    setWindowTitle(title.isEmpty() ? i18n::tr("progress.running", "Optimization running...") : title);
    setModal(true);
    setFixedSize(DIALOG_WIDTH, DIALOG_HEIGHT);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    status_label_ = new QLabel(message.isEmpty() ? i18n::tr("progress.starting", "Starting...") : message, this);
    status_label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(status_label_);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(true);
    layout->addWidget(bar_);
    percent_label_ = new QLabel("0%", this);
    percent_label_->setAlignment(Qt::AlignCenter);
    QFont f = percent_label_->font();
    f.setPointSize(PERCENT_POINT_SIZE);
    f.setBold(true);
    percent_label_->setFont(f);
    layout->addWidget(percent_label_);
}

void OptimizationProgressDialog::update_progress(const QString& message, int percent) {
    status_label_->setText(message);
    bar_->setValue(percent);
    percent_label_->setText(QString::number(percent) + "%");
}

}  // namespace velmora
