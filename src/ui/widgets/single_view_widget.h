// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The details of the one option the user is looking at: a header naming the contract, a white
// tile with the option's figures and one with the underlying's.

#include <QFrame>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "core/model/models.h"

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
    enum Row { STRIKE, DELTA, THETA, GAMMA, VEGA, BID_ASK_SPREAD, OPEN_INTEREST, DATA_SOURCE, SPOT, MONEYNESS,
               PCT_UNDER, ROW_COUNT };

    explicit SingleViewWidget(QWidget* parent = nullptr);

    // A null position clears the view.
    void set_option(PositionPtr position);
    void retranslate_ui();

    const PositionPtr& position() const { return position_; }
    QLabel* header_label() const { return header_; }
    QLabel* option_title_label() const { return option_title_; }
    QLabel* underlying_title_label() const { return underlying_title_; }
    QLabel* caption_label(Row row) const { return captions_[row]; }
    QLabel* value_label(Row row) const { return values_[row]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _refresh();

    PositionPtr position_;
    QLabel* header_ = nullptr;
    QLabel* option_title_ = nullptr;
    QLabel* underlying_title_ = nullptr;
    std::array<QLabel*, ROW_COUNT> captions_{};
    std::array<QLabel*, ROW_COUNT> values_{};
};

}  // namespace velmora
