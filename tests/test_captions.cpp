// Every caption shows whole on the smallest front-desk screen, 1024 x 768: the text of each
// shown button, check box, label, drop-down and grid heading fits the room its widget gives
// it, so that no caption loses a letter or the key it names.
#include "tests/cashier/sale_screen.h"
#include "tests/cashier/main_screen.h"
#include "tests/cashier/test_main_fixture.h"
#include "tests/central/filledscreens.h"
#include "tests/results/editor_fixture.h"
#include "tests/launcher/menu_fixture.h"
#include "tests/results/results_fixture.h"
#include "tests/support/captioncheck.h"

#include "cashier/ui/addform.h"
#include "cashier/ui/aftersalepanel.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/posform.h"
#include "cashier/ui/paymentpanel.h"
#include "cashier/ui/patientform.h"
#include "cashier/ui/adminpanel.h"
#include "cashier/ui/mainform.h"
#include "cashier/ui/repform.h"
#include "cashier/ui/searchbar.h"
#include "central/core/procedurelib.h"
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/core/menu.h"
#include "central/core/partyeditors.h"
#include "central/ui/adminform.h"
#include "central/ui/libraryform.h"
#include "central/ui/loginpanel.h"
#include "central/ui/mainform.h"
#include "central/ui/maintainform.h"
#include "central/ui/packageform.h"
#include "central/ui/ratepanel.h"
#include "central/ui/titleband.h"
#include "central/ui/userforms.h"
#include "framework/ui/look.h"
#include "framework/ui/titlestrip.h"
#include "framework/files.h"
#include "launcher/ui/menuwindow.h"
#include "results/core/session.h"
#include "results/ui/mainform.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/poppanel.h"
#include "results/ui/listpanels.h"
#include "results/ui/detailpanel.h"
#include "results/ui/resultform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEnterEvent>
#include <QScopeGuard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QtTest>

using namespace tarn;

using namespace tarn::test;

namespace {

// The result editor at nine tenths of a screen on a laboratory record of the longest names
// (see the result program's caption tests).
struct LongNamesEditor : test::ResultsSandbox {
    std::unique_ptr<results::ResultForm> form;
    explicit LongNamesEditor(const QSize& screen) : test::ResultsSandbox(2)
    {
        ui::ApplyAppLook(*qApp);
        addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, kLongPhysician);
        if (results::Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind != results::LoginAnswer::Accepted)
            qFatal("no login");
        results::RS().ResultKind = results::KindLab;
        const QString method = QStringLiteral("RAPID IMMUNOCHROMATOGRAPHIC TEST (ALERE DETERMINE HIV-1/2 AG/AB COMBO)");
        {
            db::WriteTx tx(QStringLiteral("tp"), files::Path(files::Db::Pos5));
            tx.exec(QStringLiteral("DELETE FROM {tp}.withadd38"));
            for (const auto& [nums, caption, code] : {std::tuple{0, QStringLiteral("MISCELLANEOUS"), 3},
                                                      std::tuple{1, kLongLabItem, 0}, std::tuple{2, QStringLiteral("METHOD"), 0}})
                tx.exec(QStringLiteral("INSERT INTO {tp}.withadd38 (nums, fieldz, valuez, formatz, ender) VALUES (?, ?, '', ?, '')"),
                        {nums, caption, code});
            tx.commit();
        }
        addClient(kLabRes, 7, kLongLast, kLongFirst, QStringLiteral("FEMALE"));
        exec(kLabRes, QStringLiteral("UPDATE xControls SET middlename = ?"), {kLongMiddle});
        addExam(kLabRes, 7, 41, 2026, kLongLabItem, QString(), method + QStringLiteral(": NON-REACTIVE"));
        exec(kLabRes, QStringLiteral("UPDATE xRecords SET doctor = ?, designation = ?, referredby = ?"),
             {kLongPhysician, kLongPhysician, kLongCompany});
        exec(kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) VALUES "
                                     "(7, 41, 1, ?, 'NEGATIVE', 2026), (7, 41, 2, '18METHOD ', ?, 2026)"),
             {QStringLiteral("18") + kLongLabItem + QLatin1Char(' '), method});
        form = std::make_unique<results::ResultForm>();
        form->setFixedSize(screen * 0.9);  // the editor takes nine tenths of the screen
        test::ShowAndFind(*form, QStringLiteral("41"));
        if (!form->recordShown())
            qFatal("no record");
    }
};

void NoneCut(const QStringList& cut)
{
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// The widget of a control array by its name and index.
QWidget* Indexed(QWidget* root, const char* name, int index)
{
    for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->property("ctlIndex").toInt() == index)
            return w;
    return nullptr;
}

