// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The portfolio page's scanner tile: the ticker field, the threshold steppers of a scan (among
// them the minimum IV rank) and the cap on quoted contracts, with the Scan button and the link to
// the last result log. Its inputs go in and out as the scan's parameters and as a session's
// scanner part; the page runs the scan it asks for.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "core/scanner/ib_scanner.h"
#include "core/session/session.h"
#include "ui/widgets/main_tile_group_box.h"

class QLineEdit;
class QPushButton;

namespace velmora {

namespace ui {
class WrappingGrid;
}

class ClickableLabel;
class DoubleStepperInput;
class IntStepperInput;

class ScannerSettingsTile : public MainTileGroupBox {
    Q_OBJECT
public:
    explicit ScannerSettingsTile(QWidget* parent = nullptr);
    ~ScannerSettingsTile() override;

    // The scan the inputs describe: tickers read from the field (parse_tickers), the thresholds
    // (the return as a fraction) and the cap; the connection keeps its defaults.
    ScanParameters scan_parameters() const;
    // The inputs as a session keeps them (the ticker field as typed), and back.
    SessionScanner session_part() const;
    void restore_session(const SessionScanner& inputs);
    void set_tickers_text(const QString& text);

    // Scan is not offered while a scan runs.
    void set_scanning(bool running);
    // The result-log link shows once there is a log to show.
    void set_report_available(bool available);

    // The stepper grid, re-laid by the page when the tile is narrow.
    ui::WrappingGrid& grid() const { return *_scanner_grid; }
    void retranslate_ui();

signals:
    void scan_requested();
    void report_requested();

private:
    // A text key (the English text) with its German default, or a lookup key with its English default.
    using TextPair = std::pair<QString, QString>;
    // A caption the program shows in English in both languages (as its text key says), and its
    // lookup key and German text for the one-language option.
    struct Caption {
        TextPair text;
        const char* key;
        const char* german;
        QString shown() const;
    };
    struct ScannerLabelInfo {
        QWidget* column;
        Caption caption;
        TextPair tooltip;
    };

    QWidget* _scanner_column(QWidget* input, const Caption& caption, const TextPair& tooltip);

    QLineEdit* tickers_edit = nullptr;
    IntStepperInput* min_days_spin = nullptr;
    IntStepperInput* max_days_spin = nullptr;
    DoubleStepperInput* lower_moneyness_spin = nullptr;
    DoubleStepperInput* upper_moneyness_spin = nullptr;
    DoubleStepperInput* min_return_spin = nullptr;
    IntStepperInput* min_open_interest_spin = nullptr;
    DoubleStepperInput* min_premium_spin = nullptr;
    DoubleStepperInput* min_strike_spin = nullptr;
    DoubleStepperInput* max_strike_spin = nullptr;
    DoubleStepperInput* bid_ask_spread_spin = nullptr;
    DoubleStepperInput* min_iv_rank_spin = nullptr;
    IntStepperInput* max_contracts_spin = nullptr;
    QPushButton* scan_ib_btn = nullptr;
    ClickableLabel* scan_report_label = nullptr;
    std::unique_ptr<ui::WrappingGrid> _scanner_grid;
    std::vector<ScannerLabelInfo> _scanner_label_infos;
};

}  // namespace velmora
