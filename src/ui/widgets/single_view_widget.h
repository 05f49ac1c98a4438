// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The details of the one option the user is looking at: a header naming the contract, a white
// tile with the option's figures (its quotes and greeks and the put seller's screening figures) and one
// with the underlying's (its price and its volatility context), and, when the page gives it one,
// a third tile with the chart of the ticker's implied volatility. The tiles stand one below the
// other, or side by side where the page puts the view below the table.

#include <QFrame>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/model/models.h"
#include "core/model/volatility.h"

class QBoxLayout;
class QLabel;

namespace velmora {

// On the tile alone: without a selector the sheet's padding went to every caption and value inside
// it, which made each row twice as tall and every label 24 pixels wider than its text. The tile's
// own padding (8 px top and bottom, 12 px left and right) is its layout's margin.
inline const QString _DETAIL_PANEL_STYLE =
    QStringLiteral("QWidget#detailTile { background: #ffffff; border: none; border-radius: 8px; }");

// The value formatted, or `fallback` when it is absent or not a finite number.
QString _fmt(std::optional<double> value, const std::function<QString(double)>& format = {},
             const QString& fallback = QStringLiteral("—"));

class SingleViewWidget : public QFrame {
    Q_OBJECT
public:
    // The first rows up to PCT_UNDER; the option tile shows STRIKE to DATA_SOURCE and BREAK_EVEN
    // to EXPECTED_MOVE, the underlying tile SPOT to PCT_UNDER and IV_NOW to HV30.
    enum Row { STRIKE, DELTA, THETA, GAMMA, VEGA, BID_ASK_SPREAD, OPEN_INTEREST, DATA_SOURCE, SPOT, MONEYNESS,
               PCT_UNDER, BREAK_EVEN, CUSHION, PROB_OTM, PROB_TOUCH, EXPECTED_MOVE, IV_NOW, IV_RANK, IV_PERCENTILE,
               IV_RANGE, HV30, ROW_COUNT };

    explicit SingleViewWidget(QWidget* parent = nullptr);

    // A null position clears the view.
    void set_option(PositionPtr position);
    // The option's ticker's volatility context (today's IV, its 52-week range, HV30); shown only
    // while its ticker is that of the option. Absent: dashes.
    void set_volatility(std::optional<TickerVolatility> figures);
    // Puts `chart` (owned from now on) into a tile of its own below or beside the other two.
    void set_chart(QWidget* chart);
    // Tiles beside each other (the chart's taking the room left) rather than one below the other.
    void set_tiles_side_by_side(bool side_by_side);
    bool tiles_side_by_side() const { return side_by_side_; }
    // The width the view needs with its tiles one below the other, whichever way they stand now.
    int stacked_width() const;
    void retranslate_ui();

    const PositionPtr& position() const { return position_; }
    QLabel* header_label() const { return header_; }
    QLabel* option_title_label() const { return option_title_; }
    QLabel* underlying_title_label() const { return underlying_title_; }
    QLabel* chart_title_label() const { return chart_title_; }
    QLabel* caption_label(Row row) const { return captions_[row]; }
    QLabel* value_label(Row row) const { return values_[row]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _refresh();
    // A white tile with a bold title, added to the tiles.
    QWidget* _add_tile(QLabel** title);

    PositionPtr position_;
    std::optional<TickerVolatility> volatility_;
    QLabel* header_ = nullptr;
    QLabel* option_title_ = nullptr;
    QLabel* underlying_title_ = nullptr;
    QLabel* chart_title_ = nullptr;
    QBoxLayout* tiles_ = nullptr;
    std::vector<QWidget*> tile_widgets_;
    bool side_by_side_ = false;
    std::array<QLabel*, ROW_COUNT> captions_{};
    std::array<QLabel*, ROW_COUNT> values_{};
};

}  // namespace velmora
