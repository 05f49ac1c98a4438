// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Horizontal bars of each exit reason's contribution to the expected value, left of a dashed zero
// line for losses and right of it for gains, with the reason's label and the value in dollars.

#include <QWidget>

#include "ui/widgets/exit_contribution_layout.h"

namespace velmora {

class ExitContributionBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int MIN_WIDTH = 200;
    static constexpr int MIN_HEIGHT = 180;

    explicit ExitContributionBarWidget(QWidget* parent = nullptr);

    // Copies the map and schedules a repaint.
    void set_contributions(const ui::ContributionMap& contributions);
    const ui::ContributionMap& contributions() const { return contributions_; }

    // The labels are read at paint time; a repaint shows them in the new language.
    void retranslate_ui();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _fit_to_values();

    ui::ContributionMap contributions_;
};

}  // namespace velmora
