// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>

#include <array>
#include <random>

#include "session_window_fixture.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/recent_sessions.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Takes sessions through real windows and files: save, open, refuse, close, list as recent, and
// show in German. Most tests fill a window by a scan, a full day's work or a session built in
// code, then compare files, window state or a picture of the screen with what went in. Message
// boxes block their caller, so a BoxAnswerer is set up before each step that is expected to open
// one. Files live in a temporary directory declared ahead of the windows, so it is removed after
// them.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open ends only this helper; the calling test goes on. The file is closed, and so fully
// written, when the function returns, which lets a window read it right away.
void write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Compares the texts without their keyboard markers, so callers can use the plain wording. A
// submenu is found by its action's text or by its menu's title; with no match the result is null.
QAction* file_action(MainWindow& w, const QString& text) {
    for (QAction* a : w.file_menu()->actions())
        if (without_mnemonic(a->text()) == text || (a->menu() && without_mnemonic(a->menu()->title()) == text))
            return a;
    return nullptr;
}

}  // namespace

// Save, open in another window, save again: the same bytes, and the same table, fronts, lists,
// metrics, choices and quick results on screen.
TEST_F(SessionWindowTest, ASavedSessionOpensAsItWasAndSavesTheSameBytes) {
    QTemporaryDir dir;
    const QString first = dir.filePath("day.velmora.json"), second = dir.filePath("again.velmora.json");
    MainWindow a;
    work_a_day(a);
    // An assertion that fails inside work_a_day returns only from there. Without this check the
    // test would go on with a half-filled window.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(a.has_unsaved_results());
    EXPECT_EQ(a.windowTitle(), "Velmora v0.9.0-beta.7 – Unsaved session*");
    // The call returns the problem as text, so an empty result means that the file was written.
    ASSERT_EQ(a.save_session_to(first), QString());
    EXPECT_EQ(a.windowTitle(), "Velmora v0.9.0-beta.7 – day.velmora.json");
    EXPECT_EQ(a.statusBar()->currentMessage(), "Session saved: day.velmora.json");
    const Screen before = screen(a);
    // Makes sure there is something to compare: two blank screens would be equal as well.
    ASSERT_FALSE(before.table.isEmpty());
    ASSERT_EQ(before.quick_boxes.isEmpty(), false);

    // The second window has its own state, so what it shows can only have come through the file.
    MainWindow b;
    test::test_mode_action(&b)->setChecked(true);  // opening switches it off: the session's options are the data
    ASSERT_TRUE(b.open_session_file(first));
    EXPECT_FALSE(test::test_mode_action(&b)->isChecked());
    EXPECT_FALSE(b.has_unsaved_results());
    EXPECT_EQ(b.windowTitle(), "Velmora v0.9.0-beta.7 – day.velmora.json");
    EXPECT_TRUE(b.statusBar()->currentMessage().startsWith("Session opened: day.velmora.json (options loaded "))
        << b.statusBar()->currentMessage().toStdString();
    const Screen after = screen(b);
    // The fields are compared one by one first, so that a failure names the part that differs.
    EXPECT_EQ(after.table, before.table);
    EXPECT_EQ(after.table_row, before.table_row);
    EXPECT_EQ(after.detail, before.detail);
    EXPECT_EQ(after.portfolios, before.portfolios);
    EXPECT_EQ(after.chosen_portfolio, before.chosen_portfolio);
    EXPECT_EQ(after.positions, before.positions);
    EXPECT_EQ(after.metrics, before.metrics);
    EXPECT_EQ(after.option_points, before.option_points);
    EXPECT_EQ(after.portfolio_points, before.portfolio_points);
    EXPECT_EQ(after.chart_labels, before.chart_labels);
    EXPECT_EQ(after.quick_boxes, before.quick_boxes);
    // Also covers what has no line of its own above, such as the report, its link, the tickers and
    // the capital.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(before.portfolios.join('\n').contains("⭐")) << "the recommendation is marked";

    // The records are shared as after a scan: the manual portfolio holds working-set records and
    // the results' options are the working set's.
    const WindowState& state = *b.state();
    // Four rows were added, but row 2 twice, which leaves three lines.
    ASSERT_EQ(state.selected_positions().size(), 3u);
    // Compares pointers, not contents: an equal copy of a position would fail here.
    for (const auto& p : state.selected_positions())
        EXPECT_NE(std::find(state.all_portfolio()->positions.begin(), state.all_portfolio()->positions.end(), p),
                  state.all_portfolio()->positions.end());
    // Row 2 was added first and then again, which raised the count of its line to 2.
    EXPECT_EQ(state.selected_positions()[0]->contracts, 2);
    for (const auto& portfolio : state.optimized_portfolios())
        for (const auto& pos : portfolio->positions)
            EXPECT_TRUE(std::any_of(state.all_portfolio()->positions.begin(), state.all_portfolio()->positions.end(),
                                    [&](const PositionPtr& w) { return w->option == pos->option; }));
    // The expected-value page offers the session's options.
    test::sidebar(&b)->setCurrentRow(2);
    const auto& offered = test::ev_page(&b)->option_list();
    // One option is offered for each position of the working set, in the same order at least at
    // the front.
    ASSERT_EQ(offered.size(), state.all_portfolio()->positions.size());
    EXPECT_EQ(offered.front(), state.all_portfolio()->positions.front()->option);

    ASSERT_EQ(b.save_session_to(second), QString());
    // Saving is checked for success both times before this, because read_file gives empty bytes
    // for a file it cannot open and two such results would match.
    EXPECT_EQ(read_file(second), read_file(first));
}

