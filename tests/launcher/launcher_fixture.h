#pragma once
// What the launcher's tests share: a prompter that answers from a script and records what it
// was asked and told, the start state of a sandbox's workstation, a service controller that
// records its calls, and the table of the launch items.

#include "launcher/core/binding.h"
#include "launcher/core/launch.h"
#include "launcher/core/service.h"
#include "support/testkit.h"

#include <QStringList>
#include <QTest>
#include <deque>
#include <optional>

namespace tarn::test {

struct ScriptedPrompter {
    std::deque<std::optional<QString>> answers;  // nullopt: Cancel
    QStringList asked;
    QStringList warned;

    launcher::Prompter prompter()
    {
        return {[this](const QString& prompt, QString& answer) {
                    asked << prompt;
                    if (answers.empty())
                        return false;
                    auto a = answers.front();
                    answers.pop_front();
                    if (!a)
                        return false;
                    answer = *a;
                    return true;
                },
                [this](const QString& text) { warned << text; }};
    }
};

// The sandbox's workstation bound to its server, before the check pass.
inline launcher::StartState StartStateOf(const Sandbox& sb, const QString& serverName = QStringLiteral("PC1"))
{
    launcher::StartState s;
    s.appDir = sb.workstation();
    s.serverPath = sb.server();
    s.serverName = serverName;
    s.windowsUser = QStringLiteral("maria");
    return s;
}

// The service as a few flags; every call recorded.
class FakeServiceController : public launcher::ServiceController {
public:
    int install(const launcher::ServiceUnit& unit) override
    {
        calls << QStringLiteral("install");
        lastSpec = unit;
        reason_ = installResult == 0 ? QString() : failReason;
        if (installResult == 0) {
            present = true;
            running = false;
            account = unit.account;
        }
        return installResult;
    }
    int uninstall() override
    {
        calls << QStringLiteral("uninstall");
        present = false;
        return 0;
    }
    int start() override
    {
        calls << QStringLiteral("start");
        if (startResult == 0)
            running = true;
        return startResult;
    }
    int stop() override
    {
        calls << QStringLiteral("stop");
        running = false;
        return 0;
    }
    int state() override
    {
        using namespace launcher;
        return unknown     ? ServiceUnknown
               : !present  ? ServiceAbsent
               : pending   ? ServiceStartPending
               : running   ? ServiceRunning
                           : ServiceStopped;
    }
    int readConfig(QString& acc) override
    {
        if (!present)
            return launcher::kErrorServiceMissing;
        acc = account;
        return 0;
    }
    QStringList calls;
    launcher::ServiceUnit lastSpec;
    bool present = false;
    bool running = false;
    bool pending = false;
    bool unknown = false;  // the service manager does not answer
    int installResult = 0;
    QString failReason;
    int startResult = 0;
    QString account = launcher::kLocalSystem;
};

// Columns item, program, argument: the items that start a program.
inline void LaunchItemRows()
{
    using namespace launcher;
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    QTest::newRow("cashier") << int(ItemCashier) << "Cashier" << "1";
    QTest::newRow("laboratory") << int(ItemLaboratory) << "Morvast" << "2";
    QTest::newRow("radiology") << int(ItemRadiology) << "Morvast" << "3";
    QTest::newRow("data library") << int(ItemDataLibrary) << "Central" << "2";
    QTest::newRow("system admin") << int(ItemSystemAdmin) << "Central" << "3";
}

}  // namespace tarn::test
