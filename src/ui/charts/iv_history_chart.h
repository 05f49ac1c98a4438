// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option detail's chart of its ticker's implied volatility over the last 52 weeks, with
// today's value marked and labelled with its IV rank, the 52-week low and high it is ranked
// between as dotted lines, and the realised volatility (HV30) as a second line. Values in percent
// over the date; texts follow the language (retranslate_ui). The wheel scrolls the page.

#include <QString>

#include <optional>
#include <vector>

#include "core/model/volatility.h"
#include "ui/widgets/page_plot.h"

namespace velmora {

class IvHistoryChart : public PagePlot {
    Q_OBJECT
public:
    static constexpr int MIN_HEIGHT = 200;

    explicit IvHistoryChart(QWidget* parent = nullptr);

    // The ticker's days (oldest first) and its figures, if known; without a day that has an IV the
    // chart says there is no history.
    void set_history(const QString& ticker, std::vector<HistoryDay> days, std::optional<TickerVolatility> figures);
    void clear_history();
    void retranslate_ui();

    QCPGraph* iv_graph() const { return iv_; }
    QCPGraph* hv_graph() const { return hv_; }
    QCPGraph* today_marker() const { return today_; }
    QCPItemText* today_label() const { return today_label_; }
    QCPItemText* empty_label() const { return empty_label_; }
    // The dotted lines at the 52-week low and high; null without them.
    QCPItemLine* low_line() const { return low_; }
    QCPItemLine* high_line() const { return high_; }

    // "Today: IV 24.3 % · IV rank 45.3", or without rank "Today: IV 24.3 %".
    static QString today_text(const TickerVolatility& figures);

private:
    void _redraw();

    QString ticker_;
    std::vector<HistoryDay> days_;
    std::optional<TickerVolatility> figures_;
    QCPGraph* iv_ = nullptr;
    QCPGraph* hv_ = nullptr;
    QCPGraph* today_ = nullptr;
    QCPItemText* today_label_ = nullptr;
    QCPItemText* empty_label_ = nullptr;
    QCPItemLine* low_ = nullptr;
    QCPItemLine* high_ = nullptr;
};

}  // namespace velmora
