// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "core/support/tws_settings.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/tws_connection_dialog.h"

using namespace velmora;

namespace {

// What the program sets before it opens its window (main.cpp).
const char* const PROGRAM_FONT = "Segoe UI";
// QFont takes this number as points, so the width in pixels still depends on the screen's
// resolution.
constexpr int PROGRAM_FONT_SIZE = 10;

// The interface language and the QSettings store outlive a single test, and most dialogs here read
// both while they are being built. The fixture therefore resets both around each test; a test that
// needs another language or a stored value sets it before it creates the dialog.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is set after the initialization, so the English texts compared below do not
        // depend on what the initialization chose.
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
        // Removing a group deletes every key below it, so no host, port or client id from an
        // earlier run reaches the first dialog.
        QSettings().remove(TWS_SETTINGS_GROUP);
    }
    // Also runs when an ASSERT has left the test body early, so tests that switch to German need
    // no reset of their own at the end.
    void TearDown() override {
        i18n::set_language("en");
        QSettings().remove(TWS_SETTINGS_GROUP);
    }
};

// Finds the caption through the form's own pairing of label and field, so a caption beside the
// wrong input is noticed. The form must be the dialog's top-level layout. If it is not, or the
// field has no QLabel, the result is an empty string, and the comparison fails instead of a null
// pointer being followed.
QString form_caption(QDialog& d, QWidget* field) {
    auto* form = qobject_cast<QFormLayout*>(d.layout());
    auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
    return label ? label->text() : QString();
}

// Writes past the dialog's input check, so that a test can store what the dialog itself would
// refuse, such as the port "abc" or 99999. The host is left unset.
void store_raw(const QVariant& port, const QVariant& client_id) {
    QSettings s;
    s.beginGroup(TWS_SETTINGS_GROUP);
    s.setValue("port", port);
    s.setValue("client_id", client_id);
}

}  // namespace

// Covers both ways of building the dialog: with the default title and message, and with texts
// given by the caller.
TEST_F(DialogTest, ProgressDialogStartsAndFollowsItsTask) {
    // The parent is declared before its dialogs so that it is destroyed after them. In the other
    // order its destructor would delete children that live on the stack.
    QWidget parent;
    OptimizationProgressDialog plain(&parent);
    EXPECT_EQ(plain.windowTitle(), "Optimization running...");
    EXPECT_EQ(plain.message(), "Starting...");
    EXPECT_EQ(plain.percent(), 0);
    // Not modal: closing the window and its Exit must reach the window while a task runs.
    EXPECT_FALSE(plain.isModal());
    // The label is looked up by its object name, here and in the tests below. Renaming it in the
    // dialog makes findChild return null, and this line would follow that pointer.
    EXPECT_EQ(plain.findChild<QLabel*>("progressPercentLabel")->text(), "0%");
    EXPECT_EQ(plain.cancel_button()->text(), "Cancel");

    OptimizationProgressDialog scan(&parent, QString("IB Scan running..."), QString("Connecting to Interactive Brokers..."));
    EXPECT_EQ(scan.windowTitle(), "IB Scan running...");
    EXPECT_EQ(scan.message(), "Connecting to Interactive Brokers...");
    // A German message in an English dialog: the task's text is shown as it comes, not translated.
    // The one call has to move the bar and the percentage label together.
    scan.update_progress("Lade Optionskette KO (1/2)...", 37);
    EXPECT_EQ(scan.message(), "Lade Optionskette KO (1/2)...");
    EXPECT_EQ(scan.findChild<QProgressBar*>()->value(), 37);
    EXPECT_EQ(scan.findChild<QLabel*>("progressPercentLabel")->text(), "37%");
}