// Broken files are refused with the problem and its place; what was on screen stays.
TEST_F(SessionWindowTest, BrokenFilesAreRefusedAndNothingOnScreenChanges) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.velmora.json");
    {
        MainWindow maker;
        // The quick run is left out as it is the slow part and none of the damaged places needs
        // it.
        work_a_day(maker, false);
        if (HasFatalFailure()) return;
        ASSERT_EQ(maker.save_session_to(good), QString());
    }
    const QByteArray text = read_file(good);
    // Each copy gets one kind of damage, so the message can be matched to its cause.
    QByteArray negative = text, nan = text, expiry = text, stray = text, newer = text;
    // The searched text is 10 characters long, so strike + 10 is where the number begins. The
    // first match belongs to the first option, which the messages name as options[0].
    const qsizetype strike = text.indexOf("\"strike\": ");
    negative.insert(strike + 10, "-");
    // Replaces everything up to the next comma. JSON has no way to write NaN, so null takes the
    // number's place.
    nan.replace(strike + 10, text.indexOf(',', strike) - strike - 10, "null");
    // The 11 characters include the opening quote, so the 10 characters replaced below are just
    // the date. The new one has the right form but names a day that does not exist.
    const qsizetype date = text.indexOf("\"expiry\": \"") + 11;
    expiry.replace(date, 10, "2025-02-30");
    // The search starts at the portfolios, so that an earlier reference, such as one in the
    // working set, is not hit instead.
    const qsizetype option_ref = text.indexOf("\"option\": ", text.indexOf("\"portfolios\": ["));
    // Replaces the key and the first digit; further digits stay behind the new ones. A reference
    // of 12 becomes 999992, which is still far beyond the options in the file.
    stray.replace(option_ref, 11, "\"option\": 99999");
    // Works only while SESSION_VERSION is not 7 itself; otherwise the text would stay as it is and
    // the file would open.
    newer.replace("\"version\": " + QByteArray::number(SESSION_VERSION), "\"version\": 7");
    // A fixed seed gives the same draws each time, so the damage is repeatable for the same file.
    std::mt19937 rng(7);
    QByteArray fuzzed = text;
    // Overwrites 12 bytes, with repeats possible, and keeps the length. The choice is mostly
    // characters that carry JSON's structure; 9 is their number without the closing zero of the
    // literal.
    for (int i = 0; i < 12; ++i) fuzzed[rng() % fuzzed.size()] = "{}[],:\"x0"[rng() % 9];

    // The last column is a part of the message that must appear, either the kind of problem or its
    // place in the file.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* expect;
    } cases[] = {
        {"not a session", R"([{"ticker": "KO"}])", "This is not a Velmora session file."},
        {"newer version", newer, "format version 7"},
        {"truncated", text.left(text.size() * 2 / 3), "truncated"},
        {"negative strike", negative, "Place in the file: options[0].strike"},
        {"NaN strike", nan, "options[0].strike"},
        {"expiry that does not parse", expiry, "2025-02-30"},
        {"portfolio naming an option not in the file", stray, "names an option that is not in the file"},
        {"fuzzed", fuzzed, "Problem: "},
    };

    MainWindow w;
    ASSERT_TRUE(w.open_session_file(good));
    test::add_from_table(test::portfolio_page(&w), 0);  // unsaved work on screen
    const Screen shown = screen(w);
    // Kept as a pointer, so the check below shows that the window still holds the same working set
    // and not an equal one built anew.
    const PortfolioPtr working_set = w.state()->all_portfolio();
    const QString title = w.windowTitle();
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString(c.name).replace(' ', '-') + ".velmora.json");
        write_file(path, c.bytes);
        // Must be in place before the file is opened, since the error box holds up
        // open_session_file until it is answered.
        BoxAnswerer answer(QMessageBox::Ok);
        EXPECT_FALSE(w.open_session_file(path)) << c.name;
        // Exactly one box: the error itself. The unsaved work on screen leads to no question of
        // its own, as the file fails before anything would be replaced.
        EXPECT_EQ(answer.seen, 1) << c.name;
        EXPECT_EQ(answer.title, "Open session") << c.name;
        EXPECT_TRUE(answer.text.startsWith("The session could not be opened. Nothing on screen was changed.")) << c.name;
        EXPECT_TRUE(answer.text.contains(c.expect)) << c.name << ":\n" << answer.text.toStdString();
        EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("Session not opened: ")) << c.name;
        EXPECT_EQ(w.state()->all_portfolio(), working_set) << c.name;
        EXPECT_EQ(w.session_path(), good) << c.name;
        EXPECT_EQ(w.windowTitle(), title) << c.name;
        // The added row still counts as unsaved; a refused file must not reset the mark.
        EXPECT_TRUE(w.has_unsaved_results()) << c.name;
        EXPECT_EQ(screen(w), shown) << c.name;
    }
}

