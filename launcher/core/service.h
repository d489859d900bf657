#pragma once
// The offline service: what the launcher installs, and the small interface through which it
// installs, removes, starts, stops and queries it. On Linux the service is a systemd unit,
// driven through systemctl; tests use a fake.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarn::launcher {

// The service states the panel knows (0 absent, 1 stopped, 4 running, 2 and 3 pending; -1
// when the service manager cannot be asked).
enum ServiceState { ServiceUnknown = -1, ServiceAbsent = 0, ServiceStopped = 1, ServiceStartPending = 2,
                    ServiceStopPending = 3, ServiceRunning = 4 };

// Error codes the controllers return besides 0 (success) and a failed command's exit code.
inline constexpr int kErrorServiceExists = 1073;
inline constexpr int kErrorServiceMissing = 1060;
inline constexpr int kErrorInvalidParameter = 87;
inline constexpr int kErrorCannotWrite = 82;
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorManagerNotAnswering = 1053;

inline const QString kLocalSystem = QStringLiteral("LocalSystem");

struct ServiceUnit {
    QString name = QStringLiteral("VantoroService");
    QString displayName = QStringLiteral("Vantoro Service");
    QString description = QStringLiteral(
        "Vantoro Corporation Service for downloading database from its Online Servers down to one of their "
        "designated Offline Servers.");
    QString program;     // the service program beside the launcher
    QString workingDir;  // the launcher's folder
    QString account = kLocalSystem;  // LocalSystem: the system's own account
};

class ServiceController {
public:
    virtual ~ServiceController() = default;
    // Checks first and changes nothing when a check fails; a failure part-way undoes what was
    // written. A failure leaves its reason in reason().
    virtual int install(const ServiceUnit& unit) = 0;
    virtual int uninstall() = 0;
    virtual int start() = 0;
    virtual int stop() = 0;
    virtual int state() = 0;  // ServiceState; ServiceUnknown when it cannot be queried
    // 0 and the account the service runs as when it is installed, else the error.
    virtual int readConfig(QString& account) = 0;
    // Why the last install or uninstall failed, for the user.
    const QString& reason() const { return reason_; }

protected:
    QString reason_;
};

// systemd's states as the panel's: not found 0, inactive/failed 1, active 4, (de)activating
// pending.
int MapUnitState(const QString& loadState, const QString& activeState);
// A Linux account name the unit may run as (or LocalSystem).
bool ValidServiceAccount(const QString& account);
// The unit file; empty when a path cannot be written into one.
QString UnitFileText(const ServiceUnit& unit);

class SystemdController : public ServiceController {
public:
    // Runs systemctl with the arguments (never through a shell); its exit code, its output.
    using Runner = std::function<int(const QStringList& args, QString* output)>;
    static int RunSystemctl(const QStringList& args, QString* output);

    // The unit is a file in unitDir (tests: a temporary folder), systemctl is run through run.
    explicit SystemdController(QString unitDir = QStringLiteral("/etc/systemd/system"), Runner run = RunSystemctl,
                               QString unitName = QStringLiteral("VantoroService"));
    int install(const ServiceUnit& unit) override;
    int uninstall() override;
    int start() override;
    int stop() override;
    int state() override;
    int readConfig(QString& account) override;
    QString unitFile() const;

private:
    // LoadState and ActiveState of the unit, in one call.
    QMap<QString, QString> properties(bool* ok);
    // Takes the unit away: disabled, its file and its boot link removed, whether or not
    // systemd answers. False (reason_ set) when the file stays.
    bool removeUnit();
    int fail(int code, const QString& why);
    QString unitDir_;
    Runner run_;
    QString unit_;
};

}  // namespace tarn::launcher
