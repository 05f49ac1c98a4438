// SPDX-License-Identifier: GPL-3.0-or-later
// Settings › Language › "All texts and numbers in this language": with results on every page,
// each place of the window reads in the language shown only, and writes its figures in that
// language's notation; switched off again, the fixed texts and the decimal point are back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <qcustomplot.h>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/main_window.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_risk_dialog.h"
#include "ui/pages/window_state.h"
#include "ui/qt_translations.h"
#include "ui/quick/quick_fixtures.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/quick_result_box.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"
#include "ui/window_runs.h"

using namespace velmora;
using velmora::test::language_action;

namespace {

constexpr int RUN_WAIT_MS = 120000;
constexpr int FEW_PATHS = 2000;
constexpr int DAYS_TO_EXPIRY = 45;

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void add_model_texts(const QAbstractItemModel* model, QStringList& out) {
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c) out << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QVariant v = model->data(model->index(r, c));
            // Numbers held as numbers are written by the view's delegate.
            if (v.typeId() == QMetaType::Double) continue;
            out << v.toString();
        }
}

void add_plot_texts(QCustomPlot* plot, QStringList& out) {
    plot->replot();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        out << axis->label();
        for (const QString& tick : axis->tickVectorLabels()) out << tick;
    }
    for (int i = 0; i < plot->plotLayout()->elementCount(); ++i)
        if (auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->elementAt(i))) out << title->text();
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(plot->item(i)); text && text->visible()) out << text->text();
}

// Every text a user reads below `root`: captions, values, buttons, titles, fields, lists, tables,
// and the plots' titles, axes, ticks and labels.
QStringList texts_of(QWidget* root) {
    QStringList out;
    const auto shown = [root](QWidget* w) { return w == root || w->isVisibleTo(root); };
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!shown(w)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) out << e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        if (auto* g = qobject_cast<QGroupBox*>(w)) out << g->title();
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        else if (auto* view = qobject_cast<QAbstractItemView*>(w)) add_model_texts(view->model(), out);
        if (auto* plot = qobject_cast<QCustomPlot*>(w)) add_plot_texts(plot, out);
    }
    out.removeAll(QString());
    return out;
}

// Words that only one of the two languages uses on these pages.
const QStringList GERMAN_WORDS = {"Kennzahlen", "Ausgewählte", "Optionen", "Kapital", "Kontrakte", "Prämie",
                                  "Vergleich", "Wert", "Rendite", "Gewinn", "Diversifikation", "Summe",
                                  "Hinzufügen", "Protokoll", "Tage", "Verfall", "Spanne", "Verbinde", "Lade",
                                  "gefunden", "geladen", "Fehler", "Geschätzt", "Letzte", "Verzögert",
                                  "Schlusskurs", "Unbekannt", "Markt", "Gesamt", "Aktive", "Quelle"};
const QStringList ENGLISH_WORDS = {"Return", "return", "Days", "Expiration", "Annual", "Premium", "Capital",
                                   "Contracts", "Value", "Profit", "Diversification", "Selected", "Key figures",
                                   "Risk", "Weighted", "Annualized", "Options", "options", "found", "loaded",
                                   "completed", "Result", "Error", "Estimated", "Delayed", "sum", "Add", "Expected",
                                   "Simulation run", "Total", "Active", "source"};

// The words of the other language in `text`; in English also any German letter.
QStringList foreign_words(const QString& text, bool german) {
    QStringList found;
    for (const QString& word : german ? ENGLISH_WORDS : GERMAN_WORDS)
        if (text.contains(QRegularExpression("\\b" + QRegularExpression::escape(word) + "\\b",
                                             QRegularExpression::UseUnicodePropertiesOption)))
            found << word;
    if (!german && text.contains(QRegularExpression("[äöüÄÖÜß]"))) found << "a German letter";
    return found;
}

