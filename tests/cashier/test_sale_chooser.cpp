// The client and company chooser driven by its keys: what it hands back in the globals.
#include "sale_fixture.h"
#include "support/captioncheck.h"
#include "test_ui_support.h"

#include "cashier/core/books.h"
#include "cashier/core/cashierglobals.h"
#include "cashier/ui/patientform.h"
#include "framework/globals.h"
#include "framework/ui/look.h"
#include "platform/db.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

namespace {

struct Chooser {
    Sandbox box;
    std::unique_ptr<PatientForm> form;
    Chooser()
    {
        ui::ApplyAppLook(*qApp);
        saleLibrary(box);
        saleClients(box);
    }
    // Open with its list shown (the local copy brought up to date), unless told not to wait.
    void open(const QString& chargeMode, bool listShown = true)
    {
        CG().ChargeMode = chargeMode;
        CG().CurrentClientNo = QStringLiteral("T000001");
        CG().CurrentClientName = QStringLiteral("SANTOS, ANA (M.)");
        form = std::make_unique<PatientForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        if (listShown)
            QTRY_VERIFY(!form->preparing());
    }
    void key(int k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key(k)); }
};

}  // namespace

class ChooserTest : public QObject {
    Q_OBJECT
private slots:
    void clientChosenByTyping()
    {
        Chooser c;
        c.open(QString());
        QCOMPARE(c.form->model().rowCount(), 3);
        QVERIFY(c.form->searchBox()->hasFocus());
        galleryShot(c.form.get(), "chooser-clients");
        QTest::keyClicks(c.form->searchBox(), "reyes");
        QCOMPARE(c.form->model().rowCount(), 1);
        c.key(Qt::Key_Return);
        QVERIFY(!c.form->isVisible());
        QCOMPARE(CG().CurrentClientNo, kOrdersClient);
        QCOMPARE(CG().CurrentClientName, QString("REYES, PEDRO (M.)"));
        QCOMPARE(CG().CurrentReferrer, QString("DR. REYES"));
        QVERIFY(!CG().HasClinicOrders);
    }

    void ordersColumnAndCancel()
    {
        Chooser c;
        c.open(QString());
        c.key(Qt::Key_F4);  // first row (DELA CRUZ) has no orders marker: nothing happens
        QVERIFY(c.form->isVisible());
        c.key(Qt::Key_Down);  // REYES, with orders
        c.key(Qt::Key_F4);
        QVERIFY(!c.form->isVisible());
        QCOMPARE(CG().CurrentClientNo, kOrdersClient);
        QVERIFY(CG().HasClinicOrders);

        c.open(QString());
        c.key(Qt::Key_Escape);
        QVERIFY(!c.form->isVisible());
        QCOMPARE(CG().ChargeMode, QString("1CANCEL1"));
        QVERIFY(CG().CurrentClientNo.isEmpty());
    }

    // Esc after an edit cancels as it does before one: no client is handed back (the edit
    // may have given the client another number), however the editor's window went.
    void escapeAfterEditChoosesNobody()
    {
        Chooser c;
        const std::function<void()> editor = PatientForm::ClientEditor();
        int edits = 0;
        PatientForm::ClientEditor() = [&] {
            ++edits;
            ui::PopupForm form(QStringLiteral("AddForm"));
            QTimer::singleShot(0, &form, [&form] { form.close(); });
            ui::ShowModal(form);
        };
        c.open(QString());
        c.key(Qt::Key_F6);
        QCOMPARE(edits, 1);
        QVERIFY(c.form->isVisible());
        c.key(Qt::Key_Escape);
        PatientForm::ClientEditor() = editor;
        QVERIFY(!c.form->isVisible());
        QCOMPARE(CG().ChargeMode, QString("1CANCEL1"));
        QVERIFY(CG().CurrentClientNo.isEmpty());
    }

