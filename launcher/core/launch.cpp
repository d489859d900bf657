/*
 * Builds the text and commands of a nine-item launch menu with no window involved: each item's
 * caption and hint, and the program and mode argument each launchable item runs. It also holds a
 * notice panel whose state is read back through accessors after each changed signal. LaunchItem
 * ties these together. It maps an item to a command, primes the panel, and asks the injected
 * starter to run the program. On refusal it shows a notice that counts down. The panel's tick and
 * lateHideTick are meant to be called periodically and only change state the accessors report.
 */
#include "launch.h"

#include "config.h"

#include <QFileInfo>
#include <QProcess>

namespace tarn::launcher {

QString ProductTitle()
{
    return QStringLiteral("Vantoro Clinic System");
}

QString MakerLine()
{
    return QStringLiteral("Tarnholt Clinic System");
}

QString ItemCaption(int item, const QString& windowsUser)
{
    // Indexed by MenuItem, so this order must match the enum: nine names for ItemServer through
    // ItemExit.
    static const char* const kFirst[] = {"Vantoro Server", "Cashier",      "Accounting",   "Laboratory", "Radiology",
                                         "Inventory",      "Data Library", "System Admin", "Exit Menu"};
    // Out-of-range items, ItemCount included, get an empty caption instead of reading past kFirst.
    if (item < 0 || item >= ItemCount)
        return {};
    QString second;
    // The second line depends on the item. For example, item 8 with user u gives "Exit Menu" then
    // "(u)". Items 2 and 5 read Not Available, and the other programs read Offline Mode.
    if (item == ItemServer)
        second = QStringLiteral("(Connecting)");
    else if (item == ItemExit)
        second = QStringLiteral("(") + windowsUser + QStringLiteral(")");
    else if (ItemLeadsNowhere(item))
        second = QStringLiteral("(Not Available)");
    else
        second = QStringLiteral("(Offline Mode)");
    return QString::fromLatin1(kFirst[item]) + QLatin1Char('\n') + second;
}

bool ItemLeadsNowhere(int item)
{
    // These two items also have no command in CommandFor, which is why their captions say Not
    // Available.
    return item == ItemAccounting || item == ItemInventory;
}

QString ItemHint(int item, bool serverAvailable, bool serverSetUp)
{
    switch (item) {
    case ItemServer:
        // Without a host, the server hint says where to set one, whatever serverAvailable holds.
        if (!serverSetUp)
            return QStringLiteral("no Vantoro Online Server is set up on this workstation: an administrator sets its "
                                  "host as OnlineHost under [Quayside] in the settings...");
        return serverAvailable
                   ? QStringLiteral("connect to Vantoro Online Server and use the avaliable online applications from "
                                    "the Online Menu...")
                   : QStringLiteral("Vantoro Online Server cannot be reached, either you have no internet connection "
                                    "or the server is down...");
    case ItemCashier:
        return QStringLiteral("official receipts administration, payments data entry, charge/sales reports, other "
                              "functions...");
    case ItemAccounting:
        return QStringLiteral("transaction journal, general ledger, trial balance, balance sheet, income statement, "
                              "other functions...");
    case ItemLaboratory:
        return QStringLiteral("laboratory examinations data entry and results generation, inventory reports, other "
                              "functions...");
    case ItemRadiology:
        return QStringLiteral("x-ray, ultrasound, 2d echo, ct-scan, mammogram data entry and results generation, "
                              "other functions...");
    case ItemInventory:
        return QStringLiteral("purchase order, stock receiving, stock returns, stock transfer, stock cards, "
                              "inventory reports...");
    case ItemDataLibrary:
        return QStringLiteral("system data library administration, default values, report formats, (addition, "
                              "updates and deletion)...");
    case ItemSystemAdmin:
        return QStringLiteral("system administration, user accounts, database maintenance wizard, other "
                              "administrative functions...");
    case ItemExit:
        // Built from ProductTitle, lower-cased, so the exit hint follows the title.
        return QStringLiteral("stop using ") + ProductTitle().toLower() +
               QStringLiteral(" by Vantoro Corp., press ESC Key to shift back to the operating system...");
    default: return {};
    }
}

QString IdleHint()
{
    // Starts with a line break, so the maker line sits on the second of two lines.
    return QLatin1Char('\n') + MakerLine();
}

QString NotAvailableLine(int item)
{
    switch (item) {
    case ItemCashier: return QStringLiteral("Sorry, the Cashier Module");
    case ItemLaboratory: return QStringLiteral("Sorry, the Laboratory Module");
    case ItemRadiology: return QStringLiteral("Sorry, the Radiology Module");
    case ItemDataLibrary: return QStringLiteral("Sorry, the Data Library Module");
    case ItemSystemAdmin: return QStringLiteral("Sorry, the System Admin Module");
    // Server, accounting, inventory, exit and out-of-range items get the generic wording.
    default: return QStringLiteral("Sorry, the clicked Application");
    }
}

std::optional<Command> CommandFor(int item, const QString& appDir)
{
    // appDir is joined as is, so it must end with a separator: "/opt/app/" gives
    // "/opt/app/Systems/Cashier".
    const QString sys = appDir + QStringLiteral("Systems/");
    switch (item) {
    case ItemCashier: return Command{sys + QStringLiteral("Cashier"), {QStringLiteral("1")}};
    // Two programs serve two items each, told apart by the mode argument. Morvast 2 is laboratory
    // and 3 is radiology; Central 2 is data library and 3 is system admin.
    case ItemLaboratory: return Command{sys + QStringLiteral("Morvast"), {QStringLiteral("2")}};
    case ItemRadiology: return Command{sys + QStringLiteral("Morvast"), {QStringLiteral("3")}};
    case ItemDataLibrary: return Command{sys + QStringLiteral("Central"), {QStringLiteral("2")}};
    case ItemSystemAdmin: return Command{sys + QStringLiteral("Central"), {QStringLiteral("3")}};
    // Server, accounting, inventory and exit have no program. LaunchItem treats nullopt as nothing
    // to launch.
    default: return std::nullopt;
    }
}

bool StartDetached(const Command& command)
{
    const QFileInfo fi(command.program);
    // Checked first, so a missing or non-executable file is logged with its path rather than as a
    // generic start failure.
    if (!fi.isFile() || !fi.isExecutable()) {
        qCWarning(lcLauncher) << "no program at" << command.program;
        return false;
    }
    QProcess p;
    p.setProgram(command.program);
    p.setArguments(command.arguments);
    // The program runs from its own directory, so relative paths it uses resolve next to the
    // executable.
    p.setWorkingDirectory(fi.absolutePath());
    if (!p.startDetached()) {
        qCWarning(lcLauncher) << "cannot start" << command.program << p.errorString();
        return false;
    }
    return true;
}

// ---- Notice panel ----------------------------------------------------------------------

void NoticePanel::setChecking(const QString& caption, qint64 swatchBgr, bool show)
{
    look_ = Checking;
    // The checking background is the swatch value plus 30; for example, swatch 100 gives 130.
    background_ = swatchBgr + 30;
    caption_ = caption;
    // With show false this only restyles the panel: a hidden panel stays hidden.
    if (show)
        visible_ = true;
    emit changed();
}

void NoticePanel::showNotice(const QString& caption, int countdown)
{
    look_ = Notice;
    background_ = kNoticeColor;
    caption_ = caption;
    visible_ = true;
    countdown_ = countdown;
    // Turns the late hide on, so lateHideTick may also hide this notice once its countdown has
    // reached zero.
    lateHide_ = true;
    emit changed();
}

void NoticePanel::setCaption(const QString& caption)
{
    caption_ = caption;
    emit changed();
}

void NoticePanel::setCountdownLine(const QString& line)
{
    countdownLine_ = line;
    emit changed();
}

void NoticePanel::setLateHide(bool on)
{
    lateHide_ = on;
    emit changed();
}

void NoticePanel::hide()
{
    visible_ = false;
    emit changed();
}

void NoticePanel::tick()
{
    // A hidden panel does not count down, so a countdown set on it waits until it is shown.
    if (!visible_)
        return;
    // At zero already, the line is cleared and a notice is hidden, but a checking panel stays up.
    if (countdown_ <= 0) {
        countdownLine_.clear();
        if (look_ == Notice)
            visible_ = false;
        emit changed();
        return;
    }
    --countdown_;
    // Trace from showNotice with 8: successive ticks show 7 down to 2 seconds, then "1 second".
    // The next tick reaches zero, clears the line and hides the panel whatever its look.
    if (countdown_ >= 2)
        countdownLine_ = QStringLiteral("This message will disappear in %1 seconds...").arg(countdown_);
    else if (countdown_ == 1)
        countdownLine_ = QStringLiteral("This message will disappear in 1 second...");
    else {
        countdownLine_.clear();
        visible_ = false;
    }
    emit changed();
}

void NoticePanel::lateHideTick()
{
    if (!lateHide_)
        return;
    // LaunchItem sets a delay of 1, so the first late-hide tick after a launch only uses up the
    // delay and the next one acts.
    if (launchDelay_ > 0) {
        --launchDelay_;
        return;
    }
    // Only a finished countdown hides the panel. Either way the late hide switches off after this
    // one acting tick.
    if (countdown_ <= 0)
        visible_ = false;
    lateHide_ = false;
    emit changed();
}

bool NoticePanel::escape()
{
    // Esc only dismisses a notice. With a check showing, or nothing showing, it returns false and
    // leaves the panel as it is.
    if (noticeShown()) {
        countdown_ = 0;
        visible_ = false;
        emit changed();
        return true;
    }
    return false;
}

void NoticePanel::closeByX()
{
    // A running check cannot be closed by X; a notice or an already hidden panel is hidden.
    if (checkingShown())
        return;
    visible_ = false;
    emit changed();
}

bool LaunchItem(int item, const QString& appDir, bool databaseReadable, const Starter& start, NoticePanel& panel)
{
    const auto command = CommandFor(item, appDir);
    // Items without a command return false without touching the panel.
    if (!command)
        return false;
    // Set before the start attempt. showNotice below does not replace this line or the delay, so a
    // refusal keeps both.
    panel.setCountdownLine(QStringLiteral("Checking Application Status..."));
    panel.setLaunchDelay(1);
    // The starter is not called at all while the database is unreadable. Both kinds of refusal
    // show the same 8-second notice.
    if (databaseReadable && start(*command))
        return true;
    panel.showNotice(NotAvailableLine(item) + QStringLiteral("\nis OFFLINE as of the moment.\n"), 8);
    return false;
}

}  // namespace tarn::launcher
