// SPDX-License-Identifier: GPL-3.0-or-later
#include "page_fixture.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "cli_runner.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "ui/charts/sorted_pnl_chart.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_risk_dialog.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/style_sheet.h"
#include "ui/widgets/stepper_input_base.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/quick_result_box.h"
#include "ui/widgets/risk_position_model.h"
#include "ui/workers/risk_worker.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::cli;
using velmora::test::PageTest;
using velmora::test::wait_until;

namespace {

// Paths per run where a test needs a finished run rather than precise figures. The P&L chart holds
// one point per path, so this is also the point count expected of it.
constexpr int SMALL_RUN = 2000;
// Upper limit for one run. The waits return as soon as the outcome is there, so only a failing
// test takes this long.
constexpr int RUN_WAIT_MS = 120000;

// Everything but the path count stays at its default. The comparison with the command line depends
// on that, because it passes no setting but --n-paths.
ev::EvParams small_params() {
    ev::EvParams p = ev::default_ev_params();
    p.n_paths = SMALL_RUN;
    return p;
}

// The portfolio `name` of the optimization of the test options with the default settings, as
// `velmora-cli risk --test --portfolio NAME` takes it.
OptimizedPortfolioPtr test_portfolio(const std::string& name) {
    // One contract of each test option goes into the optimizer, and the result is searched by
    // name. A name the optimizer did not produce gives null, so callers check the pointer before
    // using it.
    Portfolio options;
    for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    for (const auto& p : optimize_portfolio(options, OptimizationSettings{}).portfolios)
        if (p->name == name) return p;
    return nullptr;
}

// Shows `positions` and waits for the outcome of the run that starts with it.
bool show_and_wait(PortfolioRiskDialog& dialog, const std::vector<ev::RiskPosition>& positions,
                   const ev::EvParams& params = small_params(), const QString& name = "Test") {
    // The spy is connected before set_portfolio starts the run, so it cannot miss the signal. True
    // means that an outcome was shown, not that the calculation succeeded: a failed run counts as
    // well. Pass at least one position, since an empty portfolio starts no run.
    QSignalSpy shown(&dialog, &PortfolioRiskDialog::outcome_shown);
    dialog.set_portfolio(positions, name, params);
    return shown.wait(RUN_WAIT_MS);
}

// The expiry is counted from today, so the option stays valid whatever day the tests run. `days`
// must be above 0 for a run to succeed, as an option expiring today is rejected as expired. The
// option is returned by value, so a test can change its copy freely.
Option put(const std::string& ticker, double strike, int days, double premium, double spot, double iv) {
    auto o = make_option(ticker, strike, add_days(today_local(), days), "put", premium);
    o->spot_price = spot;
    o->implied_volatility = iv;
    return *o;
}

// Four puts with strikes below their spot prices, 11 contracts in all. Tests that need a bad
// position change a copy, never this list.
const std::vector<ev::RiskPosition> FOUR = {{put("KO", 57.0, 35, 0.55, 61.0, 0.22), 2},
                                            {put("T", 17.0, 42, 0.21, 18.2, 0.28), 5},
                                            {put("MO", 48.0, 28, 0.62, 51.5, 0.25), 1},
                                            {put("INTC", 19.0, 45, 0.48, 21.0, 0.45), 3}};

// Sets an input of the expected-value page by its parameter key.
void set_ev_input(MainWindow& window, const char* key, double value) {
    // The page marks its inputs with the property "evParam". Decimal and whole-number inputs are
    // separate classes, hence the two searches. A key that matches no input changes nothing and
    // reports nothing, so a misspelt one shows only in later expectations.
    for (auto* input : test::ev_page(&window)->findChildren<DoubleStepperInput*>())
        if (input->property("evParam").toString() == key) input->setValue(value);
    for (auto* input : test::ev_page(&window)->findChildren<IntStepperInput*>())
        if (input->property("evParam").toString() == key) input->setValue(value);
}

class RiskDialogTest : public PageTest {};

}  // namespace

