// The sale screen driven by its keys as a cashier drives it: whole sales by cash, card, check
// and charge, clinic orders, packages, discounts and surcharges, the after-sale panel; every
// sale checked against what the books received.
#include "client_fixture.h"
#include "sale_screen.h"
#include "test_main_fixture.h"
#include "test_ui_support.h"

#include "cashier/core/docadmin.h"
#include "cashier/core/posting.h"
#include "framework/settingkeys.h"
#include "cashier/ui/patientform.h"
#include "framework/ui/keptinput.h"
#include "platform/dates.h"
#include "platform/money.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <deque>
#include <optional>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;
using Panel = POSForm::Panel;

namespace {

// The slips the sale screen sends the whole way to the printer while it lives, as their text.
struct PrintedSlips {
    QStringList texts;
    PrintedSlips()
    {
        POSForm::PrintSlip() = nullptr;
        report::SetPresenter(report::Destination::Printer, [this](const report::Document& d, const report::Job&) {
            texts << report::ToPlainText(d);
            return report::Outcome{};
        });
    }
    ~PrintedSlips() { report::ClearPresenter(report::Destination::Printer); }
    PrintedSlips(const PrintedSlips&) = delete;
    PrintedSlips& operator=(const PrintedSlips&) = delete;
};

}  // namespace

class SaleScreenTest : public QObject {
    Q_OBJECT
private slots:
    void cashSaleByKeyboardOnly();
    void cardAndPostDatedCheck();
    void cardNeedsNumber();
    void chargeThroughChooser_data();
    void chargeThroughChooser();
    void chargeCancelledOrRefused();
    void clinicOrdersSettledAsLoaded();
    void packageWithLockedComponent();
    void grossSurcharge();
    void redateAndReprint();
    void clientReplacedBeforePosting_data();
    void clientReplacedBeforePosting();
    void afterSaleActsOnThePostedDocument_data();
    void afterSaleActsOnThePostedDocument();
    void afterSaleChargeCancelledElsewhere_data();
    void afterSaleChargeCancelledElsewhere();
    void afterSaleRedateNotStored_data();
    void afterSaleRedateNotStored();
    void saleWaitsForTheBookWithTheScreenAlive_data();
    void saleWaitsForTheBookWithTheScreenAlive();
    void afterSaleReadWaitsForTheBook_data();
    void afterSaleReadWaitsForTheBook();
    void manualNumberAskedWithoutTheNotice();
    void saleScreenOpensWhileTheClientsAreHeld();
    void slipAfterPosting_data();
    void slipAfterPosting();
    void slipWaitsWithTheScreenAlive_data();
    void slipWaitsWithTheScreenAlive();
    void typedPrice_data();
    void typedPrice();
    void quantityAtEntry_data();
    void quantityAtEntry();
    void removeAndTotals();
    void captionKeysNameTheirFields();
    void paymentRefusedOnZeroNet();
    void paymentOnAnUnreadableBasket();
    void slipPrinterAnswerTold_data();
    void slipPrinterAnswerTold();
    void discountChoiceShowsPlainly();
    void wheelChangesNoChooser();
    void itemSearchButtons_data();
    void itemSearchButtons();
    void referralListButton();
    void pickListCaption_data();
    void pickListCaption();
};

// Room pricing (OPD), a senior discount on one line that the next line inherits, a gross
// discount, a tender with change: what the screen showed is what the books hold.
void SaleScreenTest::cashSaleByKeyboardOnly()
{
    SaleScreen s;
    s.open(kWardClient, "DELA CRUZ, JUAN (M.)");
    QCOMPARE(s.form->priceRoom(), QString("98"));
    QCOMPARE(s.form->clientTitle()->text(), QString("DELA CRUZ, JUAN (M.) - OPD"));
    s.type("c");
    galleryShot(s.form.get(), "sale-search");
    s.key(Qt::Key_Backspace);
    s.addItem("cbc");  // OPD rate 300.00
    QCOMPARE(s.form->openPanel(), Panel::None);
    QCOMPARE(s.form->basketModel().rowCount(), 1);
    QCOMPARE(s.form->basketModel().rows()[0].price, money::Cents(30000));

    s.key(Qt::Key_F6);  // item discount: the senior entry
    QCOMPARE(s.form->openPanel(), Panel::Discount);
    s.key(Qt::Key_Down);
    QCOMPARE(s.form->discountPanel()->amountText(), QString("60.00"));
    galleryShot(s.form.get(), "sale-discount");
    s.key(Qt::Key_Return);  // to APPLY
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->openPanel(), Panel::None);
    QCOMPARE(s.form->totalsStrip()->discountChoice(), 1);

    s.key(Qt::Key_F1);
    s.addItem("chest");  // OPD 500.00, gets the senior rate as well
    QCOMPARE(s.form->basketModel().rowCount(), 2);
    const BasketLine* chest = s.form->basketModel().rowAt(1);
    QCOMPARE(chest->description, QString("CHEST PA"));
    QCOMPARE(chest->discount, money::Cents(10000));

    s.key(Qt::Key_F7);  // gross discount: the employee entry after the senior one, 10% of 640.00
    s.key(Qt::Key_Down);
    QCOMPARE(s.form->discountPanel()->amountText(), QString("64.00"));
    s.key(Qt::Key_Return);
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->totalsStrip()->grossText(), QString("640.00"));
    QCOMPARE(s.form->totalsStrip()->discountText(), QString("64.00"));
    QCOMPARE(s.form->totalsStrip()->netText(), QString("576.00"));
    galleryShot(s.form.get(), "sale-basket");

    s.key(Qt::Key_F9);
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    QCOMPARE(s.form->paymentPanel()->tenderedText(), QString("576.00"));
    s.retype("dr. o'hara");  // requesting doctor
    s.key(Qt::Key_Return);
    s.type("agent  smith");
    s.key(Qt::Key_Return);
    s.retype("1000");
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->paymentPanel()->changeText(), QString("424.00"));
    galleryShot(s.form.get(), "sale-payment");
    s.box.answer(1);  // print the slip now
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    const QString ref = "OR" + s.form->postedDocNo();
    QCOMPARE(s.form->afterSalePanel()->kindText(), QString("CASH PAYMENT"));
    QCOMPARE(s.form->afterSalePanel()->paidText(), QString("1,000.00"));
    QCOMPARE(s.form->afterSalePanel()->changeText(), QString("424.00"));
    galleryShot(s.form.get(), "sale-after");

    QCOMPARE(s.ledger(ref, "1101", "debit"), 576.0);
    QCOMPARE(s.ledger(ref, "4102", "debit"), 224.0);  // the later gross discount chose the regular account
    QCOMPARE(s.ledger(ref, "5101", "credit"), 300.0);
    QCOMPARE(s.ledger(ref, "5103", "credit"), 500.0);
    auto hdr = s.box.rows(kBook, "SELECT payor FROM officialreceipt WHERE orno=?", {ref});
    QCOMPARE(hdr.size(), size_t(1));
    // Fields cleaned when the payment was confirmed, though the focus never left them.
    QCOMPARE(s.box.value(kMainData, "SELECT landline FROM patient WHERE accno=?", {kWardClient}).toString(),
             QString("DR. O`HARA"));
    QCOMPARE(s.box.value(kLabRes, "SELECT diagnosis FROM xRecords").toString(), QString("AGENT SMITH"));
    QCOMPARE(s.printed.size(), size_t(1));

    s.key(Qt::Key_Return);  // next customer
    QVERIFY(!s.form->isVisible());
    QCOMPARE(CG().PosNextAction, 5);
    QVERIFY(s.form->basket().IsEmpty().value());
}

