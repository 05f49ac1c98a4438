// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/table_csv.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <vector>

#include "core/support/number_format.h"
#include "ui/widgets/number_text.h"

namespace velmora::ui {

namespace {

// Whole numbers and texts read the same in every locale; only reals need the fixed form.
QString cell_text(const QVariant& v) {
    const int type = v.typeId();
    // The stored type decides, not the look of the text: a string such as "1,5" passes through
    // unchanged.
    if (type == QMetaType::Double || type == QMetaType::Float) return QString::fromStdString(format_shortest(v.toDouble()));
    return v.toString();
}

QString field(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too: 5" becomes "5""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QString table_to_csv(const QAbstractItemModel& model, const std::function<bool(int column)>& shown) {
    std::vector<int> columns;
    // Chosen once, so the header and every row hold the same columns in the same order.
    for (int c = 0; c < model.columnCount(); ++c)
        if (!shown || shown(c)) columns.push_back(c);
    QString out;
    QStringList header;
    for (int c : columns) header << field(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    out += header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c : columns) {
            const QModelIndex index = model.index(r, c);
            const QVariant file_text = model.data(index, FILE_TEXT_ROLE);
            // Validity is tested, not emptiness: a valid but empty file text is written as an
            // empty cell and does not fall back to the display text.
            row << field(cell_text(file_text.isValid() ? file_text : model.data(index, Qt::DisplayRole)));
        }
        // Each record ends with CR LF, the last one too; a model without rows gives the header
        // line alone.
        out += row.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out;
}

}  // namespace velmora::ui
