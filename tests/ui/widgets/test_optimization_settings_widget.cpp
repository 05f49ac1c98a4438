// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/optimization_settings_widget.h"

using namespace velmora;

namespace {

// Reaches the text field inside a stepper by its object name. The result is null if no child has
// that name, and the two helpers below follow it unchecked.
QLineEdit* field(StepperInputBase* s) { return s->findChild<QLineEdit*>("stepperLineEdit"); }

// Stands for typing a text and leaving the field. setText does not emit editingFinished, and the
// stepper takes the text over as its value on that signal, so it is emitted by hand; no focus or
// open window is needed.
void finish_with(StepperInputBase* s, const QString& text) {
    field(s)->setText(text);
    emit field(s)->editingFinished();
}

// The text as displayed, with the "$ " prefix or the share in brackets, where value() gives the
// bare number.
QString text_of(StepperInputBase* s) { return field(s)->text(); }

// A tile with its vertical layout, as the page hands it over; English unless a test switches.
class SettingsPanel : public ::testing::Test {
protected:
    // The stored language is removed before the initialization, so that the panel starts in
    // English. The panel comes last because it takes its captions from the language in force while
    // it is built.
    void SetUp() override {
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
        // A layout created with a widget belongs to that widget, so the raw pointer needs no
        // delete.
        layout_ = new QVBoxLayout(&tile_);
        panel_ = std::make_unique<OptimizationSettingsWidget>(layout_, &tile_);
    }
    void TearDown() override { i18n::set_language("en"); }

    // The panel puts its grid first into the tile's layout and the button row second. The result
    // is null if the first item is not a grid layout.
    QGridLayout* grid() const { return qobject_cast<QGridLayout*>(layout_->itemAt(0)->layout()); }
    // The widget in a cell is a column holding caption and input, not the input itself. The cell
    // must be occupied: an empty one gives null, which is followed here.
    QWidget* column_at(int row, int col) const { return grid()->itemAtPosition(row, col)->widget(); }

    // Members are destroyed in reverse order, so the panel goes first, while the tile and the
    // layout handed to it still exist. Keep panel_ declared after them.
    QWidget tile_;
    QVBoxLayout* layout_ = nullptr;
    std::unique_ptr<OptimizationSettingsWidget> panel_;
};

}  // namespace