TEST_F(SessionWindowTest, ClosingWithUnsavedResultsAsksFirst) {
    QTemporaryDir dir;
    // Held by pointer so that the variable can be given a fresh window for each of the answers.
    auto w = std::make_unique<MainWindow>();
    w->show();
    {
        // Answers with Cancel, so a question that should not appear would show up twice: in the
        // count and in close() returning false.
        BoxAnswerer none(QMessageBox::Cancel);
        // Nothing to lose: no question.
        auto clean = std::make_unique<MainWindow>();
        clean->show();
        EXPECT_TRUE(clean->close());
        EXPECT_EQ(none.seen, 0);
    }
    w->ensure_pages();
    test::test_mode_action(&*w)->setChecked(true);
    test::scan_button(test::portfolio_page(&*w))->click();
    ASSERT_TRUE(wait_until([&] { return test::scan_button(test::portfolio_page(&*w))->isEnabled(); }, RUN_MS));
    ASSERT_TRUE(w->has_unsaved_results());
    {
        BoxAnswerer cancel(QMessageBox::Cancel);
        // close() returns false when the window refuses the close event, which is what Cancel has
        // to bring about.
        EXPECT_FALSE(w->close());
        EXPECT_EQ(cancel.seen, 1);
        EXPECT_EQ(cancel.title, "Unsaved results");
        EXPECT_EQ(cancel.text, "The results on screen have not been saved. Save them as a session first?");
        EXPECT_EQ(cancel.buttons.size(), 3);
        for (const char* b : {"Save", "Discard", "Cancel"}) EXPECT_TRUE(cancel.buttons.contains(b)) << b;
        EXPECT_TRUE(w->isVisible());
    }
    // Save with a file: written, then closed.
    const QString path = dir.filePath("closing.velmora.json");
    // Gives the window a file of its own, so that Save in the question below can write there
    // without asking for a name.
    ASSERT_EQ(w->save_session_to(path), QString());
    // A change after saving brings back the asterisk in the title and with it the question on
    // closing.
    test::add_from_table(test::portfolio_page(&*w), 4);
    EXPECT_EQ(w->windowTitle(), "Velmora v0.9.0-beta.7 – closing.velmora.json*");
    const QByteArray before = read_file(path);
    {
        BoxAnswerer save(QMessageBox::Save);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(save.seen, 1);
    }
    EXPECT_NE(read_file(path), before);
    // Reads the file without a window, to see that the row added after the first save was written
    // before the window closed.
    const SessionReadResult saved = load_session(path);
    ASSERT_TRUE(saved.session);
    EXPECT_EQ(saved.session->manual_portfolio.size(), 1u);

    // Discard: closed, the file as it was.
    w = std::make_unique<MainWindow>();
    w->show();
    ASSERT_TRUE(w->open_session_file(path));
    test::add_from_table(test::portfolio_page(&*w), 7);
    // Taken after the change but before closing, so the comparison shows that neither adding a row
    // nor Discard touches the file.
    const QByteArray kept = read_file(path);
    {
        BoxAnswerer discard(QMessageBox::Discard);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(discard.seen, 1);
    }
    EXPECT_EQ(read_file(path), kept);

    // Ending on a termination signal asks nothing.
    w = std::make_unique<MainWindow>();
    w->show();
    ASSERT_TRUE(w->open_session_file(path));
    test::add_from_table(test::portfolio_page(&*w), 8);
    w->close_without_asking();
    BoxAnswerer none(QMessageBox::Cancel);
    // The row added above is still unsaved, yet a later close() raises no question either.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(none.seen, 0);
}

