// The library editor frame as a user drives it: a new procedure through the entry panel with
// the type filled by its first letter, its rates through the rate panel reaching the
// cashier's price, the search key, the filter, the removal question, Esc one level at a
// time; the package maker's search, add and save; every library report laid out.
#include "central/core/centralglobals.h"
#include "central/core/procedures.h"
#include "central/ui/accountpanel.h"
#include "central/ui/libraryform.h"
#include "central/ui/packageform.h"
#include "central/ui/ratepanel.h"
#include "central/ui/textgridmodel.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/roomrates.h"
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/keptinput.h"
#include "libraryfixture.h"
#include "test_ui_support.h"
#include "platform/os.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>

using namespace tarn;
using namespace tarn::central;
using namespace tarn::central::library;
using namespace libtest;

class TestLibraryScreen : public QObject {
    Q_OBJECT
    SharedServer shared_;

    // One procedure (ZINC) with no rates yet, and three room types to rate it in.
    Fixture& zincWithThreeRooms()
    {
        Fixture& fx = shared_.fresh("xLabCode");
        fx.sb.exec(test::kTarnFile, "DELETE FROM xLabRate");
        fx.sb.exec(test::kTarnFile, "DELETE FROM xRoomType");
        fx.sb.exec(test::kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05', 'WARD'), ('98', 'OPD'), ('200', 'CASH')");
        fx.sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                    "('000001', 'ZINC', 'HEMATOLOGY', 1, '4101')");
        return fx;
    }

private slots:
    void init() { shared_.init(); }
    void cleanupTestCase() { shared_.reset(); }

