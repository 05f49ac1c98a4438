// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 3 of the window, "My Positions": the account's book, read-only. Load positions reads the
// positions and account values from TWS (the test-mode book in test mode) behind the progress
// dialog; the page shows the account's figures, a table of the positions coloured by what each
// short put's figures advise, and for the chosen short put what holding, closing now and the best
// roll are worth, with the roll candidates. From here the expected-value page opens on a put and
// the risk dialog on the book (with the recommended portfolio added, if wished). The book lives in
// the shared state, so that sessions and the quick page's "Use free cash" see it too.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/positions/account_book.h"
#include "core/positions/load_positions.h"
#include "core/scanner/tws/tws_client.h"
#include "option_ev/portfolio_risk.h"
#include "ui/widgets/exit_rule_inputs.h"

class QBoxLayout;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;

namespace velmora {

namespace ui {
class WrappingGrid;
}
class BookSortProxy;
class BookTableModel;
class RollTableModel;
class RunController;
class WindowState;

class PositionsPage : public QWidget {
    Q_OBJECT
public:
    // What the figures are computed with at the moment of a load: the expected-value page's exit
    // rules and simulation settings, the scanner's window of days for the rolls.
    using SettingsSource = std::function<BookSettings()>;

    PositionsPage(WindowState* state, SettingsSource settings, QWidget* parent = nullptr);
    ~PositionsPage() override;

    void retranslate_ui();
    // Tests run the real client's waits time-scaled.
    void set_client_options(const tws::TwsClientOptions& options) { client_options_ = options; }
    // The position whose detail is shown; null when none is.
    BookPositionPtr chosen_position() const { return chosen_; }
    // False when the window is too narrow for the three values and the rolls in one row.
    bool detail_side_by_side() const;

public slots:
    // Load positions: live with the saved TWS settings, or the test-mode book.
    void load_positions();

signals:
    // "Open in Expected Value": the put as its expected values were computed.
    void ev_requested(const velmora::OptionPtr& option);
    // "Risk of my book…": the short puts held, with or without the recommendation, and a name.
    void risk_requested(const std::vector<velmora::ev::RiskPosition>& positions, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Text = ui::TrText;
    struct Figure {
        const char* id;  // the member of the command line's "account" (object name "positionsFigure_<id>")
        Text caption;
        QLabel* caption_label = nullptr;
        QLabel* value = nullptr;
    };
    struct ValueBox {
        QFrame* frame = nullptr;
        QLabel* caption = nullptr;
        QLabel* value = nullptr;
        QLabel* note = nullptr;
    };

    // Construction (positions_page.cpp).
    QGroupBox* _tile(const Text& title, const char* name);
    void _build_account_tile(QWidget* content);
    void _build_positions_tile(QWidget* content);
    void _build_detail_tile(QWidget* content);
    QWidget* _legend();
    ValueBox _value_box(const char* name);
    QLabel* _label(const Text& text, QWidget* parent);
    // The texts and tooltips of the tiles, captions and buttons, in the language shown.
    void _apply_texts();
    // The figures in as many columns as the tile holds, the rolls beside the values or below.
    void _arrange_for_width();
    void _arrange_detail(int room);
    // Rows of the book in sight before its table scrolls; a book rarely holds more, and the page
    // scrolls too.
    static constexpr int MAX_VISIBLE_ROWS = 12;
    // As wide as its columns and as high as its rows, up to `max_rows` (then it scrolls).
    static void _fit_table(QTableView* table, int max_rows);

    // Loading and the book (positions_page_load.cpp).
    void _on_loaded(const PositionsOutcome& outcome);
    void _show_book();
    void _show_account();
    void _update_risk_controls();
    void _on_risk_clicked();
    QString _source_text() const;

    // The chosen position (positions_page_detail.cpp).
    void _on_selection_changed();
    void _show_detail();
    void _show_values(const BookPosition& p);
    void _on_open_ev();

    WindowState* const state_;
    const SettingsSource settings_;
    RunController* const run_;
    tws::TwsClientOptions client_options_;
    BookPositionPtr chosen_;

    QScrollArea* scroll_ = nullptr;
    std::vector<std::pair<QGroupBox*, Text>> titles_;
    std::vector<std::pair<QLabel*, Text>> labels_;
    QGroupBox* account_tile_ = nullptr;
    QGroupBox* positions_tile_ = nullptr;
    QGroupBox* detail_tile_ = nullptr;
    QPushButton* load_button_ = nullptr;
    QLabel* source_label_ = nullptr;
    QLabel* notes_label_ = nullptr;
    std::vector<Figure> figures_;
    std::unique_ptr<ui::WrappingGrid> figures_grid_;
    QPushButton* risk_button_ = nullptr;
    QCheckBox* with_recommendation_ = nullptr;
    QTableView* table_ = nullptr;
    BookTableModel* model_ = nullptr;
    BookSortProxy* proxy_ = nullptr;
    QLabel* empty_label_ = nullptr;
    QLabel* detail_title_ = nullptr;
    QLabel* detail_note_ = nullptr;
    QBoxLayout* detail_row_ = nullptr;
    QWidget* values_panel_ = nullptr;
    QWidget* rolls_panel_ = nullptr;
    ValueBox hold_box_, close_box_, roll_box_;
    QLabel* rolls_caption_ = nullptr;
    QTableView* rolls_table_ = nullptr;
    RollTableModel* rolls_model_ = nullptr;
    QPushButton* open_ev_button_ = nullptr;
};

}  // namespace velmora
