// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include "ui/widgets/table_csv.h"

using namespace velmora;

namespace {

// Checks how a table model becomes CSV text: rows in the order a sort proxy shows them, numbers
// free of the user's locale, quotes only where a cell needs them, and an optional filter on
// columns. The helpers supply a cell that holds a double and a German default locale for the
// length of one test.
QStandardItem* number(double v) {
    auto* item = new QStandardItem;
    // Kept as a double, not as text, so the number is still unformatted when the export reads it.
    item->setData(v, Qt::DisplayRole);
    return item;
}

// A user whose locale writes "152,5" must still get "152.5" in the file.
class GermanLocale {
public:
    // The old default is copied before the body replaces it; without the restore, later tests in
    // the process would inherit the German locale.
    GermanLocale() : before_(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

}  // namespace

TEST(TableCsv, WritesTheRowsInTheViewsOrderWithPlainNumbers) {
    GermanLocale german;
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({"Ticker", "Strike", "Ann. Return", "Note"});
    model.appendRow({new QStandardItem("KO"), number(60.0), new QStandardItem("12.34%"), new QStandardItem("")});
    model.appendRow({new QStandardItem("AAPL"), number(152.5), new QStandardItem("8.00%"), new QStandardItem("a, b")});
    model.appendRow({new QStandardItem("T"), number(1234567.25), new QStandardItem(""), new QStandardItem("say \"hi\"\nnow")});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&model);
    sorted.sort(0, Qt::AscendingOrder);

    // The proxy turns KO, AAPL, T into AAPL, KO, T. Inner quotes are doubled, and a cell's own \n
    // stays as it is while rows end in \r\n.
    EXPECT_EQ(ui::table_to_csv(sorted),
              "Ticker,Strike,Ann. Return,Note\r\n"
              "AAPL,152.5,8.00%,\"a, b\"\r\n"
              "KO,60,12.34%,\r\n"
              "T,1234567.25,,\"say \"\"hi\"\"\nnow\"\r\n");
    // Columns hidden in the view stay out, header and cells alike.
    EXPECT_EQ(ui::table_to_csv(sorted, [](int c) { return c != 1 && c != 3; }),
              "Ticker,Ann. Return\r\n"
              "AAPL,8.00%\r\n"
              "KO,12.34%\r\n"
              "T,\r\n");
}

TEST(TableCsv, AnEmptyTableIsItsHeaderLine) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Ticker", "Delta"});
    EXPECT_EQ(ui::table_to_csv(model), "Ticker,Delta\r\n");
}
