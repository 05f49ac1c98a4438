// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qcustomplot.h>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "message_boxes.h"
#include "quick_fixtures.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/triangle_weight_widget.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::answer_message_boxes;
using velmora::test::make_quick_portfolio;

namespace {

// Hands the focus event straight to the widget, so its focus handler runs before this returns and
// without a visible or active window. The application's real focus does not move, so hasFocus() is
// no guide after this call.
void focus(QWidget* w, QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Runs the deletions queued by deleteLater() at once, for every object, since the null receiver
// means no filter. Tests call it before they count widgets or check that old ones are gone; until
// then a replaced widget may still be alive.
void flush_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The box must contain a label with this object name, because the result of findChild is used
// without a null check.
QString score_of(const QFrame* box) { return box->findChild<QLabel*>("quickDetailScore")->text(); }

// Counts the bar series that hold exactly three values, one per dimension. Other plottables fail
// the cast and are passed over, so a chart of three places gives 3.
int bars_per_dimension(QCustomPlot* plot) {
    int n = 0;
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (auto* b = qobject_cast<QCPBars*>(plot->plottable(i)); b && b->data()->size() == 3) ++n;
    return n;
}

// Starts each test with the translations loaded and English selected. The language is global state
// and several tests switch it to German, so TearDown puts English back for whatever runs next in
// the same process.
class QuickPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
    }
    void TearDown() override { i18n::set_language("en"); }
    // Equal weights under the same three keys that the page sends in its request. Changing them
    // would change the scores expected below.
    const QVariantMap thirds{{"return", 1.0 / 3}, {"profit_probability", 1.0 / 3}, {"diversification", 1.0 / 3}};
};

}  // namespace

TEST_F(QuickPageTest, CapitalValueOfWhatTheFieldHolds) {
    // The dollar sign, the space after it and the grouping commas are optional, but the rest must
    // be an amount as a whole: "$ 12x" gives 0, not 12. Overflow, nan, negative numbers and
    // amounts above the largest capital give 0 too, so 0 stands for "no usable amount".
    struct Case { QString text; double value; } cases[] = {
        {"$ 10000", 10000}, {"$ 0", 0}, {"$ 25000", 25000}, {"", 0}, {"$", 0}, {"$ abc", 0},
        {"$ 12x", 0}, {"$ 1e999", 0}, {"$ nan", 0}, {"$ 1500.5", 1500.5}, {"$25000", 25000},
        {"$ 10,000", 10000}, {"$ -5", 0}, {"$ 99999999999", 0},
    };
    CapitalLineEdit edit;
    EXPECT_EQ(edit.text(), "$ 10000");
    // Compared as text, which holds both for a boolean true and for the string "true".
    EXPECT_EQ(edit.property("quickOptInput").toString(), "true");
    // One field serves all the cases, so this also shows that value() follows the current text and
    // keeps nothing from the case before.
    for (const auto& c : cases) {
        edit.setText(c.text);
        EXPECT_DOUBLE_EQ(edit.value(), c.value) << c.text.toStdString();
    }
}

TEST_F(QuickPageTest, CapitalFieldEmptiesOnEntryKeepsEveryKeystrokeAndRestoresWhenLeftEmpty) {
    CapitalLineEdit edit;
    // The field still holds its prefill here, and entering it clears that text so that typing
    // starts from nothing.
    focus(&edit, QEvent::FocusIn);
    EXPECT_EQ(edit.text(), "");
    QTest::keyClicks(&edit, "25000");
    EXPECT_EQ(edit.text(), "$ 25000");
    // The field puts "$ " in front while the user types. The cursor has to end up behind the last
    // digit, at 7 in "$ 25000", or the next key would land inside the number.
    EXPECT_EQ(edit.cursorPosition(), 7);
    EXPECT_DOUBLE_EQ(edit.value(), 25000);
    QTest::keyClicks(&edit, "x");  // stays, and makes the text no amount
    EXPECT_EQ(edit.text(), "$ 25000x");
    EXPECT_DOUBLE_EQ(edit.value(), 0);

    edit.setText("$ 25000");
    focus(&edit, QEvent::FocusIn);
    EXPECT_EQ(edit.text(), "$ 25000");  // only the prefill is emptied

    // Three ways of leaving the field without an amount: no text, the bare dollar sign, and
    // blanks. Each brings the prefill back, so value() is 10000 again and not 0.
    for (const QString& left : {QString(""), QString("$"), QString("  ")}) {
        edit.setText(left);
        focus(&edit, QEvent::FocusOut);
        EXPECT_EQ(edit.text(), "$ 10000") << left.toStdString();
        EXPECT_DOUBLE_EQ(edit.value(), 10000);
    }
}

