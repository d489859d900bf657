#pragma once
// The launcher's one window, Menu: a borderless, rounded window with a shadow and a colour
// gradient, a frame of three panels — the launch items (ItemPanel), the notice panel and the
// service panel — with its own lines: the title, the workstation, the server and branch line,
// the organisation's line, the database pictures, the hint line under the items, the colour
// key and the window's X and _. The frame keeps the screen-wide key (Esc), the dragging and
// the hover reset of the window's background. Closing it ends the program.

#include "launcher/core/binding.h"
#include "launcher/core/launch.h"
#include "launcher/core/online.h"
#include "launcher/core/servicepanel.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;

namespace tarn::launcher {

class HoverLabel;
class ItemPanel;
class NoticePanelWidget;
class ServicePanelWidget;

struct MenuDeps {
    ServiceController* service = nullptr;  // required
    Starter starter = StartDetached;
    OnlineCheck::Probe probe;  // default: the FTP probe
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
    ItemPanel* items() const { return items_; }
    NoticePanelWidget* noticePanel() const { return noticePanel_; }
    ServicePanelWidget* servicePanel() const { return servicePanel_; }
    QLabel* hint() const { return hint_; }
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
    // Esc: hides a notice, else closes the launcher.
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Presses and moves over the background and the plain lines (passed up to the window)
    // drag it; a move puts the lit looks back.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void centre();
    void buildLines();
    void applyColours();
    void showHint(const QString& hint);
    // A hover hint that lasts until the pointer moves on.
    void showPassingHint(const QString& hint);
    void lightWindowButton(bool close);
    void restWindowButtons();
    void lightColourKey();
    void restColourKey();
    void showDatabasePictures();
    void oneSecond();

    StartState state_;
    MenuDeps deps_;
    NoticePanel notice_;
    std::unique_ptr<OnlineCheck> online_;
    std::unique_ptr<ServicePanel> service_;
    qint64 swatch_ = 0;
    QString currentHint_;
    bool dragging_ = false;
    QPoint dragOffset_;
    bool pressOnServerLine_ = false;
    QPoint pressPos_;  // the window's place at the press
    bool databaseReadable_ = false;

    ItemPanel* items_ = nullptr;
    NoticePanelWidget* noticePanel_ = nullptr;
    ServicePanelWidget* servicePanel_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hostLine_ = nullptr;
    QLabel* serverLine_ = nullptr;
    QLabel* organisationLine_ = nullptr;
    QLabel* databaseReadablePicture_ = nullptr;
    QLabel* databaseUnreadablePicture_ = nullptr;
    HoverLabel* colourKey_ = nullptr;
    HoverLabel* colourCaption_ = nullptr;
    HoverLabel* closeLabel_ = nullptr;
    HoverLabel* minimiseLabel_ = nullptr;
    QTimer secondTimer_;  // the one-second tick: online check countdown, notice countdown
    QTimer watchTimer_;   // the database watch, every minute
    QTimer serviceTimer_;
};

}  // namespace tarn::launcher
