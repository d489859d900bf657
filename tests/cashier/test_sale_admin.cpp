// The administration list of the sale screen, driven by keys and answered boxes: cancel and
// activate under the right G, renumbering through the input box, printing, closing.
#include "client_fixture.h"
#include "sale_screen.h"
#include "test_main_fixture.h"
#include "test_ui_support.h"

#include "cashier/ui/adminpanel.h"
#include "framework/ui/keptinput.h"
#include "platform/dates.h"
#include "platform/os.h"
#include "platform/report/report.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
#include <functional>
#include <limits>
#include <new>

using namespace tarn;
using namespace tarn::cashier;

namespace {

const QString kStamp = QStringLiteral("2026-03-01 10:15:30");

void documents(const test::Sandbox& sb)
{
    test::addReceipt(sb, QStringLiteral("0000005"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"), kStamp,
                     {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
    test::addReceipt(sb, QStringLiteral("0000006"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"), kStamp,
                     {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 200}});
    test::addInvoice(sb, QStringLiteral("0000009"), QStringLiteral("CRUZ, JUAN SANTOS"), QStringLiteral("T000001"), kStamp,
                     {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}},
                     QStringLiteral("1111"), QStringLiteral("C000001"));
}

// Opens the list of the kind from a sale (the search panel closed first).
void openList(test::SaleScreen& s, bool receipts)
{
    s.key(Qt::Key_Escape);
    QCOMPARE(s.form->openPanel(), POSForm::Panel::None);
    s.box.answer(receipts ? 1 : 2);
    s.key(Qt::Key_F8);
    QCOMPARE(s.form->openPanel(), POSForm::Panel::Admin);
    QVERIFY(s.form->adminPanel()->isVisible());
}


// Picks the document's row with a click, as the cashier does.
void selectNumber(test::SaleScreen& s, const QString& digits)
{
    AdminPanel* p = s.form->adminPanel();
    const int row = p->model.rowOfNumber(digits);
    QVERIFY(row >= 0);
    const QModelIndex at = p->model.index(row, 0);
    p->list->scrollTo(at);
    QTest::mouseClick(p->list->viewport(), Qt::LeftButton, {}, p->list->visualRect(at).center());
    QCOMPARE(p->list->currentIndex().row(), row);
}

// Cancels a document behind the list's back, as another workstation would.
void cancelElsewhere(const test::Sandbox& sb, bool receipt, const QString& digits)
{
    sb.exec(test::kCashierLedger, QStringLiteral("UPDATE ledger SET posted = 0, cancelled = 1 WHERE ref = ? AND refno = ?"),
            {receipt ? QStringLiteral("OR") : QStringLiteral("CH"), digits});
    if (receipt)
        sb.exec(test::kBook,
                QStringLiteral("UPDATE officialreceipt SET explanation = 'CANCELLED - ' || explanation WHERE orno = ?"),
                {QStringLiteral("OR") + digits});
}

// The sale screen opened by the main screen's search on a document number.
void openOnDocument(test::SaleScreen& s, int mode, const QString& digits)
{
    cashier::CashierGlobals& cg = cashier::CG();
    cg.PosMode = mode;
    cg.PosReference = digits;
    s.form = std::make_unique<POSForm>();
    s.form->show();
    QApplication::setActiveWindow(s.form.get());
    QTRY_COMPARE(s.form->openPanel(), POSForm::Panel::Admin);
}

// Answers the boxes in turn with `replies` (then each with its neutral answer), and lets
// another workstation write when the first box whose text holds `words` comes up, before it is
// answered.
void answerWithWriteDuring(test::Sandbox& sb, std::deque<boxes::Reply> replies, const QString& words,
                           std::function<void()> elsewhere)
{
    boxes::SetScript([&sb, replies, words, elsewhere, done = false](const boxes::Request& r) mutable {
        sb.boxesSeen.push_back(r);
        if (!done && !words.isEmpty() && r.text.contains(words)) {
            done = true;
            elsewhere();
        }
        if (!replies.empty()) {
            const boxes::Reply reply = replies.front();
            replies.pop_front();
            return reply;
        }
        boxes::Reply neutral;
        neutral.answer = r.kind == boxes::Request::Question ? 2 : r.buttons.size() <= 1 ? 0 : r.defaultButton;
        neutral.accepted = r.kind != boxes::Request::Input;
        return neutral;
    });
}

// How long the screen's thread went at most without running its timers while this watched,
// the notice it showed meanwhile and the rows the list held at each look.
struct Liveness {
    QElapsedTimer since;
    qint64 longest = 0;
    int leastRows = std::numeric_limits<int>::max();
    test::SaveWatch watch;
    explicit Liveness(test::SaleScreen& s)
        : watch(s.form.get(), [this, &s](int) {
              longest = std::max(longest, since.restart());
              leastRows = std::min(leastRows, s.form->adminPanel()->model.rowCount());
          })
    {
        since.start();
    }
    void stop()
    {
        longest = std::max(longest, since.elapsed());
        watch.timer.stop();
    }
};

// By column, what a kept cell shows (empty: its own text).
using KeptTexts = QMap<int, QString>;

boxes::Reply typed(const QString& text)
{
    return {.answer = 0, .text = text, .accepted = true};
}

boxes::Reply pressed(int answer)
{
    return {.answer = answer, .text = {}, .accepted = true};
}

}  // namespace

class SaleAdminTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { G().UserRights.AccessG = false; }

    void cancelAndActivateByRight_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("start");  // posted, unposted, cancelled
        QTest::addColumn<bool>("rightG");
        QTest::addColumn<QString>("banner");  // after the answer YES
        QTest::newRow("posted receipt, right G") << true << "posted" << true << "C A N C E L L E D";
        QTest::newRow("posted receipt, no right") << true << "posted" << false << "P O S T E D";
        QTest::newRow("unposted receipt, no right") << true << "unposted" << false << "C A N C E L L E D";
        QTest::newRow("cancelled receipt activated") << true << "cancelled" << false << "P O S T E D";
        QTest::newRow("posted invoice, no right") << false << "posted" << false << "P O S T E D";
        QTest::newRow("posted invoice, right G") << false << "posted" << true << "C A N C E L L E D";
        QTest::newRow("cancelled invoice activated") << false << "cancelled" << false << "P O S T E D";
    }
    void cancelAndActivateByRight()
    {
        QFETCH(bool, receipt);
        QFETCH(QString, start);
        QFETCH(bool, rightG);
        QFETCH(QString, banner);
        test::SaleScreen s;
        documents(s.box);
        const QString file = test::kCashierLedger;
        const QString ref = receipt ? QStringLiteral("OR") : QStringLiteral("CH");
        if (start == QLatin1String("unposted"))
            s.box.exec(file, QStringLiteral("UPDATE ledger SET posted = 0 WHERE ref = ?"), {ref});
        if (start == QLatin1String("cancelled")) {
            s.box.exec(file, QStringLiteral("UPDATE ledger SET posted = 0, cancelled = 1 WHERE ref = ?"), {ref});
            s.box.exec(test::kBook, QStringLiteral("UPDATE officialreceipt SET explanation = 'CANCELLED - ' || explanation"));
        }
        G().UserRights.AccessG = rightG;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        const QString no = receipt ? QStringLiteral("0000005") : QStringLiteral("0000009");
        selectNumber(s, no);
        const size_t seen = s.box.boxesSeen.size();
        s.box.answer(1);  // YES, where a question comes
        s.key(Qt::Key_F5);
        QVERIFY(s.box.boxesSeen.size() > seen);
        AdminPanel* p = s.form->adminPanel();
        QCOMPARE(s.form->stateBanner()->text(), banner);
        QVERIFY(s.form->stateBanner()->isVisible());
        QCOMPARE(p->list->currentIndex().row(), p->model.rowOfNumber(no));
        if (receipt) {
            const QString e = s.box.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt WHERE orno = 'OR0000005'"))
                                  .toString();
            QCOMPARE(e, banner.startsWith(QLatin1Char('C')) ? QStringLiteral("CANCELLED - CASH PAYMENT") : QStringLiteral("CASH PAYMENT"));
        }
        // Twice in a row: a cancelled document is offered activation, never a second prefix.
        if (banner.startsWith(QLatin1Char('C'))) {
            s.box.answer(2);  // NO
            s.key(Qt::Key_F5);
            QVERIFY(s.box.lastBoxText().contains(QStringLiteral("Do you want to Activate it?")));
            QCOMPARE(s.form->stateBanner()->text(), banner);
        }
    }