// A scan's reports carry the contracts quoted so far and the time left: one line below the
// percentage, in the user's language; reports without counts, or with nothing counted yet, hide it.
TEST_F(DialogTest, ProgressDialogShowsTheScansCountsAndTimeLeft) {
    struct Case {
        const char* name;
        std::optional<ProgressCounts> counts;
        const char* english;
        const char* german;
    };
    // The counts are contracts quoted, contracts in total and estimated seconds left. Seconds show
    // as whole numbers: 11.6 becomes 12 s, and 65.2 becomes 1 min 5 s. Each half of the line can
    // be missing on its own: a total of 0 drops the contracts, while no estimate, or 0.2 s with
    // 500 of 500 quoted, drops the time.
    const Case cases[] = {
        {"no counts (another task)", std::nullopt, "", ""},
        {"connecting: nothing counted", ProgressCounts{0, 0, std::nullopt}, "", ""},
        {"qualifying, no estimate yet", ProgressCounts{0, 40, std::nullopt}, "0 of 40 contracts quoted",
         "0 von 40 Kontrakten abgefragt"},
        {"quoting", ProgressCounts{120, 500, 11.6}, "120 of 500 contracts quoted · about 12 s left",
         "120 von 500 Kontrakten abgefragt · noch etwa 12 s"},
        {"a minute and more", ProgressCounts{0, 3000, 65.2}, "0 of 3000 contracts quoted · about 1 min 5 s left",
         "0 von 3000 Kontrakten abgefragt · noch etwa 1 min 5 s"},
        {"all quoted, nothing left to send", ProgressCounts{500, 500, 0.2}, "500 of 500 contracts quoted",
         "500 von 500 Kontrakten abgefragt"},
        {"an estimate before any contract", ProgressCounts{0, 0, 30.0}, "about 30 s left", "noch etwa 30 s"},
    };
    // The program's font, in which the German line with minutes is wider than the dialog.
    const QFont saved_font = QApplication::font();
    // The font applies to the whole application and is set before the dialogs are built, so that
    // their layouts are computed with it.
    QApplication::setFont(QFont(PROGRAM_FONT, PROGRAM_FONT_SIZE));
    QWidget parent;
    for (const char* language : {"en", "de"}) {
        i18n::set_language(language);
        const bool german = std::string(language) == "de";
        for (const Case& c : cases) {
            // A new dialog for each case keeps the size and texts of one case out of the next.
            OptimizationProgressDialog d(&parent, QString("IB Scan running..."));
            d.show();
            // This first report makes the counts line appear. The cases that expect an empty line
            // then show that the next report hides it again, not merely that it was never shown.
            d.update_progress("Lade Daten für KO (1/3)...", 40, ProgressCounts{3, 9, 4.0});
            d.update_progress("Lade Daten für T (2/3)...", 45, c.counts);
            // Layout changes and resizes wait in the event queue. Without this call the geometry
            // checks below would measure the dialog as it was before the reports.
            QApplication::processEvents();
            const QString want = german ? c.german : c.english;
            auto* line = d.findChild<QLabel*>("progressCountsLabel");
            ASSERT_TRUE(line) << c.name;
            EXPECT_EQ(d.counts_text(), want) << language << ": " << c.name;
            // isVisible is true only when the parents are shown as well, which is why the dialog
            // is really opened above.
            EXPECT_EQ(line->isVisible(), !want.isEmpty()) << language << ": " << c.name;
            // The texts and the percentage stay as the task reports them.
            EXPECT_EQ(d.message(), "Lade Daten für T (2/3)...") << c.name;
            EXPECT_EQ(d.percent(), 45) << c.name;
            if (line->isVisible()) {
                auto* percent = d.findChild<QLabel*>("progressPercentLabel");
                EXPECT_GE(line->geometry().top(), percent->geometry().bottom()) << c.name;
                EXPECT_LE(d.cancel_button()->geometry().bottom(), d.height()) << c.name << ": Cancel pushed out";
                // heightForWidth gives the height the text needs at the label's present width; a
                // lower label would cut it.
                EXPECT_GE(line->height(), line->heightForWidth(line->width())) << c.name << ": line cut";
                // Where one line is too narrow, each part takes its own, whole: no figure parted
                // from its words by a wrap.
                for (const QString& shown : line->text().split('\n')) {
                    // The label may break the line where counts_text does not, so each displayed
                    // line is compared as a piece of the expected text, not with the whole of it.
                    EXPECT_TRUE(want.contains(shown)) << language << ": " << c.name << ": " << shown.toStdString();
                    // The text width in the label's own font is held against the room inside its
                    // margins; a wider line would be wrapped once more.
                    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width())
                        << language << ": " << c.name << ": \"" << shown.toStdString() << "\" wraps";
                }
            }
        }
    }
    // Later tests measure layouts too, and would otherwise do so in this font.
    QApplication::setFont(saved_font);
}