// The window's dialog and `velmora-cli risk` run one core function: the same portfolio, settings
// and seed give the same numbers to the last bit, and the dialog shows them.
TEST_F(RiskDialogTest, WindowAndCommandLineGiveTheSameFigures) {
    const OptimizedPortfolioPtr portfolio = test_portfolio("Front 1 - 1");
    ASSERT_TRUE(portfolio);
    PortfolioRiskDialog dialog;
    // The dialog runs with small_params(), and the command below gets the same path count. Any
    // other difference in settings would change the simulated figures and break the exact
    // comparison.
    ASSERT_TRUE(show_and_wait(dialog, ev::risk_positions(portfolio->positions)));
    ASSERT_TRUE(dialog.outcome());
    const ev::PortfolioRiskFigures& f = dialog.outcome()->figures;

    const auto r = cli({"risk", "--test", "--portfolio", "Front 1 - 1", "--n-paths", QString::number(SMALL_RUN)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject json = r.json();
    // The value-at-risk, tail, worst and best figures are optional and are dereferenced here, so
    // the run must have produced them.
    const std::pair<const char*, double> figures[] = {
        {"ev_mean", f.ev_mean},       {"ev_standard_error", f.ev_standard_error},
        {"ev_median", f.ev_median},   {"std_dev", f.std_dev},
        {"prob_profit", f.prob_profit}, {"var_95", *f.var_95},
        {"var_99", *f.var_99},        {"cvar_95", *f.cvar_95},
        {"cvar_99", *f.cvar_99},      {"worst_case", *f.worst_case},
        {"best_case", *f.best_case},  {"capital", f.capital},
        {"expected_stops", f.expected_stops}, {"prob_half_stopped", f.prob_half_stopped}};
    // Compared exactly, without a tolerance. A key absent from the JSON reads as 0 and therefore
    // fails against any figure other than 0.
    for (const auto& [key, value] : figures) EXPECT_EQ(json.value(key).toDouble(), value) << key;
    const QJsonArray rows = json.value("positions").toArray();
    // Must hold before the loop, which uses the index of the JSON rows for the dialog's positions
    // too.
    ASSERT_EQ(rows.size(), qsizetype(f.positions.size()));
    for (qsizetype j = 0; j < rows.size(); ++j) {
        EXPECT_EQ(rows[j].toObject().value("ev_mean").toDouble(), f.positions[j].ev_mean) << j;
        EXPECT_EQ(rows[j].toObject().value("tail_mean_pnl").toDouble(), f.positions[j].tail_mean_pnl) << j;
    }

    // The expected texts are built from the command line's numbers, not the dialog's own, so they
    // tie what the user reads to the other program's output.
    EXPECT_EQ(dialog.value_label("ev_mean")->text(),
              ui::money_text(json.value("ev_mean").toDouble()) + " ± " +
                  ui::money_text(json.value("ev_standard_error").toDouble()));
    EXPECT_EQ(dialog.value_label("cvar_95")->text(), ui::money_text(json.value("cvar_95").toDouble()));
    // Shares of paths as shares of paths: no "100.0%" while a path loses.
    EXPECT_EQ(dialog.value_label("prob_profit")->text(), ui::probability_text(json.value("prob_profit").toDouble()));
    EXPECT_EQ(dialog.value_label("prob_half_stopped")->text(),
              ui::probability_text(json.value("prob_half_stopped").toDouble()));
    EXPECT_EQ(dialog.table_model->rowCount(), rows.size());
    EXPECT_EQ(dialog.table_model->index(0, RiskPositionModel::EXPECTED_PNL).data().toString(),
              ui::money_text(rows[0].toObject().value("ev_mean").toDouble()));
    EXPECT_EQ(dialog.chart->pnl_graph()->dataCount(), SMALL_RUN);
}

// Page 1's "Risk…" takes the portfolio shown, whichever it is, with the expected-value page's
// settings; an empty manual portfolio says so and opens nothing.
TEST_F(RiskDialogTest, PageOneAsksForThePortfolioItShows) {
    scan_test_data();
    optimize();
    ASSERT_TRUE(state->recommended_portfolio());
    // Both settings are entered before the button is clicked, because the dialog receives the
    // page's values with the portfolio. They are looked for again in the dialog's own inputs
    // below.
    set_ev_input(*window, "stop_multiple", 3.0);
    set_ev_input(*window, "n_paths", SMALL_RUN);

    test::risk_button(page)->click();  // the manual portfolio is shown and empty
    EXPECT_EQ(status(), "The portfolio has no positions.");
    EXPECT_EQ(window->risk_dialog(), nullptr);

    const OptimizedPortfolioPtr recommended = state->recommended_portfolio();
    // Emitting the chart's signal stands in for a click on the portfolio's point and makes it the
    // one shown.
    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{recommended});
    test::risk_button(page)->click();
    PortfolioRiskDialog* dialog = window->risk_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->positions(), ev::risk_positions(recommended->positions));
    EXPECT_EQ(dialog->stop_multiple_input->value(), 3.0);
    EXPECT_EQ(dialog->paths_input->value(), SMALL_RUN);
    EXPECT_TRUE(dialog->windowTitle().endsWith(QString::fromStdString(recommended->name)));
    ASSERT_TRUE(wait_until([&] { return dialog->outcome().has_value(); }, RUN_WAIT_MS));

    // The manual portfolio with one option, shown again, replaces the portfolio in the same dialog.
    emit test::option_chart(page)->position_add_requested(state->all_portfolio()->positions.front());
    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{CustomPortfolioChoice{}});
    test::risk_button(page)->click();
    // The same pointer as before: the window keeps one dialog and gives it the new portfolio
    // instead of opening a second.
    EXPECT_EQ(window->risk_dialog(), dialog);
    ASSERT_EQ(dialog->positions().size(), 1u);
    EXPECT_EQ(dialog->positions()[0].option, *state->all_portfolio()->positions.front()->option);
    EXPECT_TRUE(dialog->windowTitle().endsWith("Custom Portfolio"));
    window->risk_dialog()->close();
}

