// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/menu_mnemonics.h"
#include "ui/window_menus.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/qt_translations.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/input_problem_mark.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::language_action;

namespace {

// Each test starts in English with the shipped translation files.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
    }
    void TearDown() override {
        i18n::set_language("en");
        apply_qt_translations("en");  // the menu switch installs Qt's catalogue too
    }
};

}  // namespace

TEST_F(MainWindowTest, FrameAfterConstruction) {
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), "Velmora v0.9.0-beta.7");
    EXPECT_EQ(w.size(), QSize(1400, 800));
    EXPECT_EQ(w.minimumSize(), QSize(400, 300));
    EXPECT_EQ(without_mnemonic(w.file_menu()->title()), "File");
    EXPECT_EQ(without_mnemonic(w.settings_menu()->title()), "Settings");
    EXPECT_EQ(without_mnemonic(w.help_menu()->title()), "Help");
    ASSERT_EQ(test::sidebar(&w)->count(), 4);
    EXPECT_EQ(test::sidebar(&w)->item(0)->text(), "Quick Optimization");
    EXPECT_EQ(test::sidebar(&w)->item(1)->text(), "Portfolio Optimization");
    EXPECT_EQ(test::sidebar(&w)->item(2)->text(), "Beta: Expected Value");
    EXPECT_EQ(test::sidebar(&w)->item(3)->text(), "My Positions");
    EXPECT_EQ(test::stacked_pages(&w)->count(), 4);
    EXPECT_EQ(test::stacked_pages(&w)->currentIndex(), 0);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Ready");
    EXPECT_TRUE(test::test_mode_action(&w)->isCheckable());
    EXPECT_FALSE(test::test_mode_action(&w)->isChecked());
    EXPECT_TRUE(language_action(w, "English")->isChecked());
    EXPECT_FALSE(language_action(w, "Deutsch")->isChecked());
    ASSERT_TRUE(std::holds_alternative<CustomPortfolioChoice>(*w.state()->selected_optimized()));

    test::sidebar(&w)->setCurrentRow(2);
    EXPECT_EQ(test::stacked_pages(&w)->currentIndex(), 2);
    test::sidebar(&w)->setCurrentRow(3);
    EXPECT_EQ(test::stacked_pages(&w)->currentWidget()->objectName(), "positionsPage");
}

TEST_F(MainWindowTest, LanguageSwitchRetranslatesAndIsRemembered) {
    MainWindow w;
    QSignalSpy messages(w.statusBar(), &QStatusBar::messageChanged);
    language_action(w, "Deutsch")->trigger();

    EXPECT_EQ(i18n::get_language(), "de");
    EXPECT_EQ(QSettings().value(i18n::SETTINGS_KEY).toString(), "de");
    EXPECT_EQ(without_mnemonic(w.file_menu()->title()), "Datei");
    EXPECT_EQ(without_mnemonic(w.help_menu()->title()), "Hilfe");
    EXPECT_EQ(without_mnemonic(test::test_mode_action(&w)->text()), "Testmodus (Dummy-Daten)");
    EXPECT_EQ(test::sidebar(&w)->item(1)->text(), "Portfolio-Optimierung");
    EXPECT_EQ(test::sidebar(&w)->item(3)->text(), "Meine Positionen");
    EXPECT_TRUE(language_action(w, "Deutsch")->isChecked());
    // The ready text is re-shown in German, then the confirmation follows.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0][0].toString(), "Bereit");
    EXPECT_EQ(messages[1][0].toString(), "Sprache auf Deutsch gesetzt.");

    // A fresh start reads the stored language.
    i18n::initialize(resource_path("i18n"));
    MainWindow again;
    EXPECT_EQ(without_mnemonic(again.file_menu()->title()), "Datei");
    EXPECT_EQ(again.statusBar()->currentMessage(), "Bereit");

    language_action(again, "English")->trigger();
    EXPECT_EQ(without_mnemonic(again.file_menu()->title()), "File");
    EXPECT_EQ(without_mnemonic(test::test_mode_action(&again)->text()), "Test mode (dummy data)");
    EXPECT_EQ(again.statusBar()->currentMessage(), "Language set to English.");
}

TEST_F(MainWindowTest, OtherStatusMessagesAreNotTouchedByTheSwitch) {
    MainWindow w;
    w.statusBar()->showMessage("Scan fertig: 12 Optionen");
    QSignalSpy messages(w.statusBar(), &QStatusBar::messageChanged);
    language_action(w, "Deutsch")->trigger();
    ASSERT_EQ(messages.size(), 1);  // only the confirmation, no re-shown text
    EXPECT_EQ(messages[0][0].toString(), "Sprache auf Deutsch gesetzt.");
}

TEST_F(MainWindowTest, ResizeNeverMoves) {
    MainWindow w;
    w.show();
    w.move(120, 90);
    const QPoint before = w.pos();
    w.resize(900, 600);
    EXPECT_EQ(w.pos(), before);
    EXPECT_EQ(w.size(), QSize(900, 600));
}

