// SPDX-License-Identifier: GPL-3.0-or-later
// The window by keyboard: every control shows when it has the focus, and the menus open by their
// mnemonics (Alt + the underlined letter), in both languages.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/menu_mnemonics.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/qt_translations.h"
#include "ui/style_sheet.h"
#include "ui/quick/message_boxes.h"
#include "ui/window_parts.h"

using namespace velmora;

namespace {

// Where a request is expected, this is an upper limit and the wait ends with the signal. The
// Alt+Return check at the end of the quick page test expects no signal, so there a pass takes the
// full second.
constexpr int KEY_WAIT_MS = 1000;  // a button's animated click takes 100 ms
constexpr int RUN_WAIT_MS = 120000;

// The settings, the application style sheet and the language belong to the process rather than to
// one window, so each test sets them on entry and puts them back on exit. Otherwise a test that
// ends in German would hand that language to the next one.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before initialize(), which takes up a stored language; a choice left by an
        // earlier test would otherwise decide the starting language.
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
        qApp->setStyleSheet(builtin_style_sheet());
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        i18n::set_language("en");
        apply_qt_translations("en");
    }
};

// What the widget looks like now, with its children.
QImage look(QWidget* w) {
    // Focus and style changes may still have events pending; without this the picture could show
    // the state before the change.
    QApplication::processEvents();
    return w->grab().toImage();
}

// The controls a user can reach with Tab on the shown page: enabled, visible, taking tab focus.
// Scroll areas take the focus only to scroll; their contents show it.
std::vector<QWidget*> tab_stops(QWidget* page) {
    std::vector<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // The focus policy is a set of bits: Qt::StrongFocus contains the TabFocus bit and passes,
        // Qt::ClickFocus does not and is left out.
        if (!w->isVisibleTo(page) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        if (qobject_cast<QScrollBar*>(w)) continue;
        const auto* area = qobject_cast<QAbstractScrollArea*>(w);
        // Item views and plain text edits are scroll areas too, but take input themselves, so they
        // stay in the list.
        if (area && !qobject_cast<QAbstractItemView*>(w) && !w->inherits("QPlainTextEdit")) continue;
        out.push_back(w);
    }
    return out;
}

}  // namespace

TEST_F(KeyboardTest, EveryControlShowsItsFocus) {
    MainWindow w;
    w.show();
    w.activateWindow();
    // A widget reports hasFocus() only while its window is active, so every focus check below
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    test::test_mode_action(&w)->setChecked(true);
    QListWidget* sidebar = test::sidebar(&w);
    ASSERT_NE(sidebar, nullptr);
    QStackedWidget* pages = test::stacked_pages(&w);
    ASSERT_NE(pages, nullptr);
    int checked = 0;
    for (int page = 0; page < pages->count(); ++page) {
        // Relies on the sidebar rows and the stacked pages having the same order: row 2 shows page
        // 2.
        sidebar->setCurrentRow(page);
        QWidget* shown = pages->currentWidget();
        QApplication::processEvents();
        for (QWidget* control : tab_stops(shown)) {
            // Takes the focus off the page first, so that the first picture shows the control
            // without it even when it is the one that would have had the focus.
            sidebar->setFocus();
            const QImage without = look(control);
            control->setFocus(Qt::TabFocusReason);
            // Stops the test here, because without the focus the two pictures would be compared
            // for nothing.
            ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
            const QImage with = look(control);
            EXPECT_TRUE(with != without) << "page " << page << ": " << control->metaObject()->className() << " "
                                     << control->objectName().toStdString() << " shows no focus";
            ++checked;
        }
    }
    // Guards against an empty pass: if tab_stops() found nothing, the loop above would succeed
    // without comparing a single control.
    EXPECT_GT(checked, 20) << "the pages' inputs and buttons were found";
    // The page list itself: its current entry shows the focus.
    pages->currentWidget()->setFocus();
    const QImage unfocused = look(sidebar);
    sidebar->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(look(sidebar) != unfocused) << "the page list shows its focus";
}