TEST_F(SessionWindowTest, OpenRecentListsSessionsAndDropsOnesThatAreGone) {
    QTemporaryDir dir;
    const QString one = dir.filePath("one.velmora.json"), two = dir.filePath("two.velmora.json");
    MainWindow w;
    // Each save enters its file into the recent list, the latest at the top, so the second file is
    // expected as entry 1.
    ASSERT_EQ(w.save_session_to(one), QString());
    ASSERT_EQ(w.save_session_to(two), QString());
    QMenu* recent = w.recent_sessions_menu();
    // The menu is filled when it is about to be shown. As it is never popped up here, the signal
    // is sent by hand, and again below after a file is gone.
    emit recent->aboutToShow();
    QStringList entries;
    for (QAction* a : recent->actions())
        if (!a->isSeparator()) entries << a->text();
    // Two sessions and the entry that clears the list; the separator is left out of the count.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].startsWith("&1 two.velmora.json")) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].startsWith("&2 one.velmora.json"));
    EXPECT_EQ(without_mnemonic(entries[2]), "Clear list");

    QFile::remove(one);
    BoxAnswerer ok(QMessageBox::Ok);
    // Index 1 is the removed file, as the sessions come first and the separator only after them.
    // Choosing it reports the loss and drops the entry.
    recent->actions()[1]->trigger();
    EXPECT_EQ(ok.seen, 1);
    EXPECT_TRUE(ok.text.contains("no longer exists")) << ok.text.toStdString();
    emit recent->aboutToShow();
    EXPECT_EQ(recent->actions().size(), 3) << "two.velmora.json, a separator, Clear list";

    recent->actions().last()->trigger();
    // With no sessions left, the submenu's own entry in the File menu is disabled.
    EXPECT_FALSE(recent->menuAction()->isEnabled());
    EXPECT_TRUE(recent_sessions().isEmpty());
}

TEST_F(SessionWindowTest, GermanTexts) {
    QTemporaryDir dir;
    MainWindow w;
    // Switches the language through the menu as a user would. It stays German for the process
    // until the fixture's TearDown sets English again.
    language_action(w, "Deutsch")->trigger();
    for (const char* text : {"Sitzung öffnen…", "Zuletzt geöffnet", "Sitzung speichern", "Sitzung speichern unter…"})
        EXPECT_NE(file_action(w, text), nullptr) << text;
    w.ensure_pages();
    test::test_mode_action(&w)->setChecked(true);
    test::scan_button(test::portfolio_page(&w))->click();
    ASSERT_TRUE(wait_until([&] { return test::scan_button(test::portfolio_page(&w))->isEnabled(); }, RUN_MS));
    EXPECT_EQ(w.windowTitle(), "Velmora v0.9.0-beta.7 – Ungespeicherte Sitzung*");
    {
        BoxAnswerer cancel(QMessageBox::Cancel);
        // Cancel keeps the window and its unsaved scan, which the rest of the test goes on with.
        EXPECT_FALSE(w.close());
        EXPECT_EQ(cancel.title, "Ungespeicherte Ergebnisse");
        EXPECT_EQ(cancel.text, "Die Ergebnisse auf dem Bildschirm sind nicht gespeichert. Zuerst als Sitzung speichern?");
        for (const char* b : {"Speichern", "Verwerfen", "Abbrechen"}) EXPECT_TRUE(cancel.buttons.contains(b)) << b;
    }
    const QString broken = dir.filePath("kaputt.velmora.json");
    // Written by hand so that the faulty value and its place are known: the first option's strike
    // of -45, which the message must name as options[0].strike.
    write_file(broken, R"({"format": "velmora-session", "version": 1, "options": [{"ticker": "KO", "strike": -45,
                          "expiry": "2025-02-21", "option_type": "put", "premium": 1.0}], "working_set": []})");
    BoxAnswerer ok(QMessageBox::Ok);
    EXPECT_FALSE(w.open_session_file(broken));
    EXPECT_EQ(ok.title, "Sitzung öffnen");
    EXPECT_TRUE(ok.text.startsWith("Die Sitzung konnte nicht geöffnet werden.")) << ok.text.toStdString();
    EXPECT_TRUE(ok.text.contains("Problem: muss größer als 0.0 und höchstens 10000000.0 sein, ist -45.0")) << ok.text.toStdString();
    EXPECT_TRUE(ok.text.contains("Stelle in der Datei: options[0].strike"));
    // The scan is still unsaved, so an ordinary close would ask once more.
    w.close_without_asking();
}

