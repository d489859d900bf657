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
#include "framework/files.h"
#include "framework/settingkeys.h"
#include "platform/db.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/detailpanel.h"
#include "results/ui/narrativepanel.h"
#include "results/ui/resultform.h"
#include "tests/results/editor_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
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

// A field of the sale's payment panel by its index (0 the tendered amount, 2 the doctor).
QLineEdit* PayField(const test::SaleScreen& sale, int index)
{
    for (QLineEdit* e : sale.form->paymentPanel()->findChildren<QLineEdit*>(QStringLiteral("PayText")))
        if (e->property("ctlIndex").toInt() == index)
            return e;
    return nullptr;
}

// A key as the window system hands it to a window that may not be the active one: to the
// control the window's focus is on.
void KeyTo(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key(key), mods);
}

// A medical technologist of the kind, GARCIA, ANA as file 7 and, unless no exam is named, her
// examination as sequence 41 of 2026; for the laboratory a result template for it.
void ResultRecord(test::ResultsSandbox& sb, int kind, const QString& exam)
{
    sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, QStringLiteral("ANA REYES, RMT"));
    QCOMPARE(int(results::Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(results::LoginAnswer::Accepted));
    results::RS().ResultKind = kind;
    const QString rel = kind == results::KindLab ? test::kLabRes : test::kXrayRes;
    sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
    if (exam.isEmpty())
        return;
    sb.addExam(rel, 7, 41, 2026, exam);
    if (kind != results::KindLab)
        return;
    results::RS().MedtechName = QStringLiteral("ANA REYES, RMT");
    keys::StaticLabPreview.set(true);
    db::WriteTx tx(QStringLiteral("tp"), files::Path(files::Db::Pos5));
    tx.exec(QStringLiteral("INSERT INTO {tp}.withadd20 (nums, fieldz, valuez, formatz, ender) VALUES "
                           "(0, 'BLOOD CHEMISTRY', '', 3, ''), (9, ?, '', 20, '3.90 - 6.10 mmol/L')"),
            {exam});
    tx.commit();
    sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active) "
                                            "VALUES ('000001', ?, 'blood chemistry', 1)"),
            {exam});
    sb.exec(files::Rel(files::Db::PrintDef),
            QStringLiteral("INSERT INTO resultdef (resultnames, reportnames) VALUES ('BLOOD CHEMISTRY', 'labresult.rpt')"));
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

    // The program puts the focus into a box it filled: its text is selected, also while the
    // window manager has not given the window the input focus (one whose focus follows the
    // pointer gives it to no window by name; the keys reach the window's focused control all the
    // same). What the user types first takes the place of the box's text.
    void focusedBoxTakesTheTypedText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("sequence box, laboratory value save refused: record removed elsewhere")
            << "sequence" << "lab save removed" << "2" << "2";
        QTest::newRow("sequence box, encoding date refused: record removed elsewhere")
            << "sequence" << "lab date removed" << "2" << "2";
        QTest::newRow("sequence box, narrative save refused: record removed elsewhere")
            << "sequence" << "narrative save removed" << "2" << "2";
        QTest::newRow("file box, F9 then Up") << "file" << "F9 Up" << "1" << "1";
        QTest::newRow("sequence box, a file number with no sequence and Enter")
            << "sequence" << "file without sequence" << "5" << "5";
        QTest::newRow("requesting doctor, the company chooser left by Esc") << "doctor" << "chooser Esc" << "DR. X" << "DR. X";
        QTest::newRow("tendered amount, Down twice from the requesting doctor") << "tendered" << "Down Down" << "500" << "500";
    }
    void focusedBoxTakesTheTypedText()
    {
        QFETCH(QString, box);
        QFETCH(QString, path);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        ui::ApplyAppLook(*qApp);
        // Another window holds the activation while the path runs; the keys still reach the
        // screen, as they do under a window manager whose focus follows the pointer.
        QWidget other;
        other.resize(200, 100);
        auto leaveInactive = [&other](QWidget* screen) {
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!screen->isActiveWindow());
        };
        QWidget* screen = nullptr;
        QLineEdit* field = nullptr;
        std::unique_ptr<test::ResultsSandbox> sb;
        std::unique_ptr<results::ResultForm> editor;
        std::unique_ptr<test::SaleScreen> sale;
        if (path.startsWith(QLatin1String("lab")) || path.startsWith(QLatin1String("narrative")) ||
            path == QLatin1String("F9 Up") || path == QLatin1String("file without sequence")) {
            const bool lab = !path.startsWith(QLatin1String("narrative"));
            sb = std::make_unique<test::ResultsSandbox>(lab ? 2 : 3);
            ResultRecord(*sb, lab ? results::KindLab : results::KindXray,
                         path == QLatin1String("file without sequence") ? QString()
                         : lab                                          ? QStringLiteral("FASTING BLOOD SUGAR")
                                                                        : QStringLiteral("CHEST PA"));
            if (QTest::currentTestFailed())
                return;
            editor = std::make_unique<results::ResultForm>();
            screen = editor.get();
            editor->show();
            QApplication::setActiveWindow(editor.get());
            QVERIFY(QTest::qWaitForWindowActive(editor.get()));
            field = box == QLatin1String("file") ? editor->fileBox() : editor->seqBox();
            if (path.startsWith(QLatin1String("lab")) || path.startsWith(QLatin1String("narrative"))) {
                test::ShowAndFind(*editor, QStringLiteral("41"));
                QVERIFY(editor->recordShown());
                leaveInactive(screen);
                const QString rel = lab ? test::kLabRes : test::kXrayRes;
                if (lab) {
                    KeyTo(screen, Qt::Key_F7);
                    results::DetailPanel* p = editor->detailPanel();
                    QVERIFY(p->isVisible());
                    QAbstractItemModel* m = p->grid()->model();
                    QVERIFY(m->setData(m->index(m->rowCount() - 1, 1), QStringLiteral("5.5")));
                    sb->exec(rel, QStringLiteral("DELETE FROM xRecords"));
                    if (path == QLatin1String("lab save removed")) {
                        KeyTo(screen, Qt::Key_F2);
                    } else {
                        sb->answerInput(QStringLiteral("03/15/2026"));
                        p->arrowLabel(8)->click();
                    }
                    QVERIFY(!p->isVisible());
                } else {
                    KeyTo(screen, Qt::Key_F6);
                    results::NarrativePanel* p = editor->narrativePanel();
                    QVERIFY(p->isVisible());
                    p->resultText()->setPlainText(QStringLiteral("A'S READING."));
                    sb->exec(rel, QStringLiteral("DELETE FROM xRecords"));
                    KeyTo(screen, Qt::Key_F2);
                    QVERIFY(!p->isVisible());
                }
                QVERIFY2(sb->lastBoxText().contains(QStringLiteral("is no longer there")), qPrintable(sb->lastBoxText()));
                QVERIFY(!editor->recordShown());
            } else {
                leaveInactive(screen);
                if (path == QLatin1String("F9 Up")) {
                    KeyTo(screen, Qt::Key_F9);
                    KeyTo(screen, Qt::Key_Up);
                } else {
                    KeyTo(screen, Qt::Key_Up);
                    editor->fileBox()->setText(QStringLiteral("7"));
                    KeyTo(screen, Qt::Key_Return);
                }
            }
        } else {
            sale = std::make_unique<test::SaleScreen>();
            sale->open(test::kCashClient, test::kLongClient, 0, false, false, test::kLongPhysician);
            sale->addItem(QStringLiteral("cbc"));
            sale->key(Qt::Key_F9);
            screen = sale->form.get();
            field = PayField(*sale, box == QLatin1String("doctor") ? 2 : 0);
            QVERIFY(field);
            QTRY_COMPARE(screen->focusWidget(), PayField(*sale, 2));
            if (path == QLatin1String("chooser Esc")) {
                // The chooser takes the activation; once it is gone the sale screen does not get
                // it back.
                const test::WhenModal<cashier::PatientForm> esc([&](cashier::PatientForm* chooser) {
                    QObject::connect(chooser, &QDialog::finished, [&] { leaveInactive(screen); });
                    QTest::keyClick(chooser->searchBox(), Qt::Key_Escape);
                });
                KeyTo(screen, Qt::Key_F5, Qt::ControlModifier);
                QVERIFY(esc.done());
            } else {
                leaveInactive(screen);
                KeyTo(screen, Qt::Key_Down);
                KeyTo(screen, Qt::Key_Down);
            }
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(screen->focusWidget(), field);
        QTest::qWait(0);  // the user types once the screen has settled
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), after);
    }
};

QTEST_MAIN(TypingTest)
#include "test_typing.moc"