TEST(TopsisShareSuffix, ShareInWholePercentWithHalvesToEven) {
    struct Case {
        double weight;
        double total;
        const char* want;
    };
    // The share is weight divided by total in percent: 0.25 of 1.5 is 16.7 and shows as 17. 0.125
    // and 0.375 are exact in binary and give true halves, 12.5 and 37.5, which go to the even
    // neighbours 12 and 38. A total of zero or less has no meaningful share and gives an empty
    // suffix.
    const Case cases[] = {
        {0.5, 1.0, " (50%)"},  {0.25, 1.5, " (17%)"}, {1.0, 1.5, " (67%)"}, {1.0, 3.0, " (33%)"},
        {0.125, 1.0, " (12%)"}, {0.375, 1.0, " (38%)"}, {0.0, 1.0, " (0%)"},  {0.0, 0.0, ""},
        {0.3, -1.0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topsis_share_suffix(c.weight, c.total).toStdString(), c.want) << c.weight << " of " << c.total;
}

TEST_F(SettingsPanel, InputsStartWithTheirRangesStepsAndTexts) {
    // Row and column say where in the grid the input has to stand, which ties each member of the
    // panel to its place on the page.
    struct Case {
        StepperInputBase* stepper;
        int row, col;
        double minimum, maximum, step;
        const char* text;
        const char* caption;
    };
    const OptimizationSettingsWidget& p = *panel_;
    // After the position come minimum, maximum and step. The minimum capital's upper bound of
    // 50000 equals the starting value of the maximum capital, which it follows when that is
    // edited. The three weights start with a sum of 1, so their shares are simply 50, 30 and 20
    // percent.
    const Case cases[] = {
        // Bounds of the table the command line and sessions keep to (core/model/setting_ranges.h).
        {p.min_capital_spin, 0, 0, 0, 50000, 5000, "$ 0.00", "Min. Capital"},
        {p.margin_spin, 0, 1, 1000, 1e9, 5000, "$ 50000.00", "Max. Capital"},
        {p.fee_spin, 0, 2, 0, 1e4, 0.5, "$ 2.00", "Fee/Contract"},
        {p.delta_min_spin, 0, 3, -1, 0, 0.05, "-0.40", "Delta min"},
        {p.delta_max_spin, 0, 4, -1, 0, 0.05, "-0.05", "Delta max"},
        {p.min_contracts_spin, 1, 0, 1, 10000, 1, "3", "Min. Contracts"},
        {p.min_underlyings_spin, 1, 1, 1, 10000, 1, "2", "Min. Underlyings"},
        {p.max_invest_spin, 1, 2, 1000, 1e9, 1000, "$ 15000.00", "Max/Underlying"},
        {p.pop_size_spin, 1, 3, 1, 10000, 1, "80", "Population size"},
        {p.n_gen_spin, 1, 4, 1, 100000, 1, "50", "Number of generations"},
        {p.topsis_return_spin, 2, 0, 0, 1, 0.05, "0.50 (50%)", "Return"},
        {p.topsis_risk_spin, 2, 1, 0, 1, 0.05, "0.30 (30%)", "Risk"},
        {p.topsis_div_spin, 2, 2, 0, 1, 0.05, "0.20 (20%)", "Diversification"},
    };
    EXPECT_EQ(layout_->spacing(), 10);
    // An ASSERT, because the lookups by row and column in the loop follow this pointer.
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->spacing(), 12);
    for (const auto& c : cases) {
        ASSERT_NE(c.stepper, nullptr) << c.caption;
        EXPECT_EQ(c.stepper->minimum(), c.minimum) << c.caption;
        EXPECT_EQ(c.stepper->maximum(), c.maximum) << c.caption;
        EXPECT_EQ(c.stepper->singleStep(), c.step) << c.caption;
        EXPECT_EQ(text_of(c.stepper).toStdString(), c.text) << c.caption;
        EXPECT_EQ(c.stepper->styleSheet(), QString::fromLatin1(COMPACT_STEPPER_STYLE)) << c.caption;
        QWidget* column = column_at(c.row, c.col);
        // The second item of the column has to be this very input, so a caption placed over the
        // wrong stepper fails even when both exist.
        EXPECT_EQ(column->layout()->itemAt(1)->widget(), c.stepper) << c.caption;
        EXPECT_EQ(ui::caption_title_label(column)->text().toStdString(), c.caption);
        ASSERT_NE(ui::caption_tooltip_icon(column), nullptr) << c.caption;
        EXPECT_FALSE(ui::caption_tooltip_icon(column)->toolTip().isEmpty()) << c.caption;
        // The tile is never opened, so this asks whether the input would show once the tile does.
        EXPECT_TRUE(c.stepper->isVisibleTo(&tile_)) << c.caption;
    }
    EXPECT_EQ(ui::caption_tooltip_icon(column_at(1, 2))->toolTip(),
              "Maximum capital per underlying (concentration limit).");
}

// Doubles are compared exactly: the record has to hold the same numbers as these literals, without
// any trace of rounding for display.
TEST_F(SettingsPanel, RecordsAtStart) {
    const OptimizationSettings s = panel_->get_settings();
    EXPECT_EQ(s.margin, 50000.0);
    EXPECT_EQ(s.min_capital, 0.0);
    EXPECT_EQ(s.fee_per_contract, 2.0);
    EXPECT_EQ(s.delta_min, -0.4);
    EXPECT_EQ(s.delta_max, -0.05);
    EXPECT_EQ(s.min_contracts, 3);
    EXPECT_EQ(s.min_underlyings, 2);
    EXPECT_EQ(s.max_invest_per_underlying, 15000.0);
    EXPECT_EQ(s.pop_size, 80);
    EXPECT_EQ(s.n_gen, 50);
    // None of the inputs checked above is for the seed, so this value is the record's own and not
    // something entered.
    EXPECT_EQ(s.seed, 42u);
    const TopsisWeights w = panel_->get_topsis_weights();
    EXPECT_EQ(w.return_weight, 0.5);
    EXPECT_EQ(w.profit_probability_weight, 0.3);
    EXPECT_EQ(w.diversification_weight, 0.2);
}