    // A click on a row moves the list as a key does: a clinic-orders mark left from before
    // goes (only the orders action sets it, for the row it acts on), and F2 takes the clicked
    // client.
    void clickMovesTheRowAsTheKeysDo()
    {
        Chooser c;
        c.open(QString());
        CG().HasClinicOrders = true;
        const int row = 2;
        const QModelIndex at = c.form->model().index(row, 0);
        QTest::mouseClick(c.form->grid()->viewport(), Qt::LeftButton, {}, c.form->grid()->visualRect(at).center());
        QCOMPARE(c.form->grid()->currentIndex().row(), row);
        QVERIFY(!CG().HasClinicOrders);
        QVERIFY(c.form->selectButton()->isEnabled());
        c.key(Qt::Key_F2);
        QVERIFY(!c.form->isVisible());
        QCOMPARE(CG().CurrentClientNo, c.form->model().client(row).accno);
        QVERIFY(!CG().HasClinicOrders);
    }

    // Orders, delete and edit are the buttons of columns 1 to 3: a click on a button runs its
    // action once, a click beside it only moves the row; the orders button shows only on a
    // client with the orders marker. "<Click Button>" shows whole beside its button.
    void cellButtonsRunTheirAction_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("button");
        QTest::addColumn<int>("points");  // the grid's font chosen by the user, 0: as it comes
        QTest::newRow("orders of a client with orders") << 1 << 1 << true << 0;  // REYES: chosen with them
        QTest::newRow("orders without the marker") << 0 << 1 << false << 0;
        QTest::newRow("delete") << 0 << 2 << true << 0;  // DELA CRUZ, an H account: refused
        QTest::newRow("edit") << 0 << 3 << true << 0;
        QTest::newRow("edit, in a large font") << 0 << 3 << true << 16;
    }
    void cellButtonsRunTheirAction()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, button);
        QFETCH(int, points);
        Chooser c;
        const std::function<void()> editor = PatientForm::ClientEditor();
        const auto restore = qScopeGuard([&editor] { PatientForm::ClientEditor() = editor; });
        int edits = 0;
        PatientForm::ClientEditor() = [&edits] { ++edits; };
        c.open(QString());
        QTableView* g = c.form->grid();
        if (points) {
            QFont big = g->font();
            big.setPointSize(points);
            g->setFont(big);
            QTest::keyClicks(c.form->searchBox(), "d");  // the list loaded again
            QTest::keyClick(c.form->searchBox(), Qt::Key_Backspace);
        }
        const auto acted = [&] { return edits + int(c.box.boxesSeen.size()) + (c.form->isVisible() ? 0 : 1); };
        const QModelIndex at = c.form->model().index(row, column);
        QCOMPARE(cellButtonDrawn(g, at), button);
        if (button)
            QVERIFY2(textBesideCellButton(g, at), qPrintable(QString::number(g->columnWidth(column))));
        clickBesideCellButton(g, at);
        QCOMPARE(g->currentIndex(), at);
        QCOMPARE(acted(), 0);
        clickCellButton(g, at);
        QCOMPARE(acted(), button ? 1 : 0);
        QCOMPARE(CG().HasClinicOrders, column == 1 && button);
    }

    void emptyListSelectsNothing()
    {
        Chooser c;
        c.box.exec(kMainData, "DELETE FROM patient");
        c.open(QString());
        QVERIFY(!c.form->selectButton()->isEnabled());
        c.key(Qt::Key_F2);
        c.key(Qt::Key_Return);
        QVERIFY(c.form->isVisible());
    }

    void companyList()
    {
        Chooser c;
        c.open(kChargeToClient);
        QVERIFY(c.form->companyList());
        QCOMPARE(c.form->model().companyRows()[0].nems, QString("ACME MINING"));  // hidden and doctors left out
        for (const auto& r : c.form->model().companyRows())
            QVERIFY(r.code != "C000125" && r.code != "C000126");
        QCOMPARE(c.form->secondButton()->text(), QString("CHARGE TO CLIENT = F3"));
        galleryShot(c.form.get(), "chooser-companies");
        QTest::keyClicks(c.form->searchBox(), "blue");
        c.key(Qt::Key_F2);
        QCOMPARE(CG().ChargeMode, QString("C000124"));
        QCOMPARE(CG().ChargeToName, QString("BLUE SHIELD"));
        QCOMPARE(CG().CurrentClientNo, QString("T000001"));

        c.open(kChargeToClient);
        c.key(Qt::Key_F3);
        QCOMPARE(CG().ChargeMode, kChargeToClient);
        c.open(kChargeToClient);
        c.key(Qt::Key_Escape);
        QCOMPARE(CG().ChargeMode, QString("1CANCEL1"));
        QCOMPARE(CG().CurrentClientNo, QString("T000001"));
    }

    void companyChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        const QString gone = "is no longer there";
        const QString changed = "was changed at another workstation";
        QTest::newRow("removed, its code given to another party") << "replaced" << gone;
        QTest::newRow("removed, added again as it was") << "added again" << gone;
        QTest::newRow("renamed") << "renamed" << changed;
        QTest::newRow("hidden") << "hidden" << changed;
    }

    // The company list shows ACME MINING (C000123); another workstation removes it and gives its
    // code to another party, or adds one as it was (SQLite gives the new row the removed one's
    // row id: another party all the same), renames or hides it. F2 on its row chooses nothing:
    // the user is told and the list is read again as it is now.
    void companyChangedElsewhere()
    {
        QFETCH(QString, change);
        QFETCH(QString, told);
        Chooser c;
        // The highest row, whose row id SQLite gives the next row added once it is removed.
        c.box.exec(kTarnFile, "UPDATE xChargeTo SET rowid = (SELECT max(rowid) + 1 FROM xChargeTo) WHERE code='C000123'");
        c.open(kChargeToClient);
        QTest::keyClicks(c.form->searchBox(), "acme");
        QCOMPARE(c.form->model().rowCount(), 1);
        const qint64 listed = c.form->model().companyRows()[0].rowid;
        if (change == "replaced" || change == "added again") {
            QCOMPARE(c.box.value(kTarnFile, "SELECT max(rowid) FROM xChargeTo").toLongLong(), listed);
            c.box.exec(kTarnFile, "DELETE FROM xChargeTo WHERE code='C000123'");
            c.box.exec(kTarnFile,
                       "INSERT INTO xChargeTo (code, description, description2, hidden) VALUES ('C000123', ?, 'COMPANY', 0)",
                       {change == "replaced" ? "ACME TRADING" : "ACME MINING"});
            QCOMPARE(c.box.value(kTarnFile, "SELECT rowid FROM xChargeTo WHERE code='C000123'").toLongLong(), listed);
        } else if (change == "renamed") {
            c.box.exec(kTarnFile, "UPDATE xChargeTo SET description='ACME MINERALS' WHERE code='C000123'");
        } else {
            c.box.exec(kTarnFile, "UPDATE xChargeTo SET hidden=1 WHERE code='C000123'");
        }
        c.key(Qt::Key_F2);
        QCOMPARE(CG().ChargeMode, kChargeToClient);
        QVERIFY(!CG().ChargeToShown);
        QVERIFY(c.form->isVisible());
        const QString text = c.box.lastBoxText();
        QVERIFY2(text.contains("the record of ACME MINING " + told), qPrintable(text));
        for (const CompanyRow& r : c.form->model().companyRows())
            QVERIFY(change == "added again" || r.nems != "ACME MINING");
        QCOMPARE(c.form->model().rowCount(), change == "hidden" ? 0 : 1);
    }

    // The options are a power user's, whatever the user's name.
    void powerUserOptions_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("power");
        QTest::newRow("power user") << "ANNA" << true;
        QTest::newRow("power user named MELVA") << "MELVA" << true;
        QTest::newRow("ordinary user named MELVA") << "MELVA" << false;
    }
    void powerUserOptions()
    {
        QFETCH(QString, user);
        QFETCH(bool, power);
        Chooser c;
        G().CurrentUser = user;
        G().UserRights.PowerUser = power;
        c.open(QString());
        QCOMPARE(c.form->autoCheck()->isVisible(), power);
        QCOMPARE(c.form->activeCheck()->isVisible(), power);
    }

    void deleteTemporaryClient()
    {
        Chooser c;
        saleClient(c.box, "T000009", "ZAMORA", "LUZ");
        c.open(QString());
        c.key(Qt::Key_F5);  // DELA CRUZ is an H account: refused
        QVERIFY(c.box.lastBoxText().contains("is a Secretary Account."));
        QTest::keyClicks(c.form->searchBox(), "santos");  // a T account with a clinic case
        c.key(Qt::Key_F5);
        QVERIFY(c.box.lastBoxText().contains("has Ledger Records already."));
        c.form->searchBox()->clear();
        QTest::keyClicks(c.form->searchBox(), "zamora");
        c.box.answer(1);
        c.key(Qt::Key_F5);
        QCOMPARE(c.box.value(kMainData, "SELECT count(*) FROM patient WHERE accno='T000009'").toInt(), 0);
        QTRY_VERIFY(!c.form->preparing());
        QCOMPARE(c.form->model().rowCount(), 3);
    }

    void actionsOnAClientChangedElsewhere_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("told");
        const QString gone = "is no longer there";
        const QString changed = "was changed at another workstation";
        QTest::newRow("delete, number given to a new client") << int(Qt::Key_F5) << "reused" << gone;
        QTest::newRow("select, number given to a new client") << int(Qt::Key_Return) << "reused" << gone;
        QTest::newRow("edit, number given to a new client") << int(Qt::Key_F6) << "reused" << gone;
        QTest::newRow("select, added again as he was") << int(Qt::Key_Return) << "added again" << gone;
        QTest::newRow("edit, added again as he was") << int(Qt::Key_F6) << "added again" << gone;
        QTest::newRow("delete, renamed") << int(Qt::Key_F5) << "renamed" << changed;
        QTest::newRow("select, renamed") << int(Qt::Key_Return) << "renamed" << changed;
    }

    // The list shows ZULU (T000009); another workstation deletes him and gives his number to
    // YANKEE, or adds a ZULU again as he was (SQLite gives the new row his row id, and the number
    // is drawn again: another client all the same), or renames him. Delete, select and edit on
    // ZULU's row act on nobody: the user is told, and the list is read again as it is now.
    void actionsOnAClientChangedElsewhere()
    {
        QFETCH(int, key);
        QFETCH(QString, change);
        QFETCH(QString, told);
        Chooser c;
        const std::function<void()> editor = PatientForm::ClientEditor();
        const auto restore = qScopeGuard([&editor] { PatientForm::ClientEditor() = editor; });
        int edits = 0;
        PatientForm::ClientEditor() = [&edits] { ++edits; };
        saleClient(c.box, "T000009", "ZULU", "ZOE");
        c.open(QString());
        QTest::keyClicks(c.form->searchBox(), "zulu");
        QCOMPARE(c.form->model().rowCount(), 1);
        QCOMPARE(c.form->model().client(0).accno, QString("T000009"));
        const QString rowid = "SELECT group_concat(rowid) FROM patient WHERE accno='T000009'";
        const QString listed = c.box.value(kMainData, rowid).toString();
        const QString now = change == "reused" ? "YANKEE" : change == "renamed" ? "ZULUETA" : "ZULU";
        if (change == "renamed") {
            c.box.exec(kMainData, "UPDATE patient SET lastname='ZULUETA' WHERE accno='T000009'");
        } else {
            c.box.exec(kMainData, "DELETE FROM patient WHERE accno='T000009'");
            saleClient(c.box, "T000009", now, change == "reused" ? "YVES" : "ZOE");
            QCOMPARE(c.box.value(kMainData, rowid).toString(), listed);
        }
        c.box.answer(1);  // YES, should the delete be asked
        c.key(key);
        QCOMPARE(c.box.value(kMainData, "SELECT group_concat(lastname) FROM patient WHERE accno='T000009'").toString(), now);
        QCOMPARE(edits, 0);
        QVERIFY(c.form->isVisible());
        QVERIFY(CG().CurrentClientNo.isEmpty());
        const QString text = c.box.lastBoxText();
        QVERIFY2(text.contains("the record of ZULU, ZOE (M.) " + told), qPrintable(text));
        QTRY_VERIFY(!c.form->preparing());
        // The list as it is now: the client added again is listed as the one he is.
        QCOMPARE(c.form->model().rowCount(), change == "reused" ? 0 : 1);
        if (change == "added again") {
            c.key(key);
            QCOMPARE(key == Qt::Key_F6 ? edits : int(!CG().CurrentClientNo.isEmpty()), 1);
        }
    }

    // While the local copy waits (here for a write that holds the server's client file) the
    // window lives: it says that the list is being prepared, takes what is typed, and Esc leaves
    // at once. Once the copy is done the list shows what was typed.
    void listPreparedWhileTheWindowLives()
    {
        Chooser c;
        db::Connection saving = c.box.open(kMainData);
        saving.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        auto preparingShown = [&] { return c.form->findChild<QLabel*>(QStringLiteral("PreparingLabel"))->isVisible(); };
        c.open(QString(), false);
        QVERIFY(c.form->preparing());
        QVERIFY(preparingShown());
        QCOMPARE(c.form->model().rowCount(), 0);
        QVERIFY(!c.form->selectButton()->isEnabled());
        QTest::keyClicks(c.form->searchBox(), "reyes");
        c.key(Qt::Key_Return);  // nobody to choose yet
        QVERIFY(c.form->isVisible());
        QElapsedTimer left;
        left.start();
        c.key(Qt::Key_Escape);
        QVERIFY(!c.form->isVisible());
        c.form.reset();
        QVERIFY2(left.elapsed() < 1000, qPrintable(QString::number(left.elapsed())));
        QCOMPARE(CG().ChargeMode, QString("1CANCEL1"));
        QVERIFY(CG().CurrentClientNo.isEmpty());

        c.open(QString(), false);
        QVERIFY(c.form->preparing());
        QTest::keyClicks(c.form->searchBox(), "reyes");
        saving.exec(QStringLiteral("ROLLBACK"));
        QTRY_VERIFY(!c.form->preparing());
        QVERIFY(!preparingShown());
        QCOMPARE(c.form->model().rowCount(), 1);
        QCOMPARE(c.form->model().client(0).accno, kOrdersClient);
        QVERIFY(c.form->selectButton()->isEnabled());
    }

    // A client's row keeps its height, read a page at a time: a name longer than the list is
    // wide is shown whole when the pointer rests on it.
    void longNameWholeOnHover()
    {
        Chooser c;
        saleClient(c.box, "T000010", kLongLast, kLongFirst, "SC-1");
        c.open(QString());
        QTest::keyClicks(c.form->searchBox(), "magsal");
        QCOMPARE(c.form->model().rowCount(), 1);
        const QModelIndex name = c.form->model().index(0, 0);
        QVERIFY(c.form->grid()->visualRect(name).width() < c.form->grid()->fontMetrics().horizontalAdvance(name.data().toString()));
        QCOMPARE(name.data(Qt::ToolTipRole).toString(), kLongLast + ", " + kLongFirst + " M. - SC-1");
    }
};

QTEST_MAIN(ChooserTest)
#include "test_sale_chooser.moc"