// What people type as their capital, in both languages, typed key by key and finished with
// Return: an amount is written back the way it was read; anything else keeps what was typed,
// is marked and names the accepted range, and is never sent.
TEST_F(QuickPageTest, TypedCapitalIsReadWholeOrRefusedWithTheAcceptedRange) {
    // Each row gives the language, the keys typed, the amount read, the text left in the field and
    // a part of the refusal message. A capital of 0 sends the row down the refusal branch at the
    // end of the loop.
    struct Case {
        const char* lang;
        const char* typed;
        double capital;     // 0: refused
        const char* shown;  // the field after Return
        const char* reason;
    } cases[] = {
        {"en", "10000", 10000, "$ 10000", ""},  // the prefill's own text stays as it is
        {"en", "25000", 25000, "$ 25,000", ""},
        {"en", "10,000", 10000, "$ 10,000", ""},
        {"en", "10000.50", 10000.5, "$ 10,000.50", ""},
        {"en", "$ 10,000", 10000, "$ 10,000", ""},
        {"en", "10.000", 10, "$ 10", ""},  // English reads a point as the decimal mark, and shows it
        {"de", "10.000", 10000, "$ 10.000", ""},
        {"de", "10.000,50", 10000.5, "$ 10.000,50", ""},
        {"de", "25000", 25000, "$ 25.000", ""},
        {"en", "-5", 0, "$ -5", "\u201c-5\u201d is not above $0."},
        {"en", "0", 0, "$ 0", "is not above $0."},
        {"en", "1e12", 0, "$ 1e12", "\u201c1e12\u201d is not an amount."},
        {"en", "abc", 0, "$ abc", "is not an amount."},
        {"en", "99999999999", 0, "$ 99999999999", "is more than the largest capital."},
        {"de", "-5", 0, "$ -5", "\u201e-5\u201c ist nicht größer als 0 $."},
        {"de", "1e12", 0, "$ 1e12", "ist kein Betrag."},
    };
    for (const auto& c : cases) {
        // The language is set before the page is built, so the field reads and writes numbers in
        // that notation from the start.
        i18n::set_language(c.lang);
        QuickOptimizationPage page(true);
        CapitalLineEdit* edit = test::quick_capital(&page);
        const std::string where = std::string(c.lang) + " '" + c.typed + "'";
        focus(edit, QEvent::FocusIn);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        // Attached after the typing, so it records just the two submissions that follow: Return,
        // then the button.
        QSignalSpy spy(&page, &QuickOptimizationPage::optimize_requested);
        // Return finishes the amount and runs, as the button does.
        const auto enter_boxes = answer_message_boxes([&] {
            // Events are processed inside the callback, so that work queued by Return is still
            // handled while message boxes are being answered.
            QTest::keyClick(edit, Qt::Key_Return);
            QApplication::processEvents();
        });
        EXPECT_EQ(edit->text().toStdString(), c.shown) << where;
        EXPECT_DOUBLE_EQ(edit->value(), c.capital) << where;
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address. The example amounts in the message follow the notation of the
        // language.
        const QString range = c.lang == std::string("en")
                                  ? "Accepted: an amount above $0 up to $10,000,000, e.g. $25,000.50."
                                  : "Erlaubt: ein Betrag über $0 bis $10.000.000, z.B. $25.000,50.";
        // Submits a second time, now from the text that Return wrote back. For German "10.000,50"
        // the field shows "$ 10.000,50", which must be read as 10000.5 again.
        const auto boxes = answer_message_boxes([&] { test::quick_optimize_button(&page)->click(); });
        if (c.capital > 0) {
            EXPECT_TRUE(edit->toolTip().isEmpty()) << where;
            EXPECT_TRUE(enter_boxes.empty()) << where;
            EXPECT_TRUE(boxes.empty()) << where;
            // One request from Return and one from the button. The assertion stops the test before
            // spy[0] and spy[1] are read if either is absent.
            ASSERT_EQ(spy.count(), 2) << where;
            EXPECT_DOUBLE_EQ(spy[0][1].toDouble(), c.capital) << where;
            EXPECT_DOUBLE_EQ(spy[1][1].toDouble(), c.capital) << where;
            continue;
        }
        EXPECT_TRUE(edit->toolTip().contains(QString::fromUtf8(c.reason))) << where << ": " << edit->toolTip().toStdString();
        EXPECT_TRUE(edit->toolTip().endsWith(range)) << where << ": " << edit->toolTip().toStdString();
        EXPECT_EQ(spy.count(), 0) << where;
        // Return and the button must refuse alike: one box each, with the reason somewhere in the
        // text and the accepted range at its end.
        for (const auto* seen : {&enter_boxes, &boxes}) {
            ASSERT_EQ(seen->size(), 1u) << where;
            EXPECT_TRUE(seen->front().text.contains(QString::fromUtf8(c.reason)))
                << where << ": " << seen->front().text.toStdString();
            EXPECT_TRUE(seen->front().text.endsWith(range)) << where;
        }
    }
}