// Every input lands in its own field of the record: swapped fields would show here.
TEST_F(SettingsPanel, RecordsFollowTheEditedInputs) {
    OptimizationSettingsWidget& p = *panel_;
    // Each value differs from its input's starting value and from the other values, so an edit
    // that is ignored shows as well as one that lands in the wrong field.
    finish_with(p.margin_spin, "80000");
    // The prefix the field displays may also stand in the typed text, and the number is still read
    // from it.
    finish_with(p.min_capital_spin, "$ 20000");
    finish_with(p.fee_spin, "1.25");
    finish_with(p.delta_min_spin, "-0.35");
    finish_with(p.delta_max_spin, "-0.1");
    finish_with(p.min_contracts_spin, "7");
    finish_with(p.min_underlyings_spin, "4");
    finish_with(p.max_invest_spin, "25000");
    finish_with(p.pop_size_spin, "120");
    finish_with(p.n_gen_spin, "30");
    finish_with(p.topsis_return_spin, "0.6");
    finish_with(p.topsis_risk_spin, "0.1");
    finish_with(p.topsis_div_spin, "0.45");

    // Fields not assigned here, such as the seed, keep the record's defaults, since none of the
    // edits above is meant for them.
    OptimizationSettings want;
    want.margin = 80000;
    want.min_capital = 20000;
    want.fee_per_contract = 1.25;
    want.delta_min = -0.35;
    want.delta_max = -0.1;
    want.min_contracts = 7;
    want.min_underlyings = 4;
    want.max_invest_per_underlying = 25000;
    want.pop_size = 120;
    want.n_gen = 30;
    EXPECT_EQ(p.get_settings(), want);
    TopsisWeights w;
    w.return_weight = 0.6;
    // The input captioned "Risk" fills the weight for the probability of profit; the two names
    // mean the same criterion.
    w.profit_probability_weight = 0.1;
    // The three add up to 1.15, so dividing them by their sum would change each one and fail the
    // comparison.
    w.diversification_weight = 0.45;
    EXPECT_EQ(p.get_topsis_weights(), w);  // as entered, not normalised
}

TEST_F(SettingsPanel, WeightsShowTheirShareOfTheThree) {
    struct Case {
        const char* r;
        const char* p;
        const char* d;
        const char* want_r;
        const char* want_p;
        const char* want_d;
    };
    // Every weight's text depends on all three values, so one edit has to renew the other two
    // fields as well. Each share is rounded on its own, and the sum may miss 100: 17, 17 and 67
    // make 101. With all weights at zero there is no share to show and the brackets disappear.
    const Case cases[] = {
        {"1", "1", "1", "1.00 (33%)", "1.00 (33%)", "1.00 (33%)"},
        {"0.25", "0.25", "1", "0.25 (17%)", "0.25 (17%)", "1.00 (67%)"},
        {"0", "0", "0", "0.00", "0.00", "0.00"},
        {"0", "0", "0.05", "0.00 (0%)", "0.00 (0%)", "0.05 (100%)"},
    };
    OptimizationSettingsWidget& p = *panel_;
    for (const auto& c : cases) {
        // Unchanged weights first: a field whose value an edit leaves alone keeps the typed text
        // until a later change rewrites it.
        const std::pair<DoubleStepperInput*, QString> edits[] = {
            {p.topsis_return_spin, c.r}, {p.topsis_risk_spin, c.p}, {p.topsis_div_spin, c.d}};
        // The first pass enters the values that change nothing, the second the others. In the
        // second case the fields hold 1, 1 and 1: the last weight is entered first and reads "1",
        // then the two edits to 0.25 rewrite it as "1.00 (67%)".
        for (bool changing : {false, true})
            for (const auto& [spin, text] : edits)
                if ((spin->value() != text.toDouble()) == changing) finish_with(spin, text);
        EXPECT_EQ(text_of(p.topsis_return_spin).toStdString(), c.want_r) << c.r << c.p << c.d;
        EXPECT_EQ(text_of(p.topsis_risk_spin).toStdString(), c.want_p) << c.r << c.p << c.d;
        EXPECT_EQ(text_of(p.topsis_div_spin).toStdString(), c.want_d) << c.r << c.p << c.d;
    }
    // All zero reaches the recommendation as entered.
    finish_with(p.topsis_div_spin, "0");
    EXPECT_EQ(p.get_topsis_weights(), (TopsisWeights{0.0, 0.0, 0.0}));
    // A step counts as a change too.
    QTest::mouseClick(p.topsis_risk_spin->findChild<QPushButton*>("stepperPlus"), Qt::LeftButton);
    // One step of 0.05 from zero makes this weight the whole sum, hence 100%.
    EXPECT_EQ(text_of(p.topsis_risk_spin), "0.05 (100%)");
}

