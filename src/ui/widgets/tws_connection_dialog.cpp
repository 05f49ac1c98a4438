// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/tws_connection_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <arpa/inet.h>

#include "core/support/i18n.h"
#include "core/support/tws_settings.h"
#include "ui/widgets/combo_box_with_arrow.h"
#include "ui/widgets/input_problem_mark.h"

namespace velmora {

namespace {

// Fills the connection form from the stored settings, checks its fields as they change and stores
// them when the form is accepted. The constructor connects the three line edits to _check_fields,
// which marks bad fields, lists their problems and switches OK. accept does not rely on that
// state: it reads the fields again through entered_settings and stores only a complete result.
// Both paths apply the same limits through is_usable_host and whole_in_range, so a changed rule
// for a field has to be changed in both.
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
    // The switch has no default case, so a compiler that checks enum switches can point out a
    // setting without a label. A value outside the cases gets a null string.
    return {};
}

constexpr int HOST_MAX_CHARS = 253;
// Leaves room for three spaces beside the nine digits whole_in_range accepts. A tenth digit can
// still be typed and is then reported as a problem instead of being cut off.
constexpr int NUMBER_MAX_CHARS = 12;
const char* const PROBLEM_STYLE = "color: #842029;";

// A whole number of plain digits (surrounding spaces aside) within [low, high].
std::optional<int> whole_in_range(const QString& text, int low, int high) {
    // At most nine digits keep toInt from overflowing: 999999999 is below the 32-bit limit of
    // 2147483647. Signs, decimal points and empty text fail the pattern too.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    const int v = t.toInt();
    if (v < low || v > high) return std::nullopt;
    return v;
}

QString host_problem() {
    return i18n::tr("error.tws_host", "Host: an IP address or host name without port or spaces, e.g. 127.0.0.1.");
}
QString port_problem() {
    // Each arg call replaces the lowest numbered marker still left, so the minimum has to come
    // before the maximum.
    return i18n::tr("error.tws_port", "Port: a whole number from %1 to %2.").arg(TWS_MIN_PORT).arg(TWS_MAX_PORT);
}
QString client_id_problem() {
    return i18n::tr("error.tws_client_id", "Client ID: a whole number from %1 (automatic) to %2.")
        .arg(TWS_AUTOMATIC_CLIENT_ID)
        .arg(TWS_MAX_CLIENT_ID);
}

}  // namespace

bool is_usable_host(const QString& host) {
    if (host.isEmpty() || host.size() > HOST_MAX_CHARS) return false;
    const QByteArray bytes = host.toLatin1();
    // Sized for the larger IPv6 address so that either call can write into it. Only the return
    // value counts; the parsed bytes are dropped.
    unsigned char address[sizeof(in6_addr)];
    if (inet_pton(AF_INET, bytes.constData(), address) == 1 || inet_pton(AF_INET6, bytes.constData(), address) == 1)
        return true;
    // Labels of 1 to 63 letters, digits and hyphens, joined by single dots, with no hyphen at
    // either end of a label: "my-host.local" passes, while "-host", "a..b" and "host:7496" fail.
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.match(host).hasMatch();
}