void SaleScreenTest::cardAndPostDatedCheck()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("medical");
    s.key(Qt::Key_F9);
    s.key(Qt::Key_F3);
    QCOMPARE(s.form->openPanel(), Panel::Card);
    QCOMPARE(s.form->cardPanel()->card().type, QString("MASTERCARD"));
    s.form->cardPanel()->focusNumber();
    s.type("4111 2222");
    galleryShot(s.form.get(), "sale-card");
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    QCOMPARE(s.form->afterSalePanel()->kindText(), QString("CREDIT CARD PAYMENT"));
    const QString card = "OR" + s.form->postedDocNo();
    QCOMPARE(s.ledger(card, "1102", "debit"), 100.0);
    QCOMPARE(s.box.value(kBook, "SELECT creditno FROM officialreceipt WHERE orno=?", {card}).toString(), QString("4111 2222"));

    s.key(Qt::Key_Return);
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("syringe", "4");
    s.key(Qt::Key_F9);
    s.key(Qt::Key_F4);
    QCOMPARE(s.form->openPanel(), Panel::Check);
    s.type("bdo  makati");
    s.key(Qt::Key_Return);
    s.type("000123");
    s.key(Qt::Key_Return);
    s.retype("03/15/2026");  // one day after the sale
    galleryShot(s.form.get(), "sale-check");
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    const QString check = "OR" + s.form->postedDocNo();
    QCOMPARE(s.ledger(check, "1103", "debit"), 61.0);
    auto r = s.box.rows(kBook, "SELECT checkbank, checkno, checkdate FROM officialreceipt WHERE orno=?", {check});
    QCOMPARE(r[0].text("checkbank"), QString("BDO MAKATI"));
    QCOMPARE(r[0].text("checkdate"), QString("March 15, 2026"));
}

void SaleScreenTest::cardNeedsNumber()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("medical");
    s.key(Qt::Key_F9);
    s.key(Qt::Key_F3);
    s.form->cardPanel()->focusNumber();
    s.type("   ");
    s.key(Qt::Key_F2);
    QVERIFY(s.box.lastBoxText().contains("Credit Card No. Field should not be empty."));
    QCOMPARE(s.form->openPanel(), Panel::Card);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), 0);
    s.key(Qt::Key_Escape);
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    s.key(Qt::Key_Escape);
    QCOMPARE(s.form->openPanel(), Panel::None);
    QVERIFY(s.form->grid()->isEnabled());
}

void SaleScreenTest::chargeThroughChooser_data()
{
    QTest::addColumn<int>("chooserKey");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("explanationHas");
    QTest::newRow("company") << int(Qt::Key_F2) << "<COMPANY/INSURANCE>\r\n\r\nACME MINING?" << "SANTOS";
    QTest::newRow("the client") << int(Qt::Key_F3) << "<CLIENT>\r\n\r\nSANTOS, ANA (M.)?" << "SANTOS";
}

void SaleScreenTest::chargeThroughChooser()
{
    QFETCH(int, chooserKey);
    QFETCH(QString, question);
    QFETCH(QString, explanationHas);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    chargeBasket(s, chooserKey, true);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    QVERIFY(s.box.boxesSeen.back().text.endsWith(question) ||
            std::any_of(s.box.boxesSeen.begin(), s.box.boxesSeen.end(),
                        [&](const boxes::Request& r) { return r.text.endsWith(question); }));
    QCOMPARE(s.form->afterSalePanel()->kindText(), QString("CHARGE ITEMS"));
    QCOMPARE(s.form->afterSalePanel()->hintText(), "PRESS F5 to Re-Print CH# " + s.form->postedDocNo());
    const QString ar = "AR" + s.form->postedDocNo();
    QVERIFY(s.box.value(kBook, "SELECT explanation FROM arvoucher WHERE arno=?", {ar}).toString().contains(explanationHas));
    QCOMPARE(s.ledger(ar, kReceivable, "debit"), 250.0);
    QCOMPARE(s.printed.size(), size_t(1));
    QVERIFY(s.printed[0].first);
}

void SaleScreenTest::chargeCancelledOrRefused()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    QTimer::singleShot(50, [] { pressInModal(Qt::Key_Escape); });
    s.key(Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    QCOMPARE(CG().ChargeMode, kChargeCancelled);
    // No receivable account: the warning comes after the question, nothing is posted.
    CG().ReceivableAccount.clear();
    s.box.answer(1);
    QTimer::singleShot(50, [] { pressInModal(Qt::Key_F2); });
    s.key(Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(s.box.lastBoxText(), QString("Clinic Receivable Account is not yet initialized.\r\nPlease check Chart of Accounts."));
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM arvoucher").toInt(), 0);
}

// The posting settles the loaded orders whose lines it posts: one the cashier removed stays
// for the next visit, and so does an order the clinic adds meanwhile.
void SaleScreenTest::clinicOrdersSettledAsLoaded()
{
    SaleScreen s;
    s.open(kOrdersClient, "REYES, PEDRO (M.)", 0, true);
    QCOMPARE(s.form->openPanel(), Panel::None);  // no automatic item search
    QTest::qWait(30);
    QCOMPARE(s.form->openPanel(), Panel::None);
    QCOMPARE(s.form->basketModel().rowCount(), 2);
    QVERIFY(s.form->ordersLoaded());
    s.box.exec(kTarnCharge, "INSERT INTO items (accno, code, description, genericdesc, qty, units, price) VALUES "
                            "(?, 'O300001', 'MEDICAL CERTIFICATE', 'CERTIFICATES', 1, 'PROC', 100)",
               {kOrdersClient});
    s.form->grid()->setFocus();
    s.key(Qt::Key_Delete);  // the CBC order line (first by description) goes
    QCOMPARE(s.form->basketModel().rowCount(), 1);
    QCOMPARE(s.form->totalsStrip()->netText(), QString("45.75"));
    s.key(Qt::Key_F9);
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    auto left = s.box.rows(kTarnCharge, "SELECT description FROM items WHERE accno=? ORDER BY id", {kOrdersClient});
    QCOMPARE(left.size(), size_t(2));
    QCOMPARE(left[0].text("description"), QString("CBC"));
    QCOMPARE(left[1].text("description"), QString("MEDICAL CERTIFICATE"));
}

void SaleScreenTest::packageWithLockedComponent()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("executive");
    QCOMPARE(s.form->basketModel().rowCount(), 3);
    QCOMPARE(CG().CurrentReferrer, QString("EXECUTIVE CHECK-UP"));
    QCOMPARE(s.form->totalsStrip()->netText(), QString("600.00"));
    const int locked = 2;
    QVERIFY(s.form->basketModel().rowAt(locked)->locked());
    galleryShot(s.form.get(), "sale-package");
    s.form->grid()->setCurrentIndex(s.form->basketModel().index(locked, 0));
    for (int k : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) {
        const size_t before = s.box.boxesSeen.size();
        s.key(k);
        QCOMPARE(s.form->openPanel(), Panel::None);
        QCOMPARE(s.box.boxesSeen.size(), before + 1);
        QVERIFY(s.box.lastBoxText().endsWith("has been LOCKED by the Data Administrator."));
    }
    s.key(Qt::Key_F2);  // removal works
    QCOMPARE(s.form->basketModel().rowCount(), 2);
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->paymentPanel()->payer().doctor, QString("EXECUTIVE CHECK-UP"));
}

void SaleScreenTest::grossSurcharge()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");  // cash rate 250.00
    s.key(Qt::Key_F7);
    for (int i = 0; i < 3; ++i)
        s.key(Qt::Key_Down);  // ADD RUSH FEE 10%
    s.key(Qt::Key_Return);
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->totalsStrip()->discountText(), QString("-25.00"));
    QCOMPARE(s.form->totalsStrip()->netText(), QString("275.00"));
    s.key(Qt::Key_F9);
    s.key(Qt::Key_F2);
    const QString ref = "OR" + s.form->postedDocNo();
    QCOMPARE(s.ledger(ref, "1101", "debit"), 275.0);
    QCOMPARE(s.ledger(ref, "4102", "credit"), 25.0);
}