// A number's marks as the language writes them: English "12,345.67", German "12.345,67"; a group
// of thousands never starts with 0 ("0.471" is no German number). Dates stay as they are.
const QRegularExpression NUMBER(R"((?<![\w.,])\d[\d.,]*\d|(?<![\w.,])\d)");
const QRegularExpression DAY_MONTH_YEAR(R"(^\d{2}\.\d{2}\.\d{4}$)");
const QRegularExpression ENGLISH_NUMBER(R"(^(?:[1-9]\d{0,2}(?:,\d{3})+|\d+)(?:\.\d+)?$)");
const QRegularExpression GERMAN_NUMBER(R"(^(?:[1-9]\d{0,2}(?:\.\d{3})+|\d+)(?:,\d+)?$)");

struct NumberCheck {
    QStringList wrong;
    int with_decimals = 0;
};

NumberCheck check_numbers(const QString& text, bool german) {
    NumberCheck out;
    for (auto m = NUMBER.globalMatch(text); m.hasNext();) {
        const QString n = m.next().captured();
        if (DAY_MONTH_YEAR.match(n).hasMatch()) continue;
        if (!(german ? GERMAN_NUMBER : ENGLISH_NUMBER).match(n).hasMatch()) out.wrong << n;
        else if (n.contains(german ? ',' : '.')) ++out.with_decimals;
    }
    return out;
}

// A place of the window, by object name, and whether it shows figures with decimals.
struct Place {
    const char* name;
    bool figures;
};

const Place PLACES[] = {
    {"quickResultsTile", true},      {"quickChartsTile", true},        {"scannerSettingsGroup", true},
    {"optimizationSettingsGroup", true}, {"optionsOverviewGroup", true}, {"portfolioOverviewGroup", true},
    {"evAuswahlGroup", true},        {"evResultGroup", true},          {"evRiskGroup", true},
    {"evExitGroup", true},           {"evOptGroup", true},             {"evChartGroup", false},
    {"positionsPage", true},         {"portfolioRiskDialog", true},
};

class OneLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().remove(i18n::SETTINGS_KEY);
        QSettings().remove(i18n::ONE_LANGUAGE_KEY);
        i18n::initialize(resource_path("i18n"));
    }
    void TearDown() override {
        QSettings().remove(i18n::ONE_LANGUAGE_KEY);
        i18n::set_language("en");
        apply_qt_translations("en");
        i18n::initialize(resource_path("i18n"));
    }

    // Results on every page: the quick places, a scan and an optimization with a portfolio of
    // front 1 chosen, an expected value, and the risk of the first quick place.
    void show_results(MainWindow& w) {
        w.resize(1400, 800);
        w.show();
        settle();
        test::test_mode_action(&w)->setChecked(true);
        // Expiring ahead, so that the risk dialog has figures to show.
        const std::chrono::year_month_day expiry{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) +
                                                 std::chrono::days{DAYS_TO_EXPIRY}};
        test::quick_page(&w)->display_results(
            {test::make_quick_portfolio({{"KO", 52.5, 2, -0.21, expiry}, {"T", 18.5, 3, -0.18, expiry}}, 0.315, 1,
                                        1234.5),
             test::make_quick_portfolio({{"MO", 40.5, 1, -0.25, expiry}}, 0.21, 1, 2333.0)},
            {{"return", 1.0 / 3}, {"profit_probability", 1.0 / 3}, {"diversification", 1.0 / 3}});

        ASSERT_TRUE(test::scan_and_optimize(w, 1));
        for (const auto& p : w.state()->optimized_portfolios())
            if (p->pareto_rank == 1) {
                emit test::portfolio_chart(test::portfolio_page(&w))->portfolio_clicked(PortfolioSelection{p});
                break;
            }
        ASSERT_TRUE(test::calculate_expected_value(w, FEW_PATHS));
        // The test book, with its first put chosen.
        ASSERT_TRUE(test::load_test_book(w));
        test::positions_table(test::positions_page(&w))->selectRow(0);

        test::quick_page(&w)->findChild<QPushButton*>(QUICK_RISK_BUTTON)->click();
        ASSERT_NE(w.risk_dialog(), nullptr);
        QSignalSpy risk_shown(w.risk_dialog(), &PortfolioRiskDialog::outcome_shown);
        ASSERT_TRUE(!risk_shown.isEmpty() || risk_shown.wait(RUN_WAIT_MS));
        settle();
    }

    QWidget* place(MainWindow& w, const char* name) {
        if (w.objectName() == name) return &w;
        return w.findChild<QWidget*>(name);
    }
};

