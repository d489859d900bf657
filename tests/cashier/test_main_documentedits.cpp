// The main screen's document viewer and record panel when another workstation changes the shown
// document: what it changed is said before any question, and a refused edit keeps what the user
// typed or chose over the document as it is now.
#include "main_screen.h"

#include "cashier/core/docadmin.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/models.h"
#include "framework/ui/keptinput.h"
#include "platform/boxes.h"

#include <QComboBox>
#include <QTableView>
#include <QtTest>
#include <deque>

using namespace tarn;
using namespace tarn::cashier;
using namespace tarn::test::mainscreen;

namespace {

const std::vector<test::DocLine> kLines{{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}};

// Receipt 5 of LOPEZ, with an examination record, shown on the main screen of a power user.
void showReceipt(test::Sandbox& sb, MainForm& f)
{
    sb.addUser(QStringLiteral("gina"), QStringLiteral("pw"), QStringLiteral("DGO"));
    test::addReceipt(sb, QStringLiteral("0000005"), QStringLiteral("LOPEZ, JOSE - T000001"),
                     QStringLiteral("2026-03-02 14:05:09"), kLines);
    sb.exec(test::kResultDbs.front(), QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, caseno, orno, datetaken, "
                                                     "referredby) VALUES (1, 1, 2026, 'OR0000005', 'OR0000005', '2026-03-02', "
                                                     "'DR. CRUZ')"));
    test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("LOPEZ"), QStringLiteral("JOSE"), QStringLiteral("SANTOS"),
                    QStringLiteral("1980-05-12"), QStringLiteral("MALE"), QStringLiteral("SINGLE"), {}, {}, {}, {},
                    QStringLiteral("DR. CRUZ"));
    test::addClient(sb, QStringLiteral("T000002"), QStringLiteral("MENDOZA"), QStringLiteral("ANA"), QStringLiteral("REYES"),
                    QStringLiteral("1975-01-20"), QStringLiteral("FEMALE"), QStringLiteral("SINGLE"), {}, {}, {}, {},
                    QStringLiteral("DR. REYES"));
    login(f, QStringLiteral("gina"), QStringLiteral("pw"));
    f.setSearchMode(SearchReceipts);
    f.searchBar()->type(QStringLiteral("5"));
    f.searchBar()->pick(1);
    QVERIFY(f.recordPanel()->documentShown());
}

// Workstation B re-dates the receipt.
void redateElsewhere()
{
    QVERIFY(DocAdmin().RedateReceipt(QStringLiteral("0000005"), QDate(2026, 2, 2), QTime(8, 30)).ok());
}

double price(const test::Sandbox& sb)
{
    return sb.value(test::kCashierLedger, QStringLiteral("SELECT price FROM ledger WHERE ref = 'OR' AND refno = '0000005'"))
        .toDouble();
}

}  // namespace

class MainDocumentEditsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::uiInit(); }
    void init()
    {
        ResetCashierGlobals();
        launches() = Launches();
    }

    // B cancels the receipt A shows; A presses cancel: told that B cancelled it, nothing asked,
    // the viewer shows it cancelled. The next press asks about the receipt as it now is.
    void cancelledElsewhereIsToldBeforeTheQuestion()
    {
        test::Sandbox sb;
        MainForm f(testHooks());
        showReceipt(sb, f);
        QVERIFY(DocumentStore().cancelReceipt(DocNo::Receipt(5), true).ok());
        const size_t seen = sb.boxesSeen.size();
        sb.answer(1);  // a reflex YES, were anything asked
        f.recordPanel()->press(1);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QVERIFY2(sb.lastBoxText().contains(
                     QStringLiteral("OR# 0000005 of LOPEZ, JOSE - T000001 was cancelled at another workstation")),
                 qPrintable(sb.lastBoxText()));
        QCOMPARE(f.viewer()->banner(), DocBanner::Cancelled);
        QVERIFY(DocumentStore().receiptState(DocNo::Receipt(5)).cancelled);
        sb.answer(2);  // NO
        f.recordPanel()->press(1);
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("Do you want to Activate it?")), qPrintable(sb.lastBoxText()));
    }

    // B removes the receipt A shows and adds another, of another client, which SQLite gives its
    // row id (under its number or another). A's press reads it again: told that the receipt is no
    // longer there, nothing asked, and the other receipt is not shown in its place.
    void replacedElsewhereIsGoneBeforeTheQuestion_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("its row id taken under its number") << "0000005";
        QTest::newRow("its row id taken under another number") << "0000007";
    }
    void replacedElsewhereIsGoneBeforeTheQuestion()
    {
        QFETCH(QString, taken);
        test::Sandbox sb;
        MainForm f(testHooks());
        showReceipt(sb, f);
        QCOMPARE(test::ReplaceDocument(sb, true, QStringLiteral("0000005"), taken), 1);
        const QString afterB = test::DocumentFilesText(sb);
        const size_t seen = sb.boxesSeen.size();
        sb.answer(1);  // a reflex YES, were anything asked
        f.recordPanel()->press(1);
        QCOMPARE(sb.boxesSeen.size(), seen + 1);
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("OR# 0000005 of LOPEZ, JOSE - T000001 is no longer there")),
                 qPrintable(sb.lastBoxText()));
        QVERIFY(!f.recordPanel()->documentShown());
        QCOMPARE(test::DocumentFilesText(sb), afterB);
    }

    // B cancels the receipt while A types a new price: refused, and the typed price stays in
    // the line's price cell over the receipt as it is now, marked; the price edit offers it
    // again and stores it when confirmed. Removed meanwhile instead (whatever receipt took its
    // row id): the typed price is offered for copying. Re-dated meanwhile: the price does not go
    // by the date, and is stored.
    void refusedPriceIsKept_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("removed") << "removed";
        QTest::newRow("removed, its row id taken under its number") << "replaced 0000005";
        QTest::newRow("removed, its row id taken under another number") << "replaced 0000007";
        QTest::newRow("re-dated") << "re-dated";
    }
    void refusedPriceIsKept()
    {
        QFETCH(QString, meanwhile);
        const bool removed = meanwhile.startsWith(QLatin1String("removed")) || meanwhile.startsWith(QLatin1String("replaced"));
        test::Sandbox sb;
        MainForm f(testHooks());
        showReceipt(sb, f);
        test::WriteDuringBox(sb, QStringLiteral("Please enter Amount for:"),
                             [&sb, meanwhile] {
                                 if (meanwhile == QLatin1String("removed"))
                                     sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE orno = 'OR0000005'"));
                                 else if (meanwhile.startsWith(QLatin1String("replaced")))
                                     QCOMPARE(
                                         test::ReplaceDocument(sb, true, QStringLiteral("0000005"), meanwhile.section(u' ', 1)),
                                         1);
                                 else if (meanwhile == QLatin1String("cancelled"))
                                     QVERIFY(DocumentStore().cancelReceipt(DocNo::Receipt(5), true).ok());
                                 else
                                     redateElsewhere();
                             },
                             {.answer = 0, .text = QStringLiteral("300"), .accepted = true});
        f.editPrice(0);
        if (meanwhile == QLatin1String("re-dated")) {
            QCOMPARE(price(sb), 300.0);
            QVERIFY2(!sb.lastBoxText().contains(QStringLiteral("another workstation")), qPrintable(sb.lastBoxText()));
            return;
        }
        QCOMPARE(price(sb), 250.0);
        if (removed) {
            QCOMPARE(sb.boxesSeen.back().kind, boxes::Request::Information);
            QVERIFY2(sb.lastBoxText().contains(QStringLiteral("is no longer there")), qPrintable(sb.lastBoxText()));
            QCOMPARE(sb.boxesSeen.back().input, QStringLiteral("300"));
            QVERIFY(!f.recordPanel()->documentShown());
            return;
        }
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("was cancelled at another workstation")) &&
                     sb.lastBoxText().contains(ui::KeptInputSentence()),
                 qPrintable(sb.lastBoxText()));
        auto* grid = f.viewer()->findChild<QTableView*>(QStringLiteral("CGrid"));
        const QModelIndex cell = grid->model()->index(0, DocumentLinesModel::Price);
        QCOMPARE(cell.data().toString(), QStringLiteral("300.00"));
        QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), ui::KeptColour());
        QVERIFY2(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Stored now: 250.00")),
                 qPrintable(cell.data(Qt::ToolTipRole).toString()));
        QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("250.00"));  // the totals are what is stored
        // Offered again; confirmed, stored.
        boxes::SetScript([&sb](const boxes::Request& r) {
            sb.boxesSeen.push_back(r);
            return boxes::Reply{.answer = 0, .text = r.input, .accepted = true};
        });
        f.editPrice(0);
        QCOMPARE(sb.boxesSeen.front().kind, boxes::Request::Input);
        QCOMPARE(sb.boxesSeen.back().input, QStringLiteral("300.00"));
        QCOMPARE(price(sb), 300.0);
        QVERIFY(!grid->model()->index(0, DocumentLinesModel::Price).data(Qt::BackgroundRole).isValid());
    }

    // The referral chosen when B re-dates the receipt: refused, the chooser open again over the
    // receipt as it is now with the choice in it, marked; applied again, stored.
    void refusedReferralChoiceIsKept()
    {
        test::Sandbox sb;
        MainForm f(testHooks());
        showReceipt(sb, f);
        DocumentViewer* v = f.viewer();
        auto* chooser = v->findChild<QComboBox*>(QStringLiteral("HMOCombo"));
        QVERIFY(chooser);
        v->referralClicked();
        QVERIFY(v->chooserOpen());
        const int reyes = chooser->findText(QStringLiteral("DR. REYES"));
        QVERIFY(reyes > 0);
        chooser->setCurrentIndex(reyes);
        redateElsewhere();
        v->referralApplied(reyes);
        const auto referral = [&sb] {
            return sb
                .value(test::kResultDbs.front(), QStringLiteral("SELECT referredby FROM xRecords WHERE caseno = 'OR0000005'"))
                .toString();
        };
        QCOMPARE(referral(), QStringLiteral("DR. CRUZ"));
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("was re-dated")) && sb.lastBoxText().contains(ui::KeptInputSentence()),
                 qPrintable(sb.lastBoxText()));
        QVERIFY(v->chooserOpen());
        QCOMPARE(chooser->currentText(), QStringLiteral("DR. REYES"));
        QVERIFY(ui::IsKept(chooser));
        QCOMPARE(chooser->palette().color(QPalette::Button), ui::KeptColour());  // a drop-down's box shows it
        QVERIFY2(chooser->toolTip().contains(QStringLiteral("Stored now: DR. CRUZ")), qPrintable(chooser->toolTip()));
        // Back to what is stored: no mark; the choice again: marked.
        chooser->setCurrentIndex(chooser->findText(QStringLiteral("DR. CRUZ")));
        QVERIFY(!ui::IsKept(chooser));
        chooser->setCurrentIndex(reyes);
        QVERIFY(ui::IsKept(chooser));
        v->referralApplied(chooser->currentIndex());
        QCOMPARE(referral(), QStringLiteral("DR. REYES"));
        QVERIFY(!v->chooserOpen());
        QVERIFY(!ui::IsKept(chooser));
    }
};

QTEST_MAIN(MainDocumentEditsTest)
#include "test_main_documentedits.moc"