    void cancelWhileAnotherWorkstationHoldsTheBook_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("saving into it") << QStringLiteral("BEGIN IMMEDIATE");
        QTest::newRow("writing it out (no read)") << QStringLiteral("BEGIN EXCLUSIVE");
    }
    // Another workstation holds the book past the lock wait as the cashier cancels a receipt.
    // Saving into it: the cancel waits with the screen alive and then says that the receipt was
    // not cancelled, and why. Writing it out: the receipt is not read again before the question,
    // which a moment's wait says in words; it is never taken for a receipt removed. Either way
    // nothing changes.
    void cancelWhileAnotherWorkstationHoldsTheBook()
    {
        QFETCH(QString, hold);
        const bool readsWait = hold == QLatin1String("BEGIN EXCLUSIVE");
        test::SaleScreen s;
        documents(s.box);
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        selectNumber(s, QStringLiteral("0000005"));
        std::optional<db::Connection> other(s.box.open(test::kBook));
        other->exec(hold);
        const test::ShortWait wait(3000);
        s.box.answer(1);  // YES
        test::SaveWatch during(s.form.get());
        QElapsedTimer took;
        took.start();
        s.key(Qt::Key_F5);
        const qint64 elapsed = took.elapsed();
        during.timer.stop();
        const QString said = s.box.lastBoxText();
        other.reset();
        if (readsWait) {
            QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
            QVERIFY2(said.contains(QStringLiteral("book.mdb could not be read")) &&
                         !said.contains(QStringLiteral("no longer there")),
                     qPrintable(said));
        } else {
            QVERIFY2(during.looks >= 20, qPrintable(QString::number(during.looks)));  // the screen's thread went on
            QVERIFY2(during.notice.contains(QStringLiteral("book.mdb: the document is cancelled")), qPrintable(during.notice));
            QVERIFY2(
                said.startsWith(QStringLiteral("The receipt was not cancelled: Another workstation was saving into book.mdb, "
                                               "and this save waited 3 seconds for it.")),
                qPrintable(said));
        }
        QCOMPARE(s.box.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt WHERE orno = 'OR0000005'"))
                     .toString(),
                 QStringLiteral("CASH PAYMENT"));
    }

    // Another workstation takes the book as the last box of a change is answered, and holds it
    // past the lock wait. The change waits with the screen alive and gives up; the list is read
    // again in the same wait, so the refusal comes at the lock wait, telling the seconds it
    // waited, with why the list could not be read again; the list keeps its rows. The screen's
    // timers run all along.
    void refusedChangeReadsTheListAgainInItsWait_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<QVariant>>("answers");  // an int presses a button, a text is typed
        QTest::addColumn<QString>("holdAt");          // the box whose coming the hold begins with
        QTest::addColumn<QString>("refusal");
        using V = QList<QVariant>;
        QTest::newRow("cancel") << true << 0 << V{1} << "Do you really want to Cancel it?" << "The receipt was not cancelled: ";
        QTest::newRow("activate") << true << 0 << V{1} << "Do you want to Activate it?" << "The receipt was not activated: ";
        QTest::newRow("invoice cancelled") << false << 0 << V{1} << "Do you really want to Cancel CH#"
                                            << "The invoice was not cancelled: ";
        QTest::newRow("renumber") << true << 2 << V{1, QStringLiteral("77")} << "Enter New O.R. Number"
                                  << "The document was not renumbered: ";
        QTest::newRow("re-date") << true << 2 << V{2, QStringLiteral("03/02/2026"), QStringLiteral("09:30")} << "Enter New Time:"
                                 << "The receipt was not re-dated: ";
        QTest::newRow("invoice re-dated") << false << 2 << V{2, QStringLiteral("03/02/2026"), QStringLiteral("09:30")}
                                          << "Enter New Time:" << "The invoice was not re-dated: ";
        QTest::newRow("requesting doctor") << true << 3 << V{1, QStringLiteral("DR. SANTOS")} << "Enter Requesting Doctor"
                                           << "The examination records were not changed: ";
        QTest::newRow("check") << true << 4 << V{QStringLiteral("12345"), QStringLiteral("03/05/2026"), QStringLiteral("BPI")}
                               << "Enter Bank:" << "The payment was not corrected: ";
    }
    void refusedChangeReadsTheListAgainInItsWait()
    {
        QFETCH(bool, receipt);
        QFETCH(int, column);
        QFETCH(QList<QVariant>, answers);
        QFETCH(QString, holdAt);
        QFETCH(QString, refusal);
        test::SaleScreen s;
        documents(s.box);
        G().UserRights.AccessG = true;
        if (refusal.contains(QLatin1String("activated")))
            cancelElsewhere(s.box, receipt, QStringLiteral("0000005"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        AdminPanel* p = s.form->adminPanel();
        selectNumber(s, receipt ? QStringLiteral("0000005") : QStringLiteral("0000009"));
        const int rows = p->model.rowCount();
        constexpr int kWaitMs = 2000;
        const test::ShortWait wait(kWaitMs);
        std::optional<db::Connection> other(s.box.open(test::kBook));
        std::deque<boxes::Reply> replies;
        for (const QVariant& a : answers)
            replies.push_back(a.typeId() == QMetaType::Int ? pressed(a.toInt()) : typed(a.toString()));
        answerWithWriteDuring(s.box, replies, holdAt, [&other] { other->exec(QStringLiteral("BEGIN EXCLUSIVE")); });
        Liveness during(s);
        QElapsedTimer took;
        took.start();
        p->runColumn(column);
        const qint64 elapsed = took.elapsed();
        during.stop();
        const QString said = s.box.lastBoxText();
        other.reset();
        QVERIFY2(during.longest < 700, qPrintable(QString::number(during.longest)));
        QVERIFY2(during.watch.notice.contains(QStringLiteral("book.mdb")), qPrintable(during.watch.notice));
        // Within the lock wait and a little more, and telling it truly.
        QVERIFY2(elapsed >= kWaitMs && elapsed < kWaitMs + 1000, qPrintable(QString::number(elapsed)));
        QVERIFY2(said.startsWith(refusal) && said.contains(QStringLiteral("waited 2 seconds")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("The documents could not be read")), qPrintable(said));
        QVERIFY2(!said.contains(s.box.root()) && !said.contains(QStringLiteral("[SELECT")), qPrintable(said));
        QCOMPARE(during.leastRows, rows);
        QCOMPARE(p->model.rowCount(), rows);
        QVERIFY(p->isVisible());
    }

    // The list read from the screen with another workstation holding the book past the lock
    // wait: opening it from a sale (F8 and its option) or from the main screen's search, and the
    // "Display All" option. Each read waits with the screen alive and the notice, then says why
    // the documents could not be read, and never that there are none; a list already shown
    // keeps its rows.
    void listReadWhileAnotherWorkstationHoldsTheBook_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("opened from a sale") << "F8";
        QTest::newRow("opened on a receipt searched") << "search";
        QTest::newRow("Display All") << "all";
    }
    void listReadWhileAnotherWorkstationHoldsTheBook()
    {
        QFETCH(QString, read);
        test::SaleScreen s;
        documents(s.box);
        constexpr int kWaitMs = 2000;
        if (read == QLatin1String("search")) {
            cashier::CG().CurrentClientNo = test::kCashClient;
        } else {
            s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        }
        if (read == QLatin1String("all"))
            openList(s, true);
        else if (read == QLatin1String("F8"))
            s.key(Qt::Key_Escape);
        const int rows = read == QLatin1String("all") ? s.form->adminPanel()->model.rowCount() : 0;
        const bool all = read == QLatin1String("all") && s.form->adminPanel()->allCheck->isChecked();
        const test::ShortWait wait(kWaitMs);
        std::optional<db::Connection> other(s.box.open(test::kBook));
        other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        s.box.boxesSeen.clear();
        QElapsedTimer took;
        took.start();
        std::optional<Liveness> during;
        // The search's globals go back as the tests after this one expect them.
        const auto back = qScopeGuard([] {
            cashier::CG().PosMode = 0;
            cashier::CG().PosReference.clear();
        });
        if (read == QLatin1String("search")) {
            cashier::CG().PosMode = 1;
            cashier::CG().PosReference = QStringLiteral("0000005");
            s.form = std::make_unique<POSForm>();
            during.emplace(s);
            s.form->show();
            QTRY_VERIFY(!s.form->isVisible());
        } else if (read == QLatin1String("F8")) {
            during.emplace(s);
            s.box.answer(1);  // Yes = Official Receipts
            s.key(Qt::Key_F8);
        } else {
            during.emplace(s);
            QTest::mouseClick(s.form->adminPanel()->allCheck, Qt::LeftButton);
        }
        const qint64 elapsed = took.elapsed();
        during->stop();
        other.reset();
        QVERIFY2(during->longest < 700, qPrintable(QString::number(during->longest)));
        QVERIFY2(during->watch.notice.contains(QStringLiteral("book.mdb: the documents are read")),
                 qPrintable(during->watch.notice));
        QVERIFY2(elapsed < kWaitMs + 1000, qPrintable(QString::number(elapsed)));
        QStringList said;
        for (const boxes::Request& r : s.box.boxesSeen)
            if (r.kind != boxes::Request::Question)
                said << r.text;
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().startsWith(QStringLiteral("The documents could not be read")), qPrintable(said.front()));
        QVERIFY2(!said.front().contains(s.box.root()), qPrintable(said.front()));
        if (read == QLatin1String("all")) {
            QCOMPARE(during->leastRows, rows);
            QCOMPARE(s.form->adminPanel()->model.rowCount(), rows);
            QCOMPARE(s.form->adminPanel()->allCheck->isChecked(), all);
        }
        if (read == QLatin1String("F8"))
            QCOMPARE(s.form->openPanel(), POSForm::Panel::None);
    }

    // A row made current while another workstation holds the book: its document is said not to
    // be read, with no state banner (a posted or cancelled document is never shown unposted),
    // the screen is held a moment only, and once the book is let go the document is shown
    // without the row being moved again.
    void documentNotReadIsShownWithoutAStateAndReadAgain_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("posted receipt") << true << "0000006" << "0000005" << false;
        QTest::newRow("cancelled receipt") << true << "0000005" << "0000006" << true;
        QTest::newRow("posted invoice") << false << "0000010" << "0000009" << false;
    }
    void documentNotReadIsShownWithoutAStateAndReadAgain()
    {
        QFETCH(bool, receipt);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, cancelled);
        test::SaleScreen s;
        documents(s.box);
        test::addInvoice(s.box, QStringLiteral("0000010"), QStringLiteral("CRUZ, JUAN SANTOS"), QStringLiteral("T000001"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 125}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        if (cancelled)
            cancelElsewhere(s.box, receipt, to);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        AdminPanel* p = s.form->adminPanel();
        selectNumber(s, from);
        const int row = p->model.rowOfNumber(to);
        QVERIFY(row >= 0);
        const QRect at = p->list->visualRect(p->model.index(row, 0));
        const QString banner = cancelled ? QStringLiteral("C A N C E L L E D") : QStringLiteral("P O S T E D");

        std::optional<db::Connection> other(s.box.open(test::kBook));
        other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QElapsedTimer took;
        took.start();
        QTest::mouseClick(p->list->viewport(), Qt::LeftButton, {}, at.center());
        QVERIFY2(took.elapsed() < AdminList::kGlanceWaitMs + 500, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(p->list->currentIndex().row(), row);
        QVERIFY(!s.form->stateBanner()->isVisible());
        QCOMPARE(s.form->gridCaption()->text(), QStringLiteral("(cannot be read)"));
        QCOMPARE(s.form->basketModel().rowCount(), 0);

        other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(s.form->stateBanner()->isVisible(), 3000);
        QCOMPARE(s.form->stateBanner()->text(), banner);
        QCOMPARE(s.form->basketModel().rowCount(), 1);
        QVERIFY(s.form->gridCaption()->text() != QStringLiteral("(cannot be read)"));
        QCOMPARE(p->list->currentIndex().row(), row);
    }

    // A click on a row shows that row's document (banner, lines, totals, title), and every
    // action asks about the state of the row's document as it is when the action runs, not as
    // the banner showed it: here the first row is a cancelled document, the clicked one a
    // posted one, which another workstation then cancels.
    void clickedRowIsShownAndActedOn_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("receipts") << true;
        QTest::newRow("invoices") << false;
    }
    void clickedRowIsShownAndActedOn()
    {
        QFETCH(bool, receipt);
        test::SaleScreen s;
        documents(s.box);
        test::addReceipt(s.box, QStringLiteral("0000007"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 125}});
        test::addInvoice(s.box, QStringLiteral("0000010"), QStringLiteral("CRUZ, JUAN SANTOS"), QStringLiteral("T000001"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 125}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        const QString first = receipt ? QStringLiteral("0000007") : QStringLiteral("0000010");
        const QString posted = receipt ? QStringLiteral("0000005") : QStringLiteral("0000009");
        cancelElsewhere(s.box, receipt, first);
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        AdminPanel* p = s.form->adminPanel();
        QCOMPARE(p->model.rowAt(p->list->currentIndex().row())->nums, first);
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("C A N C E L L E D"));
        QCOMPARE(s.form->totalsStrip()->netText(), QStringLiteral("125.00"));

        selectNumber(s, posted);
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("P O S T E D"));
        QCOMPARE(s.form->totalsStrip()->netText(), QStringLiteral("300.00"));
        const std::optional<AdminRow> row = p->model.rowAt(p->list->currentIndex().row());
        QCOMPARE(s.form->clientTitle()->text(), receipt ? row->payor : row->explanation);
        const QString shown = s.form->basketModel().rowAt(0)->description;
        QCOMPARE(shown, QStringLiteral("CONSULT"));
        s.box.answer(2);  // NO
        s.key(Qt::Key_F5);
        QVERIFY2(s.box.lastBoxText().contains(receipt ? QStringLiteral("...was already Posted. Do you really want to Cancel it?")
                                                      : QStringLiteral("Do you really want to Cancel CH# 0000009")),
                 qPrintable(s.box.lastBoxText()));

        // Cancelled elsewhere while the list still shows it posted: said first, and shown as it
        // is now; the next F5 asks about it as it is.
        cancelElsewhere(s.box, receipt, posted);
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("P O S T E D"));
        s.key(Qt::Key_F5);
        QVERIFY2(s.box.lastBoxText().contains(QStringLiteral("was cancelled at another workstation")),
                 qPrintable(s.box.lastBoxText()));
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("C A N C E L L E D"));
        s.box.answer(2);  // NO
        s.key(Qt::Key_F5);
        QVERIFY2(s.box.lastBoxText().contains(QStringLiteral("...was Cancelled. Do you want to Activate it?")),
                 qPrintable(s.box.lastBoxText()));
        const std::vector<int> columns = receipt ? std::vector<int>{2, 4, 7} : std::vector<int>{2};
        for (int column : columns) {
            selectNumber(s, posted);
            const size_t seen = s.box.boxesSeen.size();
            p->runColumn(column);
            QCOMPARE(s.box.boxesSeen.size(), seen + 1);
            QCOMPARE(s.box.lastBoxText(), QStringLiteral("Sorry, Document is already Cancelled."));
        }
        // Nothing was written by the questions answered NO or refused.
        QCOMPARE(s.box
                     .value(test::kCashierLedger,
                            QStringLiteral("SELECT count(*) FROM ledger WHERE refno = ? AND posted = 0 "
                                           "AND cancelled = 1"),
                            {posted})
                     .toInt(),
                 1);
    }

    // F5 answered YES (cancel), then F5 again (activate), receipts and invoices alike: the
    // list keeps the focus and the second F5 reaches it. The release of the first F5 went to
    // the box it opened (answered with the mouse), so no release comes between the two
    // presses, and the second press is a new event that may stand where the first one stood.
    void f5AgainAfterAnAnswer_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("receipt") << true;
        QTest::newRow("invoice") << false;
    }
    void f5AgainAfterAnAnswer()
    {
        QFETCH(bool, receipt);
        test::SaleScreen s;
        documents(s.box);
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        AdminPanel* p = s.form->adminPanel();
        selectNumber(s, receipt ? QStringLiteral("0000005") : QStringLiteral("0000009"));
        p->list->setFocus();
        alignas(QKeyEvent) unsigned char room[sizeof(QKeyEvent)];
        const auto pressF5 = [&room] {
            auto* e = new (room) QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), e);
            e->~QKeyEvent();
        };
        s.box.answer(1);  // YES
        pressF5();
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("C A N C E L L E D"));
        QCOMPARE(QApplication::focusWidget(), p->list);
        s.box.answer(1);  // YES
        pressF5();
        QVERIFY2(s.box.lastBoxText().contains(QStringLiteral("...was Cancelled. Do you want to Activate it?")),
                 qPrintable(s.box.lastBoxText()));
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("P O S T E D"));
        QCOMPARE(QApplication::focusWidget(), p->list);
    }

    // The columns with an action carry its button (none in the invoice list's type column): a
    // click on a button runs the column's action once, as Insert on its cell does; a click
    // beside it only moves the row.
    void cellButtonsRunTheirColumn_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("button");
        for (int c = 0; c <= 9; ++c)
            QTest::addRow("receipts, column %d", c) << true << c << (c <= 4 || c == 7);
        for (int c : {0, 1, 2, 3, 4, 9})
            QTest::addRow("invoices, column %d", c) << false << c << (c <= 3);
    }
    void cellButtonsRunTheirColumn()
    {
        QFETCH(bool, receipt);
        QFETCH(int, column);
        QFETCH(bool, button);
        test::SaleScreen s;
        documents(s.box);
        int prints = 0;
        AdminPanel::Print() = [&prints](bool, const QString&, int, bool) { ++prints; };
        const auto restore = qScopeGuard([] { AdminPanel::Print() = nullptr; });
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        AdminPanel* p = s.form->adminPanel();
        const QModelIndex at = p->model.index(0, column);
        p->list->scrollTo(at);
        QCOMPARE(test::cellButtonDrawn(p->list, at), button);
        const auto acted = [&] { return int(s.box.boxesSeen.size()) + prints; };
        int before = acted();
        test::clickBesideCellButton(p->list, at);
        QCOMPARE(p->list->currentIndex(), at);
        QCOMPARE(acted(), before);
        p->list->setFocus();
        s.key(Qt::Key_Insert);
        const int byKey = acted() - before;
        QCOMPARE(byKey > 0, button);
        QCOMPARE(p->list->currentIndex(), at);
        before = acted();
        test::clickCellButton(p->list, at);
        QCOMPARE(acted() - before, byKey);
    }

    // A slip printed from the list shows or hides the rates as the rate toggle stands when it
    // is printed, clicked after the list opened included.
    void printReadsTheRateToggle_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("receipts") << true;
        QTest::newRow("invoices") << false;
    }
    void printReadsTheRateToggle()
    {
        QFETCH(bool, receipt);
        test::SaleScreen s;
        documents(s.box);
        QStringList printed;  // hidden or shown, per print
        AdminPanel::Print() = [&printed](bool, const QString&, int, bool hidden) {
            printed << (hidden ? QStringLiteral("hidden") : QStringLiteral("shown"));
        };
        const auto restore = qScopeGuard([] { AdminPanel::Print() = nullptr; });
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        auto* toggle = s.form->findChild<QLabel*>(QStringLiteral("Checker"));
        QVERIFY(toggle && toggle->isVisible());
        QStringList glyphs;
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QTest::mouseClick(toggle, Qt::LeftButton);
            glyphs << (toggle->text() == QLatin1String("$") ? QStringLiteral("hidden") : QStringLiteral("shown"));
            s.key(Qt::Key_F6);
        }
        QCOMPARE(glyphs.at(0), receipt ? QStringLiteral("shown") : QStringLiteral("hidden"));
        QCOMPARE(printed, glyphs);
    }

    // Over a great many documents the grid shows the rows of the whole list in its order and
    // reads only those in sight: Ctrl+End reaches the oldest document, the number search any
    // of them, and clearing "Display All" drops what was read.
    void manyDocumentsReadAsShown()
    {
        test::SaleScreen s;
        test::manyDocuments(s.box, 4000, 0);
        const QStringList whole = test::wholeList(s.box, true, {});
        const QStringList mine = test::wholeList(s.box, true, test::kCashClient);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        AdminPanel* p = s.form->adminPanel();
        if (!p->allCheck->isChecked())
            QTest::mouseClick(p->allCheck, Qt::LeftButton);
        QVERIFY(p->allCheck->isChecked());
        // The first rows at once, the rest read while the screen stays live.
        QVERIFY(p->model.rowCount() >= std::min(int(whole.size()), AdminList::kFirstRows));
        QTRY_COMPARE(p->model.rowCount(), int(whole.size()));
        for (int r = 0; r < 20; ++r)
            QCOMPARE(p->model.rowAt(r)->number, whole.at(r));
        p->list->setFocus();
        s.key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->list->currentIndex().row(), int(whole.size()) - 1);
        QCOMPARE(p->model.rowAt(p->list->currentIndex().row())->number, whole.last());
        const int middle = whole.indexOf(QStringLiteral("OR0002000"));
        p->search->setFocus();
        p->search->clear();
        QTest::keyClicks(p->search, QStringLiteral("2000"));
        QTest::keyClick(p->search, Qt::Key_Return);
        QCOMPARE(p->list->currentIndex().row(), middle);
        QVERIFY(p->model.heldRows() < size_t(whole.size()));
        QTest::mouseClick(p->allCheck, Qt::LeftButton);
        QVERIFY(!p->allCheck->isChecked());
        QCOMPARE(p->model.rowCount(), int(mine.size()));
        QVERIFY(p->model.heldRows() <= size_t(mine.size()));
        for (int r = 0; r < mine.size(); ++r)
            QCOMPARE(p->model.rowAt(r)->number, mine.at(r));
    }

    void renumberThroughTheInputBox()
    {
        test::SaleScreen s;
        documents(s.box);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        selectNumber(s, QStringLiteral("0000005"));
        AdminPanel* p = s.form->adminPanel();
        test::galleryShot(s.form.get(), QStringLiteral("admin_receipts"));
        s.box.answer(1);                        // Yes = Edit O.R. Number
        s.box.answerInput(QStringLiteral("x"));   // asked again without a message
        s.box.answerInput(QStringLiteral("9999999.6"));
        s.box.answerInput(QStringLiteral("6"));   // taken
        s.box.answer(0);
        s.box.answerInput(QStringLiteral("120"));
        p->runColumn(2);
        QCOMPARE(p->model.rowAt(p->list->currentIndex().row())->nums, QStringLiteral("0000120"));
        test::galleryShot(s.form.get(), QStringLiteral("admin_renumbered"));
        bool taken = false;
        int inputs = 0;
        for (const auto& b : s.box.boxesSeen) {
            taken = taken || b.text.contains(QStringLiteral("O.R. No. 0000006 already existed."));
            inputs += b.kind == boxes::Request::Input ? 1 : 0;
        }
        QVERIFY(taken);
        QCOMPARE(inputs, 4);
        QCOMPARE(s.box.value(test::kBook, QStringLiteral("SELECT count(*) FROM officialreceipt WHERE orno = 'OR0000120'")).toInt(), 1);
        QCOMPARE(s.box.value(test::kCashierLedger, QStringLiteral("SELECT count(*) FROM ledger WHERE refno = '0000120'")).toInt(), 1);
    }

    // A renumber started with the mouse from the Explanation cell's button of the row already
    // current: the list returns to the renumbered document, and the highlight, the heading
    // under the list and F5 all name it, not the row the pointer rests on after the reload.
    void renumberFromTheCurrentRowsButton_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("receipts") << true;
        QTest::newRow("invoices") << false;
    }
    void renumberFromTheCurrentRowsButton()
    {
        QFETCH(bool, receipt);
        test::SaleScreen s;
        documents(s.box);
        test::addInvoice(s.box, QStringLiteral("0000010"), QStringLiteral("LOPEZ, ANA"), QStringLiteral("T000002"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 125}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        test::addReceipt(s.box, QStringLiteral("0000007"), QStringLiteral("LOPEZ, ANA - T000002"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 125}});
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        AdminPanel* p = s.form->adminPanel();
        if (!p->allCheck->isChecked())
            QTest::mouseClick(p->allCheck, Qt::LeftButton);
        const QString from = receipt ? QStringLiteral("0000005") : QStringLiteral("0000009");
        selectNumber(s, from);
        const int row = p->list->currentIndex().row();
        QVERIFY(row > 0);
        s.box.answer(1);  // Yes = Edit the number
        s.box.answerInput(QStringLiteral("1700000"));
        test::clickCellButton(p->list, p->model.index(row, 2));
        const int now = p->list->currentIndex().row();
        QCOMPARE(p->model.rowAt(now)->nums, QStringLiteral("1700000"));
        const QModelIndexList highlighted = p->list->selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.front().row(), now);
        QCOMPARE(s.form->clientTitle()->text(), receipt ? p->model.rowAt(now)->payor : p->model.rowAt(now)->explanation);
        QVERIFY(s.form->clientTitle()->text().endsWith(QStringLiteral("T000001")));
        s.box.answer(2);  // NO
        s.key(Qt::Key_F5);
        QVERIFY2(s.box.lastBoxText().contains(QStringLiteral("# 1700000")), qPrintable(s.box.lastBoxText()));
    }

    // A check or card correction writes its date "mm/dd/yyyy"; a receipt cleared back to cash
    // takes the sale date as its check date.
    void paymentCorrectionsWriteTheirDates_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("checkdate");
        QTest::newRow("check") << 4 << QStringList{"CHK-1", "December 1, 2026", "BPI"} << "CHECK PAYMENT" << "12/01/2026";
        QTest::newRow("card") << 7 << QStringList{"4111", "3/2/2026", "VISA"} << "CREDIT CARD PAYMENT" << "03/02/2026";
        QTest::newRow("check cleared") << 4 << QStringList{"clear"} << "CASH PAYMENT" << "";
        QTest::newRow("card cleared") << 7 << QStringList{"CLEAR"} << "CASH PAYMENT" << "";
    }
    void paymentCorrectionsWriteTheirDates()
    {
        QFETCH(int, column);
        QFETCH(QStringList, answers);
        QFETCH(QString, explanation);
        QFETCH(QString, checkdate);
        test::SaleScreen s;
        documents(s.box);
        s.box.exec(test::kBook, QStringLiteral("UPDATE officialreceipt SET checkno = 'OLD-1', checkdate = 'March 20, 2026', "
                                               "checkbank = 'BDO', explanation = 'CHECK PAYMENT' WHERE orno = 'OR0000005'"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        selectNumber(s, QStringLiteral("0000005"));
        for (const QString& a : answers)
            s.box.answerInput(a);
        s.form->adminPanel()->runColumn(column);
        const auto row = s.box.rows(test::kBook, QStringLiteral("SELECT * FROM officialreceipt WHERE orno = 'OR0000005'"));
        QCOMPARE(row.size(), size_t(1));
        QCOMPARE(row[0].text(QStringLiteral("explanation")), explanation);
        QCOMPARE(row[0].text(QStringLiteral("checkdate")),
                 checkdate.isEmpty() ? dates::ShortDate(s.form->saleDate()) : checkdate);
        // The list shows the date it wrote.
        AdminPanel* p = s.form->adminPanel();
        QCOMPARE(p->model.index(p->list->currentIndex().row(), 5).data().toString(), row[0].text(QStringLiteral("checkdate")));
    }

    void printAndCloseStartTheSaleAfresh()
    {
        test::SaleScreen s;
        documents(s.box);
        std::vector<QString> printed;
        AdminPanel::Print() = [&](bool charge, const QString& no, int kind, bool) {
            printed.push_back((charge ? QStringLiteral("CH") : QStringLiteral("OR")) + no + QString::number(kind));
        };
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        s.addItem(QStringLiteral("CBC"));
        if (s.form->openPanel() != POSForm::Panel::None)
            s.key(Qt::Key_Escape);
        QCOMPARE(s.form->openPanel(), POSForm::Panel::None);
        const int basket = s.form->basketModel().rowCount();
        QVERIFY(basket > 0);
        const QString before = test::DocumentFilesText(s.box);

        // The basket would be replaced: NO keeps the sale as it is.
        s.box.answer(2);
        s.key(Qt::Key_F8);
        QVERIFY(s.box.lastBoxText().contains(QStringLiteral("will REMOVE ALL items currently in the Basket.")));
        QCOMPARE(s.form->openPanel(), POSForm::Panel::None);
        QCOMPARE(s.form->basketModel().rowCount(), basket);
        QVERIFY(s.form->commandBar()->usable(9));

        s.box.answer(1);  // continue anyway
        s.box.answer(2);  // No = Charge Invoices
        s.key(Qt::Key_F8);
        QCOMPARE(s.form->openPanel(), POSForm::Panel::Admin);
        QCOMPARE(s.form->adminPanel()->title->text(), AdminTitle(DocKind::Invoice));
        QVERIFY(s.form->adminPanel()->list->isColumnHidden(5));
        // The basket shows the invoice's line, under the list, and takes no input.
        QCOMPARE(s.form->basketModel().rowCount(), 1);
        QCOMPARE(s.form->basketModel().rowAt(0)->description, QStringLiteral("CONSULT"));
        QCOMPARE(s.form->totalsStrip()->netText(), QStringLiteral("300.00"));
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("P O S T E D"));
        QVERIFY(s.form->grid()->isVisible() && !s.form->grid()->isEnabled());
        QVERIFY(s.form->grid()->geometry().top() >= s.form->adminPanel()->geometry().bottom());
        test::galleryShot(s.form.get(), QStringLiteral("admin_invoices"));
        for (int i = 0; i < 10; ++i)
            QVERIFY(!s.form->commandBar()->usable(i));
        // Payment keys reach nothing while a document is shown.
        s.key(Qt::Key_F9);
        s.key(Qt::Key_Home);
        QCOMPARE(s.form->openPanel(), POSForm::Panel::Admin);
        s.key(Qt::Key_F6);
        QCOMPARE(printed, std::vector<QString>{QStringLiteral("CH00000090")});
        cashier::CG().DirectORCI = false;
        s.key(Qt::Key_F6);
        QCOMPARE(printed.size(), size_t(1));
        QVERIFY(s.box.lastBoxText().contains(QStringLiteral("Printing is Turned-Off")));
        s.key(Qt::Key_Escape);
        QCOMPARE(s.form->openPanel(), POSForm::Panel::None);
        QVERIFY(!s.form->adminPanel()->isVisible());
        QVERIFY(!s.form->stateBanner()->isVisible());
        QVERIFY(s.form->isVisible());
        // The sale starts afresh: an empty basket, the empty-basket bar, the client's title.
        QCOMPARE(s.form->basketModel().rowCount(), 0);
        QVERIFY(s.form->commandBar()->usable(0) && s.form->commandBar()->usable(1) &&
                s.form->commandBar()->usable(8));
        QVERIFY(!s.form->commandBar()->usable(9));
        QCOMPARE(s.form->clientTitle()->text().left(19), QStringLiteral("CRUZ, JUAN (SANTOS)"));
        QVERIFY(s.form->grid()->isEnabled());
        // Nothing written anywhere by showing the documents.
        QCOMPARE(test::DocumentFilesText(s.box), before);
        AdminPanel::Print() = nullptr;
    }

    // The basket shows the lines of the document on the current row, as posted.
    // A charge slip printed from the list counts the client's age to the invoice's date, as
    // the slip printed after the sale does, not to the day it is printed again.
    void chargeSlipAgeToTheDocumentDate()
    {
        test::SaleScreen s;
        documents(s.box);  // the invoice of March 1
        s.box.exec(test::kMainData, QStringLiteral("UPDATE patient SET birthdate = '1990-03-10' WHERE accno = ?"),
                   {test::kCashClient});
        AdminPanel::Print() = nullptr;
        QStringList titles;
        report::SetPresenter(report::Destination::Preview, [&](const report::Document&, const report::Job& j) {
            titles << j.title;
            return report::Outcome{};
        });
        const auto presenter = qScopeGuard([] { report::ClearPresenter(report::Destination::Preview); });
        s.open(test::kCashClient, QStringLiteral("SANTOS, ANA (M.)"));
        openList(s, false);
        s.key(Qt::Key_F6);
        QCOMPARE(titles.size(), 1);
        db::Connection temp3 = db::Connection::open(os::DummyDir() + QStringLiteral("temp3.mdb"));
        QCOMPARE(temp3.value(QStringLiteral("SELECT orno FROM ordummy")).toString(), QStringLiteral("AR0000009"));
        QCOMPARE(temp3.value(QStringLiteral("SELECT creditno FROM ordummy")).toString(), QStringLiteral("35"));  // 36 today
    }

    void basketShowsTheDocumentLines_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("lines");  // description|qty|price|discount|amount
        QTest::addColumn<QString>("net");
        QTest::newRow("receipt, one line") << true << "0000005" << QStringList{"CONSULT|1|300.00|0.00|300.00"} << "300.00";
        QTest::newRow("receipt, units with a shared discount")
            << true << "0000007" << QStringList{"CBC|3|100.00|30.00|270.00", "CONSULT|1|200.00|0.00|200.00"} << "470.00";
        QTest::newRow("invoice from three ledgers")
            << false << "0000010" << QStringList{"CBC|2|100.00|0.00|200.00", "CHEST PA|1|400.00|0.00|400.00", "CONSULT|1|300.00|0.00|300.00"}
            << "900.00";
        // Its whole-sale surcharge is in the books only: no line of it holds one.
        QTest::newRow("radiology invoice with a whole-sale surcharge")
            << false << "0000011" << QStringList{"2D ECHO|1|3,500.00|0.00|3,500.00", "CHEST PA|1|450.00|0.00|450.00", "ECG|1|400.00|0.00|400.00"}
            << "4,567.50";
    }
    void basketShowsTheDocumentLines()
    {
        QFETCH(bool, receipt);
        QFETCH(QString, number);
        QFETCH(QStringList, lines);
        QFETCH(QString, net);
        test::SaleScreen s;
        documents(s.box);
        test::addReceipt(s.box, QStringLiteral("0000007"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"), kStamp,
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 3, 100, 30},
                          {QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 200}});
        test::addInvoice(s.box, QStringLiteral("0000010"), QStringLiteral("CRUZ, JUAN SANTOS"), QStringLiteral("T000001"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300},
                          {QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 2, 100},
                          {QStringLiteral("R000001"), QStringLiteral("CHEST PA"), QStringLiteral("X-RAY"), 1, 400}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        test::addInvoice(s.box, QStringLiteral("0000011"), QStringLiteral("CRUZ, JUAN SANTOS"), QStringLiteral("T000001"), kStamp,
                         {{QStringLiteral("R000002"), QStringLiteral("2D ECHO"), QStringLiteral("2D ECHO"), 1, 3500},
                          {QStringLiteral("R000001"), QStringLiteral("CHEST PA"), QStringLiteral("X-RAY"), 1, 450},
                          {QStringLiteral("R000003"), QStringLiteral("ECG"), QStringLiteral("ECG"), 1, 400}},
                         QStringLiteral("1111"), QStringLiteral("C000001"));
        s.box.exec(test::kBook, QStringLiteral("UPDATE ledger SET debit = debit + 217.5 WHERE refno = 'AR0000011' AND fscode = '1111'"));
        test::bookLine(s.box, QStringLiteral("AR0000011"), kStamp.left(10), QStringLiteral("4102"), QString(),
                       test::accountTitle(s.box, QStringLiteral("4102")), 0, 217.5);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        selectNumber(s, number);
        QStringList shown;
        for (const BasketLine& r : s.form->basketModel().rows())
            shown << r.description + QLatin1Char('|') + QString::number(r.qty) + QLatin1Char('|') + money::Format(r.price) +
                         QLatin1Char('|') + money::Format(r.discount) + QLatin1Char('|') + money::Format(r.amount());
        QCOMPARE(shown, lines);
        QCOMPARE(s.form->totalsStrip()->netText(), net);
        // The title shows whose document it is.
        QVERIFY(s.form->clientTitle()->text().contains(QStringLiteral("CRUZ, JUAN SANTOS")));
        // Moving in the list shows the next document's lines.
        AdminPanel* p = s.form->adminPanel();
        const int row = p->list->currentIndex().row();
        p->list->setFocus();
        QTest::keyClick(p->list, row + 1 < p->model.rowCount() ? Qt::Key_Down : Qt::Key_Up);
        QTRY_VERIFY(p->list->currentIndex().row() != row);
        const std::optional<AdminRow> other = p->model.rowAt(p->list->currentIndex().row());
        QTRY_VERIFY(s.form->clientTitle()->text() == (receipt ? other->payor : other->explanation));
    }

    // The window's X: after a sale, or over the list, in a sale from the chooser it asks for
    // the next customer; anywhere else it only closes.
    void closeLabelAndTheNextCustomer_data()
    {
        QTest::addColumn<QString>("panel");  // none, admin, aftersale
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("nextAction");
        QTest::newRow("over the basket") << "none" << 0 << 0;
        QTest::newRow("over the list") << "admin" << 0 << 5;
        QTest::newRow("after a sale") << "aftersale" << 0 << 5;
        QTest::newRow("after a sale for the shown client") << "aftersale" << 200 << 0;
    }
    void closeLabelAndTheNextCustomer()
    {
        QFETCH(QString, panel);
        QFETCH(int, mode);
        QFETCH(int, nextAction);
        test::SaleScreen s;
        documents(s.box);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"), mode);
        if (panel == QLatin1String("admin")) {
            openList(s, true);
        } else if (panel == QLatin1String("aftersale")) {
            s.addItem(QStringLiteral("CBC"));
            if (s.form->openPanel() != POSForm::Panel::None)
                s.key(Qt::Key_Escape);
            s.key(Qt::Key_F9);
            s.key(Qt::Key_F2);
            QCOMPARE(s.form->openPanel(), POSForm::Panel::AfterSale);
        } else {
            s.key(Qt::Key_Escape);
        }
        QTest::mouseClick(s.form->exitLabel(), Qt::LeftButton);
        QTRY_VERIFY(!s.form->isVisible());
        QCOMPARE(cashier::CG().PosNextAction, nextAction);
        if (nextAction == 5)
            QVERIFY(s.form->basket().IsEmpty().value());
    }

    void clientWithoutDocumentsAndTheSearchModes()
    {
        test::SaleScreen s;
        documents(s.box);
        s.open(QStringLiteral("T000002"), QStringLiteral("LIM, ANA (.)"));
        s.key(Qt::Key_Escape);
        s.box.answer(1);
        s.key(Qt::Key_F8);
        QCOMPARE(s.form->openPanel(), POSForm::Panel::None);
        QVERIFY(s.box.lastBoxText().contains(QStringLiteral("Receipts Issued to")));
        s.form.reset();

        // Opened by the main screen's search for a receipt: the list at once, on the number;
        // Esc closes the whole screen.
        cashier::CashierGlobals& cg = cashier::CG();
        cg.PosMode = 1;
        cg.PosReference = QStringLiteral("0000005");
        // A client left from an earlier sale: neither its orders nor its number apply here.
        cg.CurrentClientNo = QStringLiteral("T000002");
        cg.HasClinicOrders = true;
        s.form = std::make_unique<POSForm>();
        s.form->show();
        QApplication::setActiveWindow(s.form.get());
        QTRY_COMPARE(s.form->openPanel(), POSForm::Panel::Admin);
        AdminPanel* p = s.form->adminPanel();
        QVERIFY(p->allCheck->isChecked());
        QVERIFY(cg.CurrentClientNo.isEmpty());
        QCOMPARE(cg.CurrentClientName, QStringLiteral("--- Search/Edit/Cancel/Re-Print MODE ---"));
        QCOMPARE(p->model.rowCount(), 2);
        QCOMPARE(s.form->basketModel().rowCount(), 1);  // the receipt's line, no order
        QCOMPARE(p->model.rowAt(p->list->currentIndex().row())->nums, QStringLiteral("0000005"));
        // The number search: digits only, leading zeros not needed.
        p->search->setFocus();
        p->search->clear();
        QTest::keyClicks(p->search, QStringLiteral("6a"));
        QCOMPARE(p->search->text(), QStringLiteral("6"));
        QTest::keyClick(p->search, Qt::Key_Return);
        QCOMPARE(p->model.rowAt(p->list->currentIndex().row())->nums, QStringLiteral("0000006"));
        QTest::keyClick(p->search, Qt::Key_Escape);
        QVERIFY(!s.form->isVisible());
        cg.PosMode = 0;
        cg.PosReference.clear();
    }

    // The receipts list and a client's own invoices at workstation A stand on document 5;
    // workstation B renumbers it to 15 and gives 5 to another document of the client. B writes
    // before F5: the renumber is said first, and the next F5's question names the row's
    // document as it is now; YES cancels that one. B writes while the question is up: YES is
    // refused with the reason, nothing is written and the row shows its document as it is now.
    void actionsFollowTheRowsDocument_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("duringQuestion");
        QTest::newRow("receipt, renumbered before F5") << true << false;
        QTest::newRow("receipt, renumbered while asked") << true << true;
        QTest::newRow("invoice, renumbered before F5") << false << false;
        QTest::newRow("invoice, renumbered while asked") << false << true;
    }
    void actionsFollowTheRowsDocument()
    {
        QFETCH(bool, receipt);
        QFETCH(bool, duringQuestion);
        test::SaleScreen s;
        const DocKind kind = receipt ? DocKind::Receipt : DocKind::Invoice;
        const QString otherStamp = QStringLiteral("2026-02-11 08:01:02");
        const std::vector<test::DocLine> lines{
            {QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}};
        if (receipt) {
            test::addReceipt(s.box, QStringLiteral("0000004"), QStringLiteral("MENDOZA, ANA - T000001"), otherStamp, lines);
            test::addReceipt(s.box, QStringLiteral("0000005"), QStringLiteral("LOPEZ, JOSE - T000001"), kStamp, lines);
        } else {
            test::addInvoice(s.box, QStringLiteral("0000004"), QStringLiteral("MENDOZA, ANA"), QStringLiteral("T000001"),
                             otherStamp, lines, QStringLiteral("1111"), QStringLiteral("C000001"));
            test::addInvoice(s.box, QStringLiteral("0000005"), QStringLiteral("LOPEZ, JOSE"), QStringLiteral("T000001"), kStamp,
                             lines, QStringLiteral("1111"), QStringLiteral("C000001"));
        }
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("SANTOS, ANA"));
        openList(s, receipt);
        selectNumber(s, QStringLiteral("0000005"));
        AdminPanel* p = s.form->adminPanel();
        QString before;  // the files as B left them
        const auto elsewhere = [kind, &s, &before] {
            const DocAdmin b;
            QCOMPARE(b.Renumber(DocNo(kind, 5), DocNo(kind, 15)).status, DocRenumberOutcome::Renumbered);
            QCOMPARE(b.Renumber(DocNo(kind, 4), DocNo(kind, 5)).status, DocRenumberOutcome::Renumbered);
            before = test::DocumentFilesText(s.box);
        };
        const QString question =
            receipt ? QStringLiteral("Do you really want to Cancel it?") : QStringLiteral("Do you really want to Cancel");
        if (duringQuestion) {
            test::WriteDuringBox(s.box, question, elsewhere, {.answer = 1, .text = {}, .accepted = true});
        } else {
            elsewhere();
            s.key(Qt::Key_F5);
            QVERIFY2(s.box.lastBoxText().contains(DocNo(kind, 5).shown() + QStringLiteral(" of ")) &&
                         s.box.lastBoxText().contains(QStringLiteral("was renumbered to ") + DocNo(kind, 15).shown()),
                     qPrintable(s.box.lastBoxText()));
            s.box.answer(1);  // YES
        }
        s.key(Qt::Key_F5);
        const boxes::Request* asked = nullptr;
        for (const boxes::Request& r : s.box.boxesSeen)
            if (r.text.contains(question))
                asked = &r;
        QVERIFY(asked);
        const QString lopez = receipt ? QStringLiteral("LOPEZ, JOSE") : QStringLiteral("CHARGES of LOPEZ, JOSE");
        QVERIFY2(asked->text.contains(lopez), qPrintable(asked->text));
        const auto cancelled = [&s, receipt](const QString& digits) {
            return s.box
                       .value(test::kCashierLedger,
                              QStringLiteral("SELECT count(*) FROM ledger WHERE ref = ? AND refno = ? AND cancelled = 1"),
                              {receipt ? QStringLiteral("OR") : QStringLiteral("CH"), digits})
                       .toInt() > 0;
        };
        const auto dateOf = [&s, receipt](const QString& digits) {
            return s.box
                .value(test::kBook,
                       receipt ? QStringLiteral("SELECT ordate FROM officialreceipt WHERE orno = ?")
                               : QStringLiteral("SELECT ardate FROM arvoucher WHERE arno = ?"),
                       {(receipt ? QStringLiteral("OR") : QStringLiteral("AR")) + digits})
                .toString();
        };
        QVERIFY(!cancelled(QStringLiteral("0000005")));  // the document that took the number is left alone
        QCOMPARE(dateOf(QStringLiteral("0000005")), otherStamp);
        QCOMPARE(dateOf(QStringLiteral("0000015")), kStamp);
        if (duringQuestion) {
            QVERIFY2(s.box.lastBoxText().contains(QStringLiteral("was renumbered to ") + DocNo(kind, 15).shown() +
                                                  QStringLiteral(" at another workstation")),
                     qPrintable(s.box.lastBoxText()));
            QVERIFY(!cancelled(QStringLiteral("0000015")));
            QCOMPARE(test::DocumentFilesText(s.box), before);
        } else {
            QVERIFY2(asked->text.contains(DocNo(kind, 15).shown()), qPrintable(asked->text));
            QVERIFY(cancelled(QStringLiteral("0000015")));
            QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("C A N C E L L E D"));
        }
        // The row shows its document as it is now.
        const std::optional<AdminRow> row = p->model.rowAt(p->list->currentIndex().row());
        QVERIFY(row);
        QCOMPARE(row->nums, QStringLiteral("0000015"));
    }

    // A row read before another workstation renumbered its document is read again when it
    // becomes current, and when the number search finds it by its new number while the list
    // stands on it already: the grid, the banner and the lines are those of the document as it
    // is now.
    void rowReadAgainWhenCurrent_data()
    {
        QTest::addColumn<int>("standingOn");
        QTest::newRow("another row current") << 0;
        QTest::newRow("the row itself current") << 1;
    }
    void rowReadAgainWhenCurrent()
    {
        QFETCH(int, standingOn);
        test::SaleScreen s;
        documents(s.box);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        AdminPanel* p = s.form->adminPanel();
        QCOMPARE(p->model.rowAt(0)->nums, QStringLiteral("0000006"));
        QCOMPARE(p->model.rowAt(1)->nums, QStringLiteral("0000005"));
        if (standingOn == 1)
            selectNumber(s, QStringLiteral("0000005"));
        QCOMPARE(p->list->currentIndex().row(), standingOn);
        QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(5), DocNo::Receipt(3)).status, DocRenumberOutcome::Renumbered);
        p->search->setFocus();
        QTest::keyClicks(p->search, QStringLiteral("3"));
        QTest::keyClick(p->search, Qt::Key_Return);
        QCOMPARE(p->list->currentIndex().row(), 1);
        QCOMPARE(p->model.data(p->model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("0000003"));
        QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("P O S T E D"));
        QCOMPARE(s.form->totalsStrip()->netText(), QStringLiteral("300.00"));
        // Printed as it is now.
        QStringList printed;
        AdminPanel::Print() = [&printed](bool, const QString& digits, int, bool) { printed << digits; };
        const auto restore = qScopeGuard([] { AdminPanel::Print() = nullptr; });
        s.key(Qt::Key_F6);
        QCOMPARE(printed, QStringList{QStringLiteral("0000003")});
    }

    // Workstation B changes the document the list shows at A; A then asks for an action on
    // it. A is told what B changed before any question, the row shows the document as it is
    // now, nothing is written; the next press asks about the document as it is now.
    void changedElsewhereIsToldBeforeAnyQuestion_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("askedNext");
        QTest::newRow("receipt cancelled, F5") << true << "cancel" << 0 << "was cancelled at another workstation"
                                               << "...was Cancelled. Do you want to Activate it?";
        QTest::newRow("receipt renumbered, F5") << true << "renumber" << 0 << "was renumbered to OR# 0000015 at another"
                                                << "OR# 0000015 dated";
        QTest::newRow("receipt re-dated, new number or date")
            << true << "redate" << 2 << "was re-dated to February 2, 2026 08:30:00 AM at another"
            << "Select Option:";
        QTest::newRow("receipt paid by check, check data")
            << true << "check" << 4 << "was changed to CHECK PAYMENT and given other check or card data"
            << "Enter Check Number";
        QTest::newRow("invoice cancelled, F5") << false << "cancel" << 0 << "was cancelled at another workstation"
                                               << "...was Cancelled. Do you want to Activate it?";
        QTest::newRow("invoice renumbered, notes") << false << "renumber" << 3 << "was renumbered to CH# 0000019 at another"
                                                   << "Please Select an Option:";
    }
    void changedElsewhereIsToldBeforeAnyQuestion()
    {
        QFETCH(bool, receipt);
        QFETCH(QString, change);
        QFETCH(int, column);
        QFETCH(QString, told);
        QFETCH(QString, askedNext);
        test::SaleScreen s;
        documents(s.box);
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, receipt);
        const QString no = receipt ? QStringLiteral("0000005") : QStringLiteral("0000009");
        selectNumber(s, no);
        const DocKind kind = receipt ? DocKind::Receipt : DocKind::Invoice;
        // Workstation B.
        if (change == QLatin1String("cancel"))
            cancelElsewhere(s.box, receipt, no);
        else if (change == QLatin1String("renumber"))
            QCOMPARE(DocAdmin().Renumber(DocNo(kind, no.toLongLong()), DocNo(kind, receipt ? 15 : 19)).status,
                     DocRenumberOutcome::Renumbered);
        else if (change == QLatin1String("redate"))
            QVERIFY(DocAdmin().RedateReceipt(no, QDate(2026, 2, 2), QTime(8, 30)).ok());
        else
            QVERIFY(DocAdmin()
                        .CorrectPayment(DocNo(kind, no.toLongLong()), {PaymentCorrection::Check, QStringLiteral("77"),
                                                                       QDate(2026, 3, 1), QStringLiteral("BPI")})
                        .ok());
        const QString after = test::DocumentFilesText(s.box);
        const size_t seen = s.box.boxesSeen.size();
        s.box.answer(1);  // a reflex YES, were anything asked
        s.form->adminPanel()->runColumn(column);
        QCOMPARE(s.box.boxesSeen.size(), seen + 1);
        QVERIFY2(s.box.lastBoxText().contains(told), qPrintable(s.box.lastBoxText()));
        QCOMPARE(test::DocumentFilesText(s.box), after);
        AdminPanel* p = s.form->adminPanel();
        const std::optional<AdminRow> row = p->model.rowAt(p->list->currentIndex().row());
        QVERIFY(row);
        QCOMPARE(row->nums, change == QLatin1String("renumber") ? DocNo(kind, receipt ? 15 : 19).digits() : no);
        if (change == QLatin1String("cancel"))
            QCOMPARE(s.form->stateBanner()->text(), QStringLiteral("C A N C E L L E D"));
        // Asked now, about the document as it is shown.
        s.box.answerInputCancel();
        p->runColumn(column);
        QVERIFY2(s.box.boxesSeen.at(seen + 1).text.contains(askedNext), qPrintable(s.box.boxesSeen.at(seen + 1).text));
    }

    // A change refused because another workstation changed what it relies on while its boxes
    // were up keeps what was typed: the list shows the document as it is now with the typed values
    // over it, marked where they differ, and the action's boxes offer them again; answered
    // again, they are stored. A document removed meanwhile offers the typed text for copying.
    void refusedInputIsKept_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("option");  // the option box's or question's answer; 0 none
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("lastBox");  // the box B writes during
        QTest::addColumn<KeptTexts>("kept");  // column: what it shows
        QTest::addColumn<QString>("stored");  // SQL that reads what answering again stored
        QTest::addColumn<QString>("storedValue");
        QTest::addColumn<bool>("renumbered");  // B renumbers it to 16 (else B re-dates it): what the change relies on
        QTest::newRow("new date and time") << 2 << 2 << QStringList{"03/07/2026", "09:30"}
                                           << "Enter New Time:" << KeptTexts{{1, "03/07/2026 09:30"}}
                                           << "SELECT ordate FROM officialreceipt WHERE rowid = 1"
                                           << "2026-03-07 09:30:00" << false;
        QTest::newRow("new number") << 2 << 1 << QStringList{"15"} << "Enter New O.R. Number" << KeptTexts{{0, "0000015"}}
                                    << "SELECT orno FROM officialreceipt WHERE rowid = 1"
                                    << "OR0000015" << true;
        QTest::newRow("check") << 4 << 0 << QStringList{"CHK-88", "03/02/2026", "METROBANK"}
                               << "Enter Bank:" << KeptTexts{{4, "CHK-88"}, {5, "03/02/2026"}, {6, "METROBANK"}}
                               << "SELECT checkno || ' ' || checkbank FROM officialreceipt WHERE rowid = 1"
                               << "CHK-88 METROBANK" << false;
        QTest::newRow("card") << 7 << 0 << QStringList{"4111", "03/02/2026", "VISA"}
                              << "Enter Credit Card:" << KeptTexts{{7, "4111"}, {5, "03/02/2026"}, {8, "VISA"}}
                              << "SELECT creditno || ' ' || creditcard FROM officialreceipt WHERE rowid = 1"
                              << "4111 VISA" << false;
        QTest::newRow("requesting doctor") << 3 << 1 << QStringList{"DR. REYES"} << "Enter Requesting Doctor"
                                           << KeptTexts{{3, ""}} << "SELECT referredby FROM xRecords WHERE rowid = 1"
                                           << "DR. REYES" << true;
    }
    void refusedInputIsKept()
    {
        QFETCH(int, column);
        QFETCH(int, option);
        QFETCH(QStringList, answers);
        QFETCH(QString, lastBox);
        QFETCH(KeptTexts, kept);
        QFETCH(QString, stored);
        QFETCH(QString, storedValue);
        QFETCH(bool, renumbered);
        test::SaleScreen s;
        test::addReceipt(s.box, QStringLiteral("0000005"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"), kStamp,
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("LAB"), 1, 300}});
        s.box.exec(test::kResultDbs.front(),
                   QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, caseno, orno, datetaken) "
                                  "VALUES (1, 1, 2026, 'OR0000005', 'OR0000005', '2026-03-01')"));
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        selectNumber(s, QStringLiteral("0000005"));
        AdminPanel* p = s.form->adminPanel();
        std::deque<boxes::Reply> replies;
        if (option)
            replies.push_back(pressed(option));
        for (const QString& a : answers)
            replies.push_back(typed(a));
        // B re-dates or renumbers it while the last box is up.
        QString afterB;  // the files as B left them
        answerWithWriteDuring(s.box, replies, lastBox, [&s, &afterB, renumbered] {
            if (renumbered)
                QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(5), DocNo::Receipt(16)).status, DocRenumberOutcome::Renumbered);
            else
                QVERIFY(DocAdmin().RedateReceipt(QStringLiteral("0000005"), QDate(2026, 2, 2), QTime(8, 30)).ok());
            afterB = test::DocumentFilesText(s.box);
        });
        p->runColumn(column);
        const QString told = renumbered ? QStringLiteral("was renumbered to OR# 0000016 at another")
                                        : QStringLiteral("was re-dated to February 2, 2026 08:30:00 AM at another");
        QVERIFY2(s.box.lastBoxText().contains(told) && s.box.lastBoxText().contains(ui::KeptInputSentence()),
                 qPrintable(s.box.lastBoxText()));
        const int row = p->list->currentIndex().row();
        // Shown as it is now.
        if (renumbered)
            QCOMPARE(p->model.rowAt(row)->nums, QStringLiteral("0000016"));
        else
            QCOMPARE(p->model.rowAt(row)->date.date(), QDate(2026, 2, 2));
        for (int c = 0; c < p->model.columnCount(); ++c) {
            const QModelIndex i = p->model.index(row, c);
            QCOMPARE(i.data(Qt::BackgroundRole).isValid(), kept.contains(c));
            if (!kept.contains(c))
                continue;
            QCOMPARE(i.data(Qt::BackgroundRole).value<QColor>(), ui::KeptColour());
            if (!kept.value(c).isEmpty())
                QCOMPARE(i.data().toString(), kept.value(c));
            QVERIFY2(i.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Stored now")),
                     qPrintable(i.data(Qt::ToolTipRole).toString()));
        }
        QCOMPARE(test::DocumentFilesText(s.box), afterB);
        // Offered again as typed; confirmed as offered, stored.
        s.box.boxesSeen.clear();
        boxes::SetScript([&s, option](const boxes::Request& r) {
            s.box.boxesSeen.push_back(r);
            return boxes::Reply{.answer = r.kind == boxes::Request::Input ? 0 : option, .text = r.input, .accepted = true};
        });
        p->runColumn(column);
        QStringList offered;
        for (const boxes::Request& r : s.box.boxesSeen)
            if (r.kind == boxes::Request::Input)
                offered << r.input;
        QCOMPARE(offered, answers);
        const QString file = stored.contains(QLatin1String("xRecords")) ? test::kResultDbs.front() : test::kBook;
        QCOMPARE(s.box.value(file, stored).toString(), storedValue);
        const int now = p->list->currentIndex().row();
        for (int c = 0; c < p->model.columnCount(); ++c)
            QVERIFY(!p->model.index(now, c).data(Qt::BackgroundRole).isValid());
    }

    // B saves the client of the receipt the list stands on with only his phone changed (the save
    // rewrites the payor of every receipt of his, "(M.)" becoming "M."), or pays the receipt by
    // check, before A presses the button or while A's boxes are up. A's re-date relies on
    // neither: it is stored, nothing is said of B's change, and the row shows the receipt as it
    // is now.
    void aChangeTheRedateDoesNotRelyOnRefusesNothing_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("whileAsked");
        for (const char* meanwhile : {"client saved", "paid by check"}) {
            QTest::addRow("%s before the press", meanwhile) << meanwhile << false;
            QTest::addRow("%s while asked", meanwhile) << meanwhile << true;
        }
    }
    void aChangeTheRedateDoesNotRelyOnRefusesNothing()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, whileAsked);
        test::SaleScreen s;
        // As the sale wrote it.
        test::addReceipt(s.box, QStringLiteral("0000044"), QStringLiteral("SANTOS, ANA (M.) - T000001"), kStamp,
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        s.open(test::kCashClient, QStringLiteral("SANTOS, ANA (M.)"));
        openList(s, true);
        selectNumber(s, QStringLiteral("0000044"));
        AdminPanel* p = s.form->adminPanel();
        const auto workstationB = [&s, meanwhile] {
            if (meanwhile == QLatin1String("client saved")) {
                QCOMPARE(test::SaveClientPhone(test::kCashClient, QStringLiteral("(917) 123-4567")).status,
                         ClientSaveOutcome::Saved);
                QCOMPARE(s.box.value(test::kBook, QStringLiteral("SELECT payor FROM officialreceipt")).toString(),
                         QStringLiteral("SANTOS, ANA M. - T000001"));
            } else {
                QVERIFY(DocAdmin()
                            .CorrectPayment(DocNo::Receipt(44), {PaymentCorrection::Check, QStringLiteral("77"),
                                                                 QDate(2026, 3, 1), QStringLiteral("BPI")})
                            .ok());
            }
        };
        const std::deque<boxes::Reply> replies{pressed(2), typed(QStringLiteral("03/07/2026")), typed(QStringLiteral("09:30"))};
        if (whileAsked) {
            answerWithWriteDuring(s.box, replies, QStringLiteral("Enter New Time:"), workstationB);
        } else {
            workstationB();
            answerWithWriteDuring(s.box, replies, {}, {});
        }
        s.box.boxesSeen.clear();
        p->runColumn(2);
        QCOMPARE(s.box.value(test::kBook, QStringLiteral("SELECT ordate FROM officialreceipt")).toString(),
                 QStringLiteral("2026-03-07 09:30:00"));
        for (const boxes::Request& r : s.box.boxesSeen)
            QVERIFY2(!r.text.contains(QStringLiteral("another workstation")), qPrintable(r.text));
        const std::optional<AdminRow> row = p->model.rowAt(p->list->currentIndex().row());
        QVERIFY(row);
        QCOMPARE(row->nums, QStringLiteral("0000044"));
        QCOMPARE(row->date.date(), QDate(2026, 3, 7));
        QCOMPARE(row->payor, s.box.value(test::kBook, QStringLiteral("SELECT payor FROM officialreceipt")).toString());
    }

    // The document is removed at B while A's last box is up, or removed and another document
    // added that SQLite gives its row id (under its number or another): what A typed is offered
    // for copying, nothing is kept on the list, and the other document is left as B wrote it.
    void refusedInputOfARemovedDocumentIsOffered_data()
    {
        QTest::addColumn<QString>("taken");  // the number of the document that took its row id; empty: none
        QTest::newRow("removed") << "";
        QTest::newRow("removed, its row id taken under its number") << "0000006";
        QTest::newRow("removed, its row id taken under another number") << "0000008";
    }
    void refusedInputOfARemovedDocumentIsOffered()
    {
        QFETCH(QString, taken);
        test::SaleScreen s;
        documents(s.box);
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        selectNumber(s, QStringLiteral("0000006"));
        const qint64 listed = s.form->adminPanel()->model.rowAt(s.form->adminPanel()->list->currentIndex().row())->rowid;
        QString afterB;
        answerWithWriteDuring(s.box, {pressed(2), typed(QStringLiteral("03/07/2026")), typed(QStringLiteral("09:30"))},
                              QStringLiteral("Enter New Time:"), [&s, &afterB, taken, listed] {
                                  if (taken.isEmpty())
                                      s.box.exec(test::kBook,
                                                 QStringLiteral("DELETE FROM officialreceipt WHERE orno = 'OR0000006'"));
                                  else
                                      QCOMPARE(test::ReplaceDocument(s.box, true, QStringLiteral("0000006"), taken), listed);
                                  afterB = test::DocumentFilesText(s.box);
                              });
        AdminPanel* p = s.form->adminPanel();
        p->runColumn(2);
        const boxes::Request* offered = nullptr;
        for (const boxes::Request& r : s.box.boxesSeen)
            if (r.kind == boxes::Request::Information && r.text.contains(QStringLiteral("is no longer there")))
                offered = &r;
        QVERIFY(offered);
        QCOMPARE(offered->input, QStringLiteral("03/07/2026\n09:30"));
        QCOMPARE(test::DocumentFilesText(s.box), afterB);
        for (int r = 0; r < p->model.rowCount(); ++r)
            for (int c = 0; c < p->model.columnCount(); ++c)
                QVERIFY(!p->model.index(r, c).data(Qt::BackgroundRole).isValid());
    }

    // B removes the receipt of the list's first row, or removes it and adds another receipt, of
    // another client, which SQLite gives its row id. When the row becomes current again it shows
    // nothing of the other receipt (no payor, no banner, no lines), and an action on it says that
    // the receipt it showed is no longer there, asks nothing and changes nothing.
    void rowOfADocumentReplacedElsewhereIsGone_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("removed") << "";
        QTest::newRow("its row id taken under its number") << "0000006";
        QTest::newRow("its row id taken under another number") << "0000008";
    }
    void rowOfADocumentReplacedElsewhereIsGone()
    {
        QFETCH(QString, taken);
        test::SaleScreen s;
        documents(s.box);
        G().UserRights.AccessG = true;
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        AdminPanel* p = s.form->adminPanel();
        QCOMPARE(p->model.rowAt(0)->nums, QStringLiteral("0000006"));
        QCOMPARE(p->list->currentIndex().row(), 0);
        const qint64 listed = p->model.rowAt(0)->rowid;
        if (taken.isEmpty())
            s.box.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE orno = 'OR0000006'"));
        else
            QCOMPARE(test::ReplaceDocument(s.box, true, QStringLiteral("0000006"), taken), listed);
        const QString afterB = test::DocumentFilesText(s.box);
        p->list->setFocus();
        QTest::keyClick(p->list, Qt::Key_Down);
        QTest::keyClick(p->list, Qt::Key_Up);
        QCOMPARE(p->list->currentIndex().row(), 0);
        QVERIFY(!p->model.rowAt(0));
        for (int c = 0; c < p->model.columnCount(); ++c)
            QVERIFY(p->model.index(0, c).data().toString().isEmpty());
        QVERIFY(s.form->basketModel().rows().empty());
        QVERIFY(!s.form->clientTitle()->text().contains(QStringLiteral("MENDOZA")));
        const size_t seen = s.box.boxesSeen.size();
        s.box.answer(1);  // a reflex YES, were anything asked
        p->runColumn(0);
        QCOMPARE(s.box.boxesSeen.size(), seen + 1);
        QVERIFY2(s.box.lastBoxText().contains(QStringLiteral("OR# 0000006 of CRUZ, JUAN SANTOS - T000001 is no longer there")),
                 qPrintable(s.box.lastBoxText()));
        QCOMPARE(test::DocumentFilesText(s.box), afterB);
    }

    // Opened from the main screen's search on a document far down a long list: the grid stands
    // on it, in sight and highlighted, and the keys act on it.
    void openedOnADocumentFarDown()
    {
        test::SaleScreen s;
        test::manyDocuments(s.box, 6000, 0);
        const QStringList whole = test::wholeList(s.box, true, {});
        openOnDocument(s, 1, QStringLiteral("0000800"));
        AdminPanel* p = s.form->adminPanel();
        const int at = whole.indexOf(QStringLiteral("OR0000800"));
        QVERIFY(at > AdminList::kFirstRows);
        QCOMPARE(p->list->currentIndex().row(), at);
        QTRY_VERIFY(p->list->viewport()->rect().contains(p->list->visualRect(p->list->currentIndex()).center()));
        QVERIFY(p->list->selectionModel()->isRowSelected(at, {}));
        QStringList printed;
        AdminPanel::Print() = [&printed](bool, const QString& digits, int, bool) { printed << digits; };
        const auto restore = qScopeGuard([] { AdminPanel::Print() = nullptr; });
        s.key(Qt::Key_F6);
        QCOMPARE(printed, QStringList{QStringLiteral("0000800")});
        cashier::CG().PosMode = 0;
        cashier::CG().PosReference.clear();
    }

    // Ctrl+End as soon as the list opens, before its background read is done: the list's real
    // last row.
    void ctrlEndAtOnceReachesTheLastRow()
    {
        test::SaleScreen s;
        test::manyDocuments(s.box, 6000, 0);
        const QStringList whole = test::wholeList(s.box, true, {});
        s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
        openList(s, true);
        AdminPanel* p = s.form->adminPanel();
        QTest::mouseClick(p->allCheck, Qt::LeftButton);
        QVERIFY(p->allCheck->isChecked());
        QVERIFY(p->model.rowCount() < whole.size());
        p->list->setFocus();
        QTest::keyClick(p->list, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(p->model.rowCount(), int(whole.size()));
        QCOMPARE(p->list->currentIndex().row(), int(whole.size()) - 1);
        QCOMPARE(p->model.rowAt(p->list->currentIndex().row())->number, whole.last());
    }
};

QTEST_MAIN(SaleAdminTest)
#include "test_sale_admin.moc"
