// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quick page's capital field: shows the amount as "$ 25000", empties its prefill when the
// user enters it to type a fresh amount, and restores the prefill when left empty. It reads the
// amount the way the command line does (read_quick_capital) in the notation of the language
// shown; it never drops a typed character. A finished amount is written back grouped ("$ 10,000",
// "$ 10.000") so the user sees how it was read; anything else is marked with the reason and the
// accepted range.

#include <QLineEdit>

#include "core/portfolio/quick_optimization.h"
#include "core/support/amount_text.h"

namespace velmora {

inline constexpr const char* CAPITAL_PREFILL = "$ 10000";

class CapitalLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CapitalLineEdit(QWidget* parent = nullptr);

    // The amount in the language shown, or why it is not used.
    CapitalReading reading() const;
    // The amount in dollars; 0 for an empty field or anything that is not used.
    double value() const;
    // Why the text is not used, with the accepted range; empty when it is used.
    QString problem_text() const;
    // Writes `amount` as the field writes a finished amount ("$ 127,500.25") and marks it, as
    // typed, when it is not used (0 or less, above the largest capital).
    void set_amount(double amount);
    // After a language switch: an amount written in the old notation is written again in the
    // new one, so that it keeps its value ("10,000" would read 10 in German).
    void retranslate_ui();

signals:
    // A finished amount is not used: why, and the accepted range.
    void notice_shown(const QString& message);
    // An edit reads as an amount again: a notice it gave is out of date.
    void notice_cleared();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _on_text_changed(const QString& text);
    // While typing: letters are named at once; a used amount retracts the notice.
    void _check_edit();
    void _on_editing_finished();
    void _set_own_text(const QString& text);

    bool changing_own_text_ = false;
    // The notation the text was last typed or written in.
    NumberConvention convention_;
};

// The text without "$ " and "$", trimmed.
QString strip_capital_prefix(const QString& text);

// "Accepted: an amount above $0 up to $10,000,000, e.g. $25,000.50." in the language shown.
QString accepted_capital_text();

}  // namespace velmora
