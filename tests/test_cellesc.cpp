// Esc in the open cell editor of every grid a user types in, the result editor's structured
// grid aside (test_results_ui_grid): the edit is cancelled and nothing else; the panel that
// holds the grid and the window behind it stay, the cell and what is stored keep their value.
// The next Esc does what the screen's keys say. The normal-value editor is one exception:
// its Esc is the key of its "SAVE VALUES AND CLOSE" button, so the typed value is written and
// the editor closes at once. The administrator's library is the other: its cells are stored as
// the user leaves them, and Esc leaves the cell so, keeping what was typed (the window stays).
#include "tests/results/editor_fixture.h"
#include "tests/results/results_fixture.h"

#include "central/core/access.h"
#include "central/ui/adminform.h"
#include "central/core/centralglobals.h"
#include "central/ui/libraryform.h"
#include "central/ui/ratepanel.h"
#include "central/core/procedurelib.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/msgbox.h"
#include "platform/db.h"
#include "results/core/resultgrid.h"
#include "results/core/session.h"
#include "results/ui/detailpanel.h"
#include "results/ui/normalvalueeditor.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

using namespace tarn;

namespace {

// One screen with a grid open for typing.
struct Screen {
    std::unique_ptr<test::Sandbox> sandbox;
    std::unique_ptr<QWidget> window;
    QWidget* panel = nullptr;  // the panel holding the grid; null: the grid lies on the window
    QAbstractItemView* grid = nullptr;
    QModelIndex cell;
    std::function<QString()> stored;  // the cell's value where the screen keeps it
};

Screen NormalValues()
{
    using namespace results;
    Screen s;
    auto sb = std::make_unique<test::ResultsSandbox>();
    sb->addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("I"), {}, QStringLiteral("ANA REYES, RMT"));
    if (Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind != LoginAnswer::Accepted)
        qFatal("no login");
    RS().ResultKind = KindLab;
    keys::StaticLabPreview.set(true);
    {
        db::WriteTx tx(QStringLiteral("tp"), files::Path(files::Db::Pos5));
        tx.exec(QStringLiteral("INSERT INTO {tp}.withadd20 (nums, fieldz, valuez, formatz, ender) "
                               "VALUES (0, 'BLOOD CHEMISTRY', '', 3, ''), (9, 'FASTING BLOOD SUGAR', '', 20, '3.90 - 6.10')"));
        tx.commit();
    }
    sb->exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active) "
                                             "VALUES ('000001', 'FASTING BLOOD SUGAR', 'blood chemistry', 1)"));
    sb->addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
    sb->addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FASTING BLOOD SUGAR"));
    auto form = std::make_unique<ResultForm>();
    test::ShowAndFind(*form, QStringLiteral("41"));
    QTest::keyClick(form.get(), Qt::Key_F7);
    DetailPanel* detail = form->findChild<DetailPanel*>();
    detail->grid()->setCurrentIndex(detail->grid()->model()->index(1, 1));
    QTest::keyClick(detail->grid(), Qt::Key_F1);
    s.panel = detail->normalValueEditor();
    s.grid = detail->normalValueEditor()->grid();
    s.cell = s.grid->model()->index(0, 3);
    s.stored = [] {
        const auto rows = ReadTemplateRows(files::Path(files::Db::Pos5), 20, false);
        return rows && rows->size() == 1 ? rows->front().ender : QString();
    };
    s.sandbox = std::move(sb);
    s.window = std::move(form);
    return s;
}

Screen RoomRates()
{
    using namespace central::library;
    Screen s;
    auto sb = std::make_unique<test::Sandbox>();
    if (!central::SetDataPaths())
        qFatal("no data paths");
    sb->exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                              "('000001', 'ZINC', 'HEMATOLOGY', 1, '4101')");
    sb->exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '98', 'OPD', 250)");
    auto form = std::make_unique<LibraryForm>(std::make_unique<ProcedureEditor>(1));
    form->show();
    form->ShowRecords();
    form->moveToCode("000001");
    form->pressButton(4);
    s.panel = form->ratePanel();
    s.grid = form->ratePanel()->grid();
    s.cell = s.grid->model()->index(0, 1);
    s.stored = [sb = sb.get()] {
        return sb->value(test::kTarnFile, "SELECT rates FROM xLabRate WHERE roomcode = '98'").toString();
    };
    s.sandbox = std::move(sb);
    s.window = std::move(form);
    return s;
}

Screen AdministratorsLibrary()
{
    using namespace central;
    Screen s;
    auto sb = std::make_unique<test::Sandbox>();
    ResetCentralGlobals();
    ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
    G().BranchCode = QStringLiteral("MAIN");
    central::SetDataPaths();
    CG().UserRights[15] = true;
    CG().UserRights[16] = true;
    sb->exec(test::kTarnFile, "DELETE FROM xCards");
    sb->exec(test::kTarnFile, "INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'GOLD')");
    auto form = std::make_unique<AdminForm>();
    form->show();
    form->entries()->setCurrentIndex(form->entries()->findText(QStringLiteral("Credit Cards")));
    QTest::keyClick(form.get(), Qt::Key_F2);  // edit mode
    s.grid = form->grid();
    s.cell = s.grid->model()->index(0, 1);
    s.stored = [sb = sb.get()] { return sb->value(test::kTarnFile, "SELECT cardname FROM xCards").toString(); };
    s.sandbox = std::move(sb);
    s.window = std::move(form);
    return s;
}

}  // namespace

class CellEscTest : public QObject {
    Q_OBJECT
private slots:
    void escCancelsTheEditOnly_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("escSaves");
        QTest::addColumn<bool>("escKeeps");  // the cell left with what was typed, stored
        QTest::newRow("normal-value editor") << "normal values" << true << false;
        QTest::newRow("room rates of a procedure") << "room rates" << false << false;
        QTest::newRow("administrator's library") << "administrator" << false << true;
    }
    void escCancelsTheEditOnly()
    {
        QFETCH(QString, screen);
        QFETCH(bool, escSaves);
        QFETCH(bool, escKeeps);
        Screen s = screen == "normal values" ? NormalValues() : screen == "room rates" ? RoomRates() : AdministratorsLibrary();
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        QVERIFY(s.window->isVisible());
        QVERIFY(!s.panel || s.panel->isVisible());
        QVERIFY(s.grid->model()->flags(s.cell) & Qt::ItemIsEditable);
        const QString shown = s.cell.data().toString();
        const QString stored = s.stored();
        s.grid->setFocus();
        s.grid->setCurrentIndex(s.cell);
        QTest::keyClick(s.grid, '7');
        QVERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QApplication::processEvents();  // the editor settles as it does before a user's next key
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != s.grid &&
                s.grid->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(s.window->isVisible());
        if (escSaves) {
            QVERIFY(!s.panel->isVisible());
            QCOMPARE(s.stored(), QStringLiteral("77"));
            return;
        }
        QVERIFY(!s.panel || s.panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.grid));
        QCOMPARE(s.cell.data().toString(), escKeeps ? QStringLiteral("77") : shown);
        QCOMPARE(s.stored(), escKeeps ? QStringLiteral("77") : stored);

        // The panel closes, or the window when the grid lies on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (s.panel) {
            QVERIFY(!s.panel->isVisible());
            QVERIFY(s.window->isVisible());
        } else {
            QVERIFY(!s.window->isVisible());
        }
        QCOMPARE(s.stored(), escKeeps ? QStringLiteral("77") : stored);
    }
};

QTEST_MAIN(CellEscTest)
#include "test_cellesc.moc"
