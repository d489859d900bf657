#pragma once
// The locked screen's login panel (SecuPanel) and the picture panel beside it: user name and
// password, the login picture, the close label. It asks for a login (loginRequested) and
// knows nothing of what a login does.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tarn::ui {
class ClickLabel;
class GradientPanel;
class IconButton;
}  // namespace tarn::ui

namespace tarn::central {

class LoginPanel : public QWidget {
    Q_OBJECT
public:
    explicit LoginPanel(QWidget* parent);

    QString userName() const;
    QString password() const;
    void clearPassword();
    // Tests type into the fields.
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return pass_; }
    void setColor(const QColor& c);
    void setVersion(const QString& text);
    void focusUser();

signals:
    void loginRequested();
    void closeRequested();
    void hoverReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    ui::GradientPanel* picturePanel_ = nullptr;
    ui::GradientPanel* loginArea_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* pass_ = nullptr;
    ui::IconButton* loginButton_ = nullptr;
    QLabel* loginHint_ = nullptr;
    ui::ClickLabel* closeLabel_ = nullptr;
    QLabel* version_ = nullptr;
    QColor color_;
};

}  // namespace tarn::central
