// Every question the cashier's screens ask in the platform's question box, driven to its box:
// the answer Enter gives and, for the three-button ones, Cancel among the buttons.
#include "sale_screen.h"
#include "test_main_fixture.h"

#include "cashier/ui/adminpanel.h"
#include "cashier/ui/repform.h"

#include <QTableView>
#include <QTimer>

using namespace tarn;
using namespace tarn::cashier;

// Each data row names a screen and a question text; the test drives a SaleScreen to that question,
// then finds the question the box recorded by its text and checks which button Enter would press
// and how many buttons the box was given.
class SaleQuestionsTest : public QObject {
    Q_OBJECT
private slots:
    void questionsOfTheScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("enterAnswers");  // 1 Yes, 2 No
        // True expects exactly three buttons in the request, false an empty button list, as the
        // last comparison checks.
        QTest::addColumn<bool>("withCancel");
        QTest::newRow("sale: receipts or invoices") << "documents"
                                                    << "Yes = Official Receipts" << 1 << true;
        QTest::newRow("sale: charge") << "charge"
                                      << "Do you want to Charge this Order to:" << 1 << false;
        QTest::newRow("sale: print the slip") << "slip"
                                              << "Do you want to Print Official Order Slip now?" << 1 << false;
        QTest::newRow("sale: orders over the basket") << "orders"
                                                      << "The Item Table has entries already." << 1 << false;
        QTest::newRow("documents: doctor or referrer") << "note"
                                                       << "Yes = Requesting Doctor/Company" << 1 << false;
        QTest::newRow("reports: company report format") << "format"
                                                        << "Please Select a Report Format:" << 1 << true;
        QTest::newRow("reports: sales per test") << "pertest"
                                                 << "Yes = Cash Sales Only" << 1 << true;
    }
    void questionsOfTheScreens()
    {
        QFETCH(QString, screen);
        QFETCH(QString, question);
        QFETCH(int, enterAnswers);
        QFETCH(bool, withCancel);
        test::SaleScreen s;
        // The answer 3 is set on the box before F8, so it is ready when the question after Escape
        // is asked.
        if (screen == QLatin1String("documents")) {
            s.open(test::kCashClient, QStringLiteral("SANTOS, ANA (M.)"));
            s.key(Qt::Key_Escape);
            s.box.answer(3);
            s.key(Qt::Key_F8);
        } else if (screen == QLatin1String("charge")) {
            s.open(test::kCashClient, QStringLiteral("SANTOS, ANA (M.)"));
            s.addItem(QStringLiteral("cbc"));
            s.key(Qt::Key_F9);
            // A plain call after Ctrl+F5 would only run once the window it opens has closed, so F3
            // is queued on a 50 ms timer to be pressed inside that modal window.
            QTimer::singleShot(50, [] { test::pressInModal(Qt::Key_F3); });
            s.key(Qt::Key_F5, Qt::ControlModifier);
        } else if (screen == QLatin1String("slip")) {
            s.open(test::kCashClient, QStringLiteral("SANTOS, ANA (M.)"));
            s.addItem(QStringLiteral("cbc"));
            s.key(Qt::Key_F9);
            s.key(Qt::Key_F2);
        } else if (screen == QLatin1String("orders")) {
            s.open(test::kOrdersClient, QStringLiteral("REYES, PEDRO (M.)"), 0, true);
            // The orders load after the screen opens, so QTRY_VERIFY polls until they are in; F10
            // is then pressed with the grid focused.
            QTRY_VERIFY(s.form->ordersLoaded());
            s.form->grid()->setFocus();
            s.key(Qt::Key_F10);
        } else if (screen == QLatin1String("note")) {
            // The receipt numbered 0000005 is stored before the screen opens, so the admin panel
            // can find its row by that number below.
            test::addReceipt(s.box, QStringLiteral("0000005"), QStringLiteral("CRUZ, JUAN SANTOS - T000001"),
                             QStringLiteral("2026-03-01 10:15:30"),
                             {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
            s.open(test::kCashClient, QStringLiteral("CRUZ, JUAN (SANTOS)"));
            s.key(Qt::Key_Escape);
            s.box.answer(1);  // Yes = Official Receipts
            s.key(Qt::Key_F8);
            AdminPanel* p = s.form->adminPanel();
            QVERIFY(p->isVisible());
            p->list->setCurrentIndex(p->model.index(p->model.rowOfNumber(QStringLiteral("0000005")), 0));
            // The input box that runColumn(3) raises is cancelled ahead of time, so only the
            // doctor-or-referrer question remains to check.
            s.box.answerInputCancel();
            p->runColumn(3);
        } else {
            // The two report rows need no sale: "format" runs report 2 and "pertest" runs report
            // 8, with the answer 3 set beforehand.
            RepForm f;
            s.box.answer(3);
            f.runReport(screen == QLatin1String("format") ? 2 : 8);
        }
        // lastQuestion gives null when no box carried that text; the last box text is then printed
        // to show what was asked instead.
        const boxes::Request* r = s.box.lastQuestion(question);
        QVERIFY2(r, qPrintable(s.box.lastBoxText()));
        QCOMPARE(r->defaultButton, enterAnswers);
        QCOMPARE(r->buttons.size(), withCancel ? 3 : 0);
    }
};

QTEST_MAIN(SaleQuestionsTest)
#include "test_sale_questions.moc"