// Each of the quick page's boxes asks for its own portfolio, and the window opens the dialog for it.
TEST_F(RiskDialogTest, QuickBoxesAskForTheirPortfolio) {
    test::test_mode_action(window.get())->setChecked(true);
    QuickOptimizationPage* quick = test::quick_page(window.get());
    std::vector<OptimizedPortfolioPtr> portfolios;
    Portfolio options;
    for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
    // Only portfolios of the first front are handed to the quick page, along with the page's
    // current TOPSIS weights.
    for (const auto& p : optimize_portfolio(options, OptimizationSettings{}).portfolios)
        if (p->pareto_rank == 1) portfolios.push_back(p);
    quick->display_results(portfolios, quick->get_topsis_weights());
    ASSERT_EQ(quick->result_boxes().size(), 3u);

    QSignalSpy asked(quick, &QuickOptimizationPage::risk_requested);
    for (std::size_t i = 0; i < quick->result_boxes().size(); ++i) {
        QFrame* box = quick->result_boxes()[i];
        auto* button = box->findChild<QPushButton*>(QUICK_RISK_BUTTON);
        ASSERT_TRUE(button) << i;
        button->click();
        // The spy collects over the whole loop, so after box i it must hold i + 1 requests:
        // exactly one for each click.
        ASSERT_EQ(asked.count(), int(i) + 1);
        const auto positions = asked.last().at(0).value<std::vector<PositionPtr>>();
        QStringList lines;
        // The requested positions are turned into the text lines a box shows and compared with the
        // labels of the box just clicked. Both content and order must agree, so a request for a
        // neighbouring box's portfolio would fail.
        for (const auto& p : positions) lines << quick_option_line(*p);
        QStringList shown;
        for (const QLabel* l : box->findChildren<QLabel*>("quickOptionLine")) shown << l->text();
        EXPECT_EQ(lines, shown) << i;
        // Checked straight after the click, without waiting for a run: the window passes the
        // positions on at once, even while the run for the previous box may still be going.
        EXPECT_EQ(window->risk_dialog()->positions(), ev::risk_positions(positions));
    }
    window->risk_dialog()->close();
}

