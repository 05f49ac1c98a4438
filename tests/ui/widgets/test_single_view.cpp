// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QApplication>
#include <QTest>

#include <cmath>
#include <limits>

#include "ui/widgets/single_view_widget.h"
#include "widget_fixtures.h"

using namespace velmora;
using namespace velmora::test;
using Row = SingleViewWidget::Row;

namespace {

// Drives a SingleViewWidget with hand-built option positions and compares the texts on its labels
// with literal strings. Two helpers build the positions, and a third flattens the header and rows
// of the widget into one list, so a whole view is checked in a single comparison. The tests go
// through set_option and retranslate_ui, then look at texts, captions, palette, painted pixels and
// label geometry. Those that switch language do so before the widget is built or before
// retranslate_ui is called. The last test needs no widget and checks the number formatter _fmt
// directly.
class SingleViewTest : public LanguageTest {};

// The header comes first, so the text of row r sits at index r + 1. A new row lengthens this list,
// and each expected list compared with it then needs an entry at the same place.
QStringList values(const SingleViewWidget& w) {
    QStringList out{w.header_label()->text()};
    // The cast relies on the row enumerators running from 0 to ROW_COUNT - 1 without gaps.
    for (int r = 0; r < Row::ROW_COUNT; ++r) out << w.value_label(static_cast<Row>(r))->text();
    return out;
}

// Strike 60 against spot 63.16 gives 60 / 63.16 = 0.94997, shown as 95.00%, and (63.16 - 60) /
// 63.16 = 0.05003, shown as 5.0% below. The spread is 1.24 - 1.20 = 0.04. Changing a number here
// changes the expected strings of most cases below.
OptionSpec full_option() {
    return {.ticker = "KO", .strike = 60.0, .expiry = ymd(2026, 3, 20), .premium = 1.2, .delta = -0.25,
            .spot = 63.16, .bid = 1.2, .ask = 1.24};
}

// Adds the figures that the spec is not given here: theta, gamma, vega and open interest. Delta is
// not touched, so it still comes from the spec.
PositionPtr with_greeks(const OptionSpec& spec, long long open_interest = 1500) {
    auto p = make_test_position(spec);
    p->option->theta = -0.03;
    p->option->gamma = 0.02;
    p->option->vega = 0.1;
    p->option->open_interest = open_interest;
    return p;
}

// The placeholder expected wherever a figure is absent or cannot be computed.
const QString D = QStringLiteral("—");

}  // namespace

