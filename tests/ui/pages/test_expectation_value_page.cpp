// SPDX-License-Identifier: GPL-3.0-or-later
#include "ev_page_fixture.h"

#include <QListWidget>
#include <QStackedWidget>

#include "core/model/data_provider.h"
#include "ui/main_window.h"
#include "ui/pages/ev_texts.h"
#include "ui/widgets/caption_column.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::EvPageTest;
using velmora::test::PageHarness;

namespace {

// Reads the eleven labels evDetail0 to evDetail10 by number. The position in the returned vector
// is the label number, so it must match the field order in expected_details for the two to be
// compared in one assertion.
std::vector<QString> detail_texts(const PageHarness& h) {
    std::vector<QString> out;
    for (int i = 0; i < 11; ++i) out.push_back(h.find<QLabel>(QStringLiteral("evDetail%1").arg(i))->text());
    return out;
}

// Takes the texts from the formatter in ui rather than spelling them out, so a wording change
// there needs no edit here. The list order is what ties a field to its label: the spread lands at
// index 6 and the spot price at index 8, which the working-set test reads directly.
std::vector<QString> expected_details(const Option* o) {
    const ui::OptionDetailTexts t = ui::option_detail_texts(o);
    return {t.strike, t.delta, t.theta, t.gamma, t.vega, t.iv, t.spread, t.open_interest, t.spot, t.moneyness, t.pct_under};
}

}  // namespace

// The enabled states checked first follow from the default rules: no maximum holding time, so its
// day count is off; stop on with the multiple type, so only that stop input is on; buyback on, so
// both of its inputs are.
TEST_F(EvPageTest, StartsWithTheSharedDefaultsAndTheirEnabling) {
    PageHarness h;
    EXPECT_EQ(h.page._get_params(), ev::default_ev_params());
    EXPECT_FALSE(h.whole("t_max_days")->isEnabled());
    EXPECT_TRUE(h.combo("evStopTypeCombo")->isEnabled());
    EXPECT_TRUE(h.decimal("stop_multiple")->isEnabled());
    EXPECT_FALSE(h.decimal("stop_absolute")->isEnabled());
    EXPECT_TRUE(h.whole("tp_multiple")->isEnabled());
    EXPECT_TRUE(h.whole("tp_window_pct")->isEnabled());
    // Preset 1 is the one that stands for a nu of 7, the start text the table below expects for
    // the nu input, so the two defaults must be changed together.
    EXPECT_EQ(h.combo("evTailPresetCombo")->currentIndex(), 1);

    // Ranges come from the shared parameter definitions; steps and decimals from the page.
    struct Case {
        const char* key;
        double min, max, step;
        int decimals;  // -1 for a whole number
        const char* text;
    };
    // In most rows the start text has as many digits after the point as the decimals column. The
    // slippage rows do not: their inputs have one decimal, yet they start with the text "1.00" and
    // "3.00".
    const Case cases[] = {
        {"t_max_days", 1, 365, 1, -1, "30"},         {"fees", 0, 50, 1, 2, "2.00"},
        {"stop_multiple", 0.5, 20, 0.1, 2, "2.50"},   {"stop_absolute", 0, 1000, 1, 2, "4.00"},
        {"tp_multiple", 1, 100, 5, -1, "50"},        {"tp_window_pct", 1, 100, 1, -1, "25"},
        {"n_paths", 2000, 50000, 1000, -1, "10000"}, {"nu", 3, 30, 1, -1, "7"},
        {"slippage_normal", 0, 10, 0.5, 1, "1.00"},   {"slippage_stress", 0, 10, 0.5, 1, "3.00"},
        {"drift_pct", -100, 100, 0.5, 2, "0.00"},
    };
    for (const Case& c : cases) {
        // The cast to the common base lets one loop check whole-number and decimal inputs alike. A
        // wrong key or widget type gives null, and the ASSERT ends the test before the pointer is
        // used.
        auto* s = qobject_cast<StepperInputBase*>(h.stepper(c.key));
        ASSERT_NE(s, nullptr) << c.key;
        EXPECT_EQ(s->minimum(), c.min) << c.key;
        EXPECT_EQ(s->maximum(), c.max) << c.key;
        // The step is compared with a small floating-point tolerance, since a value such as 0.1
        // has no exact binary form. The limits are compared exactly.
        EXPECT_DOUBLE_EQ(s->singleStep(), c.step) << c.key;
        // Rows marked -1 are whole-number inputs, so the lookup as a decimal input must be skipped
        // for them.
        if (c.decimals >= 0) {
            EXPECT_EQ(h.decimal(c.key)->decimals(), c.decimals) << c.key;
        }
        EXPECT_EQ(s->line_edit()->text(), c.text) << c.key;
    }
    // The slippage inputs show their one decimal from the first step on.
    h.decimal("slippage_normal")->findChild<QPushButton*>("stepperPlus")->click();
    // One click adds the step of 0.5 to 1.00. The text is then written with the single decimal, as
    // "1.5" and not "1.50".
    EXPECT_EQ(h.decimal("slippage_normal")->line_edit()->text(), "1.5");
}