// The settings of a run have two sources: the dialog's inputs, and for everything without an input
// there, the parameters given to set_portfolio. This test sets both and checks that neither
// overwrites the other.
TEST_F(RiskDialogTest, InputsBecomeTheRunsSettings) {
    PortfolioRiskDialog dialog;
    ev::EvParams params = ev::default_ev_params();
    params.fees = 1.25;
    params.drift_pct = 4.0;
    params.nu = 5;
    dialog.set_portfolio({}, "Empty", params);  // no positions: nothing runs
    EXPECT_EQ(dialog.worker(), nullptr);
    EXPECT_EQ(dialog.status_label->text(), "The portfolio has no positions.");

    dialog.rho_input->setValue(0.8);
    dialog.paths_input->setValue(20000);
    // Index 1 is the exit by maximum time; index 1 of the stop type below is the absolute stop.
    // Reordering either list would change what these lines select.
    dialog.exit_mode_combo->setCurrentIndex(1);
    dialog.max_days_input->setValue(21);
    dialog.stop_type_combo->setCurrentIndex(1);
    dialog.stop_absolute_input->setValue(2.5);
    dialog.buyback_check->setChecked(false);
    const ev::RiskSettings s = dialog.risk_settings();
    EXPECT_EQ(s.rho, 0.8);
    EXPECT_EQ(s.params.n_paths, 20000);
    EXPECT_EQ(s.params.exit_mode_max_time, true);
    EXPECT_EQ(s.params.t_max_days, 21);
    EXPECT_EQ(s.params.stop_type_absolute, true);
    EXPECT_EQ(s.params.stop_absolute, 2.5);
    EXPECT_EQ(s.params.buyback_enabled, false);
    EXPECT_EQ(s.params.fees, 1.25);  // not on the dialog: as the expected-value page had it
    EXPECT_EQ(s.params.drift_pct, 4.0);
    EXPECT_EQ(s.params.nu, 5);
    EXPECT_EQ(dialog.findChild<QLabel*>("riskMarketNote")->text(),
              "As set on the Expected Value page: fee $1.25 per contract, slippage 1.0% (normal) and 3.0% (stop), "
              "Student-t ν 5, drift 4.00% a year.");

    // The state follows from the choices above: the maximum-time exit enables the day limit and
    // disables both take-profit inputs, and the absolute stop enables its amount and disables the
    // multiple.
    const struct {
        QWidget* input;
        bool enabled;
    } rules[] = {{dialog.max_days_input, true},       {dialog.stop_multiple_input, false},
                 {dialog.stop_absolute_input, true},  {dialog.tp_multiple_input, false},
                 {dialog.tp_window_input, false},     {dialog.stop_type_combo, true}};
    for (const auto& r : rules) EXPECT_EQ(r.input->isEnabled(), r.enabled) << r.input->accessibleName().toStdString();
    // Without a stop, its type and amount are both disabled, although the absolute type is still
    // selected.
    dialog.stop_check->setChecked(false);
    EXPECT_FALSE(dialog.stop_type_combo->isEnabled());
    EXPECT_FALSE(dialog.stop_absolute_input->isEnabled());

    // The correlation input keeps what people type within 0 to 0.95.
    dialog.rho_input->setValue(1.5);
    EXPECT_EQ(dialog.rho_input->value(), ev::RISK_MAX_RHO);
    dialog.rho_input->setValue(-5);
    EXPECT_EQ(dialog.rho_input->value(), 0.0);
}