// TWS notices run to four lines and more; the dialog grows with them (within half the screen,
// then the message scrolls) instead of clipping the first and last lines.
TEST_F(DialogTest, ProgressDialogKeepsEveryLineOfALongMessage) {
    QWidget parent;
    const QString notice =
        "Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen (TWS-Meldung 1100) – "
        "warte bis zu 30 s auf die Wiederherstellung";
    struct Case {
        const char* name;
        QString message;
        bool scrolls;
    };
    // The last message is the notice repeated 40 times, enough to pass the height limit, so it is
    // the one case in which the message has to scroll.
    const Case cases[] = {
        {"one line", "Lade Optionskette KO (1/2)...", false},
        {"the 1100 notice", notice, false},
        {"longer than half the screen", QStringList(40, notice).join(' '), true},
    };
    for (const Case& c : cases) {
        OptimizationProgressDialog d(&parent, QString("IB Scan running..."));
        d.show();
        // The message arrives after the dialog is open, so the dialog has to grow while visible; a
        // size chosen once at the start would not do.
        d.update_progress(c.message, 40);
        QApplication::processEvents();
        auto* label = d.findChild<QLabel*>("progressStatusLabel");
        auto* area = d.findChild<QScrollArea*>("progressMessageArea");
        ASSERT_NE(area, nullptr) << c.name;
        EXPECT_GE(d.height(), 150) << c.name;
        // The label keeps the full height of its text even when the scroll area shows only a part
        // of it, so this holds for the scrolling case as well.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.name << ": lines cut off";
        // The scroll bar's maximum is the part of the content that does not fit the view, so 0
        // means that the whole message can be seen.
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrolls) << c.name;
        EXPECT_LE(d.height(), d.screen()->availableGeometry().height()) << c.name;
        // The bar and the percentage stay below the message, inside the dialog.
        auto* percent = d.findChild<QLabel*>("progressPercentLabel");
        EXPECT_LE(percent->geometry().bottom(), d.height()) << c.name;
        EXPECT_GE(percent->geometry().top(), area->geometry().bottom()) << c.name;
    }
}