void SaleScreenTest::redateAndReprint()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.box.answer(1);  // print the slip now
    s.key(Qt::Key_F2);
    const QString ref = "OR" + s.form->postedDocNo();
    s.box.answerInput("02/30/2026");  // not a date: asked again
    s.box.answerInput("03/01/2026");
    s.key(Qt::Key_F4);
    QCOMPARE(s.box.lastBoxText(), QString("Date successfully changed to March 1, 2026."));
    QCOMPARE(s.form->afterSalePanel()->dateText(), QString("March 1, 2026"));
    QVERIFY(s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno=?", {ref}).toString().startsWith("2026-03-01"));
    s.box.answerInputCancel();
    s.key(Qt::Key_F4);  // cancelled: nothing changes
    QVERIFY(s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno=?", {ref}).toString().startsWith("2026-03-01"));
    s.key(Qt::Key_F5);
    QCOMPARE(s.printed.size(), size_t(2));
    QCOMPARE(s.printed[1].second, s.form->postedDocNo());
    CG().DirectORCI = false;
    s.key(Qt::Key_F5);
    QCOMPARE(s.printed.size(), size_t(2));
    QVERIFY(s.box.lastBoxText().contains("Printing is Turned-Off"));
    s.key(Qt::Key_Escape);
    QVERIFY(!s.form->isVisible());
    QCOMPARE(CG().PosNextAction, 0);
}

void SaleScreenTest::clientReplacedBeforePosting_data()
{
    QTest::addColumn<bool>("numberReused");
    QTest::addColumn<bool>("charge");  // the payment tried: a charge to the client, else cash
    QTest::addColumn<QString>("chooseAgain");  // typed in the chooser; empty: closed with Esc
    QTest::addColumn<QString>("chosenNo");
    QTest::newRow("deleted, number given to a new client; another client chosen")
        << true << false << "santos" << kCashClient;
    QTest::newRow("renamed; chosen again") << false << false << "whisky" << "T000003";
    QTest::newRow("renamed, charged to him; chosen again") << false << true << "whisky" << "T000003";
    QTest::newRow("renamed; chooser closed") << false << false << "" << "T000003";
}

// Another workstation deletes the client while the sale is open and gives his number to a new
// client (or renames him): the payment posts nothing and says why before any question about
// him, and the chooser opens over the sale. The basket with its discount and what was entered
// on the payment panel stay; the client chosen becomes the sale's, and nothing is posted until
// the payment is confirmed again. Closed without a choice, the sale stays and posts nothing.
void SaleScreenTest::clientReplacedBeforePosting()
{
    QFETCH(bool, numberReused);
    QFETCH(bool, charge);
    QFETCH(QString, chooseAgain);
    QFETCH(QString, chosenNo);
    SaleScreen s;
    saleClient(s.box, "T000003", "WHISKEY", "WALTER");
    s.open("T000003", "WHISKEY, WALTER (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F7);  // gross discount: the senior entry, 20% of 250.00
    s.key(Qt::Key_Down);
    s.key(Qt::Key_Return);
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->totalsStrip()->netText(), QString("200.00"));
    s.key(Qt::Key_F9);
    s.retype("dr. o'hara");
    s.key(Qt::Key_Return);
    s.type("agent smith");
    s.key(Qt::Key_Return);
    s.retype("500");
    s.key(Qt::Key_Return);
    if (numberReused) {
        s.box.exec(kMainData, "DELETE FROM patient WHERE accno='T000003'");
        saleClient(s.box, "T000003", "XRAY", "XENA");
    } else {
        s.box.exec(kMainData, "UPDATE patient SET lastname='WHISKY' WHERE accno='T000003'");
    }
    const auto chooser = chooseClientWhenAsked(chooseAgain);
    if (charge) {
        QTimer::singleShot(50, [] { pressInModal(Qt::Key_F3); });  // the company chooser: charge the client
        s.key(Qt::Key_F5, Qt::ControlModifier);
    } else {
        s.key(Qt::Key_F2);
    }
    QTRY_VERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == s.form.get());
    QVERIFY(!s.box.lastQuestion("Charge this Order"));
    const auto told = std::find_if(s.box.boxesSeen.begin(), s.box.boxesSeen.end(),
                                   [](const boxes::Request& r) { return r.text.contains("NOT posted"); });
    QVERIFY(told != s.box.boxesSeen.end());
    QVERIFY2(told->text.contains("WHISKEY, WALTER (M.)") && told->text.contains("Choose the client again.") &&
                 told->text.contains("are kept"),
             qPrintable(told->text));
    QVERIFY(s.form->isVisible());
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), 0);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM arvoucher").toInt(), 0);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM ledger").toInt(), 0);
    QCOMPARE(s.box.value(kLabRes, "SELECT count(*) FROM xRecords").toInt(), 0);
    // The sale as it was: its line, its discount, the payment's entries.
    QCOMPARE(s.form->basketModel().rowCount(), 1);
    QCOMPARE(s.form->totalsStrip()->discountText(), QString("50.00"));
    QCOMPARE(s.form->totalsStrip()->netText(), QString("200.00"));
    QCOMPARE(s.form->paymentPanel()->payer().doctor, QString("DR. O`HARA"));
    QCOMPARE(s.form->paymentPanel()->payer().agent, QString("AGENT SMITH"));
    QCOMPARE(s.form->paymentPanel()->tenderedText(), QString("500.00"));
    QCOMPARE(CG().CurrentClientNo, chosenNo);
    QCOMPARE(CG().PosMode, 0);
    if (chooseAgain.isEmpty())
        return;
    const QString name = s.form->paymentPanel()->payer().customer;
    QVERIFY2(name.startsWith(numberReused ? "SANTOS, ANA" : "WHISKY, WALTER"), qPrintable(name));
    QVERIFY(s.form->clientTitle()->text().startsWith(name));

    s.box.answer(2);  // no slip now
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    const QString ref = "OR" + s.form->postedDocNo();
    QVERIFY(s.box.value(kBook, "SELECT payor FROM officialreceipt WHERE orno=?", {ref}).toString().endsWith(" - " + chosenNo));
    QCOMPARE(s.ledger(ref, "1101", "debit"), 200.0);
    QCOMPARE(s.ledger(ref, "4103", "debit"), 50.0);  // the senior entry's account
    QCOMPARE(s.box.value(kMainData, "SELECT landline FROM patient WHERE accno=?", {chosenNo}).toString(), QString("DR. O`HARA"));
    QCOMPARE(s.box.value(kLabRes, "SELECT diagnosis FROM xRecords").toString(), QString("AGENT SMITH"));
}

void SaleScreenTest::afterSaleActsOnThePostedDocument_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("meanwhile");
    for (const char* meanwhile : {"renumbered", "cancelled", "client saved"}) {
        QTest::addRow("reprint, %s", meanwhile) << int(Qt::Key_F5) << meanwhile;
        QTest::addRow("re-date, %s", meanwhile) << int(Qt::Key_F4) << meanwhile;
    }
}