TEST_F(SingleViewTest, ShowsTheOptionAndItsUnderlying) {
    // Built without with_greeks, so theta, gamma, vega and open interest are expected as dashes
    // while the delta from the spec still shows.
    auto no_greeks = make_test_position(full_option());
    auto only_bid = with_greeks(full_option());
    // The spread needs both sides of the quote, so losing the ask turns the whole cell into a
    // dash, bid included.
    only_bid->option->ask.reset();
    auto no_spot = with_greeks(full_option());
    no_spot->option->spot_price.reset();
    auto zero_spot = with_greeks(full_option());
    // Zero is a present value and prints as 0.00, but both ratios divide by the spot and must fall
    // back to dashes. A missing spot dashes all three.
    zero_spot->option->spot_price = 0.0;
    // A strike above the spot takes moneyness past 100% and makes the last figure negative: 103.2
    // / 100 = 103.20% and (100 - 103.2) / 100 = -3.2%.
    auto above_spot = with_greeks({.ticker = "T", .strike = 103.2, .expiry = ymd(2026, 1, 2), .delta = -0.5,
                                   .spot = 100.0, .bid = 3.1, .ask = 3.3});
    // An open interest of 0 must print as "0" and not as a dash, which is kept for an absent
    // count. The four-digit strike shows the two formats apart: $1234.5 in the header, $1,234.50
    // in the row.
    auto big = with_greeks({.ticker = "MSFT", .strike = 1234.5, .expiry = ymd(2026, 12, 18), .delta = -0.3,
                            .spot = 1300.0, .bid = 10.0, .ask = 10.5}, 0);
    auto nan_delta = with_greeks(full_option());
    // The optional holds a value here, so a check for presence alone would let the NaN through to
    // the label.
    nan_delta->option->delta = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        PositionPtr position;
        // header, strike, delta, theta, gamma, vega, spread, open interest, data source, spot,
        // moneyness, % below
        QStringList shown;
    };
    auto delayed = with_greeks(full_option());
    // The source text is expected on the label unchanged, umlaut included.
    delayed->option->data_source = "Verzögert";

    // The cleared case must stay last, because the check of a fresh widget below takes its
    // expected list from the final element.
    const Case cases[] = {
        {"all figures", with_greeks(full_option()),
         {"KO 2026-03-20 PUT $60.0", "$60.00", "-0.2500", "-0.0300", "0.0200", "0.1000", "0.04 (1.20 / 1.24)", "1500",
          "Live", "63.16", "95.00%", "5.0%"}},
        {"no greeks", no_greeks,
         {"KO 2026-03-20 PUT $60.0", "$60.00", "-0.2500", D, D, D, "0.04 (1.20 / 1.24)", D, "Live", "63.16", "95.00%",
          "5.0%"}},
        {"only a bid", only_bid,
         {"KO 2026-03-20 PUT $60.0", "$60.00", "-0.2500", "-0.0300", "0.0200", "0.1000", D, "1500", "Live", "63.16",
          "95.00%", "5.0%"}},
        {"no spot", no_spot,
         {"KO 2026-03-20 PUT $60.0", "$60.00", "-0.2500", "-0.0300", "0.0200", "0.1000", "0.04 (1.20 / 1.24)", "1500",
          "Live", D, D, D}},
        {"spot 0", zero_spot,
         {"KO 2026-03-20 PUT $60.0", "$60.00", "-0.2500", "-0.0300", "0.0200", "0.1000", "0.04 (1.20 / 1.24)", "1500",
          "Live", "0.00", D, D}},
        {"strike above the spot", above_spot,
         {"T 2026-01-02 PUT $103.2", "$103.20", "-0.5000", "-0.0300", "0.0200", "0.1000", "0.20 (3.10 / 3.30)", "1500",
          "Live", "100.00", "103.20%", "-3.2%"}},
        {"grouping in money, none in the header", big,
         {"MSFT 2026-12-18 PUT $1234.5", "$1,234.50", "-0.3000", "-0.0300", "0.0200", "0.1000", "0.50 (10.00 / 10.50)",
          "0", "Live", "1,300.00", "94.96%", "5.0%"}},
        {"a delta that is not a number", nan_delta,
         {"KO 2026-03-20 PUT $60.0", "$60.00", D, "-0.0300", "0.0200", "0.1000", "0.04 (1.20 / 1.24)", "1500",
          "Live", "63.16", "95.00%", "5.0%"}},
        {"delayed prices", delayed,
         {"KO 2026-03-20 PUT $60.0", "$60.00", "-0.2500", "-0.0300", "0.0200", "0.1000", "0.04 (1.20 / 1.24)", "1500",
          "Verzögert", "63.16", "95.00%", "5.0%"}},
        {"cleared", nullptr, {D, D, D, D, D, D, D, D, D, D, D, D}},
    };
    // One widget serves all cases in turn, so a text left over from the case before shows up as a
    // failure. The closing nullptr case proves that a filled view goes back to dashes.
    SingleViewWidget w;
    EXPECT_EQ(values(w), cases[std::size(cases) - 1].shown) << "at start";
    for (const auto& c : cases) {
        w.set_option(c.position);
        EXPECT_EQ(values(w), c.shown) << c.name;
    }
}

TEST_F(SingleViewTest, CaptionsAndValuesFollowTheLanguage) {
    SingleViewWidget w;
    const QStringList english = {"Strike:", "Delta:", "Theta:", "Gamma:", "Vega:", "Bid/Ask spread:", "Open interest:",
                                 "Data source:", "Spot price:", "Moneyness (Strike/Spot):", "% below stock price:"};
    const QStringList german = {"Strike:", "Delta:", "Theta:", "Gamma:", "Vega:", "Geld/Brief-Spanne:",
                                "Offene Kontrakte:", "Datenquelle:", "Kurs:", "Moneyness (Strike/Kurs):",
                                "% unter Aktienkurs:"};
    struct Case { const char* lang; QStringList captions; QString option_title; QString underlying_title; };
    const Case cases[] = {{"en", english, "Option", "Underlying"}, {"de", german, "Option", "Basiswert"}};
    w.set_option(with_greeks(full_option()));
    // Taken once before any switch, as the reference that the values must still match in both
    // languages.
    const QStringList shown = values(w);
    for (const auto& c : cases) {
        // The language is set first because retranslate_ui is what brings the captions of an
        // existing widget up to date.
        i18n::set_language(c.lang);
        w.retranslate_ui();
        QStringList captions;
        for (int r = 0; r < Row::ROW_COUNT; ++r) captions << w.caption_label(static_cast<Row>(r))->text();
        EXPECT_EQ(captions, c.captions) << c.lang;
        EXPECT_EQ(w.option_title_label()->text(), c.option_title);
        EXPECT_EQ(w.underlying_title_label()->text(), c.underlying_title);
        EXPECT_EQ(values(w), shown) << c.lang;
    }
    // A switch re-reads the values from the record shown.
    w.position()->option->vega.reset();
    w.retranslate_ui();
    EXPECT_EQ(w.value_label(Row::VEGA)->text(), D);
}

