#pragma once
// The service panel's widgets: two command buttons, the administrator password with the
// interval list over it, the account choice and the mode line. It shows what the
// ServicePanel logic decides and passes the user's actions to it.

#include "launcher/core/servicepanel.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarn::launcher {

class ServicePanelWidget : public QFrame {
    Q_OBJECT
public:
    ServicePanelWidget(ServicePanel& logic, QWidget* parent);
    void setBackground(const QColor& c);
    QLineEdit* adminBox() const { return admin_; }
    // The administrator's password box takes the focus when it can be typed in.
    void focusAdmin();
    QPushButton* installButton() const { return install_; }
    QPushButton* startButton() const { return start_; }
    QComboBox* intervalList() const { return interval_; }
    QCheckBox* systemAccount() const { return system_; }
    QLineEdit* accountBox() const { return account_; }

private:
    void showState();

    ServicePanel& logic_;
    QPushButton* install_;
    QPushButton* start_;
    QLabel* adminLabel_;
    QLineEdit* admin_;
    QComboBox* interval_;
    QCheckBox* system_;
    QLabel* accountLabel_;
    QLineEdit* account_;
    QLabel* passwordLabel_;
    QLineEdit* password_;
    QLabel* mode_;
};

}  // namespace tarn::launcher