TEST_F(MainWindowTest, MainTileTitlesGetTheirFontsOnceTheEventLoopRuns) {
    MainWindow w;
    auto* tile = new QGroupBox("Scanner", test::stacked_pages(&w)->widget(1));
    tile->setProperty("mainTile", "true");
    auto* inside = new QLabel("Ticker", tile);
    auto* button = new QPushButton("Optimieren", tile);
    auto* plain = new QGroupBox("Other", test::stacked_pages(&w)->widget(1));
    const QFont plain_before = plain->font();
    QCoreApplication::processEvents();
    EXPECT_EQ(tile->font().pointSize(), 12);
    EXPECT_TRUE(tile->font().bold());
    EXPECT_EQ(inside->font().pointSize(), 11);
    EXPECT_FALSE(inside->font().bold());
    // Buttons are drawn at weight 600 by the style sheet: they must be measured with it too, or
    // their text is cut.
    EXPECT_EQ(button->font().pointSize(), 11);
    EXPECT_EQ(button->font().weight(), QFont::DemiBold);
    QFont drawn = inside->font();
    drawn.setWeight(QFont::DemiBold);
    EXPECT_GE(button->sizeHint().width(), QFontMetrics(drawn).horizontalAdvance(button->text()));
    EXPECT_EQ(plain->font(), plain_before);
}

TEST_F(MainWindowTest, AboutBoxShowsVersionTaglineAndLicenceInEitherLanguage) {
    const struct {
        const char* language;
        QString title, version, tagline, licence;
    } cases[] = {
        {"en", "About Velmora", "<b>Version:</b> 0.9.0-beta.7", "Portfolio optimization for cash-secured puts",
         "Free software under the GNU GPL, version 3 or later"},
        {"de", "Über Velmora", "<b>Version:</b> 0.9.0-beta.7", "Portfolio-Optimierung für Cash-Secured Puts",
         "Freie Software unter der GNU GPL, Version 3 oder später"},
    };
    MainWindow w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        i18n::set_language(c.language);
        QString title, text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        w.show_about();
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(text.contains("<h2>Velmora</h2>")) << text.toStdString();
        for (const QString& line : {c.version, c.tagline, c.licence})
            EXPECT_TRUE(text.contains("<p>" + line + "</p>")) << text.toStdString();
    }
}

// At program start the two heavier pages are built once the first frame is painted, so the window
// appears at once; whatever needs them earlier builds them on the spot.
TEST_F(MainWindowTest, PagesBuiltAfterTheFirstFrameGetTheirFontsAndTestMode) {
    MainWindow w(nullptr, MainWindow::PageConstruction::AfterFirstFrame);
    EXPECT_EQ(test::portfolio_page(&w), nullptr);
    EXPECT_EQ(test::ev_page(&w), nullptr);
    EXPECT_EQ(test::stacked_pages(&w)->count(), 1);
    w.show();
    QElapsedTimer clock;
    clock.start();
    while (!test::portfolio_page(&w) && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(test::portfolio_page(&w), nullptr) << "the pages were never built after the window painted";
    ASSERT_NE(test::ev_page(&w), nullptr);
    EXPECT_EQ(test::stacked_pages(&w)->count(), 4);
    EXPECT_EQ(test::stacked_pages(&w)->currentIndex(), 0);
    // Built after the tile fonts were first applied: they got theirs all the same.
    QCoreApplication::processEvents();
    auto* tile = test::portfolio_page(&w)->findChild<QGroupBox*>("optionsOverviewGroup");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->font().pointSize(), 12);
    EXPECT_TRUE(tile->font().bold());
}

TEST_F(MainWindowTest, ChoosingAPageBeforeTheFirstFrameBuildsItAtOnce) {
    MainWindow w(nullptr, MainWindow::PageConstruction::AfterFirstFrame);
    test::test_mode_action(&w)->setChecked(true);  // before the pages exist
    test::sidebar(&w)->setCurrentRow(1);
    ASSERT_NE(test::portfolio_page(&w), nullptr);
    EXPECT_EQ(test::stacked_pages(&w)->currentWidget(), test::portfolio_page(&w));
    EXPECT_FALSE(test::scan_tickers(test::portfolio_page(&w))->text().isEmpty()) << "test mode reached the late page";
    // Once built, nothing is built twice.
    PortfolioOptimizationPage* page = test::portfolio_page(&w);
    w.ensure_pages();
    EXPECT_EQ(test::portfolio_page(&w), page);
    EXPECT_EQ(test::stacked_pages(&w)->count(), 4);
}