// A language switch writes the amount again in the new notation: "10,000" must not become $10.
TEST_F(QuickPageTest, CapitalKeepsItsValueAcrossALanguageSwitch) {
    QuickOptimizationPage page(true);
    CapitalLineEdit* edit = test::quick_capital(&page);
    focus(edit, QEvent::FocusIn);
    QTest::keyClicks(edit, "12,500");
    EXPECT_DOUBLE_EQ(edit->value(), 12500);
    // The language changes before the page is told, so the old text can no longer be read by the
    // current rules: "12,500" in German notation is 12.5. The amount has to survive as a number
    // and then be written anew.
    i18n::set_language("de");
    page.retranslate_ui();
    EXPECT_EQ(edit->text(), "$ 12.500");
    EXPECT_DOUBLE_EQ(edit->value(), 12500);
    i18n::set_language("en");
    // The way back has the same trap, since "12.500" read as English is 12.5.
    page.retranslate_ui();
    EXPECT_EQ(edit->text(), "$ 12,500");
    EXPECT_DOUBLE_EQ(edit->value(), 12500);
}

// Test mode writes the test tickers into this page's field too, as on the portfolio page.
TEST_F(QuickPageTest, TestModeWritesTheTestTickers) {
    QuickOptimizationPage page(false);
    test::quick_tickers(&page)->setText("KO");
    // Switching test mode on overwrites a ticker the user had already entered.
    page.set_test_mode(true);
    EXPECT_EQ(test::quick_tickers(&page)->text(), "INTC, MSFT, KO, T, MO, JNJ");
    test::quick_tickers(&page)->setText("AAPL");
    // Switching it off leaves the field alone: the earlier "KO" does not come back and "AAPL" is
    // not cleared.
    page.set_test_mode(false);
    EXPECT_EQ(test::quick_tickers(&page)->text(), "AAPL");
}