// Cancel, Escape and the user's close all ask the task to stop, once; the dialog stays until the
// task has reported, saying that it stops. The owner's own close does not ask.
TEST_F(DialogTest, ProgressDialogAsksTheTaskToStop) {
    // Each way of cancelling gets its own dialog, because a dialog accepts the request only once.
    for (const char* how : {"cancel", "escape"}) {
        QWidget parent;
        OptimizationProgressDialog d(&parent);
        d.show();
        // A spy records what is emitted after its creation, so it has to exist before the click or
        // key.
        QSignalSpy spy(&d, &OptimizationProgressDialog::cancel_requested);
        // The conversion to std::string compares the text; comparing the two char pointers would
        // compare addresses.
        if (std::string(how) == "cancel")
            QTest::mouseClick(d.cancel_button(), Qt::LeftButton);
        else
            QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(spy.count(), 1) << how;
        // QDialog answers Escape with reject(), which by default hides the dialog. Here it has to
        // stay open, because the task is still running.
        EXPECT_TRUE(d.isVisible()) << how;
        EXPECT_TRUE(d.cancelling()) << how;
        EXPECT_FALSE(d.cancel_button()->isEnabled()) << how;
        EXPECT_EQ(d.message(), "Stopping...") << how;
        // After the request a report still moves the percentage to 50, but its message no longer
        // replaces the one about stopping.
        d.update_progress("Lade Optionskette KO (1/2)...", 50);  // the task reports on until it stops
        EXPECT_EQ(d.message(), "Stopping...") << how;
        EXPECT_EQ(d.percent(), 50) << how;
        // The disabled button does not block the keyboard, so a second Escape still reaches the
        // dialog and must not emit the signal again.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_EQ(spy.count(), 1) << how;
    }
    QWidget parent;
    OptimizationProgressDialog d(&parent);
    d.show();
    QSignalSpy spy(&d, &OptimizationProgressDialog::cancel_requested);
    // A close() called from code sends a close event that is not spontaneous, unlike one that
    // comes from the window system. It hides the dialog and emits nothing.
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(spy.count(), 0);

    // The switch comes before the construction, because the button's text is expected to be German
    // without any further call.
    i18n::set_language("de");
    OptimizationProgressDialog german(&parent);
    EXPECT_EQ(german.cancel_button()->text(), "Abbrechen");
    // Called directly on a dialog that was never shown: the change of message does not depend on
    // the dialog being open.
    german.reject();
    EXPECT_EQ(german.message(), "Wird abgebrochen...");
}

TEST_F(DialogTest, TwsDialogShowsStoredValuesWithTheirFallbacks) {
    struct Case {
        const char* name;
        QVariant port, client_id;
        QString want_port, want_id;
    };
    // Port and client id fall back separately: 99999 with 12 gives the default port 7496 but keeps
    // 12. An unusable id shows as an empty field, where the placeholder then says that it is
    // automatic.
    const Case cases[] = {
        {"nothing stored", QVariant(), QVariant(), "7496", ""},
        {"usable values", 4002, 17, "4002", "17"},
        {"port not a number, negative id", "abc", "-3", "7496", ""},
        {"port out of range", 99999, 12, "7496", "12"},
    };
    for (const auto& c : cases) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        // An invalid QVariant stands for a key that was never written, so nothing is stored for
        // it, not even an empty value.
        if (c.port.isValid()) store_raw(c.port, c.client_id);
        // The stored values are read while the dialog is built, so they have to be in place by
        // now.
        TWSConnectionDialog d;
        EXPECT_EQ(d.host_edit->text(), "127.0.0.1") << c.name;
        EXPECT_EQ(d.port_edit->text(), c.want_port) << c.name;
        EXPECT_EQ(d.client_id_edit->text(), c.want_id) << c.name;
        EXPECT_EQ(d.client_id_edit->placeholderText(), "Automatic") << c.name;
        // The fallbacks are usable values themselves, so even a broken store leaves a dialog that
        // can be confirmed at once.
        EXPECT_TRUE(d.ok_button()->isEnabled()) << c.name;
        // The dialog is never opened, so isVisible would be false for every child. isVisibleTo
        // tells whether the label would show once the dialog does.
        EXPECT_FALSE(d.problems_label->isVisibleTo(&d)) << c.name;
    }
}

TEST_F(DialogTest, TwsDialogTextsInBothLanguages) {
    struct Case {
        const char* lang;
        QString title, client_caption, automatic, placeholder, port_problem;
    };
    const Case cases[] = {
        {"en", "TWS Connection", "Client-ID (0 = automatic):", "Automatic", "e.g. 127.0.0.1",
         "Port: a whole number from 1 to 65535."},
        {"de", "TWS-Verbindung", "Client-ID (0 = automatisch):", "Automatisch", "z.B. 127.0.0.1",
         "Port: eine ganze Zahl von 1 bis 65535."},
    };
    for (const auto& c : cases) {
        i18n::set_language(c.lang);
        TWSConnectionDialog d;
        EXPECT_EQ(d.windowTitle(), c.title) << c.lang;
        EXPECT_EQ(form_caption(d, d.client_id_edit), c.client_caption) << c.lang;
        EXPECT_EQ(form_caption(d, d.port_edit), "Port:") << c.lang;
        EXPECT_EQ(d.client_id_edit->placeholderText(), c.automatic) << c.lang;
        EXPECT_EQ(d.host_edit->placeholderText(), c.placeholder) << c.lang;
        // 0 lies just below the allowed range. setText emits textChanged but not textEdited, so
        // the check has to follow changes made without a keystroke too. The other fields hold
        // usable values, which makes this the only problem listed.
        d.port_edit->setText("0");
        EXPECT_EQ(d.problems_label->text(), c.port_problem) << c.lang;
    }
}