    // What is typed as a rate is what is stored: a text that is no amount, or one past the
    // cap, is refused naming the room type, and no rate of the item changes (before, it became
    // 0 and took the room type's rate away, or 1e15 was stored and overflowed a sale's sum).
    void rateTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");  // the WARD rate afterwards; -1: refused
        QTest::newRow("exponent past the cap") << "1e30" << -1.0;
        QTest::newRow("letter O for zero") << "2,5O0" << -1.0;
        QTest::newRow("exponent") << "1e15" << -1.0;
        QTest::newRow("negative") << "-5" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("three decimals") << "0.005" << -1.0;
        QTest::newRow("past the cap") << "100,000,000.00" << -1.0;
        QTest::newRow("thousands") << "1,234.50" << 1234.5;
        QTest::newRow("the cap") << "99,999,999.99" << 99999999.99;
        QTest::newRow("zero takes it away") << "0.00" << 0.0;
    }
    void rateTexts()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        Fixture fx;
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05', 'WARD')");
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                 "('000001', 'ZINC', 'HEMATOLOGY', 1, '4101')");
        sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '05', 'WARD', 300), "
                                 "('000001', '98', 'OPD', 250), ('000001', '200', 'CASH', 200)");
        const auto rates = [&] {
            return sb.rows(test::kTarnFile, "SELECT roomcode, rates FROM xLabRate ORDER BY CAST(roomcode AS INTEGER)");
        };
        LibraryForm f(std::make_unique<ProcedureEditor>(1));
        f.ShowRecords();
        f.moveToCode("000001");
        f.pressButton(4);
        RatePanel* panel = f.ratePanel();
        QVERIFY(!panel->isHidden());
        QAbstractItemModel* grid = panel->grid()->model();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->index(0, 0).data().toString(), QString("WARD"));
        grid->setData(grid->index(0, 1), typed);
        grid->setData(grid->index(1, 1), "260.00");  // OPD changed in the same save
        panel->save();
        const auto after = rates();
        if (stored < 0) {
            QVERIFY(!panel->isHidden());
            QVERIFY2(sb.lastBoxText().contains("WARD rate: "), qPrintable(sb.lastBoxText()));
            QVERIFY(sb.lastBoxText().contains("No rate was saved."));
            QCOMPARE(after.size(), size_t(3));
            QCOMPARE(after[0].real("rates"), 300.0);
            QCOMPARE(after[1].real("rates"), 250.0);
            QCOMPARE(after[2].real("rates"), 200.0);
            return;
        }
        QVERIFY(panel->isHidden());
        QCOMPARE(GetRoomRates("000001", 1, "05").value(), stored);
        QCOMPARE(GetRoomRates("000001", 1, "98").value(), 260.0);
        QCOMPARE(GetRoomRates("000001", 1, "200").value(), 200.0);
        QCOMPARE(after.size(), size_t(stored > 0 ? 3 : 2));
    }

    // Letters never get into a rate cell as it is typed.
    void rateCellTakesDigitsOnly()
    {
        Fixture fx;
        fx.sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                    "('000001', 'ZINC', 'HEMATOLOGY', 1, '4101')");
        LibraryForm f(std::make_unique<ProcedureEditor>(1));
        f.show();
        f.ShowRecords();
        f.moveToCode("000001");
        f.pressButton(4);
        QTableView* g = f.ratePanel()->grid();
        g->setCurrentIndex(g->model()->index(0, 1));
        g->edit(g->currentIndex());
        auto* editor = g->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, "2,5O0e3");
        QCOMPARE(editor->text(), QString("2,503"));
    }

    // Enter after a typed rate puts it in the grid and moves to the next room type's rate,
    // from the last back to the first, with the window active or not yet made active by the
    // window manager; no Enter leaves its cell's commit or close to a view that has let the
    // cell's editor go (Qt says so in the log: "...called with an editor that does not belong
    // to this view"). F2 then stores what was typed.
    void enterAfterATypedRate_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("window active") << true;
        QTest::newRow("window not active") << false;
    }
    void enterAfterATypedRate()
    {
        QFETCH(bool, active);
        static QStringList notOwned;
        static QtMessageHandler before = nullptr;
        notOwned.clear();
        before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.contains("does not belong to this view"))
                notOwned << text;
            if (before)
                before(type, context, text);
        });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(before); });
        Fixture& fx = zincWithThreeRooms();
        auto& sb = fx.sb;
        LibraryForm f(std::make_unique<ProcedureEditor>(1));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.ShowRecords();
        f.moveToCode("000001");
        f.pressButton(4);
        QTableView* g = f.ratePanel()->grid();
        auto* grid = static_cast<TextGridModel*>(g->model());
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(g->currentIndex(), grid->index(0, 1));
        if (!active) {
            QApplication::setActiveWindow(nullptr);
            QVERIFY(!QApplication::focusWidget());
        }
        QCOMPARE(f.focusWidget(), g);
        // Keys as the window takes them: where its own focus is.
        const auto type = [&f](const QString& keys) {
            for (const QChar c : keys)
                QTest::keyClick(f.focusWidget(), c.toLatin1());
        };
        const auto enter = [&f] {
            QTest::keyClick(f.focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();  // Enter's own commit and close come a turn later
        };
        const char* typed[] = {"320", "255.5", "1,200"};
        for (int r = 0; r < 3; ++r) {
            type(QString::fromLatin1(typed[r]));
            QVERIFY(g->indexWidget(g->currentIndex()));
            enter();
            QCOMPARE(grid->text(r, 1), QString::fromLatin1(typed[r]));
            QCOMPARE(g->currentIndex(), grid->index((r + 1) % 3, 1));
            QVERIFY(!g->indexWidget(g->currentIndex()));
            QCOMPARE(f.focusWidget(), g);
            QVERIFY2(notOwned.isEmpty(), qPrintable(notOwned.join('\n')));
        }
        QTest::keyClick(f.focusWidget(), Qt::Key_F2);
        QVERIFY2(f.ratePanel()->isHidden(), qPrintable(sb.lastBoxText()));
        QCOMPARE(GetRoomRates("000001", 1, "05").value(), 320.0);
        QCOMPARE(GetRoomRates("000001", 1, "98").value(), 255.5);
        QCOMPARE(GetRoomRates("000001", 1, "200").value(), 1200.0);
        QVERIFY2(notOwned.isEmpty(), qPrintable(notOwned.join('\n')));
    }

    void procedureFromPanelToCashierPrice()
    {
        Fixture fx;
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                 "('000001', 'ZINC', 'HEMATOLOGY', 1, '4101'), ('000002', 'ALBUMIN', 'CHEMISTRY', 0, '4101')");
        LibraryForm f(std::make_unique<ProcedureEditor>(1));
        f.ShowRecords();
        QCOMPARE(f.model().rowCount(), 2);
        QCOMPARE(f.countText(), QString("2"));

        f.newEntry();
        QVERIFY(f.entryOpen());
        QCOMPARE(f.field(2)->text(), QString("NO"));
        QTest::keyClicks(f.field(0), "urinalysis");
        f.field(1)->setFocus();
        QTest::keyClick(f.field(1), Qt::Key_H);  // the type fills from the types in use
        QCOMPARE(f.field(1)->text(), QString("HEMATOLOGY"));
        QTest::keyClick(f.field(2), Qt::Key_Y);
        QCOMPARE(f.field(2)->text(), QString("YES"));
        f.saveEntry();
        QVERIFY(!f.entryOpen());
        const int row = f.currentRow();
        QCOMPARE(f.model().rowAt(row).text("description"), QString("URINALYSIS"));
        const QString code = f.model().rowAt(row).text("code");
        QCOMPARE(code, QString("000003"));

        // The same name again is refused and the panel stays open.
        f.newEntry();
        QCOMPARE(f.field(1)->text(), QString("HEMATOLOGY"));  // kept from the last entry
        f.field(0)->setText("Urinalysis");
        f.saveEntry();
        QVERIFY(f.entryOpen());
        QVERIFY(sb.lastBoxText().contains("Saving Failed! "));
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.entryOpen());

        // Rates through the panel.
        f.moveToCode(code);
        f.pressButton(4);
        RatePanel* rates = f.ratePanel();
        QVERIFY(!rates->isHidden());
        QAbstractItemModel* rateGrid = rates->grid()->model();
        QCOMPARE(rateGrid->rowCount(), 2);  // OPD and CASH
        rateGrid->setData(rateGrid->index(1, 1), "125.50");
        rateGrid->setData(rateGrid->index(0, 1), "0.00");  // a rate of 0 is how a rate goes
        rates->save();
        QVERIFY(rates->isHidden());
        QCOMPARE(GetRoomRates(code, 1, "200").value(), 125.5);
        QCOMPARE(sb.value(test::kTarnFile, "SELECT count(*) FROM xLabRate WHERE code = ?", {code}).toInt(), 1);

        // The search key on the name column.
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.model().index(0, 0));
        QTest::keyClicks(f.grid(), "zi");
        QCOMPARE(f.searchKey(), QString("ZI"));
        QCOMPARE(f.model().rowAt(f.currentRow()).text("description"), QString("ZINC"));

        // The filter: inactive only.
        f.showFilter();
        QVERIFY(f.filterOpen());
        f.filterOption(2)->setChecked(true);
        f.applyFilter();
        QCOMPARE(f.model().rowCount(), 1);
        QCOMPARE(f.countText(), QString("1"));
        QCOMPARE(f.filter(), Filter::Inactive);

        // Removal asks; No keeps the row, Yes removes it.
        f.pressButton(5);
        QCOMPARE(f.model().rowCount(), 1);
        sb.answer(1);
        f.pressButton(5);
        QCOMPARE(f.model().rowCount(), 0);
        QCOMPARE(f.countText(), QString("0.00"));
        QCOMPARE(sb.value(test::kTarnFile, "SELECT count(*) FROM xLabCode WHERE code = '000002'").toInt(), 0);
    }

    // The button cells are drawn as buttons and act only under a click on the button: a click
    // elsewhere on the cell only picks the row, after which Space (Insert where Space is the
    // search key's) toggles the flag once; a click on the button toggles it once more.
    void flagToggledOnlyByItsButton_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::newRow("procedure active") << "lab"
                                          << "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                             "('000001', 'CREATININE', 'CHEMISTRY', 0, 1, '4101')"
                                          << "active" << 3 << int(Qt::Key_Space);
        QTest::newRow("procedure PHIC") << "lab"
                                        << "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                           "('000001', 'CREATININE', 'CHEMISTRY', 0, 1, '4101')"
                                        << "phic" << 2 << int(Qt::Key_Insert);
        QTest::newRow("office supply active") << "office"
                                              << "INSERT INTO xItemCode (code, description, genericdesc, types, active) VALUES "
                                                 "('000001', 'BOND PAPER', 'PAPER', 'O', 1)"
                                              << "active" << 3 << int(Qt::Key_Space);
        QTest::newRow("supplier active") << "sup"
                                         << "INSERT INTO xSuppliers (code, suppliername, active) VALUES ('S000001', 'ACME', 1)"
                                         << "active" << 4 << int(Qt::Key_Space);
        QTest::newRow("company hidden") << "hmo"
                                        << "INSERT INTO xChargeTo (code, description, code2, description2, hidden) VALUES "
                                           "('C000009', 'MAXICARE', '01', 'HMO', 0)"
                                        << "hidden" << 2 << int(Qt::Key_Insert);
    }
    void flagToggledOnlyByItsButton()
    {
        QFETCH(QString, editor);
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(int, key);
        auto e = makeEditor(editor);
        const QString table = e->table();
        Fixture& fx = shared_.fresh(table);
        fx.sb.exec(test::kTarnFile, row);
        const auto flag = [&] { return fx.sb.value(test::kTarnFile, "SELECT " + field + " FROM " + table).toInt(); };
        LibraryForm f(std::move(e));
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTableView* g = f.grid();
        QCOMPARE(f.model().rowCount(), 1);
        const QRect cell = g->visualRect(f.model().index(0, column));
        const QRect button = ui::CellButtonDelegate::ButtonRect(cell);
        QVERIFY(cell.contains(button) && button.width() > 4);
        const int before = flag();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, cell.height() / 2));
        QCOMPARE(flag(), before);  // the click picked the row and nothing more
        QCOMPARE(g->currentIndex().column(), column);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(flag(), 1 - before);
        const QPoint on = ui::CellButtonDelegate::ButtonRect(g->visualRect(f.model().index(0, column))).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, on);
        QCOMPARE(flag(), before);
        // A double click on the button (press, release, double click, release) is one press.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, on);
        QMouseEvent twice(QEvent::MouseButtonDblClick, on, g->viewport()->mapToGlobal(on), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &twice);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, on);
        QCOMPARE(flag(), 1 - before);
        // A click beside the remove button asks nothing.
        const int remove = int(f.editor().columns().size()) - (editor == "lab" ? 2 : 1);
        const QRect removeCell = g->visualRect(f.model().index(0, remove));
        const size_t asked = fx.sb.boxesSeen.size();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, removeCell.topLeft() + QPoint(3, removeCell.height() / 2));
        QCOMPARE(fx.sb.boxesSeen.size(), asked);
        QCOMPARE(f.model().rowCount(), 1);
        // Its "<Click Button>" shows whole beside the button.
        const QString click = f.model().index(0, remove).data().toString();
        QCOMPARE(click, QStringLiteral("<Click Button>"));
        QVERIFY2(g->fontMetrics().horizontalAdvance(click) <= ui::CellButtonDelegate::ButtonRect(removeCell).left() - removeCell.left() - 4,
                 qPrintable(QString::number(removeCell.width())));
    }

    // Picking a row by a click on its name and pressing Space opens the edit with every field
    // filled from the row, the name too (the click no longer opens the panel, whose selected
    // name the Space then replaced).
    void spaceEditsTheClickedRow_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("laboratory procedures")
            << "lab"
            << "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
               "('000001', 'CREATININE', 'CHEMISTRY', 1, 1, '4101')"
            << QStringList{"CREATININE", "CHEMISTRY", "YES"};
        QTest::newRow("office supplies") << "office"
                                         << "INSERT INTO xItemCode (code, description, genericdesc, units, types, active) VALUES "
                                            "('000001', 'BOND PAPER', 'PAPER', 'REAM', 'O', 1)"
                                         << QStringList{"BOND PAPER", "PAPER", "REAM"};
    }
    void spaceEditsTheClickedRow()
    {
        QFETCH(QString, editor);
        QFETCH(QString, row);
        QFETCH(QStringList, fields);
        auto e = makeEditor(editor);
        Fixture& fx = shared_.fresh(e->table());
        fx.sb.exec(test::kTarnFile, row);
        LibraryForm f(std::move(e));
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QRect name = f.grid()->visualRect(f.model().index(0, 0));
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, name.topLeft() + QPoint(5, name.height() / 2));
        QVERIFY(!f.entryOpen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(f.entryOpen());
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(f.field(i)->text(), fields[i]);
        // The edit button of the name opens the same panel.
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.entryOpen());
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, ui::CellButtonDelegate::ButtonRect(name).center());
        QVERIFY(f.entryOpen());
        QCOMPARE(f.field(0)->text(), fields[0]);
    }

    // The titles and captions the editors open with.
    void editorsOpenWithTheirCaptions()
    {
        Fixture fx;
        LibraryForm hmo(makeEditor("hmo"));
        QCOMPARE(hmo.titleLabel()->text(), QString("H.M.O. Editor  "));

        LibraryForm sup(makeEditor("sup"));
        sup.ShowRecords();
        QCOMPARE(sup.model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString(" Supplier"));
        QCOMPARE(sup.editor().fields().front().caption, QString("&Supplier:"));
        const auto options = sup.findChildren<QRadioButton*>();
        const auto suppliers =
            std::find_if(options.begin(), options.end(), [](QRadioButton* o) { return o->text() == "&Suppliers, Etc."; });
        QVERIFY(suppliers != options.end());
        QVERIFY((*suppliers)->isChecked());
        // The chosen option shows: its dot is not drawn in the colour of its circle.
        for (QRadioButton* o : options)
            QVERIFY2(o->palette().color(QPalette::Text) != o->palette().color(QPalette::Base), qPrintable(o->text()));
        sup.chooseKind(1);
        QCOMPARE(sup.model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString(" Department"));
        sup.chooseKind(0);
        QCOMPARE(sup.model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString(" Supplier/Etc."));
        QCOMPARE(sup.editor().fields().front().caption, QString("&Supplier/Etc."));
        QVERIFY((*suppliers)->isChecked());
    }

    // Workstation A edits an entry while workstation B changes another field of it (or
    // removes it). A's save stores nothing and says why; the panel stays open on the entry as
    // B left it, with what A changed kept over it and marked (also once the focus has left
    // it), and A's next save stores A's change over B's. A removed entry keeps A's input in
    // the panel as a new entry, which the next save stores under a new code.
    void refusedSaveKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("atB");     // empty: B removes the entry
        QTest::addColumn<int>("typedField");  // the field A changes
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("otherField");  // the field B changed, as the panel shows it now
        QTest::addColumn<QString>("other");
        QTest::newRow("laboratory procedure")
            << "lab"
            << "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
               "('000001', 'CREATININE', 'CHEMISTRY', 0, 1, '4101')"
            << "UPDATE xLabCode SET typedesc = 'CLINICAL CHEMISTRY'" << 0 << "CREATININE, SERUM" << 1 << "CLINICAL CHEMISTRY";
        QTest::newRow("physician")
            << "doc"
            << "INSERT INTO xDoctors (code, lastname, firstname, middlename, prefix, doctor, typecode, typedesc) VALUES "
               "('D000001', 'CRUZ', 'ANA', 'REYES', 'DR.', 1, '01', 'GENERAL')"
            << "UPDATE xDoctors SET firstname = 'ANNA'" << 11 << "0917 555 0101" << 1 << "ANNA";
        QTest::newRow("company")
            << "hmo"
            << "INSERT INTO xChargeTo (code, description, code2, description2, hidden) VALUES "
               "('C000009', 'MAXICARE', '01', 'HMO', 0)"
            << "UPDATE xChargeTo SET hidden = 1" << 0 << "MAXICARE HEALTHCARE CORP." << 2 << "YES";
        QTest::newRow("office supply")
            << "office"
            << "INSERT INTO xItemCode (code, description, genericdesc, units, types, active) VALUES "
               "('000001', 'BOND PAPER', 'PAPER', 'REAM', 'O', 1)"
            << "UPDATE xItemCode SET units = 'BOX'" << 1 << "PAPER, A4" << 2 << "BOX";
        QTest::newRow("supplier")
            << "sup"
            << "INSERT INTO xSuppliers (code, suppliername, address, tinno, active) VALUES ('S000001', 'ACME', 'CEBU', '123', 1)"
            << "UPDATE xSuppliers SET tinno = '456'" << 1 << "MANDAUE CITY" << 2 << "456";
        QTest::newRow("laboratory procedure removed")
            << "lab"
            << "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
               "('000001', 'CREATININE', 'CHEMISTRY', 0, 1, '4101')"
            << "" << 0 << "CREATININE, SERUM" << -1 << "";
        QTest::newRow("physician removed")
            << "doc"
            << "INSERT INTO xDoctors (code, lastname, firstname, middlename, prefix, doctor, typecode, typedesc) VALUES "
               "('D000001', 'CRUZ', 'ANA', 'REYES', 'DR.', 1, '01', 'GENERAL')"
            << "" << 11 << "0917 555 0101" << -1 << "";
    }
    void refusedSaveKeepsWhatWasTyped()
    {
        QFETCH(QString, editor);
        QFETCH(QString, row);
        QFETCH(QString, atB);
        QFETCH(int, typedField);
        QFETCH(QString, typed);
        QFETCH(int, otherField);
        QFETCH(QString, other);
        auto e = makeEditor(editor);
        const QString table = e->table();
        Fixture& fx = shared_.fresh(table);
        fx.sb.exec(test::kTarnFile, row);
        LibraryForm f(std::move(e));
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.ShowRecords();
        f.editEntry();
        QVERIFY(f.entryOpen());
        const int fields = int(f.editor().fields().size());
        QStringList asShown;
        for (int i = 0; i < fields; ++i)
            asShown << f.field(i)->text();
        f.field(typedField)->setText(typed);

        // Workstation B.
        if (atB.isEmpty())
            fx.sb.exec(test::kTarnFile, "DELETE FROM " + table);
        else
            fx.sb.exec(test::kTarnFile, atB);
        const QStringList before = test::TableText(fx.sb.path(test::kTarnFile), table);
        f.saveEntry();
        QCOMPARE(test::TableText(fx.sb.path(test::kTarnFile), table), before);
        QVERIFY(f.entryOpen());
        QCOMPARE(f.field(typedField)->text(), typed);
        QVERIFY(ui::IsKept(f.field(typedField)));
        // Kept after the focus has been in it and left it.
        f.field(typedField)->setFocus();
        f.field(typedField == 0 ? 1 : 0)->setFocus();
        QVERIFY(ui::IsKept(f.field(typedField)));
        QCOMPARE(f.field(typedField)->palette().color(QPalette::Base), ui::KeptColour());

        if (atB.isEmpty()) {
            QVERIFY2(fx.sb.lastBoxText().contains("is no longer there"), qPrintable(fx.sb.lastBoxText()));
            QVERIFY(fx.sb.lastBoxText().contains("kept here as a new entry"));
            const auto titles = f.findChildren<QLabel*>();
            QVERIFY(std::any_of(titles.begin(), titles.end(),
                                [](QLabel* l) { return l->isVisible() && l->text().endsWith(" New Entry  "); }));
            for (int i = 0; i < fields; ++i)
                QCOMPARE(f.field(i)->text(), i == typedField ? typed : asShown[i]);
            f.saveEntry();
            QVERIFY(!f.entryOpen());
            QCOMPARE(fx.sb.value(test::kTarnFile, "SELECT count(*) FROM " + table).toInt(), 1);
            QCOMPARE(f.model().rowCount(), 1);
            QCOMPARE(f.editor().entryOf(f.model().rowAt(0)).value(typedField), typed);
            return;
        }
        QVERIFY2(fx.sb.lastBoxText().contains("was changed at another workstation"), qPrintable(fx.sb.lastBoxText()));
        QVERIFY(fx.sb.lastBoxText().contains(ui::KeptInputSentence()));
        for (int i = 0; i < fields; ++i) {
            if (i == typedField)
                continue;
            QCOMPARE(f.field(i)->text(), i == otherField ? other : asShown[i]);
            QVERIFY(!ui::IsKept(f.field(i)));
        }
        // The next save stores A's change over B's.
        f.saveEntry();
        QVERIFY2(!f.entryOpen(), qPrintable(fx.sb.lastBoxText()));
        QCOMPARE(f.model().rowCount(), 1);
        const QStringList stored = f.editor().entryOf(f.model().rowAt(0));
        QCOMPARE(stored.value(typedField), typed);
        QCOMPARE(stored.value(otherField), other);
    }

    // Workstation B changes a column of an entry that A's action neither writes nor relies on,
    // before A presses the button or while A's panel is open: A's action goes through without a
    // word of a change, and the entry holds both A's and B's changes.
    void actionGoesOverAChangeItDoesNotRelyOn_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("action");  // edit, rates, or the column of a toggle
        QTest::addColumn<bool>("bFirst");     // B's change comes before A's button
        QTest::addColumn<QString>("atB");
        QTest::addColumn<QString>("typed");   // into field 1 (edit), into the first rate (rates)
        QTest::addColumn<QString>("stored");  // what the entry holds afterwards
        QTest::addColumn<QString>("expected");
        const QString creatinine = "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                   "('000001', 'CREATININE', 'CHEMISTRY', 0, 1, '4101')";
        const QString acme = "INSERT INTO xSuppliers (code, suppliername, address, tinno, active) VALUES "
                             "('S000001', 'ACME', 'CEBU', '123', 1)";
        for (const bool bFirst : {false, true}) {
            const char* when = bFirst ? "before the button" : "in the panel";
            QTest::addRow("procedure edit, account code changed %s", when)
                << "lab" << creatinine << "edit" << bFirst << "UPDATE xLabCode SET fscode = '4199'"
                << "CLINICAL CHEMISTRY" << "SELECT typedesc || '|' || fscode FROM xLabCode" << "CLINICAL CHEMISTRY|4199";
            QTest::addRow("supplier edit, Active changed %s", when)
                << "sup" << acme << "edit" << bFirst << "UPDATE xSuppliers SET active = 0"
                << "MANDAUE CITY" << "SELECT address || '|' || active FROM xSuppliers" << "MANDAUE CITY|0";
            QTest::addRow("rates, account code changed %s", when)
                << "lab" << creatinine << "rates" << bFirst << "UPDATE xLabCode SET fscode = '4199'"
                << "320.00" << "SELECT (SELECT rates FROM xLabRate WHERE roomcode = '05') || '|' || fscode FROM xLabCode"
                << "320.0|4199";
        }
        QTest::addRow("supplier Active, address changed")
            << "sup" << acme << "4" << true << "UPDATE xSuppliers SET address = 'MANDAUE CITY'"
            << "" << "SELECT address || '|' || active FROM xSuppliers" << "MANDAUE CITY|0";
    }
    void actionGoesOverAChangeItDoesNotRelyOn()
    {
        QFETCH(QString, editor);
        QFETCH(QString, row);
        QFETCH(QString, action);
        QFETCH(bool, bFirst);
        QFETCH(QString, atB);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        auto e = makeEditor(editor);
        const QString table = e->table();
        Fixture& fx = shared_.fresh(table);
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "DELETE FROM xLabRate");
        sb.exec(test::kTarnFile, "DELETE FROM xRoomType");
        sb.exec(test::kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05', 'WARD'), ('200', 'CASH')");
        sb.exec(test::kTarnFile, row);
        LibraryForm f(std::move(e));
        f.ShowRecords();
        f.moveToCode(f.model().rowAt(0).text("code"));
        const size_t seen = sb.boxesSeen.size();
        if (bFirst)
            sb.exec(test::kTarnFile, atB);
        if (action == "edit") {
            f.editEntry();
            QVERIFY(f.entryOpen());
            f.field(1)->setText(typed);
            if (!bFirst)
                sb.exec(test::kTarnFile, atB);
            f.saveEntry();
            QVERIFY2(!f.entryOpen(), qPrintable(sb.lastBoxText()));
        } else if (action == "rates") {
            f.pressButton(4);
            RatePanel* panel = f.ratePanel();
            QVERIFY(!panel->isHidden());
            auto* grid = static_cast<TextGridModel*>(panel->grid()->model());
            QCOMPARE(grid->text(0, 0), QString("WARD"));
            grid->setData(grid->index(0, 1), typed);
            if (!bFirst)
                sb.exec(test::kTarnFile, atB);
            panel->save();
            QVERIFY2(panel->isHidden(), qPrintable(sb.lastBoxText()));
        } else {
            f.pressButton(action.toInt());
        }
        for (size_t i = seen; i < sb.boxesSeen.size(); ++i)
            QVERIFY2(!sb.boxesSeen[i].text.contains("at another workstation"), qPrintable(sb.boxesSeen[i].text));
        QCOMPARE(sb.value(test::kTarnFile, stored).toString(), expected);
        // The list shows the entry as it is now.
        QCOMPARE(f.model().rowCount(), 1);
        QCOMPARE(sb.value(test::kTarnFile, "SELECT count(*) FROM " + table).toInt(), 1);
        const db::Row listed = f.model().rowAt(0);
        const db::Row now = sb.rows(test::kTarnFile, "SELECT rowid AS rowid, * FROM " + table).front();
        for (int i = 0; i < now.count(); ++i)
            QVERIFY2(db::SameStored(listed[now.name(i)], now.at(i)), qPrintable(now.name(i)));
    }

    // The question about editing a reserved company is asked of the company as it is now: one
    // changed at another workstation since the panel showed it is said so instead, and the
    // panel keeps what was typed.
    void reservedCompanyChangedBeforeTheQuestion()
    {
        Fixture& fx = shared_.fresh("xChargeTo");
        fx.sb.exec(test::kTarnFile, "INSERT INTO xChargeTo (code, description, code2, description2, hidden) VALUES "
                                    "('C000001', 'WALK-IN', '01', 'HMO', 0)");
        LibraryForm f(std::make_unique<ChargeToEditor>(true));
        f.ShowRecords();
        f.editEntry();
        f.field(0)->setText("WALK-IN CLIENTS");
        fx.sb.exec(test::kTarnFile, "UPDATE xChargeTo SET description = 'WALK IN'");
        const size_t seen = fx.sb.boxesSeen.size();
        f.saveEntry();
        for (size_t i = seen; i < fx.sb.boxesSeen.size(); ++i)
            QVERIFY2(!fx.sb.boxesSeen[i].text.contains("Reserved Code"), qPrintable(fx.sb.boxesSeen[i].text));
        QVERIFY2(fx.sb.lastBoxText().contains("WALK-IN was changed at another workstation"), qPrintable(fx.sb.lastBoxText()));
        QVERIFY(f.entryOpen());
        QCOMPARE(f.field(0)->text(), QString("WALK-IN CLIENTS"));
        // Asked now of the company as it is, Yes stores the name.
        fx.sb.answer(1);
        f.saveEntry();
        QVERIFY(fx.sb.boxesSeen[fx.sb.boxesSeen.size() - 1].text.contains("WALK IN\r\n...is a Reserved Code."));
        QCOMPARE(fx.sb.value(test::kTarnFile, "SELECT description FROM xChargeTo").toString(), QString("WALK-IN CLIENTS"));
    }

    // Rates typed over rates another workstation changed meanwhile, or over an item it
    // removed: the save stores nothing; the panel shows the rates as they are now with the
    // ones typed kept over them, and the next save stores them; a removed item's rates are
    // offered to copy as the panel closes.
    void refusedRatesKeepWhatWasTyped_data()
    {
        QTest::addColumn<QString>("atB");
        QTest::newRow("another rate changed") << "UPDATE xLabRate SET rates = 260 WHERE roomcode = '98'";
        QTest::newRow("the item removed") << "DELETE FROM xLabCode";
    }
    void refusedRatesKeepWhatWasTyped()
    {
        QFETCH(QString, atB);
        Fixture& fx = zincWithThreeRooms();
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '05', 'WARD', 300), "
                                 "('000001', '98', 'OPD', 250), ('000001', '200', 'CASH', 200)");
        LibraryForm f(std::make_unique<ProcedureEditor>(1));
        f.ShowRecords();
        f.moveToCode("000001");
        f.pressButton(4);
        RatePanel* panel = f.ratePanel();
        auto* grid = static_cast<TextGridModel*>(panel->grid()->model());
        QCOMPARE(grid->text(0, 0), QString("WARD"));
        grid->setData(grid->index(0, 1), "320.00");
        sb.exec(test::kTarnFile, atB);
        const QStringList before = test::TableText(sb.path(test::kTarnFile), "xLabRate");
        panel->save();
        QCOMPARE(test::TableText(sb.path(test::kTarnFile), "xLabRate"), before);
        if (atB.startsWith("DELETE")) {
            QVERIFY(panel->isHidden());
            QCOMPARE(int(sb.boxesSeen.back().kind), int(boxes::Request::Information));
            QVERIFY2(sb.lastBoxText().contains("is no longer there"), qPrintable(sb.lastBoxText()));
            QVERIFY2(sb.boxesSeen.back().input.contains("WARD: 320.00"), qPrintable(sb.boxesSeen.back().input));
            QCOMPARE(f.model().rowCount(), 0);
            return;
        }
        QVERIFY(!panel->isHidden());
        QVERIFY2(sb.lastBoxText().contains("was changed at another workstation"), qPrintable(sb.lastBoxText()));
        QCOMPARE(grid->text(0, 1), QString("320.00"));
        QVERIFY(grid->kept(0, 1));
        QVERIFY(grid->index(0, 1).data(Qt::ToolTipRole).toString().contains("300.00"));
        QCOMPARE(grid->text(1, 1), atB.contains("260") ? QString("260.00") : QString("250.00"));
        QVERIFY(!grid->kept(1, 1));
        panel->save();
        QVERIFY(panel->isHidden());
        QCOMPARE(GetRoomRates("000001", 1, "05").value(), 320.0);
        QCOMPARE(GetRoomRates("000001", 1, "98").value(), atB.contains("260") ? 260.0 : 250.0);
        QCOMPARE(GetRoomRates("000001", 1, "200").value(), 200.0);
    }

    // An account chosen for an item whose account another workstation changed, or that it
    // removed, meanwhile:
    // nothing is stored; the panel stays on the item as it is now with the account chosen
    // kept, which the next Enter stores; a removed item's choice is offered to copy.
    void refusedAccountChoiceKept_data()
    {
        QTest::addColumn<QString>("atB");
        QTest::newRow("another account chosen") << "UPDATE xLabCode SET fscode = '4190'";
        QTest::newRow("the item removed") << "DELETE FROM xLabCode";
    }
    void refusedAccountChoiceKept()
    {
        QFETCH(QString, atB);
        Fixture& fx = shared_.fresh("xLabCode");
        auto& sb = fx.sb;
        sb.exec(test::kMainAcct, "INSERT OR IGNORE INTO fscodes (code, description) VALUES ('4191', 'ZINC TESTS'), "
                                 "('4192', 'ZZ OTHER TESTS')");
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'ZINC', 'HEMATOLOGY', 0, 1, '4191')");
        LibraryForm f(std::make_unique<ProcedureEditor>(1));
        f.ShowRecords();
        f.moveToCode("000001");
        f.pressButton(6);
        AccountPanel* panel = f.accountPanel();
        QVERIFY(!panel->isHidden());
        auto* accounts = static_cast<TextGridModel*>(panel->grid()->model());
        int other = -1;
        for (int r = 0; r < accounts->rowCount(); ++r)
            if (accounts->text(r, 1) == "4192")
                other = r;
        QVERIFY(other >= 0);
        panel->grid()->selectRow(other);
        sb.exec(test::kTarnFile, atB);
        panel->choose();
        if (atB.startsWith("DELETE")) {
            QVERIFY(panel->isHidden());
            QCOMPARE(int(sb.boxesSeen.back().kind), int(boxes::Request::Information));
            QVERIFY2(sb.boxesSeen.back().input.contains("ZZ OTHER TESTS - 4192"), qPrintable(sb.boxesSeen.back().input));
            return;
        }
        QCOMPARE(sb.value(test::kTarnFile, "SELECT fscode FROM xLabCode").toString(), QString("4190"));
        QVERIFY(!panel->isHidden());
        QVERIFY2(sb.lastBoxText().contains("ZINC was changed at another workstation"), qPrintable(sb.lastBoxText()));
        QCOMPARE(panel->grid()->currentIndex().row(), other);
        QVERIFY(accounts->kept(other, 1));
        panel->choose();
        QVERIFY(panel->isHidden());
        QCOMPARE(sb.value(test::kTarnFile, "SELECT fscode FROM xLabCode").toString(), QString("4192"));
    }

    void packageMakerScreen()
    {
        Fixture fx;
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101'), ('000002', 'NO ACCOUNT', 'CHEMISTRY', 0, 1, '')");
        sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 90)");
        sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                                 "('000005', 'WELLNESS', 'PACKAGE', 1, '')");
        PackageForm f("000005", "WELLNESS", packageShown(sb, "000005"));
        QVERIFY(f.maker().Open().ok());
        f.refresh();
        QCOMPARE(f.netText(), QString("0.00"));
        f.openSearch();
        QVERIFY(f.searchOpen());
        QCOMPARE(f.found()->model()->rowCount(), 1);  // the item without an account code is not offered
        QTest::keyClicks(f.searchText(), "fb");
        QTest::keyClick(f.searchText(), Qt::Key_Return);
        QVERIFY(!f.searchOpen());
        QCOMPARE(f.lines()->model()->rowCount(), 1);
        QCOMPARE(f.netText(), QString("90.00"));
        // A price that is no number, or out of range, is told in an information box and asked again.
        sb.answerInput("1x");
        sb.answer(0);
        sb.answerInput("1000000");
        sb.answer(0);
        sb.answerInput("75");
        const size_t seen = sb.boxesSeen.size();
        f.changePrice();
        QCOMPARE(f.netText(), QString("75.00"));
        int told = 0;
        for (size_t i = seen; i < sb.boxesSeen.size(); ++i)
            if (sb.boxesSeen[i].text == "Only numeric values [0.00 to 999,999.00] are allowed here.") {
                QCOMPARE(int(sb.boxesSeen[i].kind), int(boxes::Request::Information));
                ++told;
            }
        QCOMPARE(told, 2);
        sb.answer(1);
        f.saveDetails();
        QCOMPARE(GetRoomRates("000005", 3, "98").value(), 75.0);
        QCOMPARE(sb.value(test::kTarnPack, "SELECT rates FROM packages WHERE packcode = '000005'").toDouble(), 75.0);
    }

    // The package maker's save over a package saved or removed at another workstation since
    // it opened: said before the save's question, which is not asked; the lines become the
    // package as it is now with the keeper's line kept over it, marked, and the next save
    // (asked now) stores them. A removed package's lines are offered to copy as the window
    // closes, also when another package took its row: the words say it was removed, and
    // nothing is put over the other package nor saved on it.
    void packageMakerKeepsLinesAfterARefusal_data()
    {
        QTest::addColumn<QString>("atB");
        QTest::addColumn<QString>("madeSince");  // removed: B's package made after, or none
        QTest::newRow("saved with another line")
            << "INSERT INTO packages (packcode, code, description, typedesc, active, fscode, rates) VALUES "
               "('000005', 'L000002', 'CBC', 'HEMATOLOGY', 1, '4101', 120)"
            << "";
        QTest::newRow("removed") << "" << "";
        QTest::newRow("removed, another package in its row") << "" << "('000006', 'FAMILY PACKAGE', 'PACKAGE', 1, '')";
    }
    void packageMakerKeepsLinesAfterARefusal()
    {
        QFETCH(QString, atB);
        QFETCH(QString, madeSince);
        Fixture fx;
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101'), ('000002', 'CBC', 'HEMATOLOGY', 0, 1, '4101')");
        sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                                 "('000005', 'WELLNESS', 'PACKAGE', 1, '5100')");
        sb.exec(test::kTarnPack, "INSERT INTO packages (packcode, code, description, typedesc, active, fscode, rates) VALUES "
                                 "('000005', 'L000001', 'FBS', 'CHEMISTRY', 1, '4101', 90)");
        PackageForm f("000005", "WELLNESS", packageShown(sb, "000005"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.maker().Open().ok());
        f.refresh();
        auto* lines = static_cast<TextGridModel*>(f.lines()->model());
        QCOMPARE(lines->rowCount(), 1);
        sb.answerInput("75");
        f.changePrice();
        QCOMPARE(f.netText(), QString("75.00"));

        if (atB.isEmpty()) {
            sb.exec(test::kTarnFile, "DELETE FROM xOtherCode");
            sb.exec(test::kTarnPack, "DELETE FROM packages");
            if (!madeSince.isEmpty())
                sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES " + madeSince);
        } else {
            sb.exec(test::kTarnPack, atB);
        }
        const QString lib = sb.path(test::kTarnFile), pack = sb.path(test::kTarnPack);
        const QStringList tables =
            test::TableText(lib, "xOtherCode") + test::TableText(lib, "xOtherRate") + test::TableText(pack, "packages");
        const size_t seen = sb.boxesSeen.size();
        f.saveDetails();
        for (size_t i = seen; i < sb.boxesSeen.size(); ++i) {
            QVERIFY2(!sb.boxesSeen[i].text.contains("Do you really want to Save"), qPrintable(sb.boxesSeen[i].text));
            if (atB.isEmpty())
                QVERIFY2(!sb.boxesSeen[i].text.contains("was changed at"), qPrintable(sb.boxesSeen[i].text));
        }
        if (atB.isEmpty()) {
            QCOMPARE(int(sb.boxesSeen.back().kind), int(boxes::Request::Information));
            QVERIFY2(sb.lastBoxText().contains("WELLNESS is no longer there"), qPrintable(sb.lastBoxText()));
            QVERIFY2(sb.boxesSeen.back().input.contains("FBS -WELLNESS  CHEMISTRY  75.00"), qPrintable(sb.boxesSeen.back().input));
            QTRY_VERIFY(!f.isVisible());
            QCOMPARE(test::TableText(lib, "xOtherCode") + test::TableText(lib, "xOtherRate") + test::TableText(pack, "packages"),
                     tables);
            return;
        }
        QVERIFY2(sb.lastBoxText().contains("WELLNESS was changed at another workstation"), qPrintable(sb.lastBoxText()));
        QVERIFY(sb.lastBoxText().contains(ui::KeptInputSentence()));
        QVERIFY(f.isVisible());
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(f.netText(), QString("195.00"));
        for (int r = 0; r < 2; ++r) {
            const bool fbs = lines->text(r, 0).startsWith("FBS");
            QCOMPARE(lines->text(r, 4), fbs ? QString("75.00") : QString("120.00"));
            QCOMPARE(lines->kept(r, 4), fbs);
            if (fbs)
                QVERIFY(lines->index(r, 4).data(Qt::ToolTipRole).toString().contains("90.00"));
        }
        sb.answer(1);
        f.saveDetails();
        QVERIFY(sb.boxesSeen[sb.boxesSeen.size() - 1].text.contains("Do you really want to Save"));
        QStringList stored;
        for (const db::Row& r : sb.rows(test::kTarnPack, "SELECT code, rates FROM packages ORDER BY code"))
            stored << r.text("code") + " " + money::Format(r.real("rates"));
        QCOMPARE(stored, (QStringList{"L000001 75.00", "L000002 120.00"}));
        QCOMPARE(GetRoomRates("000005", 3, "200").value(), 195.0);
    }

    // In the package maker's search, the procedure's button adds it, as a double click and
    // Enter do; a click beside the button only picks the row.
    void packageSearchButton()
    {
        Fixture fx;
        fx.sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                    "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101')");
        fx.sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                                    "('000005', 'WELLNESS', 'PACKAGE', 1, '')");
        PackageForm f("000005", "WELLNESS", packageShown(fx.sb, "000005"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.maker().Open().ok());
        f.refresh();
        f.openSearch();
        QTableView* g = f.found();
        QCOMPARE(g->model()->rowCount(), 1);
        const QModelIndex name = g->model()->index(0, 0);
        QVERIFY(test::cellButtonDrawn(g, name));
        QVERIFY(!test::cellButtonDrawn(g, g->model()->index(0, 1)));
        test::clickBesideCellButton(g, name);
        QVERIFY(f.searchOpen());
        QCOMPARE(f.lines()->model()->rowCount(), 0);
        test::clickCellButton(g, name);
        QVERIFY(!f.searchOpen());
        QCOMPARE(f.lines()->model()->rowCount(), 1);
    }

    // The type-ahead fill completes what was typed and never alters a letter of it, whatever
    // blanks and marks the lookup cleans away: the field, read as it is saved, starts with the
    // typed text read the same way. A name already stored is then refused as a duplicate.
    void typeAheadKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");  // the field as the save reads it
        QTest::newRow("double blank") << "riverside  cement corp. " << "RIVERSIDE CEMENT CORP.";
        QTest::newRow("double blank, then the fill") << "riverside  c" << "RIVERSIDE CEMENT CORP.";
        QTest::newRow("leading blank") << " riverside" << "RIVERSIDE CEMENT CORP.";
        QTest::newRow("two leading blanks, one word on") << "  rivers x" << "RIVERS X";
        QTest::newRow("apostrophe read as a backtick") << "o'brien" << "O`BRIEN TRADING";
        QTest::newRow("apostrophe, double blank") << "o'brien  t" << "O`BRIEN TRADING";
        // An accented letter finds its stored upper case, whichever case it is typed in.
        QTest::newRow("accented letter") << QString::fromUtf8("pe\u00f1a  medical") << QString::fromUtf8("PE\u00d1A MEDICAL SUPPLY");
        QTest::newRow("accented letter as stored") << QString::fromUtf8("PE\u00d1A  m") << QString::fromUtf8("PE\u00d1A MEDICAL SUPPLY");
        QTest::newRow("accented letter, the name goes on") << QString::fromUtf8("pe\u00f1a  x") << QString::fromUtf8("PE\u00d1A X");
        QTest::newRow("accented first letter") << QString::fromUtf8("\u00e9") << QString::fromUtf8("\u00c9COLE D`ANG\u00c8LE CLINIC");
        QTest::newRow("accented name typed whole in lower case")
            << QString::fromUtf8("\u00e9cole d'ang\u00e8le  clinic") << QString::fromUtf8("\u00c9COLE D`ANG\u00c8LE CLINIC");
    }
    void typeAheadKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        Fixture& fx = shared_.fresh("xChargeTo");
        fx.sb.exec(test::kTarnFile, QString::fromUtf8("INSERT INTO xChargeTo (code, description, description2, hidden) VALUES "
                                                      "('C000001', 'RIVERSIDE CEMENT CORP.', 'COMPANY', 0), "
                                                      "('C000002', 'O`BRIEN TRADING', 'COMPANY', 0), "
                                                      "('C000003', 'PE\u00d1A MEDICAL SUPPLY', 'COMPANY', 0), "
                                                      "('C000004', '\u00c9COLE D`ANG\u00c8LE CLINIC', 'COMPANY', 0)"));
        LibraryForm f(std::make_unique<ChargeToEditor>(true));
        f.ShowRecords();
        f.newEntry();
        f.field(0)->setFocus();
        for (int i = 1; i <= typed.size(); ++i) {
            const QChar c = typed.at(i - 1);  // a key of its own, as a keyboard sends it
            QTest::sendKeyEvent(QTest::Click, f.field(0), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            const QString field = CleanText(f.field(0)->text());
            QVERIFY2(field.startsWith(CleanText(typed.left(i)), Qt::CaseInsensitive),
                     qPrintable(QString("typed \"%1\", the field reads \"%2\"").arg(typed.left(i), f.field(0)->text())));
        }
        QCOMPARE(CleanText(f.field(0)->text()).toUpper(), saved);
        if (fx.sb.value(test::kTarnFile, "SELECT count(*) FROM xChargeTo WHERE description = ?", {saved}).toInt() > 0) {
            f.saveEntry();
            QVERIFY(f.entryOpen());
            QVERIFY(fx.sb.lastBoxText().contains("Saving Failed! "));
            QCOMPARE(fx.sb.value(test::kTarnFile, "SELECT count(*) FROM xChargeTo").toInt(), 4);
        }
    }

    void libraryReportsLayOut_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("row");     // a row of the editor's table
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("laboratory") << "lab" << 12
                                    << "INSERT INTO xLabCode (code, description, typedesc, phic, active) VALUES ('000001', 'FBS', 'CHEMISTRY', 1, 1)"
                                    << QStringList{"Laboratory Procedures", "FBS", "1,234.50", "Filter: All Records"};
        QTest::newRow("radiology") << "rad" << 13
                                   << "INSERT INTO xRadioCode (code, description, typedesc, active) VALUES ('000001', 'CHEST PA', 'X-RAY', 1)"
                                   << QStringList{"Radiology Procedures", "CHEST PA"};
        QTest::newRow("service packages") << "pkg" << 14
                                          << "INSERT INTO xOtherCode (code, description, typedesc, active) VALUES ('000001', 'CHECK-UP', 'PACKAGE', 1)"
                                          << QStringList{"*** SERVICE PACKAGES ***", "CHECK-UP"};
        QTest::newRow("suppliers") << "sup" << 9
                                   << "INSERT INTO xSuppliers (code, suppliername, tinno, active) VALUES ('S000001', 'ACME', '123', 1)"
                                   << QStringList{"Suppliers", "ACME", "123"};
        QTest::newRow("departments") << "dep" << 10
                                     << "INSERT INTO xDepartments (code, departments, active) VALUES ('0000031', 'ANNEX', 1)"
                                     << QStringList{"Departments", "ANNEX"};
        QTest::newRow("office supplies") << "office" << 8
                                         << "INSERT INTO xItemCode (code, description, genericdesc, types, active) VALUES ('000001', 'PEN', 'BALLPEN', 'O', 1)"
                                         << QStringList{"Office Supplies and Other Items", "PEN", "BALLPEN"};
        QTest::newRow("physicians") << "doc" << 17
                                    << "INSERT INTO xDoctors (code, lastname, firstname, prefix, typedesc) VALUES ('D000001', 'CRUZ', 'ANA', 'DR.', 'GENERAL')"
                                    << QStringList{"DR. CRUZ, ANA", "GENERAL"};
        QTest::newRow("companies") << "hmo" << 18
                                   << "INSERT INTO xChargeTo (code, description, description2, hidden) VALUES ('C000009', 'MAXICARE', 'HMO', 1)"
                                   << QStringList{"H.M.O.s and Companies", "MAXICARE"};
    }
    void libraryReportsLayOut()
    {
        QFETCH(QString, editor);
        QFETCH(int, number);
        QFETCH(QString, row);
        QFETCH(QStringList, shown);
        auto e = makeEditor(editor == "pkg" ? "oth" : editor);
        Fixture& fx = shared_.fresh(e->table());
        fx.sb.exec(test::kTarnFile, "DELETE FROM xLabRate");
        fx.sb.exec(test::kTarnFile, row);
        fx.sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 1234.5)");
        if (editor == "pkg")
            e->setKind(1);
        QCOMPARE(e->reportNumber(), number);
        QVERIFY(ExportForPrint(G().TarnFileDb, CG().Temp2Db, e->listQuery(0), Filter::All).ok());
        const auto entry = CentralReport(number);
        QVERIFY(entry.has_value());
        report::Job job;
        job.templatePath = os::DummyDir() + entry->templateName + ".rpt";
        job.dataPath = entry->dataFile;
        job.formula = e->reportFormula();
        const Result<report::Document> built = report::Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const QString text = report::ToPlainText(built.value());
        for (const QString& s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + " not in:\n" + text));
    }
};

QTEST_MAIN(TestLibraryScreen)
#include "test_library_screen.moc"