// Covers the ways a run ends without figures: the Stop button, a position that cannot be
// calculated, and closing the dialog. After the first two, the value labels show a dash.
TEST_F(RiskDialogTest, StopEndsARunAndAFailureIsShownInTheDialog) {
    PortfolioRiskDialog dialog;
    ev::EvParams big = ev::default_ev_params();
    big.n_paths = 50000;
    // show_and_wait would not do here, because the buttons have to be checked and Stop clicked
    // between the start and the outcome.
    QSignalSpy shown(&dialog, &PortfolioRiskDialog::outcome_shown);
    dialog.set_portfolio(FOUR, "Four", big);
    EXPECT_FALSE(dialog.run_button->isEnabled());
    EXPECT_TRUE(dialog.stop_button->isEnabled());
    // isHidden() rather than isVisible(): this dialog is never shown on screen, so isVisible()
    // would be false for every child, whatever its own state.
    EXPECT_FALSE(dialog.progress->isHidden());
    dialog.stop_button->click();
    // A stopped run also reports through outcome_shown, and the buttons are checked only after it.
    ASSERT_TRUE(shown.wait(RUN_WAIT_MS));
    EXPECT_EQ(dialog.status_label->text(), "Stopped.");
    EXPECT_TRUE(dialog.run_button->isEnabled());
    EXPECT_FALSE(dialog.stop_button->isEnabled());
    EXPECT_TRUE(dialog.progress->isHidden());
    EXPECT_EQ(dialog.value_label("ev_mean")->text(), "—");

    std::vector<ev::RiskPosition> expired = FOUR;
    // An expiry of today already counts as expired. One such position fails the whole run, and the
    // message names it: the second entry, T with strike 17.
    expired[1].option.expiry = today_local();
    ASSERT_TRUE(show_and_wait(dialog, expired));
    EXPECT_TRUE(dialog.status_label->text().startsWith("Calculation failed: T 17.0 "));
    EXPECT_TRUE(dialog.status_label->text().endsWith("Option has already expired."));
    EXPECT_EQ(dialog.value_label("cvar_95")->text(), "—");

    // Closing during a run ends it; nothing is left running.
    dialog.set_portfolio(FOUR, "Four", big);
    dialog.close();
    // No events are processed after close(), so close() itself has to end the run and let go of
    // the worker.
    EXPECT_EQ(dialog.worker(), nullptr);
}

// One run, then a change of language: the captions must change while the calculated figure keeps
// its text, with no second run.
TEST_F(RiskDialogTest, TextsFollowTheLanguage) {
    PortfolioRiskDialog dialog;
    ASSERT_TRUE(show_and_wait(dialog, FOUR));
    const QString mean = dialog.value_label("ev_mean")->text();
    i18n::set_language("de");
    dialog.retranslate_ui();
    EXPECT_TRUE(dialog.windowTitle().startsWith("Portfolio-Risiko"));
    EXPECT_EQ(dialog.run_button->text(), "Risiko berechnen");
    EXPECT_EQ(dialog.rho_input->accessibleName(), "Korrelation ρ");
    EXPECT_EQ(dialog.table_model->headerData(RiskPositionModel::CONTRACTS, Qt::Horizontal).toString(), "Kontrakte");
    EXPECT_EQ(dialog.value_label("ev_mean")->text(), mean);
    // section(' ', 1, 1) takes the second word, the "von" in a text of the form "X von Y".
    EXPECT_EQ(dialog.value_label("expected_stops")->text().section(' ', 1, 1), "von");
    EXPECT_TRUE(dialog.findChild<QLabel*>("riskHeader")->text().contains("Positionen: 4"));
}