// What is typed stays as typed: a value that cannot be used is marked, the allowed values are
// named, and OK stays disabled, so that nothing is stored that the user did not see.
TEST_F(DialogTest, TwsDialogRefusesWhatItCannotUseAndStoresWhatIsShown) {
    struct Case {
        const char* name;
        QString host, port, client_id;
        bool usable;
        QString want_host;
        int want_port, want_id;
        const char* problem;  // part of the list below the form when unusable
    };
    // Unusable rows expect "", -1 and -1, the fallbacks passed to the reads at the end of the
    // loop, which means that no key was written. An empty client id is usable and stored as 0, the
    // same as a typed 0.
    const Case cases[] = {
        {"ok stores", "10.0.0.9", "4001", "5", true, "10.0.0.9", 4001, 5, ""},
        {"empty host becomes the default", "", "7497", "", true, "127.0.0.1", 7497, 0, ""},
        {"host is trimmed", "  gw.local  ", "7496", "9999", true, "gw.local", 7496, 9999, ""},
        {"0 is automatic", "h", "7496", "0", true, "h", 7496, 0, ""},
        {"IPv6", "::1", "7496", "", true, "::1", 7496, 0, ""},
        {"port 70000", "h", "70000", "", false, "", -1, -1, "Port: a whole number from 1 to 65535."},
        {"port 0", "h", "0", "", false, "", -1, -1, "Port: a whole number from 1 to 65535."},
        {"port with letters", "h", "74x6", "", false, "", -1, -1, "Port:"},
        {"empty port", "h", "", "", false, "", -1, -1, "Port:"},
        {"client id 99999", "h", "7496", "99999", false, "", -1, -1,
         "Client ID: a whole number from 0 (automatic) to 9999."},
        {"negative client id", "h", "7496", "-1", false, "", -1, -1, "Client ID:"},
        {"host with port", "127.0.0.1:7496", "7496", "", false, "", -1, -1, "Host: an IP address or host name"},
        {"host with a scheme", "http://localhost", "7496", "", false, "", -1, -1, "Host:"},
        {"host with a space", "my host", "7496", "", false, "", -1, -1, "Host:"},
    };
    for (const auto& c : cases) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        TWSConnectionDialog d;
        for (auto [edit, text] : {std::pair{d.host_edit, c.host}, std::pair{d.port_edit, c.port},
                                  std::pair{d.client_id_edit, c.client_id}}) {
            // The fields open with values in them, so they are emptied first. The text is typed
            // key by key because setText would bypass a validator; one that swallowed the x of
            // 74x6 would be noticed here.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            EXPECT_EQ(edit->text(), text) << c.name << ": every keystroke stays";
        }
        EXPECT_EQ(d.ok_button()->isEnabled(), c.usable) << c.name;
        EXPECT_EQ(d.problems_label->isVisibleTo(&d), !c.usable) << c.name;
        if (!c.usable) {
            EXPECT_TRUE(d.problems_label->text().contains(c.problem)) << c.name << ": " << d.problems_label->text().toStdString();
        }
        QTest::keyClick(d.port_edit, Qt::Key_Return);  // Return in a field does not get past the check
        // click() on a disabled button does nothing, so the unusable rows pass through the same
        // code without a branch.
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Rejected is also the result of a QDialog that was never finished, so it fits a dialog
        // whose OK had no effect.
        EXPECT_EQ(d.result(), c.usable ? QDialog::Accepted : QDialog::Rejected) << c.name;
        QSettings s;
        s.beginGroup(TWS_SETTINGS_GROUP);
        EXPECT_EQ(s.value("host", "").toString(), c.want_host) << c.name;
        EXPECT_EQ(s.value("port", -1).toInt(), c.want_port) << c.name;
        EXPECT_EQ(s.value("client_id", -1).toInt(), c.want_id) << c.name;
    }
}