TEST_F(EvPageTest, WithoutOptionsThePlaceholderShowsAndCalculateDoesNothing) {
    PageHarness h;
    QComboBox* combo = h.combo("evOptionCombo");
    EXPECT_EQ(combo->count(), 0);
    // An empty combo box has index -1. Qt draws the placeholder text only in that state, so the
    // hint depends on the index as well as on the empty list.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->placeholderText(), "No options – enable test mode or load from IB");
    for (const QString& t : detail_texts(h)) EXPECT_EQ(t, "—");
    // The click runs its handler before it returns. A null worker and an enabled button right
    // after it therefore mean that no run was started, not that one has already ended.
    h.run_button()->click();
    EXPECT_EQ(h.page.worker(), nullptr);
    EXPECT_TRUE(h.run_button()->isEnabled());
    EXPECT_TRUE(h.box("evResultGroup")->isHidden());
}

TEST_F(EvPageTest, TestModeOffersTheFirstFiftySyntheticOptions) {
    MainWindow w;
    ExpectationValuePage* page = test::ev_page(&w);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->option_list().empty());
    test::test_mode_action(&w)->setChecked(true);

    // The synthetic options are fetched a second time and compared by value through the pointers,
    // so the page need not hold the same objects.
    const auto synthetic = get_pareto_test_options();
    ASSERT_EQ(page->option_list().size(), 50u);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(*page->option_list()[i], *synthetic[i]);
    auto* combo = page->findChild<QComboBox*>("evOptionCombo");
    EXPECT_EQ(combo->count(), 50);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), ui::option_display_name(*synthetic[0]));
    // With options present the hint must be gone, or it would claim that none are loaded as soon
    // as the selection is cleared.
    EXPECT_TRUE(combo->placeholderText().isEmpty());

    // Any index other than the preselected 0 would do here. It proves that the detail labels
    // follow the selection instead of keeping the texts of the first option.
    combo->setCurrentIndex(7);
    // detail_texts needs a PageHarness, but this page lives inside a MainWindow, so the labels are
    // read from the page directly in the same order.
    std::vector<QString> shown;
    for (int i = 0; i < 11; ++i) shown.push_back(page->findChild<QLabel*>(QStringLiteral("evDetail%1").arg(i))->text());
    EXPECT_EQ(shown, expected_details(synthetic[7].get()));

    // Selecting the page in the sidebar reloads the list and keeps the chosen option.
    test::sidebar(&w)->setCurrentRow(2);
    // A reload that simply refilled the combo box would fall back to index 0. Staying at 7 shows
    // that the selection was restored.
    EXPECT_EQ(combo->currentIndex(), 7);

    // Leaving test mode has no working set to fall back on here, so both the list and the combo
    // box must end up empty.
    test::test_mode_action(&w)->setChecked(false);
    EXPECT_TRUE(page->option_list().empty());
    EXPECT_EQ(combo->count(), 0);
}

