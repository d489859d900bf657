// The field the user types into first, in every program: whatever the program put there, and
// however long it is, it shows from its beginning and what the user types takes its place, also
// when the keys reach it while its window has lost the focus to another one (a window manager
// whose focus follows the pointer, a message that came and went).
#include "tests/cashier/sale_screen.h"
#include "tests/cashier/test_main_fixture.h"
#include "tests/central/filledscreens.h"
#include "tests/results/results_fixture.h"
#include "tests/support/captioncheck.h"

#include "cashier/ui/addform.h"
#include "cashier/ui/paymentpanel.h"
#include "cashier/ui/posform.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/look.h"
#include "results/core/session.h"
#include "results/ui/resultform.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace tarn;

namespace {

// The field in front of the user: focused, its window active.
void WaitFocused(QLineEdit* field)
{
    QApplication::setActiveWindow(field->window());
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    QTRY_VERIFY(field->hasFocus());
    QTest::qWait(0);  // the selection made once the focus has settled
}

}  // namespace

class TypingTest : public QObject {
    Q_OBJECT

private slots:
    void typedTextReplacesTheFilledValue_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("result editor's sequence box on opening") << "seq open" << "2";
        QTest::newRow("result editor's sequence box after F9") << "seq F9" << "2";
        QTest::newRow("result editor's sequence box after a search that found nothing") << "seq missed" << "2";
        QTest::newRow("result editor's file box") << "file" << "7";
        QTest::newRow("sale's requesting doctor") << "doctor" << "DR. X";
        QTest::newRow("client editor's last name") << "client" << "CRUZ";
        QTest::newRow("user administration's full name") << "user" << "ANA";
        QTest::newRow("H.M.O. editor's description") << "hmo" << "ACME";
        QTest::newRow("H.M.O. editor's description kept after a refused save") << "hmo kept" << "ACME";
    }
    void typedTextReplacesTheFilledValue()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        test::ResultsSandbox sb;
        ui::ApplyAppLook(*qApp);
        std::unique_ptr<QWidget> window;
        std::unique_ptr<test::SaleScreen> sale;
        QLineEdit* field = nullptr;
        results::ResultForm* editor = nullptr;
        if (box.startsWith(QLatin1String("seq")) || box == QLatin1String("file")) {
            sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
            QCOMPARE(int(results::Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind),
                     int(results::LoginAnswer::Accepted));
            results::RS().ResultKind = results::KindLab;
            sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
            sb.addExam(test::kLabRes, 7, 2, 2026, QStringLiteral("CBC"));
            auto f = std::make_unique<results::ResultForm>();
            editor = f.get();
            window = std::move(f);
            window->show();
            field = editor->seqBox();
            WaitFocused(field);
            if (box == QLatin1String("seq F9")) {
                QTest::keyClicks(field, QStringLiteral("5"));
                QTest::keyClick(field, Qt::Key_F9);
            } else if (box == QLatin1String("seq missed")) {
                QTest::keyClicks(field, QStringLiteral("9"));
                QTest::keyClick(field, Qt::Key_Return);
                QVERIFY(!editor->recordShown());
            } else if (box == QLatin1String("file")) {
                QTest::keyClick(field, Qt::Key_Up);
                field = editor->fileBox();
                WaitFocused(field);
            }
            QCOMPARE(field->text(), QString::fromLatin1(box == QLatin1String("seq missed") ? "9" : "0"));
        } else if (box == QLatin1String("doctor")) {
            sale = std::make_unique<test::SaleScreen>();
            sale->open(test::kCashClient, test::kLongClient, 0, false, false, test::kLongPhysician);
            sale->addItem(QStringLiteral("cbc"));
            sale->key(Qt::Key_F9);
            for (QLineEdit* e : sale->form->paymentPanel()->findChildren<QLineEdit*>(QStringLiteral("PayText")))
                if (e->property("ctlIndex").toInt() == 2)
                    field = e;
            QVERIFY(field);
            WaitFocused(field);
            QCOMPARE(field->text(), test::kLongPhysician);
        } else if (box == QLatin1String("client")) {
            test::addClient(sb, QStringLiteral("T000009"), test::kLongLast, test::kLongFirst, test::kLongMiddle);
            cashier::CG().AddMode = 0;
            cashier::CG().CurrentClientNo = QStringLiteral("T000009");
            cashier::CG().CurrentClientShown.reset();
            auto f = std::make_unique<cashier::AddForm>();
            field = f->field(0);
            window = std::move(f);
            window->show();
            WaitFocused(field);
            QCOMPARE(field->text(), test::kLongLast);
        } else if (box == QLatin1String("user")) {
            QVERIFY(central::SetDataPaths());
            auto f = test::UserAdministrationOn(sb, test::kLongLast);
            field = f->fullNameField();
            window = std::move(f);
            field->setFocus();
            WaitFocused(field);
            QCOMPARE(field->text(), test::kLongLast);
        } else {
            // Kept: the user typed the long name over a short one while another workstation
            // changed the entry; the refused save puts his name back in the field he is in.
            const bool kept = box == QLatin1String("hmo kept");
            QVERIFY(central::SetDataPaths());
            auto f = test::CompanyEditorOn(sb, kept ? QStringLiteral("MAXICARE") : test::kLongestCompany);
            field = f->field(0);
            WaitFocused(field);
            if (kept) {
                field->setText(test::kLongestCompany);
                sb.exec(test::kTarnFile, QStringLiteral("UPDATE xChargeTo SET hidden = 1"));
                f->saveEntry();
                QVERIFY(f->entryOpen());
                QVERIFY(ui::IsKept(field));
                QVERIFY(field->hasFocus());
            }
            window = std::move(f);
            QCOMPARE(field->text(), test::kLongestCompany);
        }
        if (QTest::currentTestFailed())
            return;

        // Another window takes the focus; the keys still reach the field, as they do under a
        // window manager whose focus follows the pointer.
        QWidget other;
        other.resize(200, 100);
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!field->hasFocus());
        const QString before = field->text();
        QCOMPARE(field->selectedText(), before);
        QCOMPARE(field->cursorPosition(), 0);
        // A value longer than the field shows its beginning.
        field->grab();  // the text laid out as painted, scrolled to show the caret
        const int caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        QVERIFY2(caret < field->width() / 2, qPrintable(QStringLiteral("caret at %1 of %2").arg(caret).arg(field->width())));
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);

        // The number typed finds its record.
        if (editor && field == editor->seqBox()) {
            QApplication::setActiveWindow(editor);
            QVERIFY(QTest::qWaitForWindowActive(editor));
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(editor->recordShown());
        }
    }
};

QTEST_MAIN(TypingTest)
#include "test_typing.moc"