// The after-sale panel shows OR0000002. Another workstation renumbers it to 9 and gives 2 to
// DELA CRUZ's receipt: the reprint and the re-date still act on the receipt just posted, under
// its new number, never on DELA CRUZ's. Cancelled there, it is neither reprinted nor re-dated.
// The client saved there (his payor rewritten), it is the receipt posted still.
void SaleScreenTest::afterSaleActsOnThePostedDocument()
{
    QFETCH(int, key);
    QFETCH(QString, meanwhile);
    const bool cancelled = meanwhile == QLatin1String("cancelled");
    const bool renumbered = meanwhile == QLatin1String("renumbered");
    SaleScreen s;
    s.box.exec(kBook, "INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) VALUES "
                      "('OR0000001', '2026-01-05 08:00:00', 'DELA CRUZ, JUAN M. - H000001', 'CASH PAYMENT', 'admin')");
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.box.answer(2);  // no slip now
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->postedDocNo(), QString("0000002"));
    const QString postedAt = s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno='OR0000002'").toString();
    if (cancelled) {
        s.box.exec(kBook, "UPDATE officialreceipt SET explanation='CANCELLED - ' || explanation WHERE orno='OR0000002'");
    } else if (renumbered) {
        QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(2), DocNo::Receipt(9)).status, DocRenumberOutcome::Renumbered);
        QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(1), DocNo::Receipt(2)).status, DocRenumberOutcome::Renumbered);
    } else {
        QCOMPARE(SaveClientPhone(kCashClient, "(917) 123-4567").status, ClientSaveOutcome::Saved);
        QCOMPARE(s.box.value(kBook, "SELECT payor FROM officialreceipt WHERE orno='OR0000002'").toString(),
                 QString("SANTOS, ANA M. - T000001"));
    }
    const QString ours = renumbered ? "OR0000009" : "OR0000002";
    if (key == Qt::Key_F4)
        s.box.answerInput("03/01/2026");
    s.key(key);
    const QString dela = s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE payor LIKE 'DELA CRUZ%'").toString();
    QCOMPARE(dela, QString("2026-01-05 08:00:00"));
    const QString oursNow = s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno=?", {ours}).toString();
    if (cancelled) {
        QVERIFY(s.printed.empty());
        QCOMPARE(oursNow, postedAt);
        QVERIFY2(s.box.lastBoxText().contains("OR# 0000002 of SANTOS, ANA (M.) was changed at another workstation"),
                 qPrintable(s.box.lastBoxText()));
        return;
    }
    QCOMPARE(s.form->afterSalePanel()->hintText(), "PRESS F5 to Re-Print OR# " + ours.mid(2));
    if (key == Qt::Key_F5) {
        QCOMPARE(s.printed.size(), size_t(1));
        QCOMPARE(s.printed[0].second, ours.mid(2));
        QCOMPARE(oursNow, postedAt);
    } else {
        QVERIFY(oursNow.startsWith("2026-03-01"));
        QCOMPARE(s.box.lastBoxText(), QString("Date successfully changed to March 1, 2026."));
    }
}

void SaleScreenTest::afterSaleChargeCancelledElsewhere_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("reprint") << int(Qt::Key_F5);
    QTest::newRow("re-date") << int(Qt::Key_F4);
}

// The after-sale panel shows the charge just posted; another workstation cancels it (its state is
// on its lines; its header stays as it was). It is neither reprinted nor re-dated: the user is told.
void SaleScreenTest::afterSaleChargeCancelledElsewhere()
{
    QFETCH(int, key);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    chargeBasket(s, Qt::Key_F3, false);  // charged to the client, no slip now
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    const QString ar = "AR" + s.form->postedDocNo();
    const QString postedAt = s.box.value(kBook, "SELECT ardate FROM arvoucher WHERE arno=?", {ar}).toString();
    const QDateTime at = dates::ParseAnyDateTime(postedAt);
    RedateCharge(at.date(), at.time(), DocNo::Invoice(s.form->postedDocNo().toLongLong()), false);
    QCOMPARE(
        s.box.value(kLabInv, "SELECT min(cancelled) FROM ledger WHERE ref='CH' AND refno=?", {s.form->postedDocNo()}).toInt(), 1);
    if (key == Qt::Key_F4)
        s.box.answerInput("03/01/2026");
    s.key(key);
    QVERIFY(s.printed.empty());
    QCOMPARE(s.box.value(kBook, "SELECT ardate FROM arvoucher WHERE arno=?", {ar}).toString(), postedAt);
    QCOMPARE(
        s.box.value(kLabInv, "SELECT min(cancelled) FROM ledger WHERE ref='CH' AND refno=?", {s.form->postedDocNo()}).toInt(), 1);
    QVERIFY2(
        s.box.lastBoxText().contains("CH# " + s.form->postedDocNo() + " of SANTOS, ANA (M.) was changed at another workstation"),
        qPrintable(s.box.lastBoxText()));
}

void SaleScreenTest::afterSaleRedateNotStored_data()
{
    QTest::addColumn<bool>("cancelledWhileAsked");
    QTest::newRow("the book busy") << false;
    QTest::newRow("cancelled while asked") << true;
}

// The new date typed on the after-sale panel is not stored. The book was busy: the panel keeps the
// typed date on its date line, marked, and F4 offers it again and stores it. The receipt was
// cancelled at another workstation while the date was asked: the typed date is offered for
// copying, nothing is written; F4 then says the receipt changed before it asks anything.
void SaleScreenTest::afterSaleRedateNotStored()
{
    QFETCH(bool, cancelledWhileAsked);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.box.answer(2);  // no slip now
    s.key(Qt::Key_F2);
    const QString ref = "OR" + s.form->postedDocNo();
    const QString postedAt = s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno=?", {ref}).toString();
    auto* date = s.form->afterSalePanel()->findChild<QLabel*>("Label8");
    QVERIFY(date);
    const QString shown = date->text();
    std::optional<db::Connection> busy;
    std::optional<ShortWait> shortWait;
    if (cancelledWhileAsked) {
        WriteDuringBox(s.box, "Enter New Date:",
                       [&s, ref] {
                           s.box.exec(kBook, "UPDATE officialreceipt SET explanation='CANCELLED - ' || explanation WHERE orno=?",
                                      {ref});
                       },
                       {.answer = 0, .text = "03/01/2026", .accepted = true});
    } else {
        shortWait.emplace(100);
        busy.emplace(s.box.open(kBook));
        busy->exec("BEGIN IMMEDIATE");
        s.box.answerInput("03/01/2026");
    }
    s.key(Qt::Key_F4);
    QCOMPARE(s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno=?", {ref}).toString(), postedAt);
    if (cancelledWhileAsked) {
        QCOMPARE(s.box.boxesSeen.back().kind, boxes::Request::Information);
        QVERIFY2(s.box.lastBoxText().contains("was changed at another workstation"), qPrintable(s.box.lastBoxText()));
        QCOMPARE(s.box.boxesSeen.back().input, QString("03/01/2026"));
        QCOMPARE(date->text(), shown);
        QVERIFY(!ui::IsKept(date));
        const size_t seen = s.box.boxesSeen.size();
        s.key(Qt::Key_F4);
        QCOMPARE(s.box.boxesSeen.size(), seen + 1);
        QVERIFY(s.box.boxesSeen.back().kind != boxes::Request::Input);
        return;
    }
    QVERIFY2(s.box.lastBoxText().contains("The date could not be changed.") &&
                 s.box.lastBoxText().contains("Another workstation was saving into book.mdb, and this save waited 0.1 seconds "
                                              "for it. Nothing was stored: try again.") &&
                 !s.box.lastBoxText().contains("locked") && s.box.lastBoxText().contains(ui::KeptInputSentence()),
             qPrintable(s.box.lastBoxText()));
    QCOMPARE(date->text(), QString("March 1, 2026"));
    QVERIFY(ui::IsKept(date));
    QVERIFY2(date->toolTip().contains(shown), qPrintable(date->toolTip()));
    busy.reset();
    shortWait.reset();
    boxes::SetScript([&s](const boxes::Request& r) {
        s.box.boxesSeen.push_back(r);
        return boxes::Reply{.answer = 0, .text = r.input, .accepted = true};
    });
    s.key(Qt::Key_F4);
    const auto offered = std::find_if(s.box.boxesSeen.rbegin(), s.box.boxesSeen.rend(),
                                      [](const boxes::Request& r) { return r.kind == boxes::Request::Input; });
    QVERIFY(offered != s.box.boxesSeen.rend());
    QCOMPARE(offered->input, QString("03/01/2026"));
    QVERIFY(s.box.value(kBook, "SELECT ordate FROM officialreceipt WHERE orno=?", {ref}).toString().startsWith("2026-03-01"));
    QCOMPARE(date->text(), QString("March 1, 2026"));
    QVERIFY(!ui::IsKept(date));
}

void SaleScreenTest::afterSaleReadWaitsForTheBook_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("reprint (F5)") << int(Qt::Key_F5);
    QTest::newRow("re-date (F4)") << int(Qt::Key_F4);
}