TEST_F(EvPageTest, ScannedOptionsComeFromTheWorkingSetInPositionOrder) {
    PageHarness h;
    // The second option is made incomplete on purpose: it has no spot price, and a bid with no
    // ask. That way the dashes for missing values are tested along with the order of the list.
    Option a = test::ev_option(30, 50.0), b = test::ev_option(60, 45.0);
    b.ticker = "MO";
    b.spot_price.reset();
    b.bid = 0.8;
    h.use_options({a, b});
    ASSERT_EQ(h.page.option_list().size(), 2u);
    EXPECT_EQ(*h.page.option_list()[0], a);
    EXPECT_EQ(*h.page.option_list()[1], b);
    // The incomplete option is at position 1. Selecting it compares its whole detail block first
    // and then names the two fields that must show a dash, because expected_details alone would
    // accept whatever the formatter returns.
    h.combo("evOptionCombo")->setCurrentIndex(1);
    EXPECT_EQ(detail_texts(h), expected_details(&b));
    EXPECT_EQ(detail_texts(h)[8], "—");  // no spot price
    EXPECT_EQ(detail_texts(h)[6], "—");  // bid without ask

    // Test mode wins over the working set.
    h.use_test_options();
    EXPECT_EQ(h.page.option_list().size(), 50u);
}

