// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu_mnemonics.h"

#include <QAction>

#include <set>

namespace velmora {

namespace {

// Finds Alt letters for menu entries from their texts. The letters already present in a menu level
// are collected first, wherever they stand, and then the entries without one choose in order.
// Letters are compared in lower case, and "&&" counts as a plain "&".
constexpr QChar MARK = u'&';

// The letter a text already answers to, or a null character.
QChar mnemonic_of(const QString& text) {
    // Stops one short of the end, since a trailing "&" has no letter after it.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != MARK) continue;
        if (text[i + 1] == MARK) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Where the mnemonic goes in `plain`: a word's first letter first, then any letter or digit.
qsizetype choose(const QString& plain, const std::set<QChar>& taken) {
    // With "s" taken, "Save session" finds no free word start in the first pass; the second gives
    // "a".
    for (int pass = 0; pass < 2; ++pass)
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain[i];
            if (!c.isLetterOrNumber() || taken.count(c.toLower())) continue;
            const bool starts_word = i == 0 || !plain[i - 1].isLetterOrNumber();
            if (pass == 1 || starts_word) return i;
        }
    return -1;
}

}  // namespace

QString without_mnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == MARK && i + 1 < text.size()) ++i;  // "&x" reads "x", "&&" reads "&"
        else if (text[i] == MARK) continue;
        out += text[i];
    }
    return out;
}

void assign_mnemonics(const QList<QAction*>& entries) {
    std::set<QChar> taken;
    for (const QAction* a : entries)
        if (a && !a->isSeparator())
            if (const QChar c = mnemonic_of(a->text()); !c.isNull()) taken.insert(c);
    for (QAction* a : entries) {
        if (!a || a->isSeparator() || !mnemonic_of(a->text()).isNull() || a->text().isEmpty()) continue;
        const QString plain = without_mnemonic(a->text());
        const qsizetype at = choose(plain, taken);
        if (at < 0) continue;
        taken.insert(plain[at].toLower());
        QString marked;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (i == at) marked += MARK;
            marked += plain[i];
            // A literal "&" is doubled again: "Save & close" becomes "&Save && close".
            if (plain[i] == MARK) marked += MARK;
        }
        a->setText(marked);
    }
}

}  // namespace velmora