// At the window's opening size the dialog, opened by the window with its fonts, shows every
// text whole, in both languages, with results, and the table has room for a portfolio's usual
// number of positions.
TEST_F(RiskDialogTest, FitsTheOpeningWindowSizeInBothLanguages) {
    constexpr QSize OPENING(1400, 800);
    // Height set aside for the window frame's title, which leaves the dialog 800 - 30 = 770
    // pixels.
    constexpr int TITLE_BAR = 30;
    QCoreApplication::processEvents();  // the window applies its tile fonts once it runs
    set_ev_input(*window, "n_paths", SMALL_RUN);
    std::vector<PositionPtr> positions;
    // The signal carries shared positions, so each option of FOUR is copied into an object of its
    // own.
    for (const auto& p : FOUR) positions.push_back(make_position(std::make_shared<Option>(p.option), p.contracts));
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        i18n::set_language(language);
        emit test::quick_page(window.get())->risk_requested(positions, "Front 1 - 1");
        PortfolioRiskDialog* dialog = window->risk_dialog();
        ASSERT_TRUE(wait_until([&] { return dialog->outcome().has_value(); }, RUN_WAIT_MS));
        dialog->retranslate_ui();
        const QSize needed = dialog->minimumSizeHint();
        EXPECT_LE(needed.width(), OPENING.width());
        EXPECT_LE(needed.height(), OPENING.height() - TITLE_BAR);
        // The default size, cut in each direction to at most 1400 x 770.
        dialog->resize(PortfolioRiskDialog::DEFAULT_SIZE.boundedTo(OPENING - QSize(0, TITLE_BAR)));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();  // fonts and texts settle in rounds
        // Captions may wrap at word breaks; no text may be cut.
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // Hidden and empty labels have no text that could be cut.
            if (!label->isVisible() || label->text().isEmpty()) continue;
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
            EXPECT_GE(label->height(), label->minimumSizeHint().height()) << label->text().toStdString();
        }
        // Integer division counts whole rows only: with rows of 30 pixels, a viewport of 149 gives
        // 4 and fails, while 150 gives the 5 required here.
        const int rows_room =
            dialog->table->viewport()->height() / dialog->table->verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows_room, int(FOUR.size()) + 1);
        dialog->close();
    }
}

// With the application's look, every input of the settings shows whole beside its neighbours:
// its column leaves it the width it needs, down to the "+" of each stepper, in both languages.
TEST_F(RiskDialogTest, EveryInputOfTheSettingsShowsWhole) {
    // The style sheet belongs to the application, not the dialog, so it is cleared again at the
    // end to keep it out of the tests that follow.
    qApp->setStyleSheet(builtin_style_sheet());
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        i18n::set_language(language);
        // A new dialog for each language, created after the language is set, so its texts need no
        // retranslation.
        PortfolioRiskDialog dialog;
        dialog.set_portfolio(FOUR, "Front 1 - 1", small_params());
        dialog.show();
        // Sizes and positions are measured only once the window is on screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QWidget* settings = dialog.findChild<QWidget*>("riskSettingsGroup");
        ASSERT_NE(settings, nullptr);
        for (StepperInputBase* input : settings->findChildren<StepperInputBase*>()) {
            const std::string name = input->accessibleName().toStdString();
            EXPECT_GE(input->width(), input->minimumSizeHint().width()) << name;
            // Nothing of it lies outside the column that holds it.
            const QWidget* column = input->parentWidget();
            // The input's rectangle in its column's coordinates. right() is the last pixel inside,
            // on both sides of the comparison: in a column 200 wide, an input at 100 may be 100
            // wide (right 199) but not 101.
            const QRect inside = QRect(input->mapTo(column, QPoint(0, 0)), input->size());
            EXPECT_LE(inside.right(), column->rect().right()) << name;
            for (const QPushButton* button : input->findChildren<QPushButton*>())
                EXPECT_LE(button->geometry().right(), input->rect().right()) << name << " " << button->text().toStdString();
        }
        dialog.close();
    }
    qApp->setStyleSheet(QString());
}
