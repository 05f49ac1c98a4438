/*
 * Tests the optimization progress dialog and the TWS connection dialog without running them
 * modally: a dialog is constructed, driven through its widgets or buttons, and then inspected. The
 * connection dialog takes its values from QSettings while it is built and writes them back on OK,
 * so a test first puts raw values into the store, then creates the dialog, and finally reads the
 * store again. The store and the current language outlive a single test, which is why the fixture
 * resets both before and after each one.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "core/support/tws_settings.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/tws_connection_dialog.h"

using namespace velmora;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
        // Removing a group name from QSettings also deletes every key below it, so the test starts
        // with nothing stored.
        QSettings().remove(TWS_SETTINGS_GROUP);
    }
    // GoogleTest runs this after a failed assertion too, so neither the language nor stored values
    // leak into the next test.
    void TearDown() override {
        i18n::set_language("en");
        QSettings().remove(TWS_SETTINGS_GROUP);
    }
};

// Finds the caption through the form layout's link between label and field. A dialog without a
// form layout, or a field without a label, gives an empty text, so the comparison fails instead of
// crashing.
QString form_caption(QDialog& d, QWidget* field) {
    auto* form = qobject_cast<QFormLayout*>(d.layout());
    auto* label = form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
    return label ? label->text() : QString();
}

// Writes past the dialog's own input checks, so a test can store values that the spin boxes would
// never accept. Other QSettings objects in the process see the values at once.
void store_raw(const QVariant& port, const QVariant& client_id) {
    QSettings s;
    s.beginGroup(TWS_SETTINGS_GROUP);
    s.setValue("port", port);
    s.setValue("client_id", client_id);
}

}  // namespace

TEST_F(DialogTest, ProgressDialogStartsAndFollowsItsTask) {
    QWidget parent;
    OptimizationProgressDialog plain(&parent);
    EXPECT_EQ(plain.windowTitle(), "Optimization running...");
    EXPECT_EQ(plain.message(), "Starting...");
    EXPECT_EQ(plain.percent(), 0);
    EXPECT_TRUE(plain.isModal());
    EXPECT_EQ(plain.size(), QSize(400, 150));
    EXPECT_EQ(plain.findChild<QLabel*>("progressPercentLabel")->text(), "0%");

    // Title and first message can be passed in; the dialog above shows the texts used when they
    // are left out.
    OptimizationProgressDialog scan(&parent, QString("IB Scan running..."), QString("Connecting to Interactive Brokers..."));
    EXPECT_EQ(scan.windowTitle(), "IB Scan running...");
    EXPECT_EQ(scan.message(), "Connecting to Interactive Brokers...");
    // The message is shown as given, untouched by the English interface language. The percentage
    // must reach both the bar and the label next to it.
    scan.update_progress("Lade Optionskette KO (1/2)...", 37);
    EXPECT_EQ(scan.message(), "Lade Optionskette KO (1/2)...");
    EXPECT_EQ(scan.findChild<QProgressBar*>()->value(), 37);
    EXPECT_EQ(scan.findChild<QLabel*>("progressPercentLabel")->text(), "37%");
}

TEST_F(DialogTest, TwsDialogShowsStoredValuesWithTheirFallbacks) {
    struct Case {
        const char* name;
        QVariant port, client_id;
        int want_port, want_id;
        QString want_id_text;
    };
    // Each value falls back on its own: with port 99999 the port becomes 7496, while the client id
    // 12 stored beside it is kept. An id of 0, whether by default or in place of "-3", is
    // displayed as a word instead of a number.
    const Case cases[] = {
        {"nothing stored", QVariant(), QVariant(), 7496, 0, "Automatic"},
        {"usable values", 4002, 17, 4002, 17, "17"},
        {"port not a number, negative id", "abc", "-3", 7496, 0, "Automatic"},
        {"port out of range", 99999, 12, 7496, 12, "12"},
    };
    for (const auto& c : cases) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        // An invalid QVariant means that no key is written at all, which is a different case from
        // storing an unusable value.
        if (c.port.isValid()) store_raw(c.port, c.client_id);
        TWSConnectionDialog d;
        EXPECT_EQ(d.host_edit->text(), "127.0.0.1") << c.name;
        EXPECT_EQ(d.port_spin->value(), c.want_port) << c.name;
        EXPECT_EQ(d.client_id_spin->value(), c.want_id) << c.name;
        EXPECT_EQ(d.client_id_spin->text(), c.want_id_text) << c.name;
    }
}

TEST_F(DialogTest, TwsDialogTextsInBothLanguages) {
    struct Case {
        const char* lang;
        QString title, client_caption, automatic, placeholder;
    };
    const Case cases[] = {
        {"en", "TWS Connection", "Client-ID (0 = automatic):", "Automatic", "e.g. 127.0.0.1"},
        {"de", "TWS-Verbindung", "Client-ID (0 = automatisch):", "Automatisch", "z.B. 127.0.0.1"},
    };
    for (const auto& c : cases) {
        // Must come before the dialog is built, as the dialog fetches its texts during
        // construction.
        i18n::set_language(c.lang);
        TWSConnectionDialog d;
        EXPECT_EQ(d.windowTitle(), c.title) << c.lang;
        EXPECT_EQ(form_caption(d, d.client_id_spin), c.client_caption) << c.lang;
        EXPECT_EQ(form_caption(d, d.port_spin), "Port:") << c.lang;
        EXPECT_EQ(d.client_id_spin->text(), c.automatic) << c.lang;
        EXPECT_EQ(d.host_edit->placeholderText(), c.placeholder) << c.lang;
        // A port of 0 lies outside the range, which the test for storing on OK relies on.
        EXPECT_EQ(d.port_spin->minimum(), 1);
        EXPECT_EQ(d.port_spin->maximum(), 65535);
    }
}

TEST_F(DialogTest, TwsDialogStoresOnOkOnly) {
    struct Case {
        const char* name;
        QString host_typed;
        QString port_typed;
        int client_id;
        bool ok;
        QString want_host;
        int want_port, want_id;
    };
    // The typed port "0" is below the spin box's minimum, so the box returns to its earlier value
    // and 7496 is stored. For the cancelled dialog, the empty text and the two -1 are the read
    // defaults used below, and they show that the keys are absent.
    const Case cases[] = {
        {"ok stores", "10.0.0.9", "4001", 5, true, "10.0.0.9", 4001, 5},
        {"empty host becomes the default", "", "7497", 0, true, "127.0.0.1", 7497, 0},
        {"host is trimmed", "  gw.local  ", "7496", 9999, true, "gw.local", 7496, 9999},
        {"port 0 is not accepted", "h", "0", 1, true, "h", 7496, 1},
        {"cancel stores nothing", "10.0.0.9", "4001", 5, false, "", -1, -1},
    };
    for (const auto& c : cases) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        TWSConnectionDialog d;
        d.host_edit->setText(c.host_typed);
        // Selecting the old number makes the typed one replace it. Key clicks pass through the
        // spin box's validation, which setValue() would bypass.
        d.port_spin->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(d.port_spin->findChild<QLineEdit*>(), c.port_typed);
        d.client_id_spin->setValue(c.client_id);
        auto* buttons = d.findChild<QDialogButtonBox*>();
        // click() works synchronously: when it returns, the dialog has closed with its result and
        // the settings have been written or left alone.
        buttons->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(d.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << c.name;
        QSettings s;
        s.beginGroup(TWS_SETTINGS_GROUP);
        EXPECT_EQ(s.value("host", "").toString(), c.want_host) << c.name;
        EXPECT_EQ(s.value("port", -1).toInt(), c.want_port) << c.name;
        EXPECT_EQ(s.value("client_id", -1).toInt(), c.want_id) << c.name;
    }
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
        for (int i = 0; i < d.market_data_combo->count(); ++i) entries << d.market_data_combo->itemText(i);
        // Comparing whole lists fixes the number and the order of the entries as well as their
        // wording.
        EXPECT_EQ(entries, l.entries) << l.lang;
        EXPECT_FALSE(d.market_data_combo->toolTip().isEmpty()) << l.lang;
    }
    // The expected names and the findText() call below are English.
    i18n::set_language("en");

    // The stored choice is shown; a broken one shows the default.
    struct Stored {
        QVariant value;
        QString shown;
    };
    // The choice is stored by name. An unknown name and the number 4 both lead to the default
    // entry, so a number is not taken as a position in the list.
    for (const Stored& s : {Stored{QVariant(), "Live only"}, Stored{"delayed", "Live, else delayed"},
                            Stored{"delayed-frozen", "Best available"}, Stored{"nonsense", "Live only"},
                            Stored{4, "Live only"}}) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        if (s.value.isValid()) QSettings().setValue("tws/market_data", s.value);
        TWSConnectionDialog d;
        EXPECT_EQ(d.market_data_combo->currentText(), s.shown) << s.value.toString().toStdString();
    }

    // OK stores the choice by name with the other values; Cancel keeps the stored one.
    for (const bool ok : {true, false}) {
        QSettings().remove(TWS_SETTINGS_GROUP);
        // Stored beforehand so that Cancel has a value to preserve, and one that differs from the
        // entry chosen below.
        QSettings().setValue("tws/market_data", "frozen");
        TWSConnectionDialog d;
        d.market_data_combo->setCurrentIndex(d.market_data_combo->findText("Live, else delayed"));
        d.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(QSettings().value("tws/market_data").toString(), ok ? "delayed" : "frozen");
        // Reading back through the settings function as well proves that the dialog writes the key
        // and the name which that function understands.
        EXPECT_EQ(_get_tws_settings().market_data, ok ? MarketDataSetting::Delayed : MarketDataSetting::Frozen);
    }
}
