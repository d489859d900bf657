#pragma once
// The panels of the reports screen: the range panel (the two dates and the encoder filter)
// and the button panel (the report buttons with their check boxes). Each owns its keys and
// says what happened through its signals; RepForm puts them together.

#include "cashier/core/dispatch.h"

#include <QWidget>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarn::cashier {

class ReportRangePanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportRangePanel(QWidget* parent);
    void setRange(const QDate& from, const QDate& to);
    QString startText() const;
    QString endText() const;
    void setEncoders(const QStringList& names);
    // The chosen encoder; empty for "-- ALL ENCODERS --".
    QString encoder() const;
    int encoderIndex() const;
    void setLocked(bool locked);
    void focusStart(bool selectText = false);
    void focusEnd();
    QLineEdit* startField() const { return fields_[0]; }
    QLineEdit* endField() const { return fields_[1]; }
    QComboBox* encoderList() const { return encoders_; }

signals:
    void encoderChosen(int index, const QString& name);
    void fieldLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 2> fields_{};
    QComboBox* encoders_ = nullptr;
};

class ReportButtonPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportButtonPanel(QWidget* parent);
    // The panel's height in twips: the table's buttons stacked, so a new row of the report
    // table makes the panel (and the screen) taller instead of falling below it.
    static long HeightTwips();
    // Button 5's caption with the vault cash; remembered as its plain caption when asked.
    void setVaultCaption(const QString& vaultCash, bool remember);
    // The encoder filter's decoration of the buttons (ReportButtonRow::encoder; empty: the plain
    // captions).
    void showEncoder(const QString& encoder);
    void setLocked(bool locked);
    // nullptr for an index the report table does not use.
    QPushButton* button(int index) const
    {
        return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
    }
    QPushButton* button(reports::ReportButton b) const { return button(int(b)); }
    QCheckBox* vaultCheck() const { return allCheck_; }
    QCheckBox* referralPerPage() const { return dispAll_; }
    QCheckBox* agentsCheck() const { return agentCheck_; }
    QCheckBox* hmoPerPage() const { return hmoPerPage_; }
    bool usesAgents() const;
    bool referralGroupsPerPage() const;
    bool hmoGroupsPerPage() const;

signals:
    void reportPressed(int index);
    // A check box was clicked (its setting is already stored).
    void optionClicked();

private:
    void fitVaultCheck(const QString& words, const QString& when);
    std::vector<QPushButton*> buttons_;  // by button index; only the table's buttons exist
    std::vector<QString> captions_;  // the plain captions, by button index
    QCheckBox* allCheck_ = nullptr;
    QCheckBox* dispAll_ = nullptr;
    QCheckBox* agentCheck_ = nullptr;
    QCheckBox* hmoPerPage_ = nullptr;
};

}  // namespace tarn::cashier
