// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/optimization_progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/support/i18n.h"

namespace velmora {

namespace {
constexpr int DIALOG_WIDTH = 400;
constexpr int DIALOG_HEIGHT = 190;  // room for the Cancel row below the bar and the percentage
constexpr int MARGIN = 20;
constexpr int SPACING = 12;
constexpr int PERCENT_POINT_SIZE = 12;
// The message may take this share of the screen's height before it scrolls.
constexpr double MAX_MESSAGE_SCREEN_SHARE = 0.5;
constexpr int FALLBACK_MAX_MESSAGE_HEIGHT = 400;

QString percent_text(int percent) { return QString::number(percent) + "%"; }

constexpr int SECONDS_PER_MINUTE = 60;

// "about 1 min 5 s left"; nothing below half a second, when the rest is not worth a word.
QString time_left_text(double seconds) {
    const long s = std::lround(seconds);
    if (s < 1) return {};
    if (s < SECONDS_PER_MINUTE) return i18n::tr("progress.seconds_left", "about %1 s left").arg(s);
    return i18n::tr("progress.minutes_left", "about %1 min %2 s left").arg(s / SECONDS_PER_MINUTE).arg(s % SECONDS_PER_MINUTE);
}

// "120 of 500 contracts quoted" and "about 12 s left", either alone, or none.
QStringList counts_parts(const ProgressCounts& c) {
    QStringList parts;
    if (c.contracts_to_quote > 0)
        parts << i18n::tr("progress.contracts_quoted", "%1 of %2 contracts quoted").arg(c.contracts_quoted).arg(c.contracts_to_quote);
    if (c.seconds_left && std::isfinite(*c.seconds_left))
        if (const QString left = time_left_text(*c.seconds_left); !left.isEmpty()) parts << left;
    return parts;
}

const QString COUNTS_SEPARATOR = QStringLiteral(" · ");
}  // namespace

OptimizationProgressDialog::OptimizationProgressDialog(QWidget* parent, const std::optional<QString>& title,
                                                       const std::optional<QString>& message)
    : QDialog(parent) {
    setObjectName("optimizationProgressDialog");
    setWindowTitle(title ? *title : i18n::tr("progress.running", "Optimization running..."));
    setModal(false);
    setFixedWidth(DIALOG_WIDTH);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    layout->setSpacing(SPACING);

    status_label_ = new QLabel(message ? *message : i18n::tr("progress.starting", "Starting..."), this);
    status_label_->setObjectName("progressStatusLabel");
    // Labels are frames, which the sheet paints white; these lie on the dialog's grey.
    status_label_->setProperty("transparentContainer", "true");
    status_label_->setAlignment(Qt::AlignCenter);
    // The scanner's texts name tickers and counts; they wrap rather than being cut off.
    status_label_->setWordWrap(true);
    // A long TWS notice makes the dialog taller; beyond half the screen it scrolls, so no line is lost.
    message_area_ = new QScrollArea(this);
    message_area_->setObjectName("progressMessageArea");
    message_area_->setFrameShape(QFrame::NoFrame);
    message_area_->setWidgetResizable(true);
    message_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_area_->setStyleSheet("QScrollArea#progressMessageArea { background: transparent; }");
    message_area_->viewport()->setAutoFillBackground(false);
    message_area_->setWidget(status_label_);
    layout->addWidget(message_area_);

    progress_bar_ = new QProgressBar(this);
    progress_bar_->setRange(0, 100);
    progress_bar_->setValue(0);
    progress_bar_->setTextVisible(true);
    layout->addWidget(progress_bar_);

    percent_label_ = new QLabel(percent_text(0), this);
    percent_label_->setObjectName("progressPercentLabel");
    percent_label_->setProperty("transparentContainer", "true");
    percent_label_->setAlignment(Qt::AlignCenter);
    QFont font = percent_label_->font();
    font.setPointSize(PERCENT_POINT_SIZE);
    font.setBold(true);
    percent_label_->setFont(font);
    layout->addWidget(percent_label_);

    counts_label_ = new QLabel(this);
    counts_label_->setObjectName("progressCountsLabel");
    counts_label_->setProperty("transparentContainer", "true");
    counts_label_->setAlignment(Qt::AlignCenter);
    counts_label_->setWordWrap(true);
    counts_label_->hide();
    layout->addWidget(counts_label_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_button_ = new QPushButton(i18n::tr("progress.cancel", "Cancel"), this);
    cancel_button_->setObjectName("progressCancelButton");
    cancel_button_->setAutoDefault(false);
    connect(cancel_button_, &QPushButton::clicked, this, &OptimizationProgressDialog::reject);
    buttons->addWidget(cancel_button_);
    buttons->addStretch();
    layout->addLayout(buttons);
    _fit_to_message();
}

void OptimizationProgressDialog::_fit_to_message() {
    ensurePolished();  // the sheet's font decides the line count
    const int text_width = _text_width();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const int max_height = screen ? int(screen->availableGeometry().height() * MAX_MESSAGE_SCREEN_SHARE)
                                  : FALLBACK_MAX_MESSAGE_HEIGHT;
    message_area_->setFixedHeight(std::min(status_label_->heightForWidth(text_width), max_height));
    setFixedHeight(std::max(DIALOG_HEIGHT, layout()->minimumSize().height()));
}

int OptimizationProgressDialog::_text_width() const {
    const QMargins margins = layout()->contentsMargins();
    return DIALOG_WIDTH - margins.left() - margins.right();
}

void OptimizationProgressDialog::update_progress(const QString& message, int percent,
                                                 const std::optional<ProgressCounts>& counts) {
    if (!cancelling_) status_label_->setText(message);  // "Stopping..." stays until the task has ended
    const QStringList parts = counts ? counts_parts(*counts) : QStringList();
    counts_text_ = parts.join(COUNTS_SEPARATOR);
    // Too wide for one line (German, minutes left), each part takes its own: a wrap inside
    // "noch etwa 6 s" would part the figure from its words.
    ensurePolished();
    const bool one_line = counts_label_->fontMetrics().horizontalAdvance(counts_text_) <= _text_width();
    counts_label_->setText(one_line ? counts_text_ : parts.join('\n'));
    counts_label_->setVisible(!parts.isEmpty());
    _fit_to_message();
    progress_bar_->setValue(percent);
    percent_label_->setText(percent_text(percent));
}

void OptimizationProgressDialog::reject() {
    if (cancelling_) return;
    cancelling_ = true;
    cancel_button_->setEnabled(false);
    status_label_->setText(i18n::tr("progress.cancelling", "Stopping..."));
    _fit_to_message();
    emit cancel_requested();
}

void OptimizationProgressDialog::closeEvent(QCloseEvent* event) {
    // The owner closes the dialog when the task has reported; only the user's close asks to stop.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    reject();
}

QString OptimizationProgressDialog::message() const { return status_label_->text(); }
QString OptimizationProgressDialog::counts_text() const { return counts_text_; }
int OptimizationProgressDialog::percent() const { return progress_bar_->value(); }

}  // namespace velmora