// The Cashier's main screen at a front-desk screen's size, shown, "anna" (a cashier whom the test
// added, password "pw") logged in.
bool ShowLoggedIn(cashier::MainForm& form, const QSize& screen)
{
    form.resize(screen);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    test::mainscreen::login(form, QStringLiteral("anna"), QStringLiteral("pw"));
    return true;
}

// No caption that grew for a long name covers another caption, field or button of its panel.
void NoneCovered(QWidget* root, const QList<QWidget*>& grown)
{
    for (QWidget* g : grown)
        for (QWidget* w : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == g || !w->isVisibleTo(root) || w->inherits("tarn::results::PopPanel") ||
                !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                  qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractScrollArea*>(w)))
                continue;
            QVERIFY2(!w->geometry().intersects(g->geometry()), qPrintable(Name(g) + QStringLiteral(" covers ") + Name(w)));
        }
}

}  // namespace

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
        f.setFixedSize(kScreen * 0.9);  // the editor takes nine tenths of the screen (its own size is fixed)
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
        BothScreens();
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
        QVERIFY(ShowLoggedIn(form, screen));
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

    // Ticking "Display All" under a client's cash receipts lists another client's receipt paid
    // by a check: its check number and bank show whole, the columns fitted to the rows in view
    // as at opening.
    void documentListAllRowsWhole()
    {
        test::SaleScreen s;
        test::addReceipt(s.box, QStringLiteral("0000005"), QStringLiteral("CRUZ, JUAN (SANTOS) - ") + test::kCashClient,
                         QStringLiteral("2026-03-01 10:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        test::addReceipt(s.box, QStringLiteral("0000006"), QStringLiteral("GARCIA, MIGUEL (LOPEZ) - T000003"),
                         QStringLiteral("2026-03-01 11:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        s.box.exec(test::kBook,
                   QStringLiteral("UPDATE officialreceipt SET checkno = 'CHK1234567890', checkbank = 'METROPOLITAN BANK AND TRUST', "
                                  "checkdate = '03/01/2026', explanation = 'CHECK PAYMENT' WHERE orno = 'OR0000006'"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.key(Qt::Key_Escape);
        s.box.answer(1);
        s.key(Qt::Key_F8);
        cashier::AdminPanel* p = s.form->adminPanel();
        QVERIFY(p->isVisible());
        QVERIFY(!p->allCheck->isChecked());
        QCOMPARE(p->model.rowCount(), 1);
        QTest::mouseClick(p->allCheck, Qt::LeftButton);
        QCOMPARE(p->model.rowCount(), 2);
        const QStringList cut = CutCells(p->list, false);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // ---- The result program with the longest names -------------------------------------
    // A laboratory record of a client named as long as the client editor takes, signed and
    // referred by a physician and an H.M.O. as long as theirs take, its examination and a
    // template row named as the laboratory item's longest, a value as long as a method's name,
    // at both front-desk widths: every caption and title shows whole (on lines of their own
    // where the text is long), nothing covering another caption or a button.
    void morvastLongNames_data()
    {
        BothScreens();
    }
    // The editor's captions and its preview's cells.
    void morvastLongNames()
    {
        QFETCH(QSize, screen);
        LongNamesEditor e(screen);
        NoneCut(CutCaptions(e.form.get()));
        QCOMPARE(e.form->previewGrid()->model()->rowCount(), 2);
        NoneCut(CutCells(e.form->previewGrid(), true));
    }
    // The information panel's client line beside its note, clear of every other caption,
    // field and button; the history pop-up's heading names the client whole.
    void morvastInformationPanelLongNames_data() { morvastLongNames_data(); }
    void morvastInformationPanelLongNames()
    {
        QFETCH(QSize, screen);
        LongNamesEditor e(screen);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        results::NarrativePanel* info = e.form->narrativePanel();
        QVERIFY(info->isVisible());
        NoneCut(CutCaptions(info));
        QWidget* clientLine = Indexed(info, "Label1", 16);
        QVERIFY(clientLine && static_cast<QLabel*>(clientLine)->text().contains(kLongClient));
        NoneCovered(info, {clientLine, Indexed(info, "Label1", 8)});
        info->button(4)->click();  // the history of all the client's examinations
        QVERIFY(info->popup()->isVisible());
        QTableView* history = info->popup()->grid();
        QVERIFY(history->model()->headerData(0, Qt::Horizontal).toString().contains(kLongClient));
        NoneCut(CutCaptions(info->popup()));
        // The heading row as tall as its headings' lines.
        const QHeaderView* head = history->horizontalHeader();
        for (int c = 0; c < history->model()->columnCount(); ++c) {
            if (history->isColumnHidden(c))
                continue;
            const QString heading = history->model()->headerData(c, Qt::Horizontal).toString();
            const int margins = head->sectionSizeHint(c) - head->fontMetrics().horizontalAdvance(heading);
            const int lines = head->fontMetrics()
                                  .boundingRect(QRect(0, 0, head->sectionSize(c) - margins, 100000), int(Qt::TextWordWrap), heading)
                                  .height();
            QVERIFY2(lines <= head->height(), qPrintable(QStringLiteral("%1: %2 > %3").arg(heading).arg(lines).arg(head->height())));
        }
        NoneCut(CutCells(history, true));
    }
    // The result panel's client and signatory lines over its grid, clear of the arrows, the
    // template list and the grid; the long item and value whole in their rows.
    void morvastResultPanelLongNames_data() { morvastLongNames_data(); }
    void morvastResultPanelLongNames()
    {
        QFETCH(QSize, screen);
        LongNamesEditor e(screen);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        results::DetailPanel* detail = e.form->detailPanel();
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->templateNo(), 38);
        NoneCut(CutCaptions(detail));
        QLabel* nameLine = detail->findChild<QLabel*>(QStringLiteral("SigLab"));
        QVERIFY(nameLine->text().startsWith(QStringLiteral("Name: ") + kLongClient));
        QVERIFY(detail->signatoryLine().contains(kLongPhysician));
        NoneCovered(detail, {nameLine, detail->findChild<QLabel*>(QStringLiteral("SigLab2"))});
        NoneCut(CutCells(detail->grid(), true));
    }
    // The client list: a name longer than its column shows whole on hover; the columns fit
    // the list's width.
    void morvastClientListLongNames_data() { morvastLongNames_data(); }
    void morvastClientListLongNames()
    {
        QFETCH(QSize, screen);
        LongNamesEditor e(screen);
        e.addClient(kLabRes, 8, QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        e.form->fileBox()->setText(QStringLiteral("7"));
        e.form->fileBox()->setFocus();
        QTest::keyClick(e.form->fileBox(), Qt::Key_Insert);
        QTableView* clients = e.form->clientListPanel()->grid();
        QTRY_VERIFY(clients->isVisible());
        NoneCut(CutCaptions(e.form->clientListPanel()));
        QCOMPARE(clients->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(clients->model()->rowCount(), 2);
        for (int r = 0; r < clients->model()->rowCount(); ++r) {
            const QModelIndex name = clients->model()->index(r, 0);
            const QRect cell = clients->visualRect(name);
            const bool cut = clients->sizeHintForIndex(name).width() > cell.width();
            QCOMPARE(cut, name.data().toString().startsWith(kLongLast));
            QHelpEvent hover(QEvent::ToolTip, cell.center(), clients->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(clients->viewport(), &hover);
            if (cut)
                QTRY_COMPARE(QToolTip::text(), name.data().toString());
            else
                QTRY_VERIFY(QToolTip::text().isEmpty());
        }
    }

    // ---- the sale screen, its client chooser and client editor with the longest names ----

    // The sale screen for a senior client with the longest names the editor takes: the item
    // lookup's title, the heading beside the senior badge, the basket's line of the longest
    // laboratory item, the company chooser's title and its longest companies, all whole.
    void saleScreenLongestNames()
    {
        test::SaleScreen s;
        s.box.exec(kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                             "('100009', ?, 'HEMATOLOGY', 1, '5101')"),
                   {kLongLabItem});
        s.box.exec(kTarnFile, QStringLiteral("INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES "
                                             "('100009', '200', 'CASH', 1250)"));
        s.box.exec(kTarnFile, QStringLiteral("INSERT INTO xChargeTo (code, description, description2, hidden) VALUES "
                                             "('C000201', ?, 'COMPANY', 0), ('C000202', ?, 'INSURANCE', 0)"),
                   {kLongCompany, kLongestCompany});
        s.open(test::kCashClient, kLongClient, 0, false, true, kLongPhysician);
        // Everything cut, said at the end.
        QStringList cut = CutCaptions(s.form->searchPanel());
        s.addItem(QStringLiteral("complete"));
        QCOMPARE(s.form->basketModel().rowCount(), 1);
        cut += CutCaptions(s.form.get()) + CutCells(s.form->grid(), true);
        QLabel* badge = s.form->findChild<QLabel*>(QStringLiteral("SeniorLogo"));
        QVERIFY(badge && badge->isVisible());
        QVERIFY(!s.form->clientTitle()->geometry().intersects(badge->geometry()));

        s.key(Qt::Key_F9);
        QStringList chooserCut;
        bool chooserSeen = false;
        const WhenModal<cashier::PatientForm> measureChooser(
            [&](cashier::PatientForm* chooser) {
                chooserCut = CutCaptions(chooser) + CutCells(chooser->grid(), true);
                for (const cashier::CompanyRow& c : chooser->model().companyRows())
                    chooserSeen = chooserSeen || c.nems == kLongestCompany;
                QTest::keyClick(chooser->searchBox(), Qt::Key_Escape);
            },
            [](cashier::PatientForm* chooser) { return chooser->model().companies(); });
        s.key(Qt::Key_F5, Qt::ControlModifier);
        QTRY_VERIFY(measureChooser.done());
        QVERIFY(chooserSeen);
        cut += chooserCut;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The heading of a charge invoice of the longest client over the sale screen's lines, beside
    // the senior badge: its account number included.
    void saleScreenHeadingOfTheLongestClient()
    {
        test::SaleScreen s;
        test::addInvoice(s.box, kLargestNumber, kLongClient, test::kCashClient, QStringLiteral("2026-03-01 10:15:30"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"), 0, false, true);
        s.key(Qt::Key_Escape);
        s.box.answer(2);
        s.key(Qt::Key_F8);
        QVERIFY(s.form->adminPanel()->isVisible());
        QVERIFY(s.form->clientTitle()->text().endsWith(QStringLiteral(" - ") + test::kCashClient));
        const QStringList cut = CutCaptions(s.form.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QLabel* badge = s.form->findChild<QLabel*>(QStringLiteral("SeniorLogo"));
        QVERIFY(badge && badge->isVisible());
        QVERIFY(!s.form->clientTitle()->geometry().intersects(badge->geometry()));
    }

    // Fields the program fills with the longest names open at their beginning, the focused one
    // too (its whole text selected): the client editor's names, the payment's customer and
    // requesting doctor.
    void filledFieldsOpenAtTheirStart()
    {
        {
            test::SaleScreen s;
            s.open(test::kCashClient, kLongClient, 0, false, false, kLongPhysician);
            s.addItem(QStringLiteral("cbc"));
            s.key(Qt::Key_F9);
            cashier::PaymentPanel* pay = s.form->paymentPanel();
            const auto payText = [pay](int index) -> QLineEdit* {
                for (QLineEdit* e : pay->findChildren<QLineEdit*>(QStringLiteral("PayText")))
                    if (e->property("ctlIndex").toInt() == index)
                        return e;
                return nullptr;
            };
            QLineEdit* customer = payText(1);
            QLineEdit* doctor = payText(2);
            QVERIFY(customer && doctor);
            QVERIFY(kLongClient.startsWith(customer->text()));  // as much of it as the field takes
            QCOMPARE(customer->cursorPosition(), 0);
            QTRY_VERIFY(doctor->hasFocus());
            QCoreApplication::processEvents();  // the highlight's second selection
            QCOMPARE(doctor->selectedText(), kLongPhysician);
            QCOMPARE(doctor->cursorPosition(), 0);
        }
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        test::addClient(sb, QStringLiteral("T000009"), kLongLast, kLongFirst, kLongMiddle);
        cashier::CG().AddMode = 0;
        cashier::CG().CurrentClientNo = QStringLiteral("T000009");
        cashier::CG().CurrentClientShown.reset();
        cashier::AddForm editor;
        editor.show();
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTRY_VERIFY(editor.field(0)->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(editor.field(0)->selectedText(), kLongLast);
        for (int i : {0, 1, 2})
            QCOMPARE(editor.field(i)->cursorPosition(), 0);
    }

    // The main screen's record panel shows the client of the longest names whole, his address
    // and requesting doctor too, none of them under his picture.
    void recordPanelLongestClient_data()
    {
        BothScreens();
    }
    void recordPanelLongestClient()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000009"), kLongLast, kLongFirst, kLongMiddle, QStringLiteral("1950-03-03"),
                        QStringLiteral("FEMALE"), QStringLiteral("MARRIED"),
                        QStringLiteral("BLOCK 12 LOT 34 PHASE 2 SAN LORENZO RUIZ HOMES"),
                        QStringLiteral("SAN ISIDRO LABRADOR NORTH POBLACION DISTRICT"),
                        QStringLiteral("GENERAL MARIANO ALVAREZ"), QStringLiteral("DAVAO DE ORO"), kLongPhysician);
        cashier::MainForm form(test::mainscreen::testHooks());
        QVERIFY(ShowLoggedIn(form, screen));
        form.searchBar()->type(QStringLiteral("MAGSALAY"));
        form.searchBar()->pick(1);
        QVERIFY(form.recordPanel()->isOpen());
        const QStringList cut = CutCaptions(form.recordPanel());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QWidget* picture = form.recordPanel()->findChild<QWidget*>(QStringLiteral("PPic"));
        QVERIFY(picture);
        for (QLabel* value : form.recordPanel()->findChildren<QLabel*>(QStringLiteral("PLab")))
            if (!value->text().isEmpty())
                QVERIFY2(!value->geometry().intersects(picture->geometry()), qPrintable(value->text()));
    }

    // ---- the control module's library editors, package maker and user screens --------------
    // The editors and the package maker are pop-ups of a set size (the same at 1024 x 768
    // and 1366 x 768); the main screen takes the screen's width.

    // The lists show the longest names the editors take whole, on more lines where a name is
    // longer than its column; the rate panel names the longest item whole.
    void centralListsShowLongNamesWhole_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("rows");
        QTest::newRow("laboratory procedures")
            << "lab" << QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                       "('000001', '%1', 'HEMATOLOGY', 1, 1, '4101'), "
                                       "('000002', 'FBS', '%1', 0, 1, '4101')")
                           .arg(kLongLabItem);
        QTest::newRow("physicians")
            << "doc" << QStringLiteral("INSERT INTO xDoctors (code, lastname, firstname, middlename, prefix, suffix, typedesc) VALUES "
                                       "('D000001', '%1', '%2', '%3', 'DR.', 'JR.', 'GENERAL')")
                           .arg(kLongPhysician, kLongFirst, kLongMiddle);
        QTest::newRow("H.M.O. and companies")
            << "hmo" << QStringLiteral("INSERT INTO xChargeTo (code, description, code2, description2, hidden) VALUES "
                                       "('C000009', '%1', '01', 'HMO', 0), ('C000010', '%2', '02', 'COMPANY', 0)")
                           .arg(kLongCompany, kLongestCompany);
    }
    void centralListsShowLongNamesWhole()
    {
        QFETCH(QString, editor);
        QFETCH(QString, rows);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        QVERIFY(central::SetDataPaths());
        sb.exec(test::kTarnFile, rows);
        sb.exec(test::kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05', 'WARD')");
        std::unique_ptr<central::library::LibraryEditor> e;
        if (editor == "lab")
            e = std::make_unique<central::library::ProcedureEditor>(1);
        else if (editor == "doc")
            e = std::make_unique<central::library::DoctorEditor>();
        else
            e = std::make_unique<central::library::ChargeToEditor>(true);
        central::library::LibraryForm f(std::move(e));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.ShowRecords();
        QVERIFY(f.model().rowCount() > 0);
        QCOMPARE(f.grid()->horizontalScrollBar()->maximum(), 0);
        QStringList cut = CutCells(f.grid(), true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        cut = CutCaptions(&f);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        if (editor != "lab")
            return;
        f.moveToCode("000001");
        f.pressButton(4);
        QVERIFY(f.ratePanel()->isVisible());
        const auto names = f.ratePanel()->findChildren<QLabel*>();
        QVERIFY(std::any_of(names.begin(), names.end(), [](QLabel* l) { return l->text() == kLongLabItem; }));
        cut = CutCaptions(f.ratePanel());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The package maker's lines, a package's own ("CHEST X-RAY PA -EXECUTIVE CHECK-UP") and the
    // longest item's, whole.
    void packageMakerLinesWhole()
    {
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        QVERIFY(central::SetDataPaths());
        sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000007', 'EXECUTIVE CHECK-UP', 'PACKAGE', 0, 1, '5100')");
        sb.exec(test::kTarnPack,
                QStringLiteral("INSERT INTO packages (packcode, code, description, typedesc, active, fscode, rates) VALUES "
                               "('000007', 'R000001', 'CHEST X-RAY PA', 'X-RAY', 1, '4102', 450), "
                               "('000007', 'L000001', '%1', 'HEMATOLOGY', 1, '4101', 99999.99)")
                    .arg(kLongLabItem));
        const db::Row row = sb.rows(test::kTarnFile, "SELECT rowid AS rowid, * FROM xOtherCode").front();
        central::library::PackageForm f("000007", "EXECUTIVE CHECK-UP",
                                        central::library::ProcedureEditor(3).readAgain(row, {}).value().shown);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.maker().Open().ok());
        f.refresh();
        QCOMPARE(f.lines()->model()->rowCount(), 2);
        QCOMPARE(f.lines()->model()->match(f.lines()->model()->index(0, 0), Qt::DisplayRole,
                                           QStringLiteral("CHEST X-RAY PA -EXECUTIVE CHECK-UP"))
                     .size(),
                 1);
        QStringList cut = CutCells(f.lines(), true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        cut = CutCaptions(&f);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // A field the screen fills with a long value opens at its start, also once the focus is in
    // it (its text selected, ready to be typed over).
    void centralFilledFieldsOpenAtTheirStart_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("H.M.O. editor's description") << "hmo";
        QTest::newRow("user administration's full name") << "users";
    }
    void centralFilledFieldsOpenAtTheirStart()
    {
        QFETCH(QString, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        QVERIFY(central::SetDataPaths());
        QLineEdit* field = nullptr;
        std::unique_ptr<ui::PopupForm> form;
        if (screen == "users") {
            auto users = test::UserAdministrationOn(sb, kLongLast);
            field = users->fullNameField();
            QCOMPARE(field->text(), kLongLast);
            QCOMPARE(field->cursorPosition(), 0);
            field->setFocus();
            form = std::move(users);
        } else {
            auto lib = test::CompanyEditorOn(sb, kLongestCompany);
            field = lib->field(0);
            form = std::move(lib);
        }
        QTRY_VERIFY(field->hasFocus());
        QTest::qWait(0);  // the selection made once the focus has settled
        QCOMPARE(field->cursorPosition(), 0);
        QCOMPARE(field->selectedText(), field->text());
        // The value is longer than the field.
        QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) > field->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(field->text()).arg(field->width())));
    }

    // The main screen's hover caption under the icon strip covers no icon, key caption or title
    // button, and shows whole, at both screen widths.
    void centralMainScreenCaptionCoversNothing_data()
    {
        BothScreens();
    }
    void centralMainScreenCaptionCoversNothing()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        central::ResetCentralGlobals();
        central::CG().Mode = 3;
        // Every screen there, so that the strip shows every icon the administrator's rights give.
        central::Screens() = central::ScreenTable();
        for (int icon = 0; icon < central::kIconCount; ++icon)
            central::Screens().add(icon, [] {});
        const auto restore = qScopeGuard([] { central::Screens() = central::ScreenTable(); });
        central::CentralHooks h;
        h.startProgram = [](const QString&) { return true; };
        h.endProgram = [] {};
        h.interactiveMenu = [] { return -1; };
        h.chooseBranch = [] { return QStringLiteral("MAIN"); };
        central::MainForm form(h);
        form.resize(screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.lock();
        form.loginPanel()->userField()->setText(test::Sandbox::adminName());
        form.loginPanel()->passwordField()->setText(test::Sandbox::adminPassword());
        QTest::keyClick(&form, Qt::Key_F5);
        QVERIFY(!form.locked());
        central::TitleBand* band = form.titleBand();
        QVERIFY(band->iconVisible(13));
        for (const char* name : {"MinLab", "MLab", "QLab", "ExitLab"}) {
            auto* button = band->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(button);
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(button, &enter);
            QVERIFY(!band->caption().isEmpty());
            QLabel* caption = nullptr;
            for (QLabel* l : form.findChildren<QLabel*>())
                if (l->isVisible() && l->text() == band->caption() && l != button)
                    caption = l;
            QVERIFY(caption);
            const QRect shown(caption->mapTo(&form, QPoint(0, 0)), caption->size());
            QVERIFY(form.rect().contains(shown));
            // Nothing else that shows a caption, a picture or a button lies under it.
            for (QWidget* w : form.findChildren<QWidget*>()) {
                if (w == caption || !w->isVisible() || !w->findChildren<QWidget*>().isEmpty())
                    continue;
                auto* l = qobject_cast<QLabel*>(w);
                if (!(l && (!l->text().isEmpty() || !l->pixmap().isNull())) && !qobject_cast<QAbstractButton*>(w))
                    continue;
                const QRect other(w->mapTo(&form, QPoint(0, 0)), w->size());
                QVERIFY2(!other.intersects(shown), qPrintable(QStringLiteral("\"%1\" covers %2 \"%3\"")
                                                                  .arg(caption->text(), Name(w), l ? l->text() : QString())));
            }
            const QStringList cut = CutCaptions(caption->parentWidget());
            QVERIFY2(cut.filter(caption->text()).isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
    }

    // The result program's main screen: the caption of each window button and strip icon under
    // the mouse shows whole, inside the window, at both screen widths (the strip it stands under
    // is narrow at 1024).
    void morvastMainScreenHoverCaptions_data()
    {
        BothScreens();
    }
    void morvastMainScreenHoverCaptions()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        results::Hooks().openEditor = [] {};
        const auto restore = qScopeGuard([] { results::Hooks() = results::MainHooks(); });
        results::MainForm form;
        form.resize(screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
        form.userBox()->setText(QStringLiteral("medtech"));
        form.passwordBox()->setText(QStringLiteral("pw"));
        form.login();
        QVERIFY(!form.locked());
        QList<QWidget*> hovered;
        for (const char* name : {"MinLab", "MLab", "QLab", "ExitLab"})
            hovered << form.titleButtons()->findChild<QLabel*>(QString::fromLatin1(name));
        for (ui::IconButton* icon : form.iconStrip()->findChildren<ui::IconButton*>(QStringLiteral("MenPics")))
            if (icon->isVisible())
                hovered << icon;
        QCOMPARE(hovered.size(), 7);
        for (QWidget* w : hovered) {
            QVERIFY(w);
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(w, &enter);
            QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(w, &move);
            const QString text = form.caption();
            QVERIFY2(!text.isEmpty(), qPrintable(Name(w)));
            auto* caption = form.findChild<QLabel*>(QStringLiteral("CapPanel"));
            QVERIFY(caption && caption->isVisible() && caption->text() == text);
            QVERIFY2(form.rect().contains(caption->geometry()), qPrintable(text));
            const QStringList cut = CutCaptions(&form);
            QVERIFY2(cut.filter(text.trimmed()).isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        }
    }

    // ---- the receipts and invoices with the longest names the editors take ----

    // The search's suggestions of receipts and invoices of the client with the longest name,
    // each row highlighted in turn: the row reads whole, its number included, and the open
    // button beside it covers none of it. Then the viewer of a fourteen-line receipt of that
    // client, its requesting doctor the longest: its title with the document's number, its
    // referral line and the cells of its grid, the grid's scroll bar showing, read whole.
    void longestNamesOnTheMainScreen_data()
    {
        BothScreens();
    }
    void longestNamesOnTheMainScreen()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addReceipt(sb, QStringLiteral("5000001"), kLongClient + QStringLiteral(" - T000001"),
                         QStringLiteral("2026-12-14 21:22:10"), LongLines(), 0, QStringLiteral("SUPERVISOR"));
        test::addInvoice(sb, QStringLiteral("0149996"), kLongClient, QStringLiteral("T000001"),
                         QStringLiteral("2026-12-14 21:22:10"), {LongLines().front()}, QStringLiteral("1111"),
                         QStringLiteral("C000001"));
        sb.exec(test::kResultDbs.front(),
                QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, caseno, orno, datetaken, "
                               "referredby) VALUES (1, 1, 2026, 'OR5000001', 'OR5000001', "
                               "'2026-12-14', ?)"),
                {kLongPhysician});
        cashier::MainForm form(test::mainscreen::testHooks());
        QVERIFY(ShowLoggedIn(form, screen));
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
                    .customer = kLongClient,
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
        test::addReceipt(s.box, QStringLiteral("5000001"), kLongClient + QStringLiteral(" - ") + test::kCashClient,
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

    // The lines of a document under the receipts list, as a clinic's sales name them and with
    // the longest names: each unit and type whole, its column as wide as its longest word, the
    // texts broken between their words, every row as tall as its lines.
    void documentLinesUnderTheListWrapBetweenWords_data()
    {
        QTest::addColumn<bool>("longest");
        QTest::newRow("a check-up package") << false;
        QTest::newRow("the longest names") << true;
    }
    void documentLinesUnderTheListWrapBetweenWords()
    {
        QFETCH(bool, longest);
        test::SaleScreen s;
        const std::vector<test::DocLine> lines = longest ? LongLines() : PackageLines();
        test::addReceipt(s.box, QStringLiteral("5000001"), QStringLiteral("CRUZ, JUAN (SANTOS) - ") + test::kCashClient,
                         QStringLiteral("2026-03-01 10:15:30"), lines);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.key(Qt::Key_Escape);
        s.box.answer(1);
        s.key(Qt::Key_F8);
        QVERIFY(s.form->adminPanel()->isVisible());
        auto* grid = s.form->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), int(lines.size()));
        for (int r = 0; r < grid->model()->rowCount(); r += 2) {
            grid->scrollTo(grid->model()->index(r, 0), QAbstractItemView::PositionAtTop);
            const QStringList faults = WrapFaults(grid);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        }
    }

    // The viewer's lines as a clinic's sales name them (a check-up package's lines beside two
    // more), and a receipt of the longest names: each cell's text breaks between its words (a
    // word wider than its column only where the grid has not the room, whole on hover), every
    // row as tall as its lines, and at 1366 the ten lines of the receipt in view together.
    void viewerLinesWrapBetweenWords_data()
    {
        BothScreens();
    }
    void viewerLinesWrapBetweenWords()
    {
        QFETCH(QSize, screen);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        std::vector<test::DocLine> receipt = PackageLines();
        receipt.push_back({QStringLiteral("L000002"), QStringLiteral("PLATELET COUNT"), QStringLiteral("HEMATOLOGY"), 1, 150});
        receipt.push_back({QStringLiteral("R000004"), QStringLiteral("WHOLE ABDOMEN ULTRASOUND"), QStringLiteral("ULTRASOUND"), 1, 1800});
        test::addReceipt(sb, QStringLiteral("0000005"), QStringLiteral("DELA CRUZ, JUAN (SANTOS) - T000000"),
                         QStringLiteral("2026-12-15 08:43:46"), receipt, 0, QStringLiteral("CASHIER"));
        std::vector<test::DocLine> invoice = PackageLines();
        invoice.push_back({QStringLiteral("R000005"), QStringLiteral("PELVIC ULTRASOUND"), QStringLiteral("ULTRASOUND"), 1, 900});
        test::addInvoice(sb, QStringLiteral("0000001"), QStringLiteral("DELA CRUZ, JUAN (SANTOS)"), QStringLiteral("T000000"),
                         QStringLiteral("2026-12-15 08:44:41"), invoice, QStringLiteral("1111"), QStringLiteral("C000001"));
        test::addReceipt(sb, QStringLiteral("5000001"), kLongClient + QStringLiteral(" - T000001"),
                         QStringLiteral("2026-12-14 21:22:10"), LongLines(), 0, QStringLiteral("SUPERVISOR"));
        cashier::MainForm form(test::mainscreen::testHooks());
        QVERIFY(ShowLoggedIn(form, screen));
        cashier::SearchBar* bar = form.searchBar();
        auto* grid = form.viewer()->findChild<QTableView*>(QStringLiteral("CGrid"));
        QVERIFY(grid);
        const struct {
            int mode;
            QString number;
            int lines;
        } shown[] = {{cashier::SearchReceipts, QStringLiteral("0000005"), 10},
                     {cashier::SearchInvoices, QStringLiteral("0000001"), 9},
                     {cashier::SearchReceipts, QStringLiteral("5000001"), 14}};
        for (const auto& d : shown) {
            form.setSearchMode(d.mode);
            bar->type(d.number);
            bar->pick(1);
            QVERIFY(form.recordPanel()->documentShown());
            QCOMPARE(grid->model()->rowCount(), d.lines);
            QStringList faults;
            QTRY_VERIFY2((faults = WrapFaults(grid)).isEmpty(), qPrintable(d.number + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
            if (screen == kWideScreen && d.number == QStringLiteral("0000005"))
                QVERIFY2(grid->rowViewportPosition(d.lines - 1) + grid->rowHeight(d.lines - 1) <= grid->viewport()->height(),
                         "the receipt's ten lines are not all in view");
        }
    }

private:
    // The lines a sale of the demo's check-up package gives a document, named as the library
    // names its items and the package.
    static std::vector<test::DocLine> PackageLines()
    {
        return {{QStringLiteral("L000008"), QStringLiteral("CREATININE -EXECUTIVE CHECK-UP PACKAGE"), QStringLiteral("BLOOD CHEMISTRY"), 1, 170},
                {QStringLiteral("L000006"), QStringLiteral("FASTING BLOOD SUGAR (FBS) -PACKAGE"), QStringLiteral("BLOOD CHEMISTRY"), 1, 127.5},
                {QStringLiteral("L000007"), QStringLiteral("LIPID PROFILE -EXECUTIVE CHECK-UP PACKAGE"), QStringLiteral("BLOOD CHEMISTRY"), 1, 722.5},
                {QStringLiteral("O000001"), QStringLiteral("CONSULTATION FEE -EXECUTIVE CHECK-UP PACKAGE"), QStringLiteral("CONSULTATION"), 1, 255},
                {QStringLiteral("R000007"), QStringLiteral("ELECTROCARDIOGRAM (ECG) 12 LEADS -PACKAGE"), QStringLiteral("ECG"), 1, 255},
                {QStringLiteral("L000001"), QStringLiteral("COMPLETE BLOOD COUNT (CBC) -PACKAGE"), QStringLiteral("HEMATOLOGY"), 1, 212.5},
                {QStringLiteral("L000004"), QStringLiteral("URINALYSIS -EXECUTIVE CHECK-UP PACKAGE"), QStringLiteral("URINALYSIS"), 1, 85},
                {QStringLiteral("R000001"), QStringLiteral("CHEST X-RAY PA -EXECUTIVE CHECK-UP PACKAGE"), QStringLiteral("X-RAY"), 1, 297.5}};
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
