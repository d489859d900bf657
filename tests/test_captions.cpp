// Every caption shows whole on the smallest front-desk screen, 1024 x 768: the text of each
// shown button, check box, label, drop-down and grid heading fits the room its widget gives
// it, so that no caption loses a letter or the key it names.
#include "tests/cashier/sale_screen.h"
#include "tests/cashier/main_screen.h"
#include "tests/cashier/test_main_fixture.h"
#include "tests/results/editor_fixture.h"
#include "tests/launcher/menu_fixture.h"
#include "tests/results/results_fixture.h"
#include "tests/support/captioncheck.h"

#include "cashier/ui/addform.h"
#include "cashier/ui/aftersalepanel.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/posform.h"
#include "cashier/ui/adminpanel.h"
#include "cashier/ui/mainform.h"
#include "cashier/ui/repform.h"
#include "cashier/ui/searchbar.h"
#include "central/core/procedurelib.h"
#include "central/ui/adminform.h"
#include "central/ui/libraryform.h"
#include "central/ui/mainform.h"
#include "central/ui/maintainform.h"
#include "framework/ui/look.h"
#include "launcher/ui/menuwindow.h"
#include "results/core/session.h"
#include "results/ui/mainform.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/resultform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tarn;

using namespace tarn::test;

class CaptionsTest : public QObject {
    Q_OBJECT

private slots:
    // The laboratory's and radiology's information panel (F6): the template buttons and the
    // save, history and exit buttons keep their whole captions, the key they name included.
    void informationPanel_data()
    {
        QTest::addColumn<int>("startArg");
        QTest::addColumn<int>("kind");
        QTest::newRow("laboratory") << 2 << int(results::KindLab);
        QTest::newRow("ultrasound") << 3 << int(results::KindUltrasound);
        QTest::newRow("x-ray") << 3 << int(results::KindXray);
    }
    void informationPanel()
    {
        QFETCH(int, startArg);
        QFETCH(int, kind);
        test::ResultsSandbox sb(startArg);
        ui::ApplyAppLook(*qApp);
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, QStringLiteral("ANA REYES, RMT"));
        QCOMPARE(int(results::Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(results::LoginAnswer::Accepted));
        results::RS().ResultKind = kind;
        const QString db = tarn::ResultDbPath(kind).mid(sb.server().size());
        sb.addClient(db, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(db, 7, 41, 2026, QStringLiteral("EXAM"));
        results::ResultForm f;
        f.resize(kScreen * 0.9);  // the editor takes nine tenths of the screen
        test::ShowAndFind(f, QStringLiteral("41"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        results::NarrativePanel* panel = f.narrativePanel();
        QVERIFY(panel->isVisible());
        const QStringList cut = CutCaptions(panel);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The buttons stay inside the panel and above its edge, none covering another.
        QList<QRect> taken;
        for (QPushButton* b : panel->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(panel) || b->parentWidget() != panel)
                continue;
            QVERIFY2(panel->rect().contains(b->geometry()), qPrintable(b->text()));
            for (const QRect& r : taken)
                QVERIFY2(!r.intersects(b->geometry()), qPrintable(b->text()));
            taken << b->geometry();
        }
    }

    // The pop-up screens of a fixed size and the result program's main screen, as they open.
    void screensAsTheyOpen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("cashier reports") << "reports";
        QTest::newRow("cashier client editor") << "client editor";
        QTest::newRow("result program main screen") << "results main";
        QTest::newRow("Central main screen") << "central main";
        QTest::newRow("Central database browser") << "browser";
        QTest::newRow("Central maintenance") << "maintenance";
        QTest::newRow("Central procedure library") << "library";
    }
    void screensAsTheyOpen()
    {
        QFETCH(QString, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        std::unique_ptr<QWidget> w;
        if (screen == QLatin1String("reports"))
            w = std::make_unique<cashier::RepForm>();
        else if (screen == QLatin1String("client editor"))
            w = std::make_unique<cashier::AddForm>();
        else if (screen == QLatin1String("results main"))
            w = std::make_unique<results::MainForm>();
        else if (screen == QLatin1String("central main"))
            w = std::make_unique<central::MainForm>();
        else if (screen == QLatin1String("browser"))
            w = std::make_unique<central::AdminForm>();
        else if (screen == QLatin1String("maintenance"))
            w = std::make_unique<central::MaintainForm>();
        else
            w = std::make_unique<central::library::LibraryForm>(std::make_unique<central::library::ProcedureEditor>(1));
        if (screen == QLatin1String("results main") || screen == QLatin1String("central main"))
            w->resize(kScreen);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QStringList cut = CutCaptions(w.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The launcher's menu, as it opens.
    void launcher()
    {
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        launcher::StartState start = test::StartStateOf(sb);
        test::ScriptedPrompter prompter;
        QVERIFY(launcher::RunCheckPass(start, prompter.prompter()));
        test::FakeServiceController service;
        launcher::MenuDeps deps = test::InertMenuDeps(service);
        launcher::MenuWindow menu(start, deps);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QStringList cut = CutCaptions(&menu);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The Cashier's search bar shows the longest search it offers whole.
    void searchModes()
    {
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        cashier::MainForm form;
        form.resize(kScreen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        cashier::SearchBar* bar = form.searchBar();
        bar->loadModes(true);
        bar->showBar(true);  // as a login shows it
        QCOMPARE(bar->modeCount(), 4);
        for (int mode = 0; mode < bar->modeCount(); ++mode) {
            bar->setMode(mode);
            const QStringList cut = CutCaptions(bar);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
    }

    // The receipt and invoice lists' headings name the action of their column whole.
    void documentListHeadings_data()
    {
        QTest::addColumn<bool>("receipts");
        QTest::newRow("receipts") << true;
        QTest::newRow("invoices") << false;
    }
    void documentListHeadings()
    {
        QFETCH(bool, receipts);
        test::SaleScreen s;
        test::addReceipt(s.box, QStringLiteral("0000005"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"),
                         QStringLiteral("2026-03-01 10:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        test::addInvoice(s.box, QStringLiteral("0000009"), QStringLiteral("CRUZ, JUAN SANTOS"), QStringLiteral("T000001"),
                         QStringLiteral("2026-03-01 10:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.key(Qt::Key_Escape);
        s.box.answer(receipts ? 1 : 2);
        s.key(Qt::Key_F8);
        cashier::AdminPanel* p = s.form->adminPanel();
        QVERIFY(p->isVisible());
        const QStringList cut = CutCaptions(p->list);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The Cashier's main screen with the largest figures and longest names: the vault line
    // beside the add button, the suggestions up to their document number, and the viewer's
    // title, date line, headings and lines.
    void mainScreenFigures_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024 x 768") << kScreen;
        QTest::newRow("1366 x 768") << kWideScreen;
    }
    void mainScreenFigures()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addReceipt(
            sb, kLargestNumber, kLongestName + QStringLiteral(" - ") + kLongestAccno, QStringLiteral("2026-12-14 21:22:10"),
            {{QStringLiteral("L000001"), QStringLiteral("COMPLETE BLOOD COUNT (CBC)"), QStringLiteral("HEMATOLOGY"), 1, 250},
             {QStringLiteral("R000009"), QStringLiteral("MAMMOGRAM BOTH BREASTS"), QStringLiteral("MAMMOGRAM"), 1, 2000},
             {QStringLiteral("R000001"), QStringLiteral("CHEST X-RAY PA/LATERAL"), QStringLiteral("X-RAY"), 1, 450}},
            0, QStringLiteral("SUPERVISOR"));
        cashier::MainForm form(test::mainscreen::testHooks());
        form.resize(screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        test::mainscreen::login(form, QStringLiteral("anna"), QStringLiteral("pw"));
        cashier::SearchBar* bar = form.searchBar();
        bar->showVault(kLargestVault);
        QStringList cut = CutCaptions(bar);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QCOMPARE(bar->vaultText(), kLargestVault);
        const QRect add = bar->addButton()->geometry();
        for (QLabel* l : bar->findChildren<QLabel*>(QStringLiteral("VLab1")))
            QVERIFY2(l->geometry().left() > add.right() && l->geometry().right() < l->parentWidget()->width(),
                     qPrintable(l->text()));

        form.setSearchMode(cashier::SearchReceipts);
        bar->type(kLargestNumber);
        auto* list = form.findChild<QListView*>(QStringLiteral("SCombos"));
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->model()->rowCount(), 2);
        QVERIFY(list->model()->index(1, 0).data().toString().endsWith(QStringLiteral("OR") + kLargestNumber));
        cut = CutCells(list, false);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

        bar->pick(1);
        QVERIFY(form.recordPanel()->documentShown());
        cashier::DocumentViewer* viewer = form.viewer();
        cut = CutCaptions(viewer);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        auto* grid = viewer->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
        cut = CutCells(grid, true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The sale screen's heading over a charge invoice's lines names the longest client whole.
    void saleScreenHeading()
    {
        test::SaleScreen s;
        test::addInvoice(s.box, kLargestNumber, kLongestName, test::kCashClient, QStringLiteral("2026-03-01 10:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.key(Qt::Key_Escape);
        s.box.answer(2);
        s.key(Qt::Key_F8);
        QVERIFY(s.form->adminPanel()->isVisible());
        const auto shown = s.form->findChildren<QLabel*>(QStringLiteral("Label1"));
        const auto heading = std::find_if(shown.begin(), shown.end(), [](QLabel* l) {
            return l->text().contains(QStringLiteral("CLINICAL CHARGES of ") + kLongestName);
        });
        QVERIFY(heading != shown.end());
        const QStringList cut = CutCaptions(s.form.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The receipts list shows a long payor on one line, whole.
    void documentListRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the longest of the books") << kLongestName;
        QTest::newRow("a name near the editor's limits")
            << QStringLiteral("VILLAFUERTE-MACARAEG, MARIA CONCEPCION (BUENAVENTURA)");
    }
    void documentListRows()
    {
        QFETCH(QString, name);
        test::SaleScreen s;
        test::addReceipt(s.box, kLargestNumber, name + QStringLiteral(" - ") + test::kCashClient,
                         QStringLiteral("2026-03-01 10:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.key(Qt::Key_Escape);
        s.box.answer(1);
        s.key(Qt::Key_F8);
        cashier::AdminPanel* p = s.form->adminPanel();
        QVERIFY(p->isVisible());
        QVERIFY(p->model.rowCount() > 0);
        const QStringList cut = CutCells(p->list, false);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // ---- the receipts and invoices with the longest names the editors take ----

    // The search's suggestions of receipts and invoices of the client with the longest name,
    // each row highlighted in turn: the row reads whole, its number included, and the open
    // button beside it covers none of it. Then the viewer of a fourteen-line receipt of that
    // client, its requesting doctor the longest: its title with the document's number, its
    // referral line and the cells of its grid, the grid's scroll bar showing, read whole.
    void longestNamesOnTheMainScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024 x 768") << kScreen;
        QTest::newRow("1366 x 768") << kWideScreen;
    }
    void longestNamesOnTheMainScreen()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addReceipt(sb, QStringLiteral("5000001"), LongClient() + QStringLiteral(" - T000001"),
                         QStringLiteral("2026-12-14 21:22:10"), LongLines(), 0, QStringLiteral("SUPERVISOR"));
        test::addInvoice(sb, QStringLiteral("0149996"), LongClient(), QStringLiteral("T000001"),
                         QStringLiteral("2026-12-14 21:22:10"), {LongLines().front()}, QStringLiteral("1111"),
                         QStringLiteral("C000001"));
        sb.exec(test::kResultDbs.front(),
                QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, caseno, orno, datetaken, "
                               "referredby) VALUES (1, 1, 2026, 'OR5000001', 'OR5000001', "
                               "'2026-12-14', ?)"),
                {kLongPhysician});
        cashier::MainForm form(test::mainscreen::testHooks());
        form.resize(screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        test::mainscreen::login(form, QStringLiteral("anna"), QStringLiteral("pw"));
        cashier::SearchBar* bar = form.searchBar();
        auto* list = form.findChild<QListView*>(QStringLiteral("SCombos"));
        auto* open = form.findChild<QWidget*>(QStringLiteral("SCombosButt"));
        QVERIFY(list && open);
        for (const int mode : {cashier::SearchInvoices, cashier::SearchReceipts}) {
            form.setSearchMode(mode);
            bar->type(QStringLiteral("MAGSALAYSAY"));
            QVERIFY(list->isVisible());
            QVERIFY(list->model()->rowCount() >= 2);
            for (int row = 1; row < list->model()->rowCount(); ++row) {
                QTest::keyClick(bar->field(), Qt::Key_Down);
                QCOMPARE(list->currentIndex().row(), row);
                QVERIFY(open->isVisible());
                const QRect cell = list->visualRect(list->currentIndex())
                                       .translated(list->viewport()->mapTo(list->parentWidget(), QPoint(0, 0)));
                QVERIFY2(!cell.intersects(open->geometry()), qPrintable(QStringLiteral("row %1 under the button").arg(row)));
            }
            const QStringList cut = CutCells(list, true);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
        bar->pick(1);
        QVERIFY(form.recordPanel()->documentShown());
        cashier::DocumentViewer* viewer = form.viewer();
        QStringList cut = CutCaptions(viewer);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        auto* grid = viewer->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        if (screen == kScreen)
            QVERIFY(grid->verticalScrollBar()->isVisible());
        QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
        cut = CutCells(grid, true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The after-sale panel names the client with the longest name whole.
    void longestNameAfterTheSale()
    {
        ui::ApplyAppLook(*qApp);
        QWidget screen;
        screen.resize(kScreen);
        cashier::AfterSalePanel panel(&screen);
        panel.open({.kind = QStringLiteral("CREDIT CARD PAYMENT"),
                    .customer = LongClient(),
                    .net = QStringLiteral("99,999,999.99"),
                    .paidCaption = QStringLiteral("Tendered Amount"),
                    .paid = QStringLiteral("99,999,999.99"),
                    .changeCaption = QStringLiteral("Change Due to Customer"),
                    .change = QStringLiteral("0.00"),
                    .date = QStringLiteral("September 30, 2026"),
                    .hint = QStringLiteral("PRESS F5 to Re-Print OR# 1499996"),
                    .button = QStringLiteral("NEXT CUSTOMER = ENTER"),
                    .buttonPoints = 28});
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QStringList cut = CutCaptions(&panel);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Nothing under it covers another caption.
        QList<QRect> taken;
        for (QLabel* l : panel.findChildren<QLabel*>()) {
            if (!l->isVisibleTo(&panel) || l->text().isEmpty())
                continue;
            for (const QRect& r : taken)
                QVERIFY2(!r.intersects(l->geometry()), qPrintable(l->text()));
            taken << l->geometry();
        }
    }

    // The lines of a document under the receipts list, with long units and types: every cell
    // whole, on more lines where its column is narrower.
    void documentLinesUnderTheList()
    {
        test::SaleScreen s;
        test::addReceipt(s.box, QStringLiteral("5000001"), LongClient() + QStringLiteral(" - ") + test::kCashClient,
                         QStringLiteral("2026-03-01 10:15:30"), LongLines());
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.key(Qt::Key_Escape);
        s.box.answer(1);
        s.key(Qt::Key_F8);
        QVERIFY(s.form->adminPanel()->isVisible());
        auto* grid = s.form->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        QVERIFY(grid->model()->rowCount() > 0);
        const QStringList cut = CutCells(grid, true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

private:
    static QString LongClient()
    {
        return kLongLast + QStringLiteral(", ") + kLongFirst + QStringLiteral(" (") + kLongMiddle + QStringLiteral(")");
    }
    // Fourteen lines with the longest item, and the long types and units of a clinic's library.
    static std::vector<test::DocLine> LongLines()
    {
        return {
            {QStringLiteral("L000001"), kLongLabItem, QStringLiteral("HEMATOLOGY"), 1, 12500},
            {QStringLiteral("L000002"), QStringLiteral("BLOOD TYPING WITH CROSSMATCHING"),
             QStringLiteral("(ABO AND RH) BLOOD BANK"), 2, 850},
            {QStringLiteral("L000003"), QStringLiteral("URINE CULTURE AND SENSITIVITY"), QStringLiteral("MICROBIOLOGY"), 1, 1450},
            {QStringLiteral("O000004"), QStringLiteral("MEDICAL CERTIFICATE FOR EMPLOYMENT"), QStringLiteral("CERTIFICATE(S)"), 3,
             150},
            {QStringLiteral("O000005"), QStringLiteral("CONSULTATION WITH SPECIALIST"), QStringLiteral("CONSULTATION"), 1, 1200},
            {QStringLiteral("R000006"), QStringLiteral("CHEST X-RAY PA/LATERAL"), QStringLiteral("X-RAY"), 1, 650},
            {QStringLiteral("R000007"), QStringLiteral("WHOLE ABDOMEN ULTRASOUND"), QStringLiteral("ULTRASOUND"), 1, 2400},
            {QStringLiteral("L000008"), QStringLiteral("LIPID PROFILE"), QStringLiteral("CLINICAL CHEMISTRY"), 1, 900},
            {QStringLiteral("L000009"), QStringLiteral("FASTING BLOOD SUGAR"), QStringLiteral("CLINICAL CHEMISTRY"), 1, 180},
            {QStringLiteral("L000010"), QStringLiteral("HEPATITIS B SURFACE ANTIGEN"), QStringLiteral("IMMUNOLOGY AND SEROLOGY"),
             1, 450},
            {QStringLiteral("L000011"), QStringLiteral("THYROID STIMULATING HORMONE"), QStringLiteral("IMMUNOLOGY AND SEROLOGY"),
             1, 1100},
            {QStringLiteral("R000012"), QStringLiteral("2D ECHO WITH DOPPLER"), QStringLiteral("2D ECHO"), 1, 3500},
            {QStringLiteral("R000013"), QStringLiteral("12-LEAD ELECTROCARDIOGRAM"), QStringLiteral("ECG"), 1, 400},
            {QStringLiteral("O000014"), QStringLiteral("ANNUAL PHYSICAL EXAMINATION PACKAGE"), QStringLiteral("PACKAGE"), 1,
             2999}};
    }
};

QTEST_MAIN(CaptionsTest)
#include "test_captions.moc"