TEST_F(EvPageTest, EnablingRules) {
    struct Case {
        const char* name;
        int exit_mode;
        bool stop;
        int stop_type;
        bool buyback;
        // Expected enabled states. buyback_inputs covers tp_multiple and tp_window_pct together,
        // because the buyback check box switches both.
        bool max_holding, stop_type_combo, multiple, absolute, buyback_inputs;
    };
    // Each row differs from the defaults in the setting it names; the fifth combines two changes.
    // There the absolute type is chosen while the stop is off, and neither stop input may come on.
    const Case cases[] = {
        {"defaults", 0, true, 0, true, false, true, true, false, true},
        {"max holding mode", 1, true, 0, true, true, true, true, false, true},
        {"absolute stop", 0, true, 1, true, false, true, false, true, true},
        {"stop off", 0, false, 0, true, false, false, false, false, true},
        {"stop off, type changed", 0, false, 1, true, false, false, false, false, true},
        {"buyback off", 0, true, 0, false, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        // A fresh page for each row keeps the state of one case from leaking into the next, so a
        // row can be read on its own against the defaults.
        PageHarness h;
        auto* stop = h.find<QCheckBox>("evStopCheck");
        auto* buyback = h.find<QCheckBox>("evBuybackCheck");
        h.combo("evExitModeCombo")->setCurrentIndex(c.exit_mode);
        // The stop is switched before its type is changed. In the row "stop off, type changed" the
        // type change therefore happens with the stop already off, which is where a rule that
        // looks only at the type would wrongly enable an input.
        stop->setChecked(c.stop);
        h.combo("evStopTypeCombo")->setCurrentIndex(c.stop_type);
        buyback->setChecked(c.buyback);
        EXPECT_EQ(h.whole("t_max_days")->isEnabled(), c.max_holding) << c.name;
        EXPECT_EQ(h.combo("evStopTypeCombo")->isEnabled(), c.stop_type_combo) << c.name;
        EXPECT_EQ(h.decimal("stop_multiple")->isEnabled(), c.multiple) << c.name;
        EXPECT_EQ(h.decimal("stop_absolute")->isEnabled(), c.absolute) << c.name;
        EXPECT_EQ(h.whole("tp_multiple")->isEnabled(), c.buyback_inputs) << c.name;
        EXPECT_EQ(h.whole("tp_window_pct")->isEnabled(), c.buyback_inputs) << c.name;
    }

    // Checking the stop again enables the input of the type chosen while it was off.
    PageHarness h;
    auto* stop = h.find<QCheckBox>("evStopCheck");
    stop->setChecked(false);
    h.combo("evStopTypeCombo")->setCurrentIndex(1);
    // Switching the stop back on has to look at the current type. Restoring the inputs as they
    // were before it was switched off would enable the multiple instead of the absolute amount.
    stop->setChecked(true);
    EXPECT_FALSE(h.decimal("stop_multiple")->isEnabled());
    EXPECT_TRUE(h.decimal("stop_absolute")->isEnabled());
}

TEST_F(EvPageTest, TailPresetSetsNuAndNuEditsLeaveThePreset) {
    PageHarness h;
    QComboBox* preset = h.combo("evTailPresetCombo");
    // The order matters. The page starts at preset 1, so going to 2, then 0, then 1 makes each
    // step a real change; a combo box sends no change signal when it is set to the index it
    // already has.
    const std::pair<int, int> presets[] = {{2, 12}, {0, 5}, {1, 7}};
    for (const auto& [index, nu] : presets) {
        preset->setCurrentIndex(index);
        EXPECT_EQ(h.whole("nu")->value(), nu) << index;
        EXPECT_EQ(h.page._get_params().nu, nu) << index;
    }
    preset->setCurrentIndex(2);
    h.whole("nu")->line_edit()->setText("20");
    // Setting the text from code does not send editingFinished, so the test sends it by hand, as
    // Enter or a loss of focus would. This takes the path of a typed value instead of setValue.
    emit h.whole("nu")->line_edit()->editingFinished();
    // Preset 2 stands for 12, yet it stays selected with nu at 20. The link goes one way: the
    // preset writes nu, and nu never moves the preset.
    EXPECT_EQ(preset->currentIndex(), 2);
    EXPECT_EQ(h.page._get_params().nu, 20);

    // Indexes outside 0 to 2 go to the nearest preset: -4 gives 5 like index 0, and 9 gives 12
    // like index 2. An index of -1 from an empty selection would thus also have a defined result.
    const std::pair<int, int> clamped[] = {{-4, 5}, {0, 5}, {1, 7}, {2, 12}, {9, 12}};
    for (const auto& [index, nu] : clamped) EXPECT_EQ(ExpectationValuePage::_tail_preset_to_nu(index), nu) << index;
}

TEST_F(EvPageTest, TheMapCarriesEveryInputEvenWhenItsRuleIsOff) {
    PageHarness h;
    // Stop and buyback are switched off before the values are set, so the stop and buyback inputs
    // are disabled when they receive them. Disabled inputs must still take values from code and
    // pass them on.
    h.combo("evExitModeCombo")->setCurrentIndex(1);
    h.find<QCheckBox>("evStopCheck")->setChecked(false);
    h.find<QCheckBox>("evBuybackCheck")->setChecked(false);
    h.combo("evStopTypeCombo")->setCurrentIndex(1);
    h.whole("t_max_days")->setValue(12);
    h.decimal("fees")->setValue(0.65);
    h.decimal("stop_multiple")->setValue(3.3);
    h.decimal("stop_absolute")->setValue(7.25);
    h.whole("tp_multiple")->setValue(40);
    h.whole("tp_window_pct")->setValue(60);
    h.whole("n_paths")->setValue(2000);
    h.whole("nu")->setValue(4);
    h.decimal("slippage_normal")->setValue(0.5);
    h.decimal("slippage_stress")->setValue(9.5);
    h.decimal("drift_pct")->setValue(-12.5);

    // The values set on the page all differ from the start values checked in the defaults test,
    // for example 12 days instead of 30. A field that _get_params failed to copy would therefore
    // show up in the comparison.
    ev::EvParams expected;
    expected.exit_mode_max_time = true;
    expected.t_max_days = 12;
    expected.stop_enabled = false;
    expected.stop_type_absolute = true;
    expected.stop_multiple = 3.3;
    expected.stop_absolute = 7.25;
    expected.buyback_enabled = false;
    expected.tp_multiple = 40;
    expected.tp_window_pct = 60;
    expected.fees = 0.65;
    expected.slippage_normal = 0.5;
    expected.slippage_stress = 9.5;
    expected.n_paths = 2000;
    expected.nu = 4;
    expected.drift_pct = -12.5;
    EXPECT_EQ(h.page._get_params(), expected);
}

TEST_F(EvPageTest, LanguageSwitchKeepsTheSettingsAndTheChosenOption) {
    PageHarness h;
    h.use_test_options();
    h.combo("evExitModeCombo")->setCurrentIndex(1);
    h.combo("evStopTypeCombo")->setCurrentIndex(1);
    h.combo("evTailPresetCombo")->setCurrentIndex(2);
    // Choosing preset 2 has just set nu to 12, so it is changed to 20 afterwards. If refilling the
    // preset list during the language switch sent its change signal, nu would jump back to 12 and
    // the comparison below would fail.
    h.whole("nu")->setValue(20);
    h.combo("evOptionCombo")->setCurrentIndex(3);
    const ev::EvParams before = h.page._get_params();

    i18n::set_language("de");
    // The harness holds the page without a window, so nothing passes the language change on; the
    // page has to be told itself. The window's own route is tested separately below.
    h.page.retranslate_ui();
    EXPECT_EQ(h.page._get_params(), before);  // no enabling rule or preset ran
    EXPECT_EQ(h.combo("evExitModeCombo")->currentIndex(), 1);
    EXPECT_EQ(h.combo("evExitModeCombo")->itemText(0), "Halten bis Verfall (ohne Exit)");
    EXPECT_EQ(h.combo("evStopTypeCombo")->currentIndex(), 1);
    EXPECT_EQ(h.combo("evTailPresetCombo")->currentText(), "Optimistisch (dünnere Ränder)");
    EXPECT_EQ(h.combo("evOptionCombo")->currentIndex(), 3);
    // The day count stays enabled because exit mode 1 is still selected. Clearing and refilling
    // the combo box must not pass through index 0 and switch it off.
    EXPECT_TRUE(h.whole("t_max_days")->isEnabled());
    EXPECT_EQ(h.box("evAuswahlGroup")->title(), "Auswahl");
    EXPECT_EQ(h.box("evRiskGroup")->title(), "Risikokennzahlen");
    EXPECT_EQ(h.run_button()->text(), "Erwartungswert berechnen");
    EXPECT_EQ(h.find<QCheckBox>("evStopCheck")->text(), "Stop-Loss aktiv");
    // The caption and its tooltip icon belong to the column around the input, so they are reached
    // through the parent of the input.
    EXPECT_EQ(ui::caption_title_label(h.whole("n_paths")->parentWidget())->text(), "Anzahl Pfade");
    EXPECT_EQ(ui::caption_tooltip_icon(h.whole("n_paths")->parentWidget())->toolTip(),
              "Anzahl der Monte-Carlo-Simulationspfade.");
    EXPECT_EQ(h.chart()->yAxis->label(), "P&L ($)");
    EXPECT_EQ(h.chart()->xAxis->label(), "Simulationslauf (aufsteigend sortiert)");

    // Switching back shows that the texts are looked up anew each time, and not translated from
    // what the widgets currently display.
    i18n::set_language("en");
    h.page.retranslate_ui();
    EXPECT_EQ(h.box("evAuswahlGroup")->title(), "Selection");
    EXPECT_EQ(ui::caption_title_label(h.whole("n_paths")->parentWidget())->text(), "Number of paths");
}

TEST_F(EvPageTest, WindowLanguageSwitchReachesThePage) {
    MainWindow w;
    QAction* german = test::language_action(w, "Deutsch");
    ASSERT_NE(german, nullptr);
    // retranslate_ui is not called here. The German button text can only appear if the window's
    // language action reaches the page by itself.
    german->trigger();
    EXPECT_EQ(test::ev_page(&w)->findChild<QPushButton*>("evRunButton")->text(), "Erwartungswert berechnen");
}
