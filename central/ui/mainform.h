#pragma once
// MainForm: the control module's one main window. It starts locked, logs users in, shows the
// icons their rights give, opens every work screen modally through the dispatcher's table
// (menu.h) and leaves the program, or locks itself for the next user. The work behind each
// action is in access.h, menu.h and users.h; this frame holds the title band, the login
// panel and the mission and vision text, and decides what a key or a click does.

#include "central/core/access.h"
#include "central/core/menu.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace tarn::ui {
class Wallpaper;
}

namespace tarn::central {

class LoginPanel;
class TitleBand;

// What the main screen needs from outside; tests replace these.
struct CentralHooks {
    // Starts the menu program on quitting.
    std::function<bool(const QString& program)> startProgram;
    // The branch chooser of the master account: the chosen code, empty when cancelled.
    std::function<QString()> chooseBranch;
    // The interactive menu: the chosen icon, -1 for none.
    std::function<int()> interactiveMenu;
    // Ends the program.
    std::function<void()> endProgram;
    // The wallpaper changer's file chooser: a picture file, empty when cancelled.
    std::function<QString()> chooseWallpaper;
};

// The organisation's mission and vision, shown on the main screen.
QString MissionText();
QString VisionText();

class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(CentralHooks hooks = {}, QWidget* parent = nullptr);
    ~MainForm() override;

    // ---- state ----
    bool neverLoggedIn() const { return neverLoggedIn_; }
    bool locked() const;
    bool visionShown() const;
    QString userCaption() const;  // the logged-in user's line, empty while hidden
    const IconFlags& menuEnabled() const { return menuEnabled_; }
    TitleBand* titleBand() const { return band_; }
    LoginPanel* loginPanel() const { return login_; }

    // ---- actions (what keys and clicks run) ----
    void logIn();
    void lock();
    void requestClose();
    void dispatch(int icon);
    void openMenu();
    void toggleVision();
    void changeWallpaper();
    void relayStrip();  // PutMenuPictures

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void assignAccess(int opts);
    void centerVision(bool show);
    void placeWallpaper();
    void applyColor(const QColor& c);
    void chooseColor();
    void quit();
    void resetHoverStates();
    void activated();

    CentralHooks hooks_;
    TitleBand* band_ = nullptr;
    LoginPanel* login_ = nullptr;
    ui::Wallpaper* wallpaper_ = nullptr;
    std::array<QLabel*, 4> visionLabels_{};
    QLabel* userLine_ = nullptr;
    QColor color_;
    IconFlags menuEnabled_{};
    bool neverLoggedIn_ = true;
    bool quitting_ = false;
    bool dispatching_ = false;
};

// The interactive menu of the control module (its switches: the menu reopens after every
// command; the strip keeps the order 0..24).
int ShowCentralMenu(const TitleBand& band, const IconFlags& enabled, const std::function<void()>& relayStrip);

}  // namespace tarn::central