// Qt's own texts (standard dialog buttons) follow the language switch, so a German screen shows
// no English "Close" or "Cancel".
TEST_F(MainWindowTest, StandardDialogButtonsFollowTheLanguage) {
    MainWindow w;
    auto close_text = [] {
        QDialogButtonBox box(QDialogButtonBox::Close | QDialogButtonBox::Cancel);
        return std::pair{box.button(QDialogButtonBox::Close)->text().remove('&'),
                         box.button(QDialogButtonBox::Cancel)->text().remove('&')};
    };
    EXPECT_EQ(close_text(), (std::pair<QString, QString>{"Close", "Cancel"}));
    language_action(w, "Deutsch")->trigger();
    EXPECT_EQ(close_text(), (std::pair<QString, QString>{"Schließen", "Abbrechen"}));
    language_action(w, "English")->trigger();
    EXPECT_EQ(close_text(), (std::pair<QString, QString>{"Close", "Cancel"}));
}

// The program's messages stay until their time is up or the program replaces them: pointing at
// menu entries does not wipe them, and a message whose time is up leaves the ready text.
TEST_F(MainWindowTest, StatusMessagesSurviveTheMenusAndMakeWayForReady) {
    MainWindow w;
    w.show();
    w.statusBar()->showMessage("120 Optionen gefunden, 45 nach Filter. KO geladen 45 options, 7 on Pareto front.", 20000);
    for (QMenu* menu : {w.file_menu(), w.settings_menu(), w.help_menu()}) {
        w.menuBar()->setActiveAction(menu->menuAction());  // opened from the menu bar, as by a click
        ASSERT_TRUE(menu->isVisible());
        for (QAction* a : menu->actions()) menu->setActiveAction(a);  // as the pointer moves over each entry
        menu->hide();
    }
    EXPECT_EQ(w.statusBar()->currentMessage(),
              "120 Optionen gefunden, 45 nach Filter. KO geladen 45 options, 7 on Pareto front.");

    // The language confirmation lasts 3 s; then the bar reads "Bereit", not nothing.
    language_action(w, "Deutsch")->trigger();
    EXPECT_EQ(w.statusBar()->currentMessage(), "Sprache auf Deutsch gesetzt.");
    QElapsedTimer t;
    t.start();
    while (w.statusBar()->currentMessage() == "Sprache auf Deutsch gesetzt." && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Bereit");
}

// A refused or corrected entry is named in the status bar too, where it is read without pointing
// at the field.
// Letters in a field are named while typing, before the edit is finished; once the field reads
// as a number again, its refusal leaves the status line, and another message stays.
TEST_F(MainWindowTest, ARefusalIsNamedWhileTypingAndGoesOnceTheFieldIsValid) {
    MainWindow w;
    test::sidebar(&w)->setCurrentRow(1);
    auto* margin = test::portfolio_page(&w)->findChildren<DoubleStepperInput*>().value(0);
    ASSERT_NE(margin, nullptr);
    const struct {
        const char* name;
        QLineEdit* field;
        const char* refusal;
        const char* valid;
    } cases[] = {
        {"stepper", margin->line_edit(), "\u201cabc\u201d is not a number. Allowed: ", "2000"},
        {"capital", test::quick_capital(test::quick_page(&w)), "\u201cabc\u201d is not an amount. Accepted: ", "20000"},
    };
    for (const auto& c : cases) {
        for (const bool other_message_after : {false, true}) {
            w.statusBar()->clearMessage();
            c.field->clear();
            QTest::keyClicks(c.field, "-");  // on the way to a number: no reason yet
            EXPECT_EQ(w.statusBar()->currentMessage(), "Ready") << c.name;
            c.field->clear();
            QTest::keyClicks(c.field, "abc");
            EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QString::fromUtf8(c.refusal)))
                << c.name << ": " << w.statusBar()->currentMessage().toStdString();
            EXPECT_TRUE(ui::has_input_problem(c.field)) << c.name;
            emit c.field->editingFinished();  // finished, it is refused as before
            EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QString::fromUtf8(c.refusal))) << c.name;
            if (other_message_after) w.statusBar()->showMessage("Options exported: a.csv");
            c.field->selectAll();
            QTest::keyClicks(c.field, c.valid);
            EXPECT_FALSE(ui::has_input_problem(c.field)) << c.name;
            EXPECT_EQ(w.statusBar()->currentMessage(), other_message_after ? "Options exported: a.csv" : "Ready")
                << c.name << (other_message_after ? ", another message after it" : "");
        }
    }
}

TEST_F(MainWindowTest, RefusedInputIsNamedInTheStatusBar) {
    MainWindow w;
    test::sidebar(&w)->setCurrentRow(1);
    auto* margin = test::portfolio_page(&w)->findChildren<DoubleStepperInput*>().value(0);
    ASSERT_NE(margin, nullptr);
    margin->line_edit()->setText("abc");
    emit margin->line_edit()->editingFinished();
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("\u201cabc\u201d is not a number. Allowed: "))
        << w.statusBar()->currentMessage().toStdString();

    CapitalLineEdit* capital = test::quick_capital(test::quick_page(&w));
    capital->setText("$ 1e12");
    emit capital->editingFinished();
    EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("\u201c1e12\u201d is not an amount. Accepted: "))
        << w.statusBar()->currentMessage().toStdString();
}