// After a sale, the posted document is read again before it is printed or re-dated. Another
// workstation holds book.mdb past the wait: the screen stays alive with the notice meanwhile,
// and then says that another workstation is using book.mdb and how long this waited, never
// SQLite's words nor the file's path; nothing is printed or asked.
void SaleScreenTest::afterSaleReadWaitsForTheBook()
{
    QFETCH(int, key);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.box.answer(2);  // no slip now
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    const size_t seen = s.box.boxesSeen.size();
    db::Connection other = s.box.open(kBook);
    other.exec("BEGIN EXCLUSIVE");
    const ShortWait wait(1500);
    SaveWatch during(s.form.get());
    s.key(key);
    during.timer.stop();
    other.exec("ROLLBACK");
    QVERIFY2(during.looks >= 8, qPrintable(QString::number(during.looks)));
    QVERIFY2(during.notice.startsWith("Waiting for another workstation, which is using book.mdb: the document is read again"),
             qPrintable(during.notice));
    QVERIFY(s.printed.empty());
    QCOMPARE(s.box.boxesSeen.size(), seen + 1);  // the refusal, no question of a date
    const QString said = s.box.lastBoxText();
    QVERIFY2(said.contains("book.mdb could not be read: another workstation is using it (waited 1.5 seconds)"), qPrintable(said));
    QVERIFY2(!said.contains("database is locked") && !said.contains(s.box.path(kBook)), qPrintable(said));
}

// Another workstation holds maindata.mdb as the sale screen is opened for a client: the screen it
// is opened from stays alive with the notice while the client is read, and the sale screen then
// says that another workstation is using maindata.mdb and how long this waited.
void SaleScreenTest::saleScreenOpensWhileTheClientsAreHeld()
{
    QWidget opener;  // outlives the sale screen it holds
    SaleScreen s;
    opener.resize(900, 700);
    opener.show();
    CashierGlobals& cg = CG();
    cg.PosMode = 0;
    cg.CurrentClientNo = kCashClient;
    cg.CurrentClientName = "SANTOS, ANA (M.)";
    cg.CurrentClientShown.reset();
    cg.HasClinicOrders = false;
    db::Connection other = s.box.open(kMainData);
    other.exec("BEGIN EXCLUSIVE");
    const ShortWait wait(1500);
    SaveWatch during(&opener);
    s.form = std::make_unique<POSForm>(&opener);
    during.timer.stop();
    other.exec("ROLLBACK");
    QVERIFY2(during.looks >= 8, qPrintable(QString::number(during.looks)));
    QVERIFY2(during.notice.startsWith("Waiting for another workstation, which is using maindata.mdb: the sale screen opens"),
             qPrintable(during.notice));
    s.form->show();
    QTRY_VERIFY2(s.box.lastBoxText().contains("maindata.mdb could not be read: another workstation is using it (waited 1.5 seconds)"),
                 qPrintable(s.box.lastBoxText()));
    QVERIFY2(!s.box.lastBoxText().contains("database is locked"), qPrintable(s.box.lastBoxText()));
}

// With the receipt number typed by hand, the number is asked once the other workstation lets
// book.mdb go. While the question waits for the user the notice of the wait is gone, the pointer
// is not busy, and no count of seconds ever goes past the wait's limit.
void SaleScreenTest::manualNumberAskedWithoutTheNotice()
{
    SaleScreen s;
    keys::ManualSeries.set(true);
    const auto manualOff = qScopeGuard([] { keys::ManualSeries.set(false); });
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.box.answer(2);  // no slip now
    std::optional<db::Connection> other(s.box.open(kBook));
    other->exec("BEGIN EXCLUSIVE");
    const ShortWait wait(1000);
    SaveWatch during(s.form.get(), [&](int look) {
        if (look == 6)
            other.reset();  // let go within the wait
    });
    // Every count the notice shows, looked at as often as it changes.
    int mostSeconds = 0;
    QTimer counts;
    counts.setInterval(50);
    QObject::connect(&counts, &QTimer::timeout, [&] {
        const auto* shown = s.form->findChild<QLabel*>("SaveWaitNotice");
        static const QRegularExpression count("\\((\\d+) of at most (\\d+) seconds\\)");
        if (const QRegularExpressionMatch m = count.match(shown && shown->isVisible() ? shown->text() : QString()); m.hasMatch()) {
            QCOMPARE(m.captured(2), QString("1"));
            mostSeconds = std::max(mostSeconds, m.captured(1).toInt());
        }
    });
    counts.start();
    bool asked = false, noticeWhileAsked = true, busyWhileAsked = true;
    boxes::SetScript([&](const boxes::Request& r) {
        s.box.boxesSeen.push_back(r);
        boxes::Reply reply;
        if (r.kind == boxes::Request::Input && r.text.contains(kManualNumberPrompt)) {
            asked = true;
            // The user takes a while to answer, longer than the wait's limit.
            QTest::qWait(2300);
            const auto* shown = s.form->findChild<QLabel*>("SaveWaitNotice");
            noticeWhileAsked = shown && shown->isVisible();
            busyWhileAsked = QApplication::overrideCursor() != nullptr;
            reply.text = "123";
            reply.accepted = true;
            return reply;
        }
        reply.answer = r.kind == boxes::Request::Question ? 2 : r.defaultButton;
        return reply;
    });
    s.key(Qt::Key_F2);
    counts.stop();
    during.timer.stop();
    QVERIFY(asked);
    QVERIFY2(during.notice.startsWith("Waiting for another workstation, which is using book.mdb"), qPrintable(during.notice));
    QVERIFY(!noticeWhileAsked);
    QVERIFY(!busyWhileAsked);
    QVERIFY2(mostSeconds <= 1, qPrintable(QString::number(mostSeconds)));
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    QCOMPARE(s.form->postedDocNo(), QString("0000123"));
    QVERIFY(!QApplication::overrideCursor());
}

void SaleScreenTest::slipWaitsWithTheScreenAlive_data()
{
    QTest::addColumn<QString>("when");  // "posted": the slip printed after the sale; "reprint": F5
    QTest::addColumn<QString>("file");  // the file another workstation holds
    QTest::addColumn<bool>("letGo");  // within the wait
    QTest::newRow("after the sale, its lines held past the wait") << "posted" << kCashierLedger << false;
    QTest::newRow("reprint, its lines held past the wait") << "reprint" << kCashierLedger << false;
    QTest::newRow("reprint, its client held past the wait") << "reprint" << kMainData << false;
    QTest::newRow("after the sale, let go within the wait") << "posted" << kCashierLedger << true;
    QTest::newRow("reprint, let go within the wait") << "reprint" << kCashierLedger << true;
}

