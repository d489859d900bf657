#pragma once
// The launch menu without a window: the nine items with their captions and hints, the
// program each starts with its argument, and the notice panel that shows short-lived
// notices and hides itself after a countdown.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarn::launcher {

enum MenuItem { ItemServer = 0, ItemCashier, ItemAccounting, ItemLaboratory, ItemRadiology, ItemInventory,
                ItemDataLibrary, ItemSystemAdmin, ItemExit, ItemCount };

QString ProductTitle();
// The maker's notice line: the title of the boxes and the idle hint.
QString MakerLine();

// Two lines joined by a line break; item 8 carries the Windows user name.
QString ItemCaption(int item, const QString& windowsUser);
bool ItemLeadsNowhere(int item);  // items 2 and 5
// serverAvailable: item 0 shows the available state; serverSetUp false: no online host is set.
QString ItemHint(int item, bool serverAvailable, bool serverSetUp = true);
QString IdleHint();
// "Sorry, the Cashier Module" … "Sorry, the clicked Application".
QString NotAvailableLine(int item);

struct Command {
    QString program;  // full path
    QStringList arguments;
};
// The program an item starts from appDir/Systems/, with its mode argument.
std::optional<Command> CommandFor(int item, const QString& appDir);

// Starts a program detached, with an argument list (never a shell). True when it runs.
using Starter = std::function<bool(const Command&)>;
bool StartDetached(const Command& command);

// The notice panel. Checking: a check is running, the menu is blocked and the notice cannot be
// closed by its X. Notice: a dark red notice the user may close (OK, X, Esc).
class NoticePanel : public QObject {
    Q_OBJECT
public:
    enum Look { Checking, Notice };
    static constexpr qint64 kNoticeColor = 64;

    bool visible() const { return visible_; }
    Look look() const { return look_; }
    bool checkingShown() const { return visible_ && look_ == Checking; }
    bool noticeShown() const { return visible_ && look_ == Notice; }
    qint64 background() const { return background_; }
    QString caption() const { return caption_; }
    QString countdownLine() const { return countdownLine_; }
    int countdown() const { return countdown_; }
    // The late hide: every three seconds while on, it may hide a notice whose countdown ended.
    bool lateHideOn() const { return lateHide_; }

    // The checking look in the swatch colour + 30, its X and OK hidden.
    void setChecking(const QString& caption, qint64 swatchBgr, bool show);
    // The dark red notice with X and OK, shown, counting down from countdown, the late hide on.
    void showNotice(const QString& caption, int countdown);
    void setCaption(const QString& caption);
    void setCountdownLine(const QString& line);
    void setCountdown(int seconds) { countdown_ = seconds; }
    void setLaunchDelay(int ticks) { launchDelay_ = ticks; }
    void setLateHide(bool on);
    void hide();

    // The one-second countdown (second part of the window's tick).
    void tick();
    // A tick of the late hide.
    void lateHideTick();
    // Esc: true when it hid a notice, false when the launcher should close.
    bool escape();
    // The notice's X: hides unless a check is shown.
    void closeByX();

signals:
    void changed();

private:
    bool visible_ = false;
    Look look_ = Checking;
    qint64 background_ = 0;
    QString caption_;
    QString countdownLine_;
    int countdown_ = 0;
    int launchDelay_ = 0;
    bool lateHide_ = false;
};

// The item click for the programs (1, 3, 4, 6, 7): refused with the not-available notice
// while the system database is not read or when the program cannot be started. True when
// the program runs (the launcher closes).
bool LaunchItem(int item, const QString& appDir, bool databaseReadable, const Starter& start, NoticePanel& panel);

}  // namespace tarn::launcher