TEST_F(QuickPageTest, InputChecksAnswerWithWarningsAndSendNothing) {
    // Blank tickers count as none. Test mode lifts the ticker check but not the capital check, so
    // its row expects the capital warning. The last row is one dollar above the largest capital of
    // 10,000,000.
    struct Case { const char* name; bool test_mode; QString tickers, capital, warning; } cases[] = {
        {"no tickers outside test mode", false, "", "$ 10000",
         "Please enter at least one ticker or enable test mode (Help menu)."},
        {"blank tickers outside test mode", false, "   ", "$ 10000",
         "Please enter at least one ticker or enable test mode (Help menu)."},
        {"capital 0", false, "KO", "$ 0", "Please enter a valid capital."},
        {"capital of letters", false, "KO", "$ abc", "Please enter a valid capital."},
        {"capital 0 in test mode", true, "", "$ 0", "Please enter a valid capital."},
        {"capital above the largest", false, "KO", "$ 10000001", "Please enter a valid capital."},
    };
    for (const auto& c : cases) {
        QuickOptimizationPage page(c.test_mode);
        QSignalSpy spy(&page, &QuickOptimizationPage::optimize_requested);
        test::quick_tickers(&page)->setText(c.tickers);
        test::quick_capital(&page)->setText(c.capital);
        const auto boxes = answer_message_boxes([&] { test::quick_optimize_button(&page)->click(); });
        // Exactly one box per click; the assertion also guards the boxes[0] reads below.
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].title, "Error") << c.name;
        // Only the beginning is compared, because a capital warning goes on with the reason and
        // the accepted range.
        EXPECT_TRUE(boxes[0].text.startsWith(c.warning)) << c.name;
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning) << c.name;
        EXPECT_EQ(spy.count(), 0) << c.name;
    }
}