// Enter in the quick page's fields and Enter or Space on its focused button run the quick
// optimization: one request per key.
TEST_F(KeyboardTest, EnterInAQuickFieldOrOnTheButtonRunsTheQuickOptimization) {
    MainWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    test::test_mode_action(&w)->setChecked(true);
    QuickOptimizationPage* page = test::quick_page(&w);
    QPushButton* button = test::quick_optimize_button(page);
    const struct {
        const char* where;
        QWidget* target;
        const char* typed;  // the capital field empties itself when entered
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"capital field, Return", test::quick_capital(page), "20000", Qt::Key_Return, Qt::NoModifier},
        {"capital field, keypad Enter", test::quick_capital(page), "20000", Qt::Key_Enter, Qt::KeypadModifier},
        {"ticker field, Return", test::quick_tickers(page), "", Qt::Key_Return, Qt::NoModifier},
        {"button, Return", button, "", Qt::Key_Return, Qt::NoModifier},
        {"button, keypad Enter", button, "", Qt::Key_Enter, Qt::KeypadModifier},
        {"button, Space", button, "", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& c : cases) {
        w.activateWindow();  // the progress dialog of the last run had it
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w)) << c.where;
        c.target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.target->hasFocus()) << c.where;
        // Only a field that gets typed text is cleared. For "20000" the first character is '2' and
        // the field is emptied; for the ticker field's "" it is the terminating zero, so its
        // present text stays and is what the run uses.
        if (auto* field = qobject_cast<QLineEdit*>(c.target); field && *c.typed) field->clear();
        QTest::keyClicks(c.target, c.typed);
        // Created after the typing and anew for each case, so it counts only what the key under
        // test sets off.
        QSignalSpy requests(page, &QuickOptimizationPage::optimize_requested);
        const auto boxes = test::answer_message_boxes([&] {
            QTest::keyClick(c.target, c.key, c.modifiers);
            // The signal may already have come during keyClick(). wait() looks only for a further
            // one and would then time out, so the list is checked first.
            EXPECT_TRUE(!requests.isEmpty() || requests.wait(KEY_WAIT_MS)) << c.where;
        });
        for (const auto& box : boxes) ADD_FAILURE() << c.where << ": " << box.text.toStdString();
        // The run ends before the next key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, RUN_WAIT_MS)) << c.where;
        // Counted after the run has ended, so a second request from the same key, arriving late,
        // is caught as well.
        EXPECT_EQ(requests.count(), 1) << c.where;
    }
    // Alt+Return is no press of the button.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    button->setFocus(Qt::TabFocusReason);
    QSignalSpy requests(page, &QuickOptimizationPage::optimize_requested);
    QTest::keyClick(button, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(requests.wait(KEY_WAIT_MS));
}

// Each menu answers to Alt + a letter of its title, and each entry to a letter of its own among
// its menu's entries, in both languages; Alt + F opens File, Alt + D opens Datei.
TEST_F(KeyboardTest, MenusOpenByTheirLettersInBothLanguages) {
    MainWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct {
        const char* language;
        QString file_title;
        Qt::Key file_key;
    } cases[] = {{"en", "File", Qt::Key_F}, {"de", "Datei", Qt::Key_D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Switches by triggering the window's own language entry, as a user would. The entry texts
        // carry a mnemonic marker, so they are compared without it.
        for (QAction* a : w.settings_menu()->actions())
            if (a->menu())
                for (QAction* sub : a->menu()->actions())
                    if (without_mnemonic(sub->text()) == (std::string(c.language) == "en" ? "English" : "Deutsch"))
                        sub->trigger();
        ASSERT_EQ(i18n::get_language(), c.language);
        // One list per set of entries open together: the menu bar's titles, each menu, and each
        // submenu one step down. Letters must differ within a list but may repeat between lists.
        std::vector<QList<QAction*>> levels{w.menuBar()->actions()};
        for (QAction* title : w.menuBar()->actions()) {
            levels.push_back(title->menu()->actions());
            for (QAction* entry : title->menu()->actions())
                if (entry->menu()) levels.push_back(entry->menu()->actions());
        }
        for (const QList<QAction*>& level : levels) {
            // Holds lower-case letters, so "S" and "s" count as the same key; insert() reports
            // false for a letter already there.
            std::set<QChar> letters;
            for (const QAction* a : level) {
                if (a->isSeparator() || a->text().isEmpty()) continue;
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                EXPECT_FALSE(key.isEmpty()) << a->text().toStdString() << " has no letter";
                const QString plain = without_mnemonic(a->text());
                const qsizetype at = QString(a->text()).replace("&&", "\x1f").indexOf('&');
                ASSERT_GE(at, 0) << a->text().toStdString();
                EXPECT_TRUE(letters.insert(a->text()[at + 1].toLower()).second)
                    << a->text().toStdString() << ": a letter taken twice in one menu";
                // A literal ampersand is written "&&" in an action's text. One left in the plain
                // text without that pair would be a marker that was not removed.
                EXPECT_FALSE(plain.contains('&') && !a->text().contains("&&")) << a->text().toStdString();
            }
        }
        EXPECT_EQ(without_mnemonic(w.file_menu()->title()), c.file_title);
        w.activateWindow();  // the menu of the round before had the focus
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        test::sidebar(&w)->setFocus();  // as after a click on the page list
        // The key goes to the widget with the focus, not to the menu bar, so the test covers the
        // way from there to the menu.
        QTest::keyClick(QApplication::focusWidget(), c.file_key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.file_menu()->isVisible(); }, 2000)) << "Alt + letter opens the menu";
        // An open menu takes the keyboard, so it is closed before the next language's round.
        w.file_menu()->hide();
        QApplication::processEvents();
    }
}

