// SPDX-License-Identifier: GPL-3.0-or-later
// The positions page: its tiles and their texts.

#include "ui/pages/positions_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "core/support/i18n.h"
#include "ui/pages/run_controller.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/book_sort_proxy.h"
#include "ui/widgets/book_table_model.h"
#include "ui/widgets/book_texts.h"
#include "ui/widgets/compact_sort_header.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/roll_table_model.h"
#include "ui/widgets/wrapping_grid.h"

namespace velmora {

namespace {

// Builds three tiles in a scroll area (the account's figures, the sortable table of positions, the
// details of the selected one) and keeps their texts and arrangement up to date. The constructor
// builds the tiles, applies the texts and shows the book; a changed book in the window's state
// repeats the last step. A resized viewport, or a new layout in the account or detail tile, leads
// to _arrange_for_width, which wraps the figures and puts the roll candidates beside or below the
// values. titles_, labels_ and figures_ pair widgets with their lookup texts, so that _apply_texts
// can reword them.
constexpr int PAGE_MARGIN = 16;
constexpr int PAGE_SPACING = 12;
constexpr int ROW_SPACING = 12;
// The widest arrangement: ten figures in two rows of five. _arrange_for_width decides how many
// columns are really used.
constexpr int FIGURE_COLUMNS = 5;
// Also goes into the count of columns that fit, so the grid and that calculation must share this
// value.
constexpr int FIGURE_H_SPACING = 24;
constexpr int FIGURE_V_SPACING = 8;
constexpr int SWATCH_SIZE = 14;

// %1 is the frame's object name. A QLabel is a QFrame too, so a rule for plain QFrame would draw a
// box around each text; the second rule also keeps the labels free of background and border.
const char* const VALUE_BOX_STYLE =
    "QFrame#%1 { background-color: #f8f9fa; border: 1px solid #dee2e6; border-radius: 8px; }"
    "QFrame#%1 QLabel { background: transparent; border: none; }";
const char* const CAPTION_STYLE = "color: #6c757d;";
const char* const VALUE_STYLE = "font-size: 15pt; font-weight: 600;";
const char* const NOTE_STYLE = "color: #6c757d;";

// The account's figures, in reading order: the summed values, then the short puts' share.
const std::vector<std::pair<const char*, ui::TrText>>& figure_texts() {
    // Built once, at the first call. It holds lookup keys with their English defaults, not
    // translated texts, so it stays valid after a language switch. _apply_texts recognises two of
    // the ids when it sets tooltips.
    static const std::vector<std::pair<const char*, ui::TrText>> texts = {
        {"net_liquidation", {"positions.net_liquidation", "Net liquidation"}},
        {"total_cash_value", {"positions.total_cash", "Total cash"}},
        {"available_funds", {"positions.available_funds", "Available funds"}},
        {"buying_power", {"positions.buying_power", "Buying power"}},
        {"excess_liquidity", {"positions.excess_liquidity", "Excess liquidity"}},
        {"full_maint_margin_req", {"positions.maint_margin", "Maintenance margin"}},
        {"cushion", {"positions.cushion", "Cushion"}},
        {"short_put_capital", {"positions.short_put_capital", "Short put capital"}},
        {"free_cash", {"positions.free_cash", "Free cash"}},
        {"positions", {"positions.count", "Positions"}},
    };
    return texts;
}

// A plain container inside a tile: without this the sheet's plain-widget background paints it as
// a grey box on the white tile.
QWidget* transparent(QWidget* w) {
    // The rule asks for this property, so it does not spread to the children as a rule without a
    // selector would. The property is set first, so that the rule matches as soon as the sheet is
    // applied.
    w->setProperty("transparentContainer", "true");
    w->setStyleSheet("QWidget[transparentContainer=\"true\"] { background: transparent; }");
    return w;
}

// A dense table, as trading screens show a book: a point smaller than the sheet's text and
// narrower header padding, so that all columns fit beside each other at 1280 pixels.
const char* const TABLE_STYLE =
    "QTableView { font-size: 10pt; selection-background-color: #598392; selection-color: #ffffff; }"
    "QHeaderView::section { padding: 6px 4px; font-size: 10pt; }"
    "QHeaderView::up-arrow, QHeaderView::down-arrow { width: 9px; height: 9px; }";

// Leaves the table without a final size: its height is fixed and its horizontal scroll bar is off,
// so _fit_table has to give it the height of its rows and a minimum width that shows all columns.
QTableView* make_table(QWidget* parent, const char* name) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    // Replaced before the resize modes are set below, since those belong to the header object and
    // would be lost with the old one.
    view->setHorizontalHeader(new CompactSortHeader(view));
    view->verticalHeader()->setVisible(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The columns take the width of their contents, and the last one also fills what is left of
    // the table.
    view->horizontalHeader()->setStretchLastSection(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view->setStyleSheet(TABLE_STYLE);
    return view;
}

}  // namespace

// The order matters: the tiles must exist before their event filters, their texts and the book's
// values can be set.
PositionsPage::PositionsPage(WindowState* state, SettingsSource settings, QWidget* parent)
    : QWidget(parent), state_(state), settings_(std::move(settings)), run_(new RunController(state, this, this)) {
    setObjectName("positionsPage");
    setProperty("workPage", "true");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("positionsPageScroll");
    // Lets the content follow the viewport's width; otherwise it would keep its own size and the
    // tiles would not widen with the window.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll_);
    content->setProperty("workPage", "true");
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    // The viewport rather than the page, because its width already leaves out a visible vertical
    // scroll bar.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN, PAGE_MARGIN);
    layout->setSpacing(PAGE_SPACING);
    _build_account_tile(content);
    _build_positions_tile(content);
    _build_detail_tile(content);
    layout->addWidget(account_tile_);
    layout->addWidget(positions_tile_);
    layout->addWidget(detail_tile_);
    layout->addStretch(1);
    // Their content (texts, fonts, the language) decides the arrangement as much as the width.
    for (QWidget* tile : {static_cast<QWidget*>(account_tile_), static_cast<QWidget*>(detail_tile_)})
        tile->installEventFilter(this);

    // The button is the context of the connection, so the lambda is no longer called once the
    // button is gone.
    connect(run_, &RunController::running_changed, load_button_, [this](bool running) {
        load_button_->setEnabled(!running);
    });
    connect(run_, &RunController::cancelled, this, [this] {
        state_->status()->show_message(i18n::tr("positions.error.stopped", "Loading the positions was cancelled."));
    });
    // The buttons and the check box were created without text and get it here, from the same code
    // as on a language switch.
    _apply_texts();
    connect(state_, &WindowState::account_book_changed, this, &PositionsPage::_show_book);
    connect(state_, &WindowState::shared_results_changed, this, &PositionsPage::_update_risk_controls);
    // The signal reports later changes only; a book already in the state when the page is created
    // is shown by this call.
    _show_book();
}

// Defined here, where WrappingGrid is a complete type, which the deletion of figures_grid_ needs.
PositionsPage::~PositionsPage() = default;

// The tile starts as a child of the page; each builder moves it to the scrolled content. Its title
// is remembered with its lookup text for a language switch.
QGroupBox* PositionsPage::_tile(const Text& title, const char* name) {
    auto* tile = new MainTileGroupBox(title.tr(), this);
    tile->setObjectName(name);
    titles_.emplace_back(tile, title);
    return tile;
}

// For labels whose text is fixed apart from the language. A label whose text depends on the data
// is created directly, as _apply_texts would overwrite it with the fixed one.
QLabel* PositionsPage::_label(const Text& text, QWidget* parent) {
    auto* label = new QLabel(text.tr(), parent);
    labels_.emplace_back(label, text);
    return label;
}

void PositionsPage::_build_account_tile(QWidget* content) {
    account_tile_ = _tile({"positions.account_tile", "My account"}, "positionsAccountTile");
    account_tile_->setParent(content);
    auto* layout = new QVBoxLayout(account_tile_);
    layout->setSpacing(ROW_SPACING);

    auto* top = new QHBoxLayout;
    load_button_ = new QPushButton(account_tile_);
    load_button_->setObjectName("positionsLoadButton");
    load_button_->setCursor(Qt::PointingHandCursor);
    connect(load_button_, &QPushButton::clicked, this, &PositionsPage::load_positions);
    top->addWidget(load_button_);
    source_label_ = new QLabel(account_tile_);
    source_label_->setObjectName("positionsSourceLabel");
    source_label_->setWordWrap(true);
    // The stretch gives the free width to this label and pushes the check box and the risk button
    // to the right edge.
    top->addWidget(source_label_, 1);
    // The book as a whole: its risk, with the recommendation added if wished.
    with_recommendation_ = new QCheckBox(account_tile_);
    with_recommendation_->setObjectName("positionsWithRecommendation");
    top->addWidget(with_recommendation_);
    risk_button_ = new QPushButton(account_tile_);
    risk_button_->setObjectName("positionsRiskButton");
    risk_button_->setCursor(Qt::PointingHandCursor);
    connect(risk_button_, &QPushButton::clicked, this, &PositionsPage::_on_risk_clicked);
    top->addWidget(risk_button_);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(FIGURE_H_SPACING);
    grid->setVerticalSpacing(FIGURE_V_SPACING);
    int i = 0;
    for (const auto& [id, caption] : figure_texts()) {
        Figure f{id, caption};
        auto* cell = transparent(new QWidget(account_tile_));
        auto* cell_layout = new QVBoxLayout(cell);
        cell_layout->setContentsMargins(0, 0, 0, 0);
        cell_layout->setSpacing(2);
        f.caption_label = new QLabel(caption.tr(), cell);
        f.caption_label->setStyleSheet(CAPTION_STYLE);
        f.value = new QLabel(cell);
        f.value->setObjectName(QStringLiteral("positionsFigure_%1").arg(id));
        f.value->setStyleSheet("font-weight: 600;");
        f.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cell_layout->addWidget(f.caption_label);
        cell_layout->addWidget(f.value);
        // Fills the grid row by row: the eighth figure, i = 7, goes to row 7 / 5 = 1 and column 7
        // % 5 = 2.
        grid->addWidget(cell, i / FIGURE_COLUMNS, i % FIGURE_COLUMNS);
        // A copy that holds pointers; the labels themselves belong to the cell.
        figures_.push_back(f);
        ++i;
    }
    // Equal stretch, so the columns share the tile's width evenly whatever their texts.
    for (int c = 0; c < FIGURE_COLUMNS; ++c) grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    // Given the grid with all its cells in place; _arrange_for_width changes the number of columns
    // through it.
    figures_grid_ = std::make_unique<ui::WrappingGrid>(grid);

    notes_label_ = new QLabel(account_tile_);
    notes_label_->setObjectName("positionsNotes");
    notes_label_->setWordWrap(true);
    notes_label_->setStyleSheet(NOTE_STYLE);
    layout->addWidget(notes_label_);
}

// Needs positions_tile_, its parent, to be set already. Its labels come from _label, so they are
// reworded with the others.
QWidget* PositionsPage::_legend() {
    auto* legend = transparent(new QWidget(positions_tile_));
    legend->setObjectName("positionsLegend");
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* caption = _label({"positions.legend", "Row colour by advice:"}, legend);
    caption->setObjectName("positionsLegendCaption");
    row->addWidget(caption);
    const std::vector<std::pair<PositionAdvice, Text>> entries = {
        {PositionAdvice::Hold, {"positions.legend.hold", "hold"}},
        {PositionAdvice::Close, {"positions.legend.close", "close"}},
        {PositionAdvice::Roll, {"positions.legend.roll", "roll"}},
    };
    for (const auto& [advice, text] : entries) {
        auto* swatch = new QLabel(legend);
        swatch->setFixedSize(SWATCH_SIZE, SWATCH_SIZE);
        // name() writes the colour as #rrggbb, a form a style sheet accepts.
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #adb5bd; border-radius: 3px;")
                                  .arg(ui::advice_colour(advice).name()));
        row->addWidget(swatch);
        QLabel* label = _label(text, legend);
        label->setObjectName(QStringLiteral("positionsLegend_%1").arg(advice_name(advice)));
        row->addWidget(label);
        row->addSpacing(ROW_SPACING);
    }
    row->addStretch(1);
    return legend;
}

// The view shows the proxy and the proxy the model, so a row number of the view is a row of the
// sorted order, not of the model.
void PositionsPage::_build_positions_tile(QWidget* content) {
    positions_tile_ = _tile({"positions.positions_tile", "Positions"}, "positionsTableTile");
    positions_tile_->setParent(content);
    auto* layout = new QVBoxLayout(positions_tile_);
    layout->setSpacing(ROW_SPACING);

    layout->addWidget(_legend());

    table_ = make_table(positions_tile_, "positionsTable");
    table_->setSortingEnabled(true);
    model_ = new BookTableModel(this);
    proxy_ = new BookSortProxy(this);
    proxy_->setSourceModel(model_);
    table_->setModel(proxy_);
    // After setModel, because the view passes the sorting on to the model it has at that moment.
    // This sets the first order; a click on a header changes it.
    table_->sortByColumn(BookTableModel::RANK, Qt::AscendingOrder);
    // The selection model exists only once the view has its model. Setting another model would
    // replace it, and this connection would no longer hear of selections.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PositionsPage::_on_selection_changed);
    // A new sort keeps the chosen row; one reset selects the first row again.
    connect(proxy_, &QAbstractItemModel::modelReset, this, [this] {
        // Connected after setModel, so the view has already cleared its old selection when this
        // runs. An empty book has no row to select.
        if (proxy_->rowCount() > 0) table_->selectRow(0);
    });
    layout->addWidget(table_);

    empty_label_ = _label({"positions.empty", "No positions loaded yet. Load positions reads them from TWS (the test "
                                              "book in test mode)."},
                          positions_tile_);
    empty_label_->setObjectName("positionsEmptyLabel");
    empty_label_->setWordWrap(true);
    empty_label_->setStyleSheet(NOTE_STYLE);
    layout->addWidget(empty_label_);
}

// Needs values_panel_ as the parent of the frame. The labels stay empty here, and the value and
// the note get object names made from the frame's: "positionsHold" gives "positionsHoldValue" and
// "positionsHoldNote".
PositionsPage::ValueBox PositionsPage::_value_box(const char* name) {
    ValueBox box;
    box.frame = new QFrame(values_panel_);
    box.frame->setObjectName(name);
    // arg() replaces every %1, so a single call names the frame in both rules.
    box.frame->setStyleSheet(QString(VALUE_BOX_STYLE).arg(name));
    auto* layout = new QVBoxLayout(box.frame);
    layout->setSpacing(2);
    box.caption = new QLabel(box.frame);
    box.caption->setStyleSheet(CAPTION_STYLE);
    box.value = new QLabel(box.frame);
    box.value->setObjectName(QStringLiteral("%1Value").arg(name));
    box.value->setStyleSheet(VALUE_STYLE);
    box.note = new QLabel(box.frame);
    box.note->setObjectName(QStringLiteral("%1Note").arg(name));
    box.note->setStyleSheet(NOTE_STYLE);
    box.note->setWordWrap(true);
    layout->addWidget(box.caption);
    layout->addWidget(box.value);
    layout->addWidget(box.note);
    // Keeps the texts at the top when a neighbouring box is taller.
    layout->addStretch(1);
    return box;
}

void PositionsPage::_build_detail_tile(QWidget* content) {
    detail_tile_ = _tile({"positions.detail_tile", "Selected position"}, "positionsDetailTile");
    detail_tile_->setParent(content);
    auto* layout = new QVBoxLayout(detail_tile_);
    layout->setSpacing(ROW_SPACING);

    auto* title_row = new QHBoxLayout;
    detail_title_ = new QLabel(detail_tile_);
    detail_title_->setObjectName("positionsDetailTitle");
    detail_title_->setStyleSheet("font-weight: 600;");
    detail_title_->setWordWrap(true);
    title_row->addWidget(detail_title_, 1);
    open_ev_button_ = new QPushButton(detail_tile_);
    open_ev_button_->setObjectName("positionsOpenEvButton");
    open_ev_button_->setCursor(Qt::PointingHandCursor);
    connect(open_ev_button_, &QPushButton::clicked, this, &PositionsPage::_on_open_ev);
    title_row->addWidget(open_ev_button_, 0, Qt::AlignTop);
    layout->addLayout(title_row);

    // A plain box layout, since _arrange_detail turns it between a row and a column.
    detail_row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    detail_row_->setSpacing(ROW_SPACING);
    values_panel_ = transparent(new QWidget(detail_tile_));
    values_panel_->setObjectName("positionsValues");
    auto* values = new QHBoxLayout(values_panel_);
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(ROW_SPACING);
    // The three boxes come after values_panel_, which _value_box takes as their parent.
    hold_box_ = _value_box("positionsHold");
    close_box_ = _value_box("positionsClose");
    roll_box_ = _value_box("positionsRoll");
    // Equal stretch: each box gets a third of the panel, whatever its text.
    for (const ValueBox* box : {&hold_box_, &close_box_, &roll_box_}) values->addWidget(box->frame, 1);
    // Aligned to the top, so the boxes keep their own height beside a taller table of rolls.
    detail_row_->addWidget(values_panel_, 0, Qt::AlignTop);

    rolls_panel_ = transparent(new QWidget(detail_tile_));
    rolls_panel_->setObjectName("positionsRollsPanel");
    auto* rolls = new QVBoxLayout(rolls_panel_);
    rolls->setContentsMargins(0, 0, 0, 0);
    rolls->setSpacing(4);
    rolls_caption_ = _label({"positions.rolls_caption", "Roll candidates (best first)"}, rolls_panel_);
    rolls->addWidget(rolls_caption_);
    rolls_table_ = make_table(rolls_panel_, "positionsRollsTable");
    rolls_model_ = new RollTableModel(this);
    rolls_table_->setModel(rolls_model_);
    // Overrides the single selection of make_table: the candidates can be read but not chosen.
    rolls_table_->setSelectionMode(QAbstractItemView::NoSelection);
    rolls->addWidget(rolls_table_);
    detail_row_->addWidget(rolls_panel_, 1);
    layout->addLayout(detail_row_);

    detail_note_ = new QLabel(detail_tile_);
    detail_note_->setObjectName("positionsDetailNote");
    detail_note_->setWordWrap(true);
    detail_note_->setStyleSheet(NOTE_STYLE);
    layout->addWidget(detail_note_);
}

// Makes the table as high as its rows, up to max_rows, and at least as wide as its columns. To be
// called again whenever rows, texts or fonts change, because the sizes are measured once and then
// set.
void PositionsPage::_fit_table(QTableView* table, int max_rows) {
    QHeaderView* header = table->horizontalHeader();
    // The style sheet's font and padding count only after polishing; measured earlier, the columns
    // would come out at the wrong size.
    table->ensurePolished();
    header->ensurePolished();
    // Measured unstretched: the last column counts at its own need.
    header->setStretchLastSection(false);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The frame takes its width on both sides.
    int width = 2 * table->frameWidth();
    for (int c = 0; c < header->count(); ++c) width += header->sectionSize(c);
    header->setStretchLastSection(true);
    const QAbstractItemModel* model = table->model();
    const int rows = model ? model->rowCount() : 0;
    // With a header of 28, a frame of 1 and 20 rows of 24 pixels at max_rows 12, the height is 28
    // + 2 + 12 × 24 = 318. A table without rows shows its header alone.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int r = 0; r < std::min(rows, max_rows); ++r) height += table->rowHeight(r);
    table->setFixedHeight(height);
    // Never narrower than its columns: no title or value is cut.
    if (rows > max_rows) width += table->verticalScrollBar()->sizeHint().width();
    // For the table of rolls, _arrange_detail reads this minimum to decide whether it fits beside
    // the values.
    table->setMinimumWidth(width);
}

// Read from the layout itself, so there is no separate flag that could differ from what is shown.
bool PositionsPage::detail_side_by_side() const { return detail_row_->direction() == QBoxLayout::LeftToRight; }

void PositionsPage::_arrange_for_width() {
    // Starts from the viewport, not from the tiles' present widths: a wide arrangement can hold
    // the content wider than the viewport, and the tiles would then never seem too narrow. A
    // viewport of 1232 leaves 1232 - 2 × 16 = 1200 for a tile.
    const int tile_width = scroll_->viewport()->width() - 2 * PAGE_MARGIN;
    const int column = figures_grid_->widest_minimum();
    // The count and the grid get the same column width, so both rest on one measurement of the
    // widest cell.
    figures_grid_->set_columns(ui::wrapped_column_count(ui::content_width_in(*account_tile_, tile_width), column,
                                                        FIGURE_H_SPACING, figures_grid_->original_columns()),
                               column);
    _arrange_detail(ui::content_width_in(*detail_tile_, tile_width));
}

void PositionsPage::_arrange_detail(int room) {
    // The rolls beside the three values where the tile holds both at their widths, else below.
    const int needed = values_panel_->minimumSizeHint().width() + ROW_SPACING + rolls_table_->minimumWidth();
    const auto direction = room >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // A new direction lays the tile out again, and that layout request leads back here through the
    // event filter. The needed width does not depend on the direction, so the second pass finds
    // nothing to change and the chain ends.
    if (detail_row_->direction() != direction) detail_row_->setDirection(direction);
}

void PositionsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The expected-value page's rules may have changed meanwhile: the note says so.
    _show_detail();
}