// A slip's data are read from the books before it is printed, after the sale and at the reprint
// key. Another workstation holds one of the files meanwhile: the screen stays alive with a notice
// of the file the slip waits for. Held past the wait: one box says that another workstation is
// using the file and how long this waited, never SQLite's words nor the path, and nothing is
// printed. Let go within the wait: the slip is printed once and nothing is said.
void SaleScreenTest::slipWaitsWithTheScreenAlive()
{
    QFETCH(QString, when);
    QFETCH(QString, file);
    QFETCH(bool, letGo);
    SaleScreen s;
    const PrintedSlips printed;
    const QStringList& slips = printed.texts;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    std::optional<db::Connection> other;
    const auto hold = [&] {
        other.emplace(s.box.open(file));
        other->exec("BEGIN EXCLUSIVE");
    };
    const bool afterSale = when == "posted";
    boxes::SetScript([&](const boxes::Request& r) {
        s.box.boxesSeen.push_back(r);
        boxes::Reply reply;
        reply.answer = r.defaultButton;
        if (r.kind == boxes::Request::Question && r.text.startsWith("Do you want to Print Official Order Slip now?")) {
            // Held as the cashier says yes: the sale is posted by then.
            reply.answer = afterSale ? 1 : 2;
            if (afterSale)
                hold();
        }
        return reply;
    });
    const ShortWait wait(letGo ? 4000 : 1500);
    int heldAt = -1;
    SaveWatch during(s.form.get(), [&](int look) {
        if (heldAt < 0 && other)
            heldAt = look;
        if (letGo && heldAt >= 0 && look == heldAt + 8)
            other.reset();
    });
    QElapsedTimer took;
    took.start();
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    if (!afterSale) {
        hold();
        took.start();
        s.key(Qt::Key_F5);
    }
    const qint64 ms = took.elapsed();
    during.timer.stop();
    other.reset();
    QVERIFY2(heldAt >= 0 && during.looks - heldAt >= 6, qPrintable(QStringLiteral("%1 %2").arg(heldAt).arg(during.looks)));
    const QString name = QFileInfo(s.box.path(file)).fileName();
    QVERIFY2(during.notice.startsWith("Waiting for another workstation, which is using " + name + ": the slip is prepared"),
             qPrintable(during.notice));
    QVERIFY(!QApplication::overrideCursor());
    const QString said = s.box.lastBoxText();
    if (letGo) {
        QCOMPARE(slips.size(), 1);
        QVERIFY2(slips.front().contains(s.form->postedDocNo()), qPrintable(slips.front()));
        QVERIFY2(!said.contains("could not"), qPrintable(said));
        QVERIFY(ms < 4000);
    } else {
        QVERIFY(slips.isEmpty());
        QVERIFY2(said.contains(name + " could not be read: another workstation is using it (waited 1.5 seconds)"),
                 qPrintable(said));
        QVERIFY2(!said.contains("database is locked") && !said.contains(s.box.path(file)), qPrintable(said));
    }
}

// After posting, receipt and charge alike: the notice when printing is turned off, otherwise the
// question; No prints nothing, Yes prints the slip, twice with "Print 2x". The reprint key gives
// one copy. The slips go the whole way to the printer.
void SaleScreenTest::saleWaitsForTheBookWithTheScreenAlive_data()
{
    QTest::addColumn<bool>("letGo");  // the other workstation lets the book go during the wait
    QTest::newRow("let go during the wait") << true;
    QTest::newRow("held past the wait") << false;
}

// Another workstation holds book.mdb as the cashier confirms a cash sale with F2. While the sale
// waits, the screen's thread goes on: it says which file is waited for and what waits, with the
// pointer busy, and a second F2 meanwhile posts nothing twice. Let go, the sale is posted once;
// held past the wait, the words tell the seconds the sale waited, and nothing is posted.
void SaleScreenTest::saleWaitsForTheBookWithTheScreenAlive()
{
    QFETCH(bool, letGo);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.box.answer(2);  // no slip now
    const int receipts = s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt();
    std::optional<db::Connection> other(s.box.open(kBook));
    other->exec("BEGIN IMMEDIATE");
    const ShortWait wait(letGo ? 5000 : 1500);
    SaveWatch during(s.form.get(), [&](int look) {
        if (look == 7)
            QTest::keyClick(s.form.get(), Qt::Key_F2);
        if (look == 9 && letGo && other)
            other.reset();
    });
    QElapsedTimer took;
    took.start();
    s.key(Qt::Key_F2);
    const qint64 elapsed = took.elapsed();
    during.timer.stop();
    QVERIFY2(during.looks >= 8, qPrintable(QString::number(during.looks)));
    QVERIFY2(
        during.notice.startsWith("Waiting for another workstation, which is using book.mdb: the sale is posted as soon as it "
                                 "lets the file go"),
        qPrintable(during.notice));
    QVERIFY(during.busyPointer);
    QVERIFY(!s.form->findChild<QLabel*>("SaveWaitNotice"));
    QVERIFY(!QApplication::overrideCursor());
    if (letGo) {
        QCOMPARE(s.form->openPanel(), Panel::AfterSale);
        QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), receipts + 1);
        return;
    }
    other.reset();
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), receipts);
    const QRegularExpression told("this save waited ([0-9.]+) seconds for it\\. Nothing was stored: try again\\.");
    const QRegularExpressionMatch m = told.match(s.box.lastBoxText());
    QVERIFY2(m.hasMatch(), qPrintable(s.box.lastBoxText()));
    QCOMPARE(m.captured(1), QString("1.5"));
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
}

void SaleScreenTest::slipAfterPosting_data()
{
    QTest::addColumn<bool>("charge");
    QTest::addColumn<bool>("printing");  // DirectORCI
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<int>("copies");
    for (const bool charge : {false, true}) {
        const QString kind = charge ? QStringLiteral("charge") : QStringLiteral("cash");
        QTest::newRow(qPrintable(kind + ", printing off")) << charge << false << true << true << 0;
        QTest::newRow(qPrintable(kind + ", No")) << charge << true << false << true << 0;
        QTest::newRow(qPrintable(kind + ", Yes")) << charge << true << true << false << 1;
        QTest::newRow(qPrintable(kind + ", Yes, Print 2x")) << charge << true << true << true << 2;
    }
}

void SaleScreenTest::slipAfterPosting()
{
    QFETCH(bool, charge);
    QFETCH(bool, printing);
    QFETCH(bool, yes);
    QFETCH(bool, twice);
    QFETCH(int, copies);
    SaleScreen s;
    const PrintedSlips printed;
    const QStringList& slips = printed.texts;
    CG().DirectORCI = printing;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.form->paymentPanel()->choosePrintTwice(twice);
    const size_t before = s.box.boxesSeen.size();
    if (charge) {
        chargeBasket(s, Qt::Key_F2, yes);
    } else {
        s.box.answer(yes ? 1 : 2);
        s.key(Qt::Key_F2);
    }
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    QVERIFY(!s.form->postedDocNo().isEmpty());
    QCOMPARE(s.form->afterSalePanel()->kindText(), charge ? QString("CHARGE ITEMS") : QString("CASH PAYMENT"));
    QVERIFY(s.form->afterSalePanel()->nextFocused());
    const boxes::Request& last = s.box.boxesSeen.back();
    QCOMPARE(s.box.boxesSeen.size(), before + (charge ? 2 : 1));
    if (printing) {
        QCOMPARE(last.kind, boxes::Request::Question);
        QCOMPARE(last.text, QString("Do you want to Print Official Order Slip now?\r\n\r\n"
                                    "If YES, then check if Printer is ready for printing."));
    } else {
        QCOMPARE(last.kind, boxes::Request::Message);
        QCOMPARE(last.text, QString("\r\n\r\nPrinting is Turned-Off\r\nby System Administrator."));
    }
    QCOMPARE(slips.size(), copies);
    for (const QString& slip : slips)
        QVERIFY2(slip.contains(s.form->postedDocNo()), qPrintable(slip));

    s.key(Qt::Key_F5);  // reprint: one copy, without a question
    QCOMPARE(slips.size(), copies + (printing ? 1 : 0));
}

// A lab item without a rate for the room asks for the amount; what is typed is read strictly.
void SaleScreenTest::typedPrice_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<qint64>("price");  // -1: nothing added
    QTest::addColumn<int>("warnings");
    QTest::newRow("plain") << QStringList{"150"} << qint64(15000) << 0;
    QTest::newRow("thousands and cents") << QStringList{"1,000.50"} << qint64(100050) << 0;
    QTest::newRow("peso sign") << QStringList{"P1,000"} << qint64(100000) << 0;
    QTest::newRow("letters, then a price") << QStringList{"abc", "99"} << qint64(9900) << 1;
    QTest::newRow("negative, too many decimals, then a price") << QStringList{"-5", "1.005", "12.5"} << qint64(1250) << 2;
    QTest::newRow("above the limit") << QStringList{"100000000", ""} << qint64(-1) << 1;
    QTest::newRow("zero adds nothing") << QStringList{"0"} << qint64(-1) << 0;
    QTest::newRow("cancelled") << QStringList{} << qint64(-1) << 0;
}

