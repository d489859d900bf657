#pragma once
// The service panel without its widgets: which buttons, captions and boxes the panel shows
// for the service's state and the administrator password, the operations behind its
// buttons, the two parameter files and the error log.

#include "launch.h"
#include "service.h"

#include <QObject>
#include <QString>
#include <functional>

namespace tarn::launcher {

// The download intervals in minutes, in the order of the list.
const QList<int>& IntervalMinutes();
// "0300000MAIN": the interval in milliseconds as seven digits, then the branch.
QString ParamLine(int minutes, const QString& branch);
// The error log as the message shows it, or "No error log found.".
QString GetErrorLogs(const QString& appDir);

struct ServicePanelContext {
    QString appDir;  // ends with '/'
    QString serverPath;
    QString workstationBranch;
    QString windowsUser;
    // Whether a text is the administrator password.
    std::function<bool(const QString&)> isAdminPassword;
};

class ServicePanel : public QObject {
    Q_OBJECT
public:
    ServicePanel(ServicePanelContext context, ServiceController& controller, NoticePanel& notice,
                 QObject* parent = nullptr);

    // What the panel shows.
    struct View {
        QString installCaption;
        bool installWide = true;
        bool installEnabled = true;
        bool installOnTop = true;
        QString startCaption;
        bool startWide = false;
        bool startEnabled = false;
        bool startOnTop = false;
        bool timeListVisible = false;
        bool accountEnabled = false;
        bool systemChecked = true;
        bool systemEnabled = false;
        QString accountLabel = QStringLiteral("User Account:");
    };
    const View& view() const { return view_; }
    bool installed() const { return installed_; }
    int serviceState() const { return state_; }

    // The boxes' contents, as the user types them.
    QString account() const { return account_; }
    QString adminText() const { return admin_; }
    int timeIndex() const { return timeIndex_; }
    void setAccount(const QString& t) { account_ = t; }
    void setAdminText(const QString& t) { admin_ = t; }
    void setTimeIndex(int i);

    void refresh();
    void chooseSystemAccount(bool checked);
    void clickStart();
    void clickInstall();
    void enterInAdmin();

    static QString InstallCaption();
    static QString UninstallCaption();
    static QString StopCaption();
    static QString UnknownStateCaption();
    // The password box stays disabled: a systemd unit runs as its user without a password.
    static QString PasswordNote();
    QString startCaption() const;

signals:
    void changed();
    void focusAdmin();
    void focusAccount();

private:
    bool adminOk();
    // param.txt (when an interval is chosen) and servpath.txt; true when param.txt is in place.
    bool writeParameters();
    bool startService(bool paramOk);
    void warn(const QString& first, const QString& second);
    // The controller's reason for a failed call, or its error code.
    QString failure(int rc) const;
    void setCaption(QString& field, const QString& text);

    ServicePanelContext ctx_;
    ServiceController& controller_;
    NoticePanel& notice_;
    View view_;
    bool installed_ = false;
    int state_ = ServiceAbsent;
    QString account_ = kLocalSystem;
    QString admin_;
    int timeIndex_ = -1;
    QString checkedAdmin_;
    bool checkedAdminOk_ = false;
    bool checkedOnce_ = false;
};

}  // namespace tarn::launcher