// The widgets get the dialog as their parent and are deleted with it, so code that uses the public
// pointers must neither delete them nor keep them longer than the dialog.
TWSConnectionDialog::TWSConnectionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("twsConnectionDialog");
    setWindowTitle(i18n::tr("TWS Connection", "TWS-Verbindung"));
    setModal(true);
    const TwsSettings stored = _get_tws_settings();

    auto* form = new QFormLayout(this);
    host_edit = new QLineEdit(stored.host, this);
    host_edit->setObjectName("twsHostEdit");
    // One character more than is_usable_host allows, so a host that is too long shows up as a
    // problem rather than being shortened to a different name that would pass.
    host_edit->setMaxLength(HOST_MAX_CHARS + 1);
    host_edit->setPlaceholderText(i18n::tr("e.g. 127.0.0.1", "z.B. 127.0.0.1"));
    form->addRow(i18n::tr("Host:", "Host:"), host_edit);

    port_edit = new QLineEdit(QString::number(stored.port), this);
    port_edit->setObjectName("twsPortEdit");
    port_edit->setMaxLength(NUMBER_MAX_CHARS);
    form->addRow(i18n::tr("Port:", "Port:"), port_edit);

    // An absent client id becomes an empty field, which lets the "Automatic" placeholder show.
    client_id_edit = new QLineEdit(stored.client_id ? QString::number(*stored.client_id) : QString(), this);
    client_id_edit->setObjectName("twsClientIdEdit");
    client_id_edit->setMaxLength(NUMBER_MAX_CHARS);
    client_id_edit->setPlaceholderText(i18n::tr("Automatic", "Automatisch"));
    form->addRow(i18n::tr("Client-ID (0 = automatic):", "Client-ID (0 = automatisch):"), client_id_edit);

    market_data_combo = new ComboBoxWithArrow(this);
    market_data_combo->setObjectName("twsMarketDataCombo");
    for (MarketDataSetting m : MARKET_DATA_SETTINGS)
        market_data_combo->addItem(market_data_label(m), QString::fromStdString(market_data_setting_name(m)));
    const QString stored_name = QString::fromStdString(market_data_setting_name(stored.market_data));
    // Finds the entry by its stored name, so the order of the entries does not matter. findData
    // gives -1 for an unknown name, which leaves nothing selected.
    market_data_combo->setCurrentIndex(market_data_combo->findData(stored_name));
    market_data_combo->setToolTip(i18n::tr(
        "scanner.market_data_tip",
        "Without a live price (market closed, or no market data subscription) TWS can send the prices of the last "
        "close or prices delayed by 15 to 20 minutes instead. The Source column shows which kind each option's "
        "prices are."));
    form->addRow(i18n::tr("scanner.market_data", "Market data:"), market_data_combo);

    problems_label = new QLabel(this);
    problems_label->setObjectName("twsProblemsLabel");
    problems_label->setWordWrap(true);
    problems_label->setStyleSheet(PROBLEM_STYLE);
    problems_label->setVisible(false);
    form->addRow(problems_label);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_button_ = buttons->button(QDialogButtonBox::Ok);
    // Leads to the accept override below, so OK stores the settings before the dialog closes.
    // Cancel goes to QDialog's own reject and stores nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &TWSConnectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TWSConnectionDialog::reject);
    form->addRow(buttons);

    for (QLineEdit* edit : {host_edit, port_edit, client_id_edit})
        connect(edit, &QLineEdit::textChanged, this, &TWSConnectionDialog::_check_fields);
    // The texts were set before the signals were connected, so this call gives the marks, the
    // problem label and OK their first state.
    _check_fields();
}

// Stops at the first field that cannot be used. An empty host falls back to the default and an
// empty client id means automatic, but an empty port has no fallback and gives nullopt.
std::optional<TwsSettings> TWSConnectionDialog::entered_settings() const {
    TwsSettings s;
    const QString host = host_edit->text().trimmed();
    if (!host.isEmpty() && !is_usable_host(host)) return std::nullopt;
    s.host = host.isEmpty() ? QString(TWS_DEFAULT_HOST) : host;
    const std::optional<int> port = whole_in_range(port_edit->text(), TWS_MIN_PORT, TWS_MAX_PORT);
    if (!port) return std::nullopt;
    s.port = *port;
    if (!client_id_edit->text().trimmed().isEmpty()) {
        const std::optional<int> id =
            whole_in_range(client_id_edit->text(), TWS_AUTOMATIC_CLIENT_ID, TWS_MAX_CLIENT_ID);
        if (!id) return std::nullopt;
        // A typed 0 is handled like an empty field: client_id is not assigned. A typed 7 is stored
        // as 7.
        if (*id != TWS_AUTOMATIC_CLIENT_ID) s.client_id = *id;
    }
    s.market_data = parse_market_data_setting(market_data_combo->currentData().toString().toStdString())
                        .value_or(MarketDataSetting::Live);
    return s;
}

// Applies the tests of entered_settings without stopping at the first failure, so every bad field
// is marked and named at the same time.
void TWSConnectionDialog::_check_fields() {
    const QString host = host_edit->text().trimmed();
    const QString id = client_id_edit->text().trimmed();
    const bool host_ok = host.isEmpty() || is_usable_host(host);
    const bool port_ok = whole_in_range(port_edit->text(), TWS_MIN_PORT, TWS_MAX_PORT).has_value();
    const bool id_ok = id.isEmpty() || whole_in_range(id, TWS_AUTOMATIC_CLIENT_ID, TWS_MAX_CLIENT_ID).has_value();
    QStringList problems;
    // Has to run for good fields too: the empty text then takes the place of a problem reported
    // earlier.
    const auto mark = [&problems](QLineEdit* edit, bool ok, const QString& problem) {
        ui::set_input_problem(edit, ok ? QString() : problem);
        if (!ok) problems << problem;
    };
    mark(host_edit, host_ok, host_problem());
    mark(port_edit, port_ok, port_problem());
    mark(client_id_edit, id_ok, client_id_problem());
    problems_label->setText(problems.join('\n'));
    problems_label->setVisible(!problems.isEmpty());
    ok_button_->setEnabled(problems.isEmpty());
}

// Without usable settings the dialog stays open and nothing is stored. The store call comes before
// QDialog::accept, so code reacting to the accepted signal runs after it.
void TWSConnectionDialog::accept() {
    const std::optional<TwsSettings> s = entered_settings();
    if (!s) return;  // OK is disabled then; Return in a field lands here as well
    store_tws_settings(*s);
    QDialog::accept();
}

}  // namespace velmora