void SaleScreenTest::typedPrice()
{
    QFETCH(QStringList, answers);
    QFETCH(qint64, price);
    QFETCH(int, warnings);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    std::deque<QString> inputs(answers.begin(), answers.end());
    int count = 0;
    boxes::SetScript([&](const boxes::Request& r) {
        boxes::Reply reply;
        if (r.kind == boxes::Request::Warning)
            ++count;
        if (r.kind == boxes::Request::Input) {
            reply.accepted = !inputs.empty();
            if (!inputs.empty()) {
                reply.text = inputs.front();
                inputs.pop_front();
            }
        }
        return reply;
    });
    s.addItem("urinalysis");  // no rate at all
    QCOMPARE(count, warnings);
    if (price < 0) {
        QCOMPARE(s.form->basketModel().rowCount(), 0);
        QCOMPARE(s.form->openPanel(), Panel::Search);  // the panel stays open
    } else {
        QCOMPARE(s.form->basketModel().rowCount(), 1);
        QCOMPARE(s.form->basketModel().rows()[0].price, price);
    }
}

void SaleScreenTest::quantityAtEntry_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<double>("added");  // 0: refused
    QTest::newRow("other charge, fraction") << "syringe" << "2.5" << 2.5;
    QTest::newRow("lab, whole") << "cbc" << "3" << 3.0;
    QTest::newRow("lab, fraction refused") << "cbc" << "1.5" << 0.0;
    QTest::newRow("radiology, fraction refused") << "chest" << ".5" << 0.0;
    QTest::newRow("zero refused") << "syringe" << "0" << 0.0;
    QTest::newRow("three decimals refused") << "syringe" << "1.255" << 0.0;
}

void SaleScreenTest::quantityAtEntry()
{
    QFETCH(QString, search);
    QFETCH(QString, qty);
    QFETCH(double, added);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem(search, qty);
    if (added > 0) {
        QCOMPARE(s.form->basketModel().rowCount(), 1);
        QCOMPARE(s.form->basketModel().rows()[0].qty, added);
    } else {
        QCOMPARE(s.form->basketModel().rowCount(), 0);
        QCOMPARE(s.form->openPanel(), Panel::Search);
        QVERIFY(!s.box.lastBoxText().isEmpty());
    }
}

void SaleScreenTest::removeAndTotals()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F1);
    s.addItem("medical");
    QCOMPARE(s.form->totalsStrip()->lineText(), QString("Item Count: 2   Total QTY: 2.00"));
    QVERIFY(s.form->commandBar()->usable(9));
    s.box.answer(2);  // NO to remove all
    s.key(Qt::Key_F3);
    QCOMPARE(s.form->basketModel().rowCount(), 2);
    s.box.answer(1);
    s.key(Qt::Key_F3);
    QCOMPARE(s.form->basketModel().rowCount(), 0);
    QCOMPARE(s.form->totalsStrip()->lineText(), QString("Item Count: 0   Total QTY: 0.00"));
    QCOMPARE(s.form->totalsStrip()->netText(), QString("0.00"));
    QVERIFY(!s.form->commandBar()->usable(9));
    QVERIFY(!s.form->commandBar()->usable(2));
    QVERIFY(s.form->commandBar()->usable(1));
    // Modifier keys do nothing in the window's key handler.
    s.key(Qt::Key_F1, Qt::ShiftModifier);
    QCOMPARE(s.form->openPanel(), Panel::None);
}

void SaleScreenTest::paymentRefusedOnZeroNet()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("medical");
    s.key(Qt::Key_F7);
    for (int i = 0; i < 4; ++i)
        s.key(Qt::Key_Down);  // the full discount
    s.key(Qt::Key_Return);
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->totalsStrip()->netText(), QString("0.00"));
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->openPanel(), Panel::None);
    QVERIFY(s.box.lastBoxText().contains("Net Amount should be greater than zero."));
}

// The basket file damaged under a sale: the payment says why it cannot open, and the screen
// stays (a read of the basket that failed once ended the program).
void SaleScreenTest::paymentOnAnUnreadableBasket()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("medical");
    QCOMPARE(s.form->basketModel().rowCount(), 1);
    {
        QFile f(G().BasketDb);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->openPanel(), Panel::None);
    QVERIFY2(s.box.lastBoxText().contains("could not be read"), qPrintable(s.box.lastBoxText()));
}

// A caption that marks its key with "&" shows it underlined and its key reaches the field.
void SaleScreenTest::captionKeysNameTheirFields()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_Insert);  // the quantity panel
    QCOMPARE(s.form->openPanel(), Panel::Line);
    QCOMPARE(labelsWithoutBuddy(s.form.get()), QStringList());

    // Opening the payment puts its captions back; the tendered amount keeps its key.
    s.key(Qt::Key_Escape);
    for (int payment = 0; payment < 2; ++payment) {
        s.key(Qt::Key_F9);
        QCOMPARE(s.form->openPanel(), Panel::Payment);
        QStringList captions;
        for (QLabel* l : s.form->paymentPanel()->findChildren<QLabel*>())
            if (l->buddy())
                captions << l->text();
        QVERIFY2(captions.contains(QStringLiteral("&Tendered Amount")), qPrintable(captions.join(" | ")));
        s.key(Qt::Key_Escape);
        QCOMPARE(s.form->openPanel(), Panel::None);
    }
}

// What the printer answered reaches the cashier: a slip it refused is said in a warning box
// (once, without sending the second copy), a slip that waits in a paused queue is said too,
// so that nobody prints it again; the sale is posted once either way.
void SaleScreenTest::slipPrinterAnswerTold_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("twice");
    QTest::newRow("refused, Print 2x") << true << true;
    QTest::newRow("paused") << false << false;
}

void SaleScreenTest::slipPrinterAnswerTold()
{
    QFETCH(bool, refused);
    QFETCH(bool, twice);
    SaleScreen s;
    POSForm::PrintSlip() = nullptr;
    const QString refusal = QStringLiteral("The printer Refusing refused the job: nothing was printed.\n"
                                           "Destination \"Refusing\" is not accepting jobs.");
    const QString waits = QStringLiteral("The printer Refusing is paused: the job waits in its queue.");
    int jobs = 0;
    report::SetPresenter(report::Destination::Printer, [&](const report::Document&, const report::Job&) {
        ++jobs;
        report::Outcome o;
        if (refused) {
            o.status = report::Outcome::Failed;
            o.error = refusal;
        } else {
            o.notice = waits;
        }
        return o;
    });
    const auto presenter = qScopeGuard([] { report::ClearPresenter(report::Destination::Printer); });
    CG().DirectORCI = true;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    s.form->paymentPanel()->choosePrintTwice(twice);
    s.box.answer(1);  // print the slip now
    const size_t before = s.box.boxesSeen.size();
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), 1);
    const QString told = refused ? refusal : waits;
    auto warnings = [&] {
        QStringList w;
        for (size_t i = before; i < s.box.boxesSeen.size(); ++i)
            if (s.box.boxesSeen[i].kind == boxes::Request::Warning)
                w << s.box.boxesSeen[i].text;
        return w;
    };
    QCOMPARE(jobs, 1);
    QCOMPARE(warnings(), QStringList{told});
    s.key(Qt::Key_F5);  // the reprint is told the same way
    QCOMPARE(jobs, 2);
    QCOMPARE(warnings(), (QStringList{told, told}));
    QCOMPARE(s.box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), 1);
}

