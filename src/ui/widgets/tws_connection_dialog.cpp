/*
 * Fills a form from the stored settings and, on OK, gathers the fields into a new TwsSettings that
 * is stored before the dialog closes. Cancel goes to reject and stores nothing. Two values change
 * form on the way: an absent client id is shown as TWS_AUTOMATIC_CLIENT_ID, and the market data
 * setting travels as its stored name in the combo box's item data.
 */
#include "ui/widgets/tws_connection_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "core/support/i18n.h"
#include "core/support/tws_settings.h"
#include "ui/widgets/combo_box_with_arrow.h"

namespace velmora {

namespace {

// Display text only: the settings keep the name from market_data_setting_name, so labels can be
// reworded or translated without touching stored values.
QString market_data_label(MarketDataSetting s) {
    switch (s) {
        case MarketDataSetting::Live:
            return i18n::tr("scanner.market_data_live", "Live only");
        case MarketDataSetting::Frozen:
            return i18n::tr("scanner.market_data_frozen", "Live, else last close");
        case MarketDataSetting::Delayed:
            return i18n::tr("scanner.market_data_delayed", "Live, else delayed");
        case MarketDataSetting::DelayedFrozen:
            return i18n::tr("scanner.market_data_best", "Best available");
    }
    return {};
}

}  // namespace

TWSConnectionDialog::TWSConnectionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("twsConnectionDialog");
    setWindowTitle(i18n::tr("TWS Connection", "TWS-Verbindung"));
    setModal(true);
    const TwsSettings stored = _get_tws_settings();

    auto* form = new QFormLayout(this);
    host_edit = new QLineEdit(stored.host, this);
    host_edit->setObjectName("twsHostEdit");
    host_edit->setPlaceholderText(i18n::tr("e.g. 127.0.0.1", "z.B. 127.0.0.1"));
    form->addRow(i18n::tr("Host:", "Host:"), host_edit);

    port_spin = new QSpinBox(this);
    port_spin->setObjectName("twsPortSpin");
    // The range must be set before the value: a spin box clamps to the range in force, by default
    // 0 to 99, so a port of 5000 would be cut to 99.
    port_spin->setRange(TWS_MIN_PORT, TWS_MAX_PORT);
    port_spin->setValue(stored.port);
    form->addRow(i18n::tr("Port:", "Port:"), port_spin);

    client_id_spin = new QSpinBox(this);
    client_id_spin->setObjectName("twsClientIdSpin");
    client_id_spin->setRange(TWS_AUTOMATIC_CLIENT_ID, TWS_MAX_CLIENT_ID);
    // Qt shows this text when the value equals the minimum, so TWS_AUTOMATIC_CLIENT_ID has to stay
    // the lower end of the range.
    client_id_spin->setSpecialValueText(i18n::tr("Automatic", "Automatisch"));
    client_id_spin->setValue(stored.client_id.value_or(TWS_AUTOMATIC_CLIENT_ID));
    form->addRow(i18n::tr("Client-ID (0 = automatic):", "Client-ID (0 = automatisch):"), client_id_spin);

    market_data_combo = new ComboBoxWithArrow(this);
    market_data_combo->setObjectName("twsMarketDataCombo");
    for (MarketDataSetting m : MARKET_DATA_SETTINGS)
        market_data_combo->addItem(market_data_label(m), QString::fromStdString(market_data_setting_name(m)));
    const QString stored_name = QString::fromStdString(market_data_setting_name(stored.market_data));
    // Found by item data, not by label, so the display language plays no part.
    market_data_combo->setCurrentIndex(market_data_combo->findData(stored_name));
    market_data_combo->setToolTip(i18n::tr(
        "scanner.market_data_tip",
        "Without a live price (market closed, or no market data subscription) TWS can send the prices of the last "
        "close or prices delayed by 15 to 20 minutes instead. The Source column shows which kind each option's "
        "prices are."));
    form->addRow(i18n::tr("scanner.market_data", "Market data:"), market_data_combo);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TWSConnectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TWSConnectionDialog::reject);
    form->addRow(buttons);
}

void TWSConnectionDialog::accept() {
    TwsSettings s;
    s.host = host_edit->text();
    // A port typed but not confirmed ("0", "70000") never reaches the settings: the spin box
    // keeps its last valid value.
    s.port = port_spin->value();
    // The reverse of value_or in the constructor: the automatic value leaves the id unset.
    if (client_id_spin->value() != TWS_AUTOMATIC_CLIENT_ID) s.client_id = client_id_spin->value();
    s.market_data = parse_market_data_setting(market_data_combo->currentData().toString().toStdString())
                        .value_or(MarketDataSetting::Live);
    // QDialog::accept emits accepted, so storing first means that slots on that signal run after
    // the store.
    store_tws_settings(s);
    QDialog::accept();
}

}  // namespace velmora