TEST(MenuMnemonics, LettersAreChosenFromTheTextsAndKeptWhereGiven) {
    // Owns the actions until the test ends; the lists returned by entries() hold bare pointers to
    // them.
    std::vector<std::unique_ptr<QAction>> owned;
    const auto entries = [&](std::initializer_list<const char*> texts) {
        QList<QAction*> out;
        for (const char* t : texts) {
            owned.push_back(std::make_unique<QAction>(QString::fromUtf8(t)));
            out.push_back(owned.back().get());
        }
        return out;
    };
    const auto texts = [](const QList<QAction*>& actions) {
        QStringList out;
        for (const QAction* a : actions) out << a->text();
        return out;
    };
    // Given letters are reserved before any are chosen: with "Clear list" and a later "&Close", C
    // is gone and the next word gives "Clear &list". Otherwise entries choose in order, first
    // among the first letters of their words, then among all letters. After "&Save session", the
    // entry "Save session as…" finds S taken for both of its first words and gets "&as…"; "Sitzung
    // speichern" has no free first letter after "&Sitzung öffnen…" and falls back to its second
    // letter, i.
    const struct {
        const char* name;
        std::initializer_list<const char*> given;
        QStringList want;
    } cases[] = {
        {"first letters", {"File", "Settings", "Help"}, {"&File", "&Settings", "&Help"}},
        {"a taken first letter: the next word's", {"Save session", "Save session as…"},
         {"&Save session", "Save session &as…"}},
        {"no free first letter: the first free one", {"Sitzung öffnen…", "Sitzung speichern"},
         {"&Sitzung öffnen…", "S&itzung speichern"}},
        {"no word left: any letter", {"Exit", "Export"}, {"&Exit", "E&xport"}},
        {"umlauts", {"Über", "Beenden"}, {"&Über", "&Beenden"}},
        {"a given letter stays and is taken", {"Clear list", "&1 morning.velmora.json  (~)"},
         {"&Clear list", "&1 morning.velmora.json  (~)"}},
        {"a given letter is not given twice", {"Clear list", "&Close"}, {"Clear &list", "&Close"}},
        {"a literal & is kept", {"P&&L view", "Profit"}, {"&P&&L view", "P&rofit"}},
    };
    for (const auto& c : cases) {
        const QList<QAction*> actions = entries(c.given);
        // Rewrites the texts of the actions in place, which is why the result is read back from
        // the same list.
        assign_mnemonics(actions);
        EXPECT_EQ(texts(actions).join(" | ").toStdString(), c.want.join(" | ").toStdString()) << c.name;
    }
    // The single marker disappears, while the doubled one in the next check shrinks to the one
    // ampersand a user sees.
    EXPECT_EQ(without_mnemonic("S&itzung speichern"), "Sitzung speichern");
    EXPECT_EQ(without_mnemonic("&P&&L view"), "P&L view");
}