// The payment panel shows its options plainly: the chosen discount button's mark stands out
// from the empty circle of the other (which discount account the sale takes), and a ticked
// option from an unticked one.
void SaleScreenTest::discountChoiceShowsPlainly()
{
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("cbc");
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    // Pixels of the indicator (a square as high as the button, at its left end) that differ
    // clearly between a picture with the mark and one without.
    const auto marked = [](const QImage& with, const QImage& without) {
        const QImage on = with.convertToFormat(QImage::Format_RGB32);
        const QImage off = without.convertToFormat(QImage::Format_RGB32);
        const int side = std::min(on.height(), off.height());
        int n = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                n += std::abs(qGray(on.pixel(x, y)) - qGray(off.pixel(x, y))) > 96 ? 1 : 0;
        return n;
    };
    QList<QRadioButton*> buttons = s.form->paymentPanel()->findChildren<QRadioButton*>(QStringLiteral("DiscOption"));
    QCOMPARE(buttons.size(), 2);
    for (const bool senior : {false, true}) {
        s.form->paymentPanel()->setSeniorDiscount(senior);
        QRadioButton* chosen = buttons[0]->isChecked() ? buttons[0] : buttons[1];
        QRadioButton* other = chosen == buttons[0] ? buttons[1] : buttons[0];
        QCOMPARE(chosen->property("ctlIndex").toInt(), senior ? 1 : 0);
        const int n = marked(chosen->grab().toImage(), other->grab().toImage());
        QVERIFY2(n >= 12, qPrintable(QStringLiteral("%1 pixels mark the discount chosen").arg(n)));
    }
    const QList<QCheckBox*> options = s.form->paymentPanel()->findChildren<QCheckBox*>();
    QCOMPARE(options.size(), 3);
    for (QCheckBox* box : options) {
        const bool was = box->isChecked();
        box->setChecked(false);
        const QImage off = box->grab().toImage();
        box->setChecked(true);
        const QImage on = box->grab().toImage();
        box->setChecked(was);
        const int n = marked(on, off);
        QVERIFY2(n >= 12, qPrintable(QStringLiteral("%1 pixels mark %2 ticked").arg(n).arg(box->text())));
    }
}

// A wheel turned over the discount chooser while the basket has the focus (the pointer
// resting there, or the cashier scrolling) changes neither the entry nor the current line's
// discount, nor takes the focus; nor does it change any other drop-down of the screen. The
// sale posted afterwards carries the discount the cashier picked.
void SaleScreenTest::wheelChangesNoChooser()
{
    SaleScreen s;
    s.open(kWardClient, "DELA CRUZ, JUAN (M.)");
    s.addItem("cbc");  // OPD rate 300.00
    s.key(Qt::Key_F6);
    s.key(Qt::Key_Down);  // the senior entry
    s.key(Qt::Key_Return);
    s.key(Qt::Key_Return);
    QCOMPARE(s.form->openPanel(), Panel::None);
    QCOMPARE(s.form->basketModel().rows()[0].discount, money::Cents(6000));
    QVERIFY(s.form->grid()->hasFocus());
    auto* chooser = s.form->totalsStrip()->findChild<QComboBox*>(QStringLiteral("SeniorCombo2"));
    QVERIFY(chooser);
    QCOMPARE(chooser->currentIndex(), 1);
    for (int notches : {1, 1, -1, -1, -1})
        turnWheel(chooser, notches);
    QCOMPARE(chooser->currentIndex(), 1);
    QCOMPARE(s.form->basketModel().rows()[0].discount, money::Cents(6000));
    QVERIFY(s.form->grid()->hasFocus());
    QCOMPARE(combosTakingTheWheel(s.form.get()), QStringList());

    s.key(Qt::Key_F9);
    s.key(Qt::Key_F2);
    QCOMPARE(s.form->openPanel(), Panel::AfterSale);
    const QString ref = "OR" + s.form->postedDocNo();
    QCOMPARE(s.box.value(kCashierLedger, "SELECT sum(discount) FROM ledger WHERE refno = ?", {s.form->postedDocNo()}).toDouble(),
             60.0);
    QCOMPARE(s.ledger(ref, "1101", "debit"), 240.0);
}

// The item search's grid: the item's button adds it, the type's says that the library editor
// is not offered offline; a click beside them only picks the row.
void SaleScreenTest::itemSearchButtons_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("lines");  // basket lines the button adds
    QTest::addColumn<QString>("box");
    QTest::newRow("the item") << 0 << 1 << QString();
    QTest::newRow("the type") << 1 << 0 << "Sorry, This feature is Disabled in OFFLINE Mode.";
}
void SaleScreenTest::itemSearchButtons()
{
    QFETCH(int, column);
    QFETCH(int, lines);
    QFETCH(QString, box);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.type("medical");
    auto* grid = s.form->searchPanel()->findChild<QTableView*>(QStringLiteral("PGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 1);
    const QModelIndex at = grid->model()->index(0, column);
    QVERIFY(cellButtonDrawn(grid, at));
    const size_t seen = s.box.boxesSeen.size();
    clickBesideCellButton(grid, at);
    QCOMPARE(grid->currentIndex(), at);
    QCOMPARE(s.form->openPanel(), Panel::Search);
    QCOMPARE(s.form->basketModel().rowCount(), 0);
    QCOMPARE(s.box.boxesSeen.size(), seen);
    clickCellButton(grid, at);
    QCOMPARE(s.form->basketModel().rowCount(), lines);
    QCOMPARE(s.box.boxesSeen.size(), seen + (box.isEmpty() ? 0 : 1));
    if (!box.isEmpty())
        QCOMPARE(s.box.lastBoxText(), box);
}

// The payment's list of requesting doctors: a row's button chooses it, as Enter and a double
// click do; a click beside the button only picks the row.
void SaleScreenTest::referralListButton()
{
    SaleScreen s;
    s.box.exec(kMainData, "UPDATE patient SET landline = 'DR. LIM' WHERE accno = ?", {kWardClient});
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("medical");
    s.key(Qt::Key_F9);
    QCOMPARE(s.form->openPanel(), Panel::Payment);
    s.key(Qt::Key_Insert);  // in the requesting doctor's field
    auto* list = s.form->pickList()->findChild<QListView*>(QStringLiteral("PopGrid"));
    QVERIFY(list && list->isVisible());
    QVERIFY(list->model()->rowCount() > 1);
    const QModelIndex at = list->model()->index(0, 0);  // DR. LIM, before DR. REYES
    const QString value = at.data().toString();
    QCOMPARE(value, QStringLiteral("DR. LIM"));
    list->setCurrentIndex(list->model()->index(1, 0));
    QVERIFY(cellButtonDrawn(list, at));
    clickBesideCellButton(list, at);
    QCOMPARE(list->currentIndex(), at);
    QVERIFY(list->isVisible());
    clickCellButton(list, at);
    QVERIFY(!list->isVisible());
    QCOMPARE(CG().CurrentReferrer, value.toUpper());
}

void SaleScreenTest::pickListCaption_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("caption");
    const QString own = QStringLiteral(" List of Requesting Doctors/Companies");
    QTest::newRow("typed") << "agent m" << 0 << false << "AGENT M";
    QTest::newRow("one letter taken back") << "agent m" << 1 << false << "AGENT ";
    QTest::newRow("every letter taken back") << "agent m" << 7 << false << own;
    QTest::newRow("more Backspaces than letters") << "ag" << 4 << false << own;
    QTest::newRow("emptied with Delete") << "agent m" << 0 << true << own;
}

// The pick list's caption shows what is typed to find a row, and its own caption again once
// nothing is typed.
void SaleScreenTest::pickListCaption()
{
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(bool, deleted);
    QFETCH(QString, caption);
    SaleScreen s;
    s.open(kCashClient, "SANTOS, ANA (M.)");
    s.addItem("medical");
    s.key(Qt::Key_F9);
    s.key(Qt::Key_Insert);  // in the requesting doctor's field
    auto* list = s.form->pickList()->findChild<QListView*>(QStringLiteral("PopGrid"));
    QVERIFY(list && list->isVisible() && list->hasFocus());
    QCOMPARE(s.form->pickList()->caption(), QStringLiteral(" List of Requesting Doctors/Companies"));
    s.type(typed);
    for (int i = 0; i < backspaces; ++i)
        s.key(Qt::Key_Backspace);
    if (deleted)
        s.key(Qt::Key_Delete);
    QCOMPARE(s.form->pickList()->caption(), caption);
}

QTEST_MAIN(SaleScreenTest)
#include "test_sale_pos.moc"
