#pragma once
// Drives the main screen as a person does: its outside world (started programs, the branch
// chooser) recorded instead of done, the login, keys to the control that has the focus, the
// search bar, and the screens it opens modally answered in turn.

#include "test_main_fixture.h"
#include "test_ui_support.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/chatpanel.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/lockpanel.h"
#include "cashier/ui/mainform.h"
#include "cashier/ui/menustrip.h"
#include "cashier/ui/infopanel.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/sidemenu.h"
#include "cashier/ui/windowbuttons.h"
#include "cashier/ui/addform.h"
#include "cashier/ui/adminpanel.h"
#include "cashier/ui/posform.h"
#include "framework/ui/interbranch.h"
#include "framework/ui/popupform.h"
#include "framework/globals.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/os.h"
#include "platform/report/report.h"
#include "platform/settings.h"
#include "tools/serversetup.h"

#include <QComboBox>
#include <QTimer>
#include <QPointer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolTip>
#include <QtTest>

namespace tarn::test::mainscreen {

using namespace tarn::cashier;

struct Launches {
    QStringList started;
    int ended = 0;
    QString branch;
    int branchAsked = 0;
};

inline Launches& launches()
{
    static Launches l;
    return l;
}

// The main screen's outside world, recorded instead of done.
inline MainHooks testHooks()
{
    MainHooks h;
    h.startProgram = [](const QString& p) {
        launches().started << p;
        return true;
    };
    h.endProgram = [] { ++launches().ended; };
    h.chooseBranch = [] {
        ++launches().branchAsked;
        return launches().branch;
    };
    h.openHelp = [] { return false; };
    h.showTutorial = [](int) {};
    h.supervisor = [](int) { return false; };
    return h;
}

inline void login(MainForm& f, const QString& user, const QString& password)
{
    f.lockPanel()->userField()->setText(user);
    f.lockPanel()->passwordField()->setText(password);
    f.logIn();
}

inline void key(MainForm& f, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    QTest::keyClick(target, Qt::Key(k), mods);
}

// Shown and logged in as anna, the search kind chosen and text typed into the search bar.
inline void searchFor(MainForm& f, int mode, const QString& text)
{
    f.show();
    login(f, QStringLiteral("anna"), QStringLiteral("pw"));
    f.setSearchMode(mode);
    f.searchBar()->field()->setFocus();
    if (text.isEmpty())
        return;
    f.searchBar()->field()->setText(text);
    f.searchBar()->type(text);
}

inline bool boxSeen(const test::Sandbox& sb, const QString& fragment)
{
    for (const boxes::Request& r : sb.boxesSeen)
        if (r.text.contains(fragment))
            return true;
    return false;
}

inline void makeMenuProgram(const test::Sandbox& sb)
{
    QFile f(sb.workstation() + QStringLiteral("tollgate"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The screens the main screen opens modally, in order, each with the hand-over it was opened
// with; each is answered by onOpen (when set) once it has the keyboard, then closed.
struct ModalScreens {
    QStringList opened;
    std::vector<int> posModes;
    QStringList clients;
    std::function<void(QDialog*)> onOpen;
    // When set, a screen is taken only once this says it is ready: a screen that reads on a
    // thread of its own as it opens is seen from the wait's own event loop, which cannot end
    // while onOpen waits in it.
    std::function<bool(QDialog*)> ready;
    QTimer poll;
    QPointer<QWidget> last;
    ModalScreens()
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d == last || !d->isVisible() || !d->isActiveWindow() || (ready && !ready(d)))
                return;
            last = d;
            opened << QString::fromLatin1(d->metaObject()->className()).section(QStringLiteral("::"), -1);
            posModes.push_back(CG().PosMode);
            clients << CG().CurrentClientNo;
            if (onOpen)
                onOpen(d);
            if (d->isVisible())
                d->reject();
        });
        poll.start();
    }
};

// A user with the given rights, client T000123 CRUZ, ANA and its receipt 0000012.
inline void withClientAndReceipt(test::Sandbox& sb, const QString& rights)
{
    sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), rights);
    test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
    test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000123"), QStringLiteral("2026-03-02 14:05:09"),
                     {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
}

}  // namespace tarn::test::mainscreen
