#include "ui/pages/capital_line_edit.h"

#include <QValidator>

#include <cmath>

namespace velmora {

namespace {

const QString PREFIX = QStringLiteral("$ ");

// An integer from 0 to MAX_QUICK_CAPITAL behind an optional "$ " prefix. (A plain integer
// validator would refuse every keystroke after the first, once the field shows its prefix.)
class CapitalValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        const QString digits = strip_capital_prefix(input);
        if (digits.isEmpty()) return Intermediate;
        for (QChar c : digits)
            if (!c.isDigit() || c.unicode() > '9') return Invalid;
        bool ok = false;
        const qlonglong amount = digits.toLongLong(&ok);
        return ok && amount <= MAX_QUICK_CAPITAL ? Acceptable : Invalid;
    }
};

}  // namespace

QString strip_capital_prefix(const QString& text) {
    QString s = text;
    s.replace(PREFIX, QString()).replace(QStringLiteral("$"), QString());
    return s.trimmed();
}

CapitalLineEdit::CapitalLineEdit(QWidget* parent) : QLineEdit(parent) {
    _set_own_text(CAPITAL_PREFILL);
    setValidator(new CapitalValidator(this));
    setProperty("quickOptInput", "true");
    connect(this, &QLineEdit::textChanged, this, &CapitalLineEdit::_on_text_changed);
}

double CapitalLineEdit::value() const {
    const QString s = strip_capital_prefix(text());
    if (s.isEmpty()) return 0.0;
    bool ok = false;
    const double v = s.toDouble(&ok);  // C locale: "." decimals, whatever the user's locale
    return ok && std::isfinite(v) ? v : 0.0;
}

void CapitalLineEdit::_set_own_text(const QString& t) {
    changing_own_text_ = true;
    setText(t);
    changing_own_text_ = false;
}

void CapitalLineEdit::_on_text_changed(const QString& t) {
    if (changing_own_text_) return;
    const QString rest = strip_capital_prefix(t);
    if (rest.isEmpty() || t.startsWith(PREFIX)) return;
    const int cursor = cursorPosition();
    const QString shown = PREFIX + rest;
    _set_own_text(shown);
    setCursorPosition(std::min(cursor + 2, int(shown.size())));
}

void CapitalLineEdit::focusInEvent(QFocusEvent* event) {
    if (text() == CAPITAL_PREFILL) _set_own_text(QString());
    QLineEdit::focusInEvent(event);
}

void CapitalLineEdit::focusOutEvent(QFocusEvent* event) {
    const QString t = text().trimmed();
    if (t.isEmpty() || t == "$") _set_own_text(CAPITAL_PREFILL);
    QLineEdit::focusOutEvent(event);
}

}  // namespace velmora
