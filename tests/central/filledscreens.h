#pragma once
// Control module screens opened on a field the screen fills: user administration's full name
// and the H.M.O. editor's description.
#include "central/core/centralglobals.h"
#include "central/core/partyeditors.h"
#include "central/ui/libraryform.h"
#include "central/ui/userforms.h"
#include "framework/globals.h"
#include "support/testkit.h"

#include <QApplication>
#include <QTest>
#include <memory>

namespace tarn::test {

// User administration, shown, with the user "Worker" of that full name chosen.
inline std::unique_ptr<central::UserForm> UserAdministrationOn(const Sandbox& sb, const QString& fullName)
{
    central::ResetCentralGlobals();
    G().CurrentUser = Sandbox::adminName();
    G().BranchCode = QStringLiteral("MAIN");
    sb.addUser(QStringLiteral("Worker"), QStringLiteral("pw1234"), QStringLiteral("D"), {}, fullName);
    auto users = std::make_unique<central::UserForm>();
    users->QWidget::show();
    if (!QTest::qWaitForWindowExposed(users.get()))
        qFatal("user administration not shown");
    users->LoadUsers(QStringLiteral("Worker"));
    users->chooseUser();
    return users;
}

// The H.M.O. editor, active, editing the company C000009 of that name.
inline std::unique_ptr<central::library::LibraryForm> CompanyEditorOn(const Sandbox& sb, const QString& name)
{
    sb.exec(kTarnFile,
            QStringLiteral("INSERT INTO xChargeTo (code, description, code2, description2, hidden) "
                           "VALUES ('C000009', ?, '01', 'HMO', 0)"),
            {name});
    auto lib = std::make_unique<central::library::LibraryForm>(std::make_unique<central::library::ChargeToEditor>(true));
    lib->show();
    QApplication::setActiveWindow(lib.get());
    if (!QTest::qWaitForWindowActive(lib.get()))
        qFatal("H.M.O. editor not active");
    lib->ShowRecords();
    lib->moveToCode(QStringLiteral("C000009"));
    lib->editEntry();
    return lib;
}

}  // namespace tarn::test
