#pragma once
// The locked screen: the picture panel and, beside it, the login panel (user name, password,
// the login picture, the close label and the version). Enter moves from the user name to the
// password and then asks for the login; the arrows move between the two fields. It asks
// (loginRequested, closeRequested) and knows nothing of what a login does.

#include <QColor>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;

namespace tarn::ui {
class GradientPanel;
}  // namespace tarn::ui

namespace tarn::cashier {

class LockPanel : public QWidget {
    Q_OBJECT
public:
    explicit LockPanel(QWidget* parent);

    // The login fields, for tests that type as a person does; the frame uses the calls below.
    QLineEdit* userField() const { return fields_[0]; }
    QLineEdit* passwordField() const { return fields_[1]; }
    QString userName() const;
    void setUserName(const QString& name);
    QString password() const;
    void clearPassword();
    bool loginShown() const;
    void setColor(const QColor& c);
    void setVersion(const QString& text);
    // Back into the login fields (from a hover over the title labels).
    void refocus();
    void focusUser();
    void focusPassword();
    void resetHover();  // the close label at rest

signals:
    void loginRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* picturePanel_ = nullptr;
    ui::GradientPanel* loginPanel_ = nullptr;
    std::array<QLineEdit*, 2> fields_{};
    QLabel* loginPicture_ = nullptr;
    QLabel* loginCaption_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* closeLabel_ = nullptr;
    QColor color_;
};

}  // namespace tarn::cashier