TEST_F(DialogTest, TwsDialogCancelStoresNothing) {
    TWSConnectionDialog d;
    // Both values are usable, so Cancel alone is the reason why they are not stored.
    d.host_edit->setText("10.0.0.9");
    d.port_edit->setText("4001");
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The fixture has emptied the group, so a port key found here could only come from this
    // dialog.
    EXPECT_FALSE(QSettings().contains(QString(TWS_SETTINGS_GROUP) + "/port"));
}

TEST_F(DialogTest, TwsDialogChoosesTheMarketData) {
    struct Lang {
        const char* lang;
        QString caption;
        QStringList entries;
    };
    const Lang langs[] = {
        {"en", "Market data:", {"Live only", "Live, else last close", "Live, else delayed", "Best available"}},
        {"de", "Marktdaten:",
         {"Nur live", "Live, sonst letzter Schlusskurs", "Live, sonst verzögert", "Beste verfügbare Daten"}},
    };
    for (const auto& l : langs) {
        i18n::set_language(l.lang);
        TWSConnectionDialog d;
        EXPECT_EQ(form_caption(d, d.market_data_combo), l.caption) << l.lang;
        QStringList entries;
        // The entries are collected in order and compared as one list, so a missing, additional or
        // moved entry fails as well.
        for (int i = 0; i < d.market_data_combo->count(); ++i) entries << d.market_data_combo->itemText(i);
        EXPECT_EQ(entries, l.entries) << l.lang;
        EXPECT_FALSE(d.market_data_combo->toolTip().isEmpty()) << l.lang;
    }
    // The loop ends in German, while the entries compared and searched for below are English.
    i18n::set_language("en");

    // The stored choice is shown; a broken one shows the default.
    struct Stored {
        QVariant value;
        QString shown;
    };
    // The choice is stored as a name, so the number 4 is as broken as an unknown word and shows
    // the default, not an entry at that position.
    for (const Stored& s : {Stored{QVariant(), "Live only"}, Stored{"delayed", "Live, else delayed"},
                            Stored{"delayed-frozen", "Best available"}, Stored{"nonsense", "Live only"},
                            Stored{4, "Live only"}}) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        // The key is written out in full here, while the reset above uses the group constant. Both
        // have to name the same group, or a value would survive into the next round.
        if (s.value.isValid()) QSettings().setValue("tws/market_data", s.value);
        TWSConnectionDialog d;
        EXPECT_EQ(d.market_data_combo->currentText(), s.shown) << s.value.toString().toStdString();
    }

    // OK stores the choice by name with the other values; Cancel keeps the stored one.
    for (const bool ok : {true, false}) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        // The starting value differs from the default and from the entry chosen below, so after
        // Cancel a kept value can be told from one reset to the default.
        QSettings().setValue("tws/market_data", "frozen");
        TWSConnectionDialog d;
        d.market_data_combo->setCurrentIndex(d.market_data_combo->findText("Live, else delayed"));
        d.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(QSettings().value("tws/market_data").toString(), ok ? "delayed" : "frozen");
        // The name in the store and the value the program reads from it are checked together; a
        // name that the reader did not know would pass the line above but not this one.
        EXPECT_EQ(_get_tws_settings().market_data, ok ? MarketDataSetting::Delayed : MarketDataSetting::Frozen);
    }
}
