// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TWS connection settings (host, port, client id, market data) as a modal form. It opens with
// the stored values (unusable ones already replaced by their defaults) and stores them on OK only.
// A field holding something that cannot be used is marked, the allowed values are named below
// the form, and OK stays disabled until every field can be used: nothing is stored that differs
// from what the user sees.

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

struct TwsSettings;

class TWSConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TWSConnectionDialog(QWidget* parent = nullptr);

    QLineEdit* host_edit = nullptr;
    QLineEdit* port_edit = nullptr;
    // Empty or 0: automatic (a random id per scan).
    QLineEdit* client_id_edit = nullptr;
    // One entry per market data setting, in the order of MARKET_DATA_SETTINGS; each entry's data
    // is the setting's stored name.
    QComboBox* market_data_combo = nullptr;
    QLabel* problems_label = nullptr;

    // The settings the fields hold, or nothing while any field cannot be used.
    std::optional<TwsSettings> entered_settings() const;
    QPushButton* ok_button() const { return ok_button_; }

    void accept() override;

private:
    void _check_fields();

    QPushButton* ok_button_ = nullptr;
};

// A host TWS can be reached at: an IP address or a host name (letters, digits, "-" and ".";
// no port, path, scheme or spaces). Empty text is not a host.
bool is_usable_host(const QString& host);

}  // namespace velmora