// Only watches: the event is passed on in either case, so the viewport and the tiles still handle
// it themselves.
bool PositionsPage::eventFilter(QObject* watched, QEvent* event) {
    const bool resized = watched == scroll_->viewport() && event->type() == QEvent::Resize;
    // The table's own tile is not among them, as nothing in it is rearranged by width.
    const bool relaid = (watched == account_tile_ || watched == detail_tile_) && event->type() == QEvent::LayoutRequest;
    if (resized || relaid) _arrange_for_width();
    return QWidget::eventFilter(watched, event);
}

// Sets the texts that depend on the language alone. Values, notes and the selected position's
// title come from the methods that show the data, so a language switch has to call those as well.
void PositionsPage::_apply_texts() {
    for (const auto& [tile, title] : titles_) tile->setTitle(title.tr());
    for (const auto& [label, text] : labels_) label->setText(text.tr());
    for (const Figure& f : figures_) f.caption_label->setText(f.caption.tr());
    // No member points to this label, so it is found by the object name given in _legend. Under
    // another name the tooltip would be left out without any message.
    if (auto* caption = findChild<QLabel*>("positionsLegendCaption"))
        caption->setToolTip(i18n::tr("positions.legend_tip",
                                     "The colour of a short put's row says what its figures advise: hold when neither "
                                     "closing nor the best roll is expected to gain over holding, else the one that "
                                     "gains more."));
    for (const Figure& f : figures_) {
        // As a string_view the id is compared by its characters; == on the plain pointers would
        // compare addresses.
        if (std::string_view(f.id) == "short_put_capital")
            f.caption_label->setToolTip(i18n::tr("positions.short_put_capital_tip",
                                                 "Σ strike × 100 × contracts of the short puts: the cash that secures "
                                                 "them."));
        if (std::string_view(f.id) == "free_cash")
            f.caption_label->setToolTip(
                i18n::tr("positions.free_cash_tip", "Total cash less the short put capital: what is left for new puts."));
    }
    load_button_->setText(i18n::tr("positions.load", "Load positions"));
    load_button_->setToolTip(i18n::tr("positions.load_tip",
                                      "Reads the positions and account values from TWS / IB Gateway, read-only (in "
                                      "test mode the test book), and values each short put with the exit rules "
                                      "of the Expected Value page."));
    with_recommendation_->setText(i18n::tr("positions.with_recommendation", "with the recommended portfolio"));
    risk_button_->setText(i18n::tr("positions.risk", "Risk of my book…"));
    open_ev_button_->setText(i18n::tr("positions.open_ev", "Open in Expected Value"));
    open_ev_button_->setToolTip(i18n::tr("positions.open_ev_tip",
                                         "The put on the Expected Value page, with the premium it was sold at."));
}

// The texts and the models' headings come first, because every later step measures or shows them.
void PositionsPage::retranslate_ui() {
    _apply_texts();
    model_->retranslate();
    rolls_model_->retranslate();
    // New titles, new widths.
    _fit_table(table_, MAX_VISIBLE_ROWS);
    _show_account();
    _update_risk_controls();
    _show_detail();
    // Last, because the number of figure columns and the place of the rolls depend on the widths
    // the new texts have given the cells and tables.
    _arrange_for_width();
}

}  // namespace velmora