TEST_F(SettingsPanel, MinimumCapitalFollowsTheMaximumCapital) {
    OptimizationSettingsWidget& p = *panel_;
    finish_with(p.min_capital_spin, "45000");
    // The rest of the test starts from this value, so it stops here if the first edit was not
    // taken over.
    ASSERT_EQ(p.min_capital_spin->value(), 45000.0);
    // Created after the edit to 45000, so that only later signals count. qOverload picks the
    // version of the signal that carries a double.
    QSignalSpy min_signals(p.min_capital_spin, qOverload<double>(&DoubleStepperInput::valueChanged));

    finish_with(p.margin_spin, "40000");
    // The new maximum capital of 40000 lies below the minimum of 45000, so the minimum is pulled
    // down together with its bound.
    EXPECT_EQ(p.min_capital_spin->value(), 40000.0);
    EXPECT_EQ(p.min_capital_spin->maximum(), 40000.0);
    // No signal announces the adjustment, so the field's text has to be renewed along with the
    // value.
    EXPECT_EQ(text_of(p.min_capital_spin), "$ 40000.00");

    finish_with(p.margin_spin, "100000");
    EXPECT_EQ(p.min_capital_spin->maximum(), 100000.0);
    // Raising the maximum only widens the bound. The earlier 45000 is not remembered, and the
    // minimum stays at 40000.
    EXPECT_EQ(p.min_capital_spin->value(), 40000.0);
    EXPECT_EQ(min_signals.count(), 0) << "the rule adjusts silently";

    // Typing a minimum above the maximum is clamped to it.
    finish_with(p.min_capital_spin, "250000");
    // 250000 exceeds the present bound of 100000 and ends on it. Minimum and maximum may be equal,
    // but the minimum is never the larger one here.
    EXPECT_EQ(p.min_capital_spin->value(), 100000.0);
    EXPECT_EQ(p.get_settings().min_capital, p.get_settings().margin);

    // The maximum capital has a floor of 1000, and so has the minimum capital's bound.
    finish_with(p.margin_spin, "10");
    EXPECT_EQ(p.margin_spin->value(), 1000.0);
    QTest::mouseClick(p.margin_spin->findChild<QPushButton*>("stepperMinus"), Qt::LeftButton);
    EXPECT_EQ(p.margin_spin->value(), 1000.0);
    // The typed 10 became 1000, and the bound follows that corrected value, not the typed one. The
    // minimum capital falls with it from 100000 to 1000.
    EXPECT_EQ(p.min_capital_spin->maximum(), 1000.0);
    EXPECT_EQ(p.min_capital_spin->value(), 1000.0);
}