TEST_F(OneLanguageTest, EveryPlaceReadsInTheLanguageShownWithItsNotation) {
    MainWindow w;
    show_results(w);
    if (HasFatalFailure()) return;
    language_action(w, "All texts and numbers in this language")->trigger();
    ASSERT_TRUE(i18n::one_language());
    for (const bool german : {false, true}) {
        if (german) language_action(w, "Deutsch")->trigger();
        settle();
        const char* language = german ? "German" : "English";
        for (const Place& p : PLACES) {
            QWidget* root = place(w, p.name);
            ASSERT_NE(root, nullptr) << p.name;
            int decimals = 0;
            for (const QString& text : texts_of(root)) {
                const QStringList foreign = foreign_words(text, german);
                EXPECT_TRUE(foreign.isEmpty()) << language << ", " << p.name << ": \"" << text.toStdString() << "\" has "
                                               << foreign.join(", ").toStdString();
                const NumberCheck numbers = check_numbers(text, german);
                EXPECT_TRUE(numbers.wrong.isEmpty()) << language << ", " << p.name << ": \"" << text.toStdString()
                                                     << "\" writes " << numbers.wrong.join(" ").toStdString();
                decimals += numbers.with_decimals;
            }
            if (p.figures) {
                EXPECT_GT(decimals, 0) << language << ", " << p.name << " shows no figure";
            }
        }
        // The result log as its dialog shows it.
        const QString log = *w.state()->shown_scan_report();
        EXPECT_TRUE(foreign_words(log, german).isEmpty()) << language << ": " << log.toStdString();
        EXPECT_TRUE(check_numbers(log, german).wrong.isEmpty()) << language << ": " << log.toStdString();
    }
}

// Off again, the window shows what it showed before the option: the fixed German labels in
// English, the decimal point in German, the result log in its fixed words.
TEST_F(OneLanguageTest, SwitchedOffTheFixedTextsAndTheDecimalPointAreBack) {
    MainWindow w;
    show_results(w);
    if (HasFatalFailure()) return;
    const auto snapshot = [&] {
        QStringList all;
        for (const Place& p : PLACES) all << texts_of(place(w, p.name));
        return all << *w.state()->shown_scan_report();
    };
    // As a language switch leaves it: a stepper's first text may differ from its later ones.
    language_action(w, "Deutsch")->trigger();
    language_action(w, "English")->trigger();
    settle();
    const QStringList english = snapshot();
    EXPECT_TRUE(english.contains("Kennzahlen"));
    EXPECT_TRUE(english.contains("Ausgewählte Optionen"));

    QAction* option = language_action(w, "All texts and numbers in this language");
    option->trigger();
    settle();
    EXPECT_FALSE(snapshot().contains("Kennzahlen"));
    option->trigger();
    settle();
    EXPECT_FALSE(i18n::one_language());
    EXPECT_EQ(QSettings().value(i18n::ONE_LANGUAGE_KEY).toString(), "false");
    const QStringList again = snapshot();
    EXPECT_EQ(again.size(), english.size());
    for (qsizetype i = 0; i < std::min(again.size(), english.size()); ++i)
        EXPECT_EQ(again[i].toStdString(), english[i].toStdString())
            << "after " << english.mid(std::max<qsizetype>(0, i - 3), 3).join(" | ").toStdString();

    // In German without the option the figures keep the decimal point.
    language_action(w, "Deutsch")->trigger();
    settle();
    for (const char* name : {"portfolioOverviewGroup", "evResultGroup", "quickResultsTile"})
        for (const QString& text : texts_of(place(w, name)))
            EXPECT_TRUE(check_numbers(text, false).wrong.isEmpty()) << name << ": " << text.toStdString();
}

}  // namespace