TEST_F(SingleViewTest, LayoutAndWhiteBackground) {
    SingleViewWidget w;
    EXPECT_EQ(w.objectName(), "singleViewWidget");
    EXPECT_EQ(w.frameShape(), QFrame::NoFrame);
    EXPECT_EQ(w.header_label()->property("class").toString(), "subtitle");
    EXPECT_TRUE(w.header_label()->font().bold());
    EXPECT_TRUE(w.option_title_label()->font().bold());
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor("#ffffff"));
    // The two tiles carry the tile style and hold the rows in the given order.
    QWidget* option_tile = w.option_title_label()->parentWidget();
    QWidget* underlying_tile = w.underlying_title_label()->parentWidget();
    // Asserted rather than expected, since with a single shared parent the two row checks below
    // could not tell the tiles apart.
    ASSERT_NE(option_tile, underlying_tile);
    for (QWidget* tile : {option_tile, underlying_tile}) EXPECT_EQ(tile->styleSheet(), _DETAIL_PANEL_STYLE);
    EXPECT_EQ(w.caption_label(Row::OPEN_INTEREST)->parentWidget(), option_tile);
    EXPECT_EQ(w.caption_label(Row::SPOT)->parentWidget(), underlying_tile);

    // Whatever the palette says, the empty area below the tiles is painted white.
    QPalette red = w.palette();
    // With red as the window colour, an area filled from the palette alone would come out red in
    // the grabbed image.
    red.setColor(QPalette::Window, Qt::red);
    w.setPalette(red);
    w.resize(300, 600);
    const QImage image = w.grab().toImage();
    // The point lies midway across the 300 pixel width and 10 pixels above the bottom edge, so it
    // depends on the tiles ending higher up.
    EXPECT_EQ(image.pixelColor(150, 590), QColor("#ffffff"));
}

// At the least width it asks for, every value stands beside its caption, in both languages, and
// that width does not change from one option to the next.
TEST_F(SingleViewTest, CaptionsAndValuesSideBySideAtItsLeastWidth) {
    // Long texts in several rows at once, with a seven-digit open interest, to push against the
    // width reserved for the values.
    auto wide = with_greeks({.ticker = "MSFT", .strike = 1234.5, .expiry = ymd(2026, 12, 18), .delta = -0.3,
                             .spot = 1300.0, .bid = 10.0, .ask = 10.5}, 1234567);
    wide->option->data_source = "Schlusskurs";
    for (const char* lang : {"en", "de"}) {
        i18n::set_language(lang);
        // Built after the language is set, so its captions need no retranslate_ui call.
        SingleViewWidget w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Measured while the rows still hold only dashes. Both positions are compared with this
        // width, so it has to leave room for their longer texts in advance.
        const int empty_width = w.minimumSizeHint().width();
        for (const PositionPtr& shown : {with_greeks(full_option()), wide}) {
            w.set_option(shown);
            // Lets pending layout requests run, so that the size hint and later the geometries
            // belong to the new texts.
            QApplication::processEvents();
            EXPECT_EQ(w.minimumSizeHint().width(), empty_width) << lang << ": the width stays";
            w.resize(w.minimumSizeHint().width(), w.heightForWidth(w.minimumSizeHint().width()));
            QApplication::processEvents();
            for (int r = 0; r < Row::ROW_COUNT; ++r) {
                const QLabel* caption = w.caption_label(static_cast<Row>(r));
                const QLabel* value = w.value_label(static_cast<Row>(r));
                const QRect c = caption->geometry(), v = value->geometry();
                // True when the vertical spans overlap. A caption spanning 0 to 19 and a value
                // spanning 2 to 17 pass, as 2 < 19 and 0 < 17, while a value wrapped underneath
                // with its top at 20 fails on 20 < 19.
                EXPECT_TRUE(v.top() < c.bottom() && c.top() < v.bottom())
                    << lang << " " << caption->text().toStdString() << ": the value is not beside its caption";
                EXPECT_GT(v.left(), c.left()) << lang << " " << caption->text().toStdString();
                // Being beside the caption is not enough: the label must also get at least the
                // width its own minimum size hint asks for.
                EXPECT_GE(v.width(), value->minimumSizeHint().width())
                    << lang << " " << caption->text().toStdString() << ": " << value->text().toStdString();
            }
        }
    }
}

TEST(DetailFormat, FmtFallsBackForAbsentAndNonNumbers) {
    struct Case { std::optional<double> value; QString want; };
    const Case cases[] = {
        {1.005, "1.00"},  // binary value just below the half
        {0.125, "0.12"},  // exact half to even
        {-2.5, "-2.50"},
        {std::nullopt, "—"},
        {std::numeric_limits<double>::infinity(), "—"},
        {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    // The -1 only labels an absent value in the failure message and plays no part in the
    // comparison.
    for (const auto& c : cases) EXPECT_EQ(_fmt(c.value), c.want) << (c.value ? *c.value : -1);
    // The third argument replaces the dash as the text for an absent value.
    EXPECT_EQ(_fmt(std::nullopt, {}, "n/a"), "n/a");
    // A formatter passed in decides the whole text: 0.25 * 4 gives "1", without the two decimals
    // of the default.
    EXPECT_EQ(_fmt(0.25, [](double v) { return QString::number(v * 4); }), "1");
}
