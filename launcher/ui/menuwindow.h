#pragma once
// The launcher's one window, Menu: a borderless, rounded window with a shadow and a colour
// gradient; the 3 x 3 launch menu with its hint line, the server and branch line, the
// organisation's line, the database pictures, the colour key, the notice panel and the
// service panel. Closing it ends the program.

#include "launcher/binding.h"
#include "launcher/launch.h"
#include "launcher/online.h"
#include "launcher/servicepanel.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarn::launcher {

class ServicePanelWidget;

struct MenuDeps {
    ServiceController* service = nullptr;  // required
    Starter starter = StartDetached;
    OnlineCheck::Probe probe;               // default: the FTP probe
    QString onlineUrl;
    std::optional<Command> remoteDesktop;
    std::function<bool(const QString&)> isAdminPassword;
};

class MenuWindow : public QWidget {
    Q_OBJECT
public:
    MenuWindow(StartState state, MenuDeps deps, QWidget* parent = nullptr);
    ~MenuWindow() override;

    // What tests and the screenshots look at.
    NoticePanel& notice() { return notice_; }
    OnlineCheck& online() { return *online_; }
    ServicePanel& service() { return *service_; }
    ServicePanelWidget* servicePanel() const { return servPanel_; }
    QLabel* caption(int item) const { return captions_[item]; }
    QLabel* icon(int item) const { return icons_[item]; }
    QPushButton* itemButton(int item) const { return buttons_[item]; }
    QLabel* hint() const { return hint_; }
    QLabel* serverLine() const { return serverLabel_; }
    QLabel* organisationLine() const { return orgLabel_; }
    QFrame* noticeFrame() const { return noticeFrame_; }
    QLabel* noticeCaption() const { return noticeCaption_; }
    bool databaseReadable() const;
    qint64 swatch() const { return swatch_; }

    void clickItem(int item);
    // One tick of the database watch (every 60 s).
    void watchDatabase();
    void pickColour();

signals:
    void launched(int item);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void centre();
    void buildMenu();
    void buildNoticePanel();
    void applyColours();
    void focusItem(int item);
    void putBackMenus(int spare);
    void restoreCaptions(int except);
    void showNotice();
    void showItem0();
    void showDatabasePictures();
    void oneSecond();
    void idleFocus();

    StartState state_;
    MenuDeps deps_;
    NoticePanel notice_;
    std::unique_ptr<OnlineCheck> online_;
    std::unique_ptr<ServicePanel> service_;
    qint64 swatch_ = 0;
    QString currentHint_;
    int hovered_ = 0;
    bool dragging_ = false;
    QPoint dragOffset_;
    bool databaseReadable_ = false;

    std::array<QLabel*, ItemCount> icons_{};
    std::array<QLabel*, ItemCount> captions_{};
    std::array<QPushButton*, ItemCount> buttons_{};
    QLabel* hint_ = nullptr;
    QLabel* title_ = nullptr;      // Label4
    QLabel* hostLine_ = nullptr;   // Label2
    QLabel* serverLabel_ = nullptr;  // Label1
    QLabel* orgLabel_ = nullptr;     // Label6
    QLabel* dbOk_ = nullptr;         // Image1
    QLabel* dbBad_ = nullptr;        // Image2
    QLabel* colourKey_ = nullptr;    // Image3
    QLabel* colourLabel_ = nullptr;  // Label5
    QLabel* closeLabel_ = nullptr;   // Label8
    QLabel* minLabel_ = nullptr;     // Label7
    QLabel* timeLabel_ = nullptr;    // timelab
    QLineEdit* pause_ = nullptr;
    QLineEdit* pause2_ = nullptr;
    QFrame* noticeFrame_ = nullptr;  // ConnectPan
    QLabel* noticeCaption_ = nullptr;
    QLabel* noticeCountdown_ = nullptr;  // Label11
    QLabel* noticeClose_ = nullptr;      // Label10
    QPushButton* noticeOk_ = nullptr;    // OKButt
    ServicePanelWidget* servPanel_ = nullptr;
    QTimer secondTimer_;  // the one-second tick: online check countdown, notice countdown
    QTimer noticeTimer_;  // every three seconds while a notice may hide
    QTimer watchTimer_;   // the database watch, every minute
    QTimer serviceTimer_;
};

}  // namespace tarn::launcher
