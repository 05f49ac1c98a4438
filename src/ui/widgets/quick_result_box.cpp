// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/quick_result_box.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/quick_result_style.h"

namespace velmora {

namespace {

// Builds the coloured result box of one quick-optimization place as a tree of plain Qt widgets.
// build_quick_portfolio_box lays a darker or lighter strip with the place number beside a main
// area, which key_figures, details and option_list fill from the same QuickPlace, with thin lines
// between them. Nothing is kept after the call: every text is formatted once from the entry, so
// changed figures or a new language need a new box. The minimum size is taken last, when all texts
// are in place. The risk button is only created and named here; connecting it is left to the
// caller.
constexpr int BOX_MIN_HEIGHT = 80;
constexpr int BOX_MIN_WIDTH = 400;
constexpr int STRIP_WIDTH = 50;
constexpr int OPTIONS_MIN_WIDTH = 200;
// Minimum widths of the details grid, in the order caption, value, caption, value; longer texts
// can still widen a column.
constexpr int DETAIL_COLUMN_WIDTHS[] = {80, 100, 80, 100};

// Style sheet colour from the red, green and blue parts; an alpha value in the colour is dropped.
QString rgb(const QColor& c) { return QString("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// `style` must be bare declarations, because they are placed inside a QLabel rule here. The
// transparent background lets the colour of the box or strip show through.
QLabel* styled_label(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("QLabel { background: transparent; " + style + " }");
    return label;
}

QFrame* vertical_line(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setMaximumWidth(1);
    line->setStyleSheet("QFrame { background: rgba(255, 255, 255, 100); color: rgba(255, 255, 255, 100); border: none; }");
    return line;
}

QPushButton* risk_button(QWidget* parent) {
    auto* button = new QPushButton(i18n::tr("risk.button", "Risk…"), parent);
    // The caller finds the button by this object name, so it must stay equal to the constant in
    // the header.
    button->setObjectName(QUICK_RISK_BUTTON);
    button->setToolTip(i18n::tr("risk.button_tooltip",
                                "What this portfolio is expected to earn and can lose when its underlyings fall "
                                "together: Monte Carlo with the exit rules of the Expected Value page."));
    button->setCursor(Qt::PointingHandCursor);
    // The focus rule trades padding for border so that the button keeps its size: 1 + 4 = 2 + 3
    // pixels vertically and 1 + 10 = 2 + 9 horizontally.
    button->setStyleSheet(
        "QPushButton { background: rgba(255, 255, 255, 40); color: #ffffff; border: 1px solid rgba(255, 255, 255, 170); "
        "border-radius: 6px; padding: 4px 10px; font-weight: 600; }"
        "QPushButton:hover { background: rgba(255, 255, 255, 80); }"
        "QPushButton:pressed { background: rgba(0, 0, 0, 40); }"
        "QPushButton:focus { border: 2px solid #ffffff; padding: 3px 9px; }");
    return button;
}

// Needs a non-null entry.portfolio. Return and probability are stored as fractions and multiplied
// by 100 for display: a return of 0.125 becomes 12.5 and a probability of 0.8 becomes 80. The
// diversification figure is shown as it is.
QWidget* key_figures(const QuickPlace& entry, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setStyleSheet("background: transparent;");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const std::pair<QString, QString> rows[] = {
        {i18n::tr("quick.return", "Return:"), ui::percent_text(entry.portfolio->annualized_return_on_capital * 100.0, 1)},
        {i18n::tr("quick.profit_prob", "Profit prob.:"), ui::percent_text(entry.profit_probability * 100.0, 0)},
        {i18n::tr("quick.diversification", "Diversification:"), ui::fixed_text(entry.enu, 1)},
    };
    for (const auto& [caption, value] : rows) {
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(styled_label(caption, "font-weight: 400; font-size: 13px; color: rgba(255, 255, 255, 180);", column));
        auto* v = styled_label(value, "font-weight: 600; font-size: 15px; color: #ffffff;", column);
        v->setObjectName("quickKeyFigure");
        row->addWidget(v);
        // Takes up the rest of the row, so caption and value stay together at the left.
        row->addStretch();
        layout->addLayout(row);
    }
    // Under the figures rather than beside the options, so the box grows no wider.
    layout->addSpacing(4);
    layout->addWidget(risk_button(column), 0, Qt::AlignLeft);
    layout->addStretch();
    return column;
}

// Lays six figures out as three rows of two caption and value pairs. Like key_figures, it reads
// through entry.portfolio without a check, so the pointer must be set.
QWidget* details(const QuickPlace& entry, QWidget* parent) {
    const OptimizedPortfolio& p = *entry.portfolio;
    auto* grid_box = new QWidget(parent);
    grid_box->setStyleSheet("background: transparent;");
    auto* grid = new QGridLayout(grid_box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int c = 0; c < 4; ++c) grid->setColumnMinimumWidth(c, DETAIL_COLUMN_WIDTHS[c]);
    // The captions are fixed German texts (unless the one-language option is on); the values'
    // object names keep the German word in every language.
    struct Cell {
        const char* german;
        const char* key;
        const char* english;
        QString value;
    };
    // The array's shape is the layout on screen: moving an entry moves its figure. Delta is shown
    // by its size alone, so -0.35 appears as 0.350.
    const Cell cells[3][2] = {
        {{"Optionen", "quick.detail_options", "Options", QString::number(p.positions.size())},
         {"Kapital", "quick.detail_capital", "Capital", ui::money_text(p.total_capital, 0)}},
        {{"Kontrakte", "quick.detail_contracts", "Contracts", QString::number(p.num_contracts)},
         {"Prämie", "quick.detail_premium", "Premium", ui::money_text(p.total_premium, 2)}},
        {{"Delta", "quick.detail_delta", "Delta", ui::fixed_text(std::abs(p.total_delta), 3)},
         {"Score", "quick.detail_score", "Score", ui::fixed_text(entry.score, 3)}},
    };
    // Each cell fills two grid columns, 2c for the caption and 2c + 1 for the value; the second
    // pair (c = 1) lands in columns 2 and 3.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            const Cell& cell = cells[r][c];
            // Decoded as UTF-8 because "Prämie" has a non-ASCII letter. The same string ends up in
            // the object name below, so changing a German word also changes the name by which its
            // value label is found.
            const QString german = QString::fromUtf8(cell.german);
            const QString caption = i18n::fixed_german(cell.key, cell.english, german);
            grid->addWidget(styled_label(caption + ":", "font-size: 13px; color: rgba(255, 255, 255, 180);", grid_box),
                            r, 2 * c);
            auto* v = styled_label(cell.value, "font-weight: 500; font-size: 13px; color: rgba(255, 255, 255, 220);", grid_box);
            v->setObjectName("quickDetail" + german);
            grid->addWidget(v, r, 2 * c + 1);
        }
    return grid_box;
}

// Adds one label per position in the portfolio's own order. With no positions only the spacer and
// the stretch remain, so the area keeps its minimum width.
QFrame* option_list(const OptimizedPortfolio& p, QWidget* parent) {
    auto* frame = new QFrame(parent);
    // QLabel derives from QFrame, so this rule also reaches the labels inside; their own style
    // sheets add the font and text colour.
    frame->setStyleSheet("QFrame { background: transparent; border: none; }");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // At least 200 wide, wider for longer lines: a fixed minimum would cut them.
    layout->addSpacerItem(new QSpacerItem(OPTIONS_MIN_WIDTH, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    for (const auto& position : p.positions) {
        auto* label = styled_label(quick_option_line(*position), "font-size: 13px; font-weight: 600; color: #ffffff;", frame);
        label->setObjectName("quickOptionLine");
        // An unwrapped line reports its full text width, which then enters the minimum size of the
        // whole box.
        label->setWordWrap(false);
        layout->addWidget(label);
    }
    layout->addStretch();
    return frame;
}

}  // namespace

// Needs a non-null position.option. Day and month are padded with zeros to two digits, so 7 March
// 2025 gives 07.03.2025.
QString quick_option_line(const Position& position) {
    const Option& o = *position.option;
    const QString expiry = QString("%1.%2.%3")
                               .arg(unsigned(o.expiry.day()), 2, 10, QChar('0'))
                               .arg(unsigned(o.expiry.month()), 2, 10, QChar('0'))
                               .arg(int(o.expiry.year()));
    // The three strings fill %1 to %3 in one pass; the contract count then takes the marker that
    // is left, %4.
    return QString("%1 %2 %3 (%4x)")
        .arg(QString::fromStdString(o.ticker), ui::fixed_text(o.strike, 1, false), expiry)
        .arg(position.contracts);
}

// `place` is only printed and `colour` only painted, so the caller has to pass a matching pair.
// All inner widgets are children of the box and are deleted with it; without a parent the box
// itself belongs to the caller.
QFrame* build_quick_portfolio_box(const QuickPlace& entry, int place, const QColor& colour, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName("quickPortfolioBox");
    // The selector names this one object. A plain QFrame rule would also give the background and
    // rounded corners to the frames and labels inside.
    box->setStyleSheet("QFrame#quickPortfolioBox { background-color: " + rgb(colour) +
                       "; border: none; border-radius: 8px; padding: 0px; }");
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QFrame(box);
    strip->setObjectName("quickPlaceStrip");
    // Only the left corners are rounded, with the same 8 pixels as the box; the right edge meets
    // the main area in a straight line.
    strip->setStyleSheet("QFrame#quickPlaceStrip { background-color: " + rgb(ui::quick_place_shade(colour)) +
                         "; border: none; border-top-left-radius: 8px; border-bottom-left-radius: 8px; }");
    strip->setFixedWidth(STRIP_WIDTH);
    auto* strip_layout = new QVBoxLayout(strip);
    strip_layout->setContentsMargins(0, 0, 0, 0);
    strip_layout->addStretch();
    auto* place_label = styled_label(QString::number(place), "color: rgba(255, 255, 255, 180);", strip);
    // The size is set through QFont, and the label's style sheet holds just a colour: a font given
    // there would take precedence over setFont.
    QFont place_font = place_label->font();
    place_font.setPixelSize(28);
    place_font.setBold(true);
    place_font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    place_label->setFont(place_font);
    place_label->setObjectName("quickPlaceNumber");
    place_label->setAlignment(Qt::AlignCenter);
    strip_layout->addWidget(place_label);
    strip_layout->addStretch();
    layout->addWidget(strip);

    auto* main = new QFrame(box);
    main->setStyleSheet("QFrame { background: transparent; border: none; }");
    auto* main_layout = new QHBoxLayout(main);
    main_layout->setContentsMargins(14, 8, 14, 8);
    main_layout->setSpacing(16);
    main_layout->addWidget(key_figures(entry, main));
    main_layout->addWidget(vertical_line(main));
    main_layout->addWidget(details(entry, main));
    main_layout->addWidget(vertical_line(main));
    // The only item in this row with a stretch factor above zero, so spare width goes to the
    // option list rather than to the figures.
    main_layout->addWidget(option_list(*entry.portfolio, main), 2);
    main_layout->addStretch();
    layout->addWidget(main, 1);

    auto* shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    // The box takes ownership of the effect. A widget holds one graphics effect at a time, so
    // setting another on the box would delete this shadow.
    box->setGraphicsEffect(shadow);
    // At least 400 x 80, and never narrower than its texts (a plain minimum would let the
    // layout squeeze them).
    box->ensurePolished();
    // expandedTo takes the larger value in each direction: a hint of 520 x 70 gives 520 x 80. The
    // hint covers just what the layouts already hold, so this has to follow the last addWidget;
    // text lengthened later would not raise the minimum.
    box->setMinimumSize(box->minimumSizeHint().expandedTo(QSize(BOX_MIN_WIDTH, BOX_MIN_HEIGHT)));
    return box;
}

}  // namespace velmora
