#pragma once
// The quick page's capital field: shows the amount as "$ 25000", empties its prefill when the
// user enters it to type a fresh amount, and restores the prefill when left empty.

#include <QLineEdit>

namespace velmora {

inline constexpr const char* CAPITAL_PREFILL = "$ 10000";
inline constexpr int MAX_QUICK_CAPITAL = 10000000;

class CapitalLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CapitalLineEdit(QWidget* parent = nullptr);

    // The amount in dollars; 0 for an empty field or anything that is not a finite number.
    double value() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _on_text_changed(const QString& text);
    void _set_own_text(const QString& text);

    bool changing_own_text_ = false;
};

// The text without "$ " and "$", trimmed.
QString strip_capital_prefix(const QString& text);

}  // namespace velmora