TEST_F(SettingsPanel, OptimizeButtonAsksForARun) {
    QPushButton* button = panel_->optimize_btn;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Optimize");
    EXPECT_EQ(button->minimumHeight(), 26);
    // Equal lower and upper limits fix the button's height.
    EXPECT_EQ(button->maximumHeight(), 26);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // Centred between two stretches in the row below the grid.
    QLayout* row = layout_->itemAt(1)->layout();
    ASSERT_NE(row, nullptr);
    // An ASSERT, because the three items are read by index below. spacerItem() is null for an item
    // that holds a widget, which is how the stretches are told from the button.
    ASSERT_EQ(row->count(), 3);
    EXPECT_NE(row->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(1)->widget(), button);
    EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr);

    QSignalSpy spy(panel_.get(), &OptimizationSettingsWidget::optimize_requested);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1) << "a disabled button asks for nothing";
}

TEST_F(SettingsPanel, LanguageSwitchRenewsTextsButNotValues) {
    OptimizationSettingsWidget& p = *panel_;
    finish_with(p.topsis_return_spin, "0.25");
    // Keeps the texts as displayed, share included: 0.25 of a sum of 0.75 reads "0.25 (33%)". A
    // switch that reformatted the numbers in the German manner would be noticed.
    const QString values_before = text_of(p.topsis_return_spin) + text_of(p.margin_spin);
    struct Case {
        int row, col;
        const char* caption;
        const char* tooltip_start;
    };
    const Case german[] = {
        {0, 0, "Min. Kapital", "Mindest-Kapital, das"},
        {0, 2, "Gebühr/Kontrakt", "Kosten pro Kontrakt"},
        {1, 3, "Populationsgröße", "Anzahl Individuen"},
        {1, 4, "Anzahl Generationen", "Wie viele Generationen"},
        {2, 1, "Risiko", "TOPSIS-Gewicht für Gewinnwahrscheinlichkeit (1\u2212|Delta|)"},
        {2, 2, "Diversifikation", "TOPSIS-Gewicht für Diversifikation"},
    };
    i18n::set_language("de");
    // The panel is told to renew its texts after the language has changed; in the other order it
    // would look up the old language again.
    p.retranslate_ui();
    for (const auto& c : german) {
        // The columns are fetched anew from the grid, so the check does not rest on whether the
        // panel keeps or replaces them.
        QWidget* column = column_at(c.row, c.col);
        EXPECT_EQ(ui::caption_title_label(column)->text(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(ui::caption_tooltip_icon(column)->toolTip().startsWith(QString::fromUtf8(c.tooltip_start)))
            << c.caption;
    }
    EXPECT_EQ(p.optimize_btn->text(), "Optimieren");
    EXPECT_EQ(text_of(p.topsis_return_spin) + text_of(p.margin_spin), values_before);

    // The way back shows that the texts are looked up at each call and that the first switch did
    // not fix them.
    i18n::set_language("en");
    p.retranslate_ui();
    EXPECT_EQ(ui::caption_title_label(column_at(0, 2))->text(), "Fee/Contract");
    EXPECT_EQ(ui::caption_tooltip_icon(column_at(2, 1))->toolTip(),
              QString::fromUtf8("TOPSIS weight for probability of profit (1\u2212|Delta|). Higher = safety counts more."));
    EXPECT_EQ(p.optimize_btn->text(), "Optimize");
}

// The fixture's panel was built in English, so a second one is built in its own tile after the
// switch. It has to show German from the start, without a call to retranslate_ui.
TEST_F(SettingsPanel, BuiltInGermanShowsGermanCaptions) {
    i18n::set_language("de");
    // Declared before the panel, so that the panel is destroyed first, as in the fixture.
    QWidget tile;
    auto* layout = new QVBoxLayout(&tile);
    OptimizationSettingsWidget german(layout, &tile);
    auto* grid = qobject_cast<QGridLayout*>(layout->itemAt(0)->layout());
    EXPECT_EQ(ui::caption_title_label(grid->itemAtPosition(0, 1)->widget())->text(), "Max. Kapital");
    EXPECT_EQ(german.optimize_btn->text(), "Optimieren");
}