// Weights placed with the mouse are divided by their sum once; dividing them again may change their
// last digits. A reopened session shows them as they were saved.
TEST_F(SessionWindowTest, TriangleWeightsComeBackToTheLastDigit) {
    QTemporaryDir dir;
    const TopsisWeights placed{0.9414746821824703, 0.03194898747681001, 0.02657633034071963};
    const double sum = placed.return_weight + placed.profit_probability_weight + placed.diversification_weight;
    // Guards the test's own numbers: if dividing by the sum changed nothing, the checks below
    // would pass even with a second division.
    ASSERT_NE(placed.return_weight / sum, placed.return_weight) << "the case needs a sum one rounding step off";
    Session s;
    // The session is built in code and holds only the quick page's inputs, with no run behind it.
    s.quick = SessionQuick{"KO", 10000.0, placed, std::nullopt, {}};
    const QString path = dir.filePath("weights.velmora.json");
    ASSERT_EQ(save_session(s, path), QString());
    MainWindow w;
    ASSERT_TRUE(w.open_session_file(path));
    const auto shown = test::quick_triangle(test::quick_page(&w))->get_weights();
    // Compared exactly, since a tolerance would hide the very digits this is about.
    EXPECT_EQ(shown, (std::array<double, 3>{placed.return_weight, placed.profit_probability_weight,
                                            placed.diversification_weight}));
    // Takes the weights from the window through the JSON text and back, so writing and reading
    // must keep the last digit as well.
    const SessionReadResult saved = session_from_json(
        QByteArray::fromStdString(session_to_json(w.current_session())));
    ASSERT_TRUE(saved.session && saved.session->quick);
    EXPECT_EQ(saved.session->quick->weights, placed);
}

// The inputs of both pages come back as saved, also a minimum capital above the maximum a fresh
// panel allows (the maximum is set first).
TEST_F(SessionWindowTest, InputsOfBothPagesComeBack) {
    QTemporaryDir dir;
    Session s;
    // Values with several decimals, such as 0.125, show whether an input rounds what it is given,
    // as the whole struct is compared exactly below.
    s.scanner = SessionScanner{"KO, T", 7, 60, 0.75, 1.05, 0.125, 50, 0.3, 12.5, 250.0, 0.15};
    s.scanner->min_iv_rank = 35.0;
    s.scanner->max_contracts = 1500;
    OptimizationSettings settings;
    settings.margin = 80000.0;
    settings.min_capital = 60000.0;
    settings.fee_per_contract = 1.5;
    settings.delta_min = -0.35;
    settings.min_contracts = 4;
    settings.pop_size = 120;
    s.optimization = SessionOptimization{settings, TopsisWeights{0.4, 0.4, 0.2}};
    // The lower-case tickers must come back as typed, and the capital of 25000.5 is shown with two
    // decimals as $ 25000.50.
    s.quick = SessionQuick{"mo, jnj", 25000.5, TopsisWeights{0.5, 0.25, 0.25}, std::nullopt, {}};
    s.quick->max_contracts = 2000;
    const QString path = dir.filePath("inputs.velmora.json");
    ASSERT_EQ(save_session(s, path), QString());
    MainWindow w;
    ASSERT_TRUE(w.open_session_file(path));
    // Reads the inputs back from the widgets' window, so the comparisons cover both directions:
    // from the file into the page and from the page into a session.
    const Session back = w.current_session();
    EXPECT_EQ(back.scanner, s.scanner);
    EXPECT_EQ(back.optimization, s.optimization);
    EXPECT_EQ(test::quick_tickers(test::quick_page(&w))->text(), "mo, jnj");
    EXPECT_EQ(test::quick_capital(test::quick_page(&w))->text(), "$ 25000.50");
    EXPECT_EQ(test::scanner_input<DoubleStepperInput>(test::portfolio_page(&w), "min_return")->value(), 12.5);
    // Checks the text and not only the number: a whole value is shown without decimals.
    EXPECT_EQ(test::scanner_input<DoubleStepperInput>(test::portfolio_page(&w), "min_iv_rank")->line_edit()->text(), "35");
    EXPECT_EQ(test::scanner_input<IntStepperInput>(test::portfolio_page(&w), "max_contracts")->value(), 1500);
    EXPECT_EQ(test::quick_max_contracts(test::quick_page(&w))->value(), 2000);
    // The quick part is optional, so it is checked before it is read.
    ASSERT_TRUE(back.quick);
    EXPECT_EQ(back.quick->max_contracts, 2000);
}
