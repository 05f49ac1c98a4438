#pragma once
// The TWS connection settings (host, port, client id, market data) as a modal form. It opens with
// the stored values (unusable ones already replaced by their defaults) and stores them on OK only.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace velmora {

class TWSConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TWSConnectionDialog(QWidget* parent = nullptr);

    QLineEdit* host_edit = nullptr;
    QSpinBox* port_spin = nullptr;
    QSpinBox* client_id_spin = nullptr;
    // One entry per market data setting, in the order of MARKET_DATA_SETTINGS; each entry's data
    // is the setting's stored name.
    QComboBox* market_data_combo = nullptr;

    void accept() override;
};

}  // namespace velmora