TEST_F(QuickPageTest, RequestCarriesTickersCapitalWeightsAndTestMode) {
    QuickOptimizationPage page(false);
    page.set_test_mode(true);
    // Cleared after test mode is switched on, because the switch itself fills in the test tickers.
    test::quick_tickers(&page)->clear();
    QSignalSpy spy(&page, &QuickOptimizationPage::optimize_requested);
    test::quick_capital(&page)->setText("$ 50000");
    // The weights arrive scaled to a sum of 1: 2, 1 and 1 become 2/4 = 0.5, 0.25 and 0.25.
    test::quick_triangle(&page)->set_weights(2, 1, 1);
    const auto boxes = answer_message_boxes([&] { test::quick_optimize_button(&page)->click(); });  // empty tickers: fine in test mode
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(spy.count(), 1);
    // The arguments are tickers, capital, weights and test mode, in that order. takeFirst() also
    // empties the spy, so the second request below is again counted as 1.
    const auto args = spy.takeFirst();
    EXPECT_EQ(args[0].toString(), "");
    EXPECT_DOUBLE_EQ(args[1].toDouble(), 50000);
    const QVariantMap w = args[2].toMap();
    EXPECT_DOUBLE_EQ(w["return"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(w["profit_probability"].toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(w["diversification"].toDouble(), 0.25);
    EXPECT_TRUE(args[3].toBool());

    page.set_test_mode(false);
    // Blanks around the whole list are trimmed, while the one after the comma stays.
    test::quick_tickers(&page)->setText("  KO, T  ");
    test::quick_optimize_button(&page)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst()[0].toString(), "KO, T");
}

TEST_F(QuickPageTest, ADoubleClickSendsOneRequest) {
    QuickOptimizationPage page(true);
    page.show();
    QSignalSpy spy(&page, &QuickOptimizationPage::optimize_requested);
    // The window puts the page into its optimizing state when a request arrives.
    QObject::connect(&page, &QuickOptimizationPage::optimize_requested, &page, [&page] { page.set_optimizing(true); });
    // The handler connected above runs inside the first click, so the button is already disabled
    // when the second one arrives. Without that state change each click would send its own
    // request.
    QTest::mouseClick(test::quick_optimize_button(&page), Qt::LeftButton);
    QTest::mouseClick(test::quick_optimize_button(&page), Qt::LeftButton);
    test::quick_optimize_button(&page)->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(test::quick_optimize_button(&page)->isEnabled());
    EXPECT_EQ(test::quick_optimize_button(&page)->text(), "Optimize...");
    // Ending the optimizing state must restore both the button and its caption, or no further run
    // could be started.
    page.set_optimizing(false);
    EXPECT_TRUE(test::quick_optimize_button(&page)->isEnabled());
    EXPECT_EQ(test::quick_optimize_button(&page)->text(), "Optimize");
}

TEST_F(QuickPageTest, TwoFrontOnePortfoliosScoreAsTheWorkedExample) {
    // A is better only in return; B has the higher profit probability and two tickers.
    auto a = make_quick_portfolio({{"KO", 50, 2, -0.3}}, 0.5);
    auto b = make_quick_portfolio({{"KO", 50, 1, -0.1}, {"T", 50, 1, -0.1}}, 0.2);
    QuickOptimizationPage page;
    // Passed as A, B but shown as B, A. With values scaled from 0 to 1 and equal weights, A is
    // best in one dimension and B in two. The distances to worst and best then stand as 1 to √2
    // for A, giving 1 / (1 + √2) = 0.414, and the other way round for B, giving 0.586.
    page.display_results({a, b}, thirds);
    ASSERT_EQ(page.result_boxes().size(), 2u);
    EXPECT_EQ(score_of(page.result_boxes()[0]), "0.586");
    EXPECT_EQ(score_of(page.result_boxes()[1]), "0.414");
    EXPECT_EQ(page.result_boxes()[0]->findChild<QLabel*>("quickPlaceNumber")->text(), "1");
    // Place 1 is B: two option lines.
    EXPECT_EQ(page.result_boxes()[0]->findChildren<QLabel*>("quickOptionLine").size(), 2);
    EXPECT_FALSE(page.results_tile()->isHidden());
    EXPECT_FALSE(page.charts_tile()->isHidden());
}

TEST_F(QuickPageTest, OneFrontOnePortfolioScoresOneHalf) {
    QuickOptimizationPage page;
    // A lone candidate is best and worst at once, so both TOPSIS distances are zero and the ratio
    // has no value of its own; 0.500 is the answer expected here. The second portfolio has the
    // higher return and is left out because of its front number, 2.
    page.display_results({make_quick_portfolio({{"KO", 50, 1, -0.2}}, 0.3),
                          make_quick_portfolio({{"T", 20, 1, -0.2}}, 0.9, 2)},  // front 2 is not shown
                         thirds);
    ASSERT_EQ(page.result_boxes().size(), 1u);
    EXPECT_EQ(score_of(page.result_boxes()[0]), "0.500");
    EXPECT_EQ(page.result_boxes()[0]->findChild<QLabel*>("quickPlaceNumber")->text(), "1");
}

TEST_F(QuickPageTest, FiveFrontOnePortfoliosShowThreePlacesInBoxesAndCharts) {
    std::vector<OptimizedPortfolioPtr> five;
    // Return rises from 0.1 to 0.5 while delta goes from -0.1 to -0.3, so no two candidates are
    // alike.
    for (int i = 0; i < 5; ++i) five.push_back(make_quick_portfolio({{"KO", 40.0 + i, 1, -0.1 - 0.05 * i}}, 0.1 + 0.1 * i));
    QuickOptimizationPage page;
    page.display_results(five, thirds);
    EXPECT_EQ(page.result_boxes().size(), 3u);
    const auto plots = page.charts_tile()->findChildren<QCustomPlot*>();
    ASSERT_EQ(plots.size(), 2);
    // Both charts must stop at the same three places as the boxes, with one bar series for each
    // place.
    for (QCustomPlot* plot : plots) EXPECT_EQ(bars_per_dimension(plot), 3);
    QStringList places;
    for (QFrame* box : page.result_boxes()) places << box->findChild<QLabel*>("quickPlaceNumber")->text();
    EXPECT_EQ(places, (QStringList{"1", "2", "3"}));
}

TEST_F(QuickPageTest, ASecondRunReplacesEveryBoxAndChart) {
    // Three results and then two, so a third box left from the first run would show up in the
    // counts.
    std::vector<OptimizedPortfolioPtr> first, second;
    for (int i = 0; i < 3; ++i) first.push_back(make_quick_portfolio({{"KO", 40.0 + i, 1, -0.1 - 0.05 * i}}, 0.1 + 0.1 * i));
    for (int i = 0; i < 2; ++i) second.push_back(make_quick_portfolio({{"T", 20.0 + i, 2, -0.2 + 0.05 * i}}, 0.3 - 0.1 * i));
    QuickOptimizationPage page;
    page.display_results(first, thirds);
    // Clears out pending deletions first, so the baseline holds only widgets that belong to the
    // current display.
    flush_deletions();
    const int widgets_before_results = page.findChildren<QWidget*>().size();
    // A QPointer turns null when its object is destroyed, which lets the test ask about widgets
    // that may no longer exist.
    std::vector<QPointer<QObject>> old;
    for (QWidget* w : page.results_tile()->findChildren<QWidget*>()) old.emplace_back(w);
    for (QWidget* w : page.charts_tile()->findChildren<QWidget*>()) old.emplace_back(w);
    // Guards against an empty check: with no widgets collected, the loop over old would pass
    // without proving anything.
    ASSERT_GT(old.size(), 10u);

    page.display_results(second, thirds);
    flush_deletions();
    for (const auto& p : old) EXPECT_TRUE(p.isNull()) << "a widget of the first run remains";
    EXPECT_EQ(page.result_boxes().size(), 2u);
    EXPECT_EQ(page.results_tile()->findChildren<QFrame*>("quickPortfolioBox").size(), 2);
    EXPECT_EQ(page.charts_tile()->findChildren<QCustomPlot*>().size(), 2);

    // Showing the first results again gives the same widget count: nothing accumulates.
    page.display_results(first, thirds);
    flush_deletions();
    EXPECT_EQ(page.findChildren<QWidget*>().size(), widgets_before_results);

    // Empty results clear the tiles and leave them visible.
    page.display_results({}, thirds);
    flush_deletions();
    EXPECT_TRUE(page.result_boxes().empty());
    EXPECT_TRUE(page.results_tile()->findChildren<QFrame*>("quickPortfolioBox").isEmpty());
    EXPECT_TRUE(page.charts_tile()->findChildren<QCustomPlot*>().isEmpty());
    EXPECT_FALSE(page.results_tile()->isHidden());
}

TEST_F(QuickPageTest, TextsFollowTheLanguage) {
    QuickOptimizationPage page;
    EXPECT_EQ(test::quick_optimize_button(&page)->text(), "Optimize");
    // The results tile stays hidden until results are displayed for the first time.
    EXPECT_TRUE(page.results_tile()->isHidden());
    EXPECT_EQ(page.settings_tile()->title(), "Settings");
    page.display_results({make_quick_portfolio({{"KO", 50, 1, -0.2}}, 0.3)}, thirds);
    i18n::set_language("de");
    page.retranslate_ui();
    EXPECT_EQ(page.settings_tile()->title(), i18n::tr("quick.settings", "Settings"));
    // tr() falls back to the English text when it finds no translation, so the check above could
    // pass with a missing entry. This one shows that a German title was really found.
    EXPECT_NE(page.settings_tile()->title(), "Settings");
    EXPECT_EQ(page.results_tile()->title(), "Top 3 Empfehlungen");
    EXPECT_EQ(test::quick_optimize_button(&page)->text(), "Optimieren");
    EXPECT_EQ(test::quick_tickers(&page)->placeholderText(), "INTC, T, AAPL, KO");
    // Lets pending deletions finish before the captions are read from the current box.
    flush_deletions();
    ASSERT_EQ(page.result_boxes().size(), 1u);
    QStringList captions;
    for (QLabel* l : page.result_boxes()[0]->findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains("Rendite:"));
}
