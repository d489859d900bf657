// Keys as the window system hands them to the window under the pointer: to that window's own
// focus, through Qt's shortcuts, whether or not the window manager has made it the active
// window (one whose focus follows the pointer makes none active). Each key does what it says
// where the user looks: a closed look-up takes no more of them, a box the program filled and
// focused again is typed over, and Alt with a caption's marked letter acts on what the caption
// names without typing the letter anywhere.
#include "tests/cashier/sale_screen.h"
#include "tests/central/libraryfixture.h"

#include "cashier/ui/addform.h"
#include "cashier/ui/paymentpanel.h"
#include "cashier/ui/patientform.h"
#include "cashier/ui/posform.h"
#include "central/core/centralglobals.h"
#include "central/ui/adminform.h"
#include "central/ui/packageform.h"
#include "framework/globals.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace tarn;

namespace {

// A key of the keyboard: to the window, which hands it to its focused control.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, mods);
}

void Type(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// A field of the sale's payment panel by its index (0 the tendered amount, 2 the doctor).
QLineEdit* PayField(const test::SaleScreen& sale, int index)
{
    for (QLineEdit* e : sale.form->paymentPanel()->findChildren<QLineEdit*>(QStringLiteral("PayText")))
        if (e->property("ctlIndex").toInt() == index)
            return e;
    return nullptr;
}

// The window the user works in: active, or left without the activation (another window holds
// it, as when the window manager gives it to no window of the program).
class Activation {
public:
    explicit Activation(bool active) : active_(active) { other_.resize(200, 100); }
    void settle(QWidget* window)
    {
        if (active_) {
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
            return;
        }
        other_.show();
        QApplication::setActiveWindow(&other_);
        QVERIFY(QTest::qWaitForWindowActive(&other_));
        QVERIFY(!window->isActiveWindow());
    }
    // A modal window of the screen closed: the screen gets the activation back, or not.
    void afterModal(QDialog* modal, QWidget* screen)
    {
        QObject::connect(modal, &QDialog::finished,
                         [this, screen] { QApplication::setActiveWindow(active_ ? screen : &other_); });
    }

private:
    bool active_;
    QWidget other_;
};

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

private slots:
    void keysDoWhatTheySay_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("active");
        const char* paths[] = {
            "package maker: look-up closed by Esc, then Down",
            "package maker: look-up closed by Esc, then Enter",
            "client chooser: the editor left by Esc, then a letter",
            "client chooser: Add client left by Esc, then a letter",
            "payment panel: the charge question answered No, then letters",
            "payment panel: a tendered amount refused, then a digit",
            "payment panel: Alt+M",
            "payment panel: Alt+T",
            "payment panel: Alt and a letter no caption has",
            "administrator's library: Alt+L",
            "administrator's library: Tab from the grid",
        };
        for (const char* path : paths) {
            QTest::addRow("%s, window active", path) << QString::fromLatin1(path) << true;
            QTest::addRow("%s, window not active", path) << QString::fromLatin1(path) << false;
        }
    }
    void keysDoWhatTheySay()
    {
        QFETCH(QString, path);
        QFETCH(bool, active);
        ui::ApplyAppLook(*qApp);
        Activation activation(active);
        if (path.startsWith(QLatin1String("package maker")))
            packageMaker(path, activation);
        else if (path.startsWith(QLatin1String("client chooser")))
            clientChooser(path, activation);
        else if (path.startsWith(QLatin1String("payment panel")))
            paymentPanel(path, activation);
        else
            administratorsLibrary(path, activation);
    }

private:
    // A package of two lines; the look-up finds URINALYSIS and PREGNANCY TEST (URINE) for "uri".
    void packageMaker(const QString& path, Activation& activation)
    {
        using namespace central::library;
        libtest::Fixture fx;
        auto& sb = fx.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101'), ('000002', 'CBC', 'HEMATOLOGY', 0, 1, '4101'), "
                                 "('000003', 'URINALYSIS', 'MICROSCOPY', 0, 1, '4101'), "
                                 "('000004', 'PREGNANCY TEST (URINE)', 'MICROSCOPY', 0, 1, '4101')");
        sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                                 "('000005', 'WELLNESS', 'PACKAGE', 1, '5100')");
        sb.exec(test::kTarnPack, "INSERT INTO packages (packcode, code, description, typedesc, active, fscode, rates) VALUES "
                                 "('000005', 'L000001', 'FBS', 'CHEMISTRY', 1, '4101', 90), "
                                 "('000005', 'L000002', 'CBC', 'HEMATOLOGY', 1, '4101', 120)");
        PackageForm f("000005", "WELLNESS", libtest::packageShown(sb, "000005"));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QApplication::setActiveWindow(&f);
        QTRY_COMPARE(f.lines()->model()->rowCount(), 2);
        activation.settle(&f);
        if (QTest::currentTestFailed())
            return;
        f.lines()->selectRow(0);
        const QString net = f.netText();
        Press(&f, Qt::Key_F1);
        QVERIFY(f.searchOpen());
        Type(&f, QStringLiteral("uri"));
        QCOMPARE(f.found()->model()->rowCount(), 2);
        Press(&f, Qt::Key_Escape);
        QVERIFY(!f.searchOpen());
        QCOMPARE(f.focusWidget(), f.lines());
        if (path.endsWith(QLatin1String("Down"))) {
            Press(&f, Qt::Key_Down);
            QCOMPARE(f.lines()->currentIndex().row(), 1);
        } else {
            // Enter on the package's list opens the look-up afresh; nothing is added.
            Press(&f, Qt::Key_Return);
            QVERIFY(f.searchOpen());
            QVERIFY(f.searchText()->text().isEmpty());
        }
        QCOMPARE(f.lines()->model()->rowCount(), 2);
        QCOMPARE(f.netText(), net);
    }

    // The chooser's search box, filled again by the chooser after the client editor went by Esc:
    // the next letter takes the place of its text.
    void clientChooser(const QString& path, Activation& activation)
    {
        using namespace cashier;
        test::Sandbox box;
        test::saleLibrary(box);
        test::saleClients(box);
        G().CurrentUser = QStringLiteral("cashier1");
        CG().ChargeMode.clear();
        CG().CurrentClientNo.clear();
        PatientForm chooser;
        chooser.show();
        QApplication::setActiveWindow(&chooser);
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        QTRY_VERIFY(!chooser.preparing());
        activation.settle(&chooser);
        if (QTest::currentTestFailed())
            return;
        QLineEdit* search = chooser.searchBox();
        QCOMPARE(chooser.focusWidget(), search);
        const bool edit = path.contains(QLatin1String("editor"));
        Type(&chooser, edit ? QStringLiteral("santos") : QStringLiteral("g"));
        const test::WhenModal<AddForm> esc([&](AddForm* editor) {
            activation.afterModal(editor, &chooser);
            Press(editor, Qt::Key_Escape);
        });
        Press(&chooser, edit ? Qt::Key_F6 : Qt::Key_F3);
        QVERIFY(esc.done());
        QTRY_VERIFY(!chooser.preparing());
        if (edit)
            QCOMPARE(search->text(), QStringLiteral("SANTOS, ANA (M.)"));
        QCOMPARE(chooser.focusWidget(), search);
        QTest::qWait(0);  // the user types once the window has settled
        Type(&chooser, QStringLiteral("q"));
        QCOMPARE(search->text().toUpper(), QStringLiteral("Q"));
    }

    // The sale's payment panel, open on the requesting doctor's name.
    void paymentPanel(const QString& path, Activation& activation)
    {
        test::SaleScreen sale;
        sale.open(test::kCashClient, QStringLiteral("SANTOS, ANA (M.)"), 0, false, false, QStringLiteral("DR. REYES"));
        sale.addItem(QStringLiteral("cbc"));
        sale.key(Qt::Key_F9);
        QWidget* screen = sale.form.get();
        QLineEdit* doctor = PayField(sale, 2);
        QLineEdit* tendered = PayField(sale, 0);
        QVERIFY(doctor && tendered);
        QTRY_COMPARE(screen->focusWidget(), doctor);
        activation.settle(screen);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(0);
        if (path.contains(QLatin1String("charge question"))) {
            // The company chooser, left by Enter on its first company; No (Esc) to the question.
            sale.box.answer(2);
            const test::WhenModal<cashier::PatientForm> company(
                [&](cashier::PatientForm* chooser) {
                    activation.afterModal(chooser, screen);
                    Press(chooser, Qt::Key_Return);
                },
                [](cashier::PatientForm* chooser) { return chooser->model().companies() && !chooser->preparing(); });
            Press(screen, Qt::Key_F5, Qt::ControlModifier);
            QVERIFY(company.done());
            QVERIFY2(sale.box.lastBoxText().contains(QStringLiteral("Do you want to Charge this Order to:")),
                     qPrintable(sale.box.lastBoxText()));
            QCOMPARE(screen->focusWidget(), doctor);
            QTest::qWait(0);
            Type(screen, QStringLiteral("YK"));
            QCOMPARE(doctor->text(), QStringLiteral("YK"));
        } else if (path.contains(QLatin1String("tendered amount"))) {
            Press(screen, Qt::Key_Down);
            Press(screen, Qt::Key_Down);
            QCOMPARE(screen->focusWidget(), tendered);
            Type(screen, QStringLiteral("5"));
            Press(screen, Qt::Key_F2);  // less than the net due: refused
            QVERIFY2(sale.box.lastBoxText().contains(QStringLiteral("Tendered Amount must be equal or greater")),
                     qPrintable(sale.box.lastBoxText()));
            QCOMPARE(screen->focusWidget(), tendered);
            QTest::qWait(0);
            Type(screen, QStringLiteral("7"));
            QCOMPARE(tendered->text(), QStringLiteral("7"));
        } else if (path.endsWith(QLatin1String("Alt+M"))) {
            auto* manual = sale.form->paymentPanel()->findChild<QCheckBox*>(QStringLiteral("ManCheck"));
            QVERIFY(manual);
            const bool before = manual->isChecked();
            Press(screen, Qt::Key_M, Qt::AltModifier);
            QTRY_COMPARE(manual->isChecked(), !before);
            QCOMPARE(doctor->text(), QStringLiteral("DR. REYES"));
        } else if (path.endsWith(QLatin1String("Alt+T"))) {
            Press(screen, Qt::Key_T, Qt::AltModifier);
            QCOMPARE(screen->focusWidget(), tendered);
            QCOMPARE(doctor->text(), QStringLiteral("DR. REYES"));
        } else {
            Press(screen, Qt::Key_Q, Qt::AltModifier);
            QCOMPARE(screen->focusWidget(), doctor);
            QCOMPARE(doctor->text(), QStringLiteral("DR. REYES"));
        }
    }

    void administratorsLibrary(const QString& path, Activation& activation)
    {
        using namespace central;
        test::Sandbox sb;
        ResetCentralGlobals();
        ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
        G().BranchCode = QStringLiteral("MAIN");
        QVERIFY(central::SetDataPaths());
        CG().UserRights[15] = true;
        CG().UserRights[16] = true;
        sb.exec(test::kTarnFile, "DELETE FROM xCards");
        sb.exec(test::kTarnFile, "INSERT INTO xCards (cardtype, cardname) VALUES ('VISA', 'GOLD'), ('VISA', 'BLUE')");
        AdminForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.entries()->setCurrentIndex(f.entries()->findText(QStringLiteral("Credit Cards")));
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.grid()->model()->index(0, 0));
        activation.settle(&f);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(f.focusWidget(), f.grid());
        if (path.endsWith(QLatin1String("Alt+L"))) {
            Press(&f, Qt::Key_L, Qt::AltModifier);
        } else {
            Press(&f, Qt::Key_Tab);
            QVERIFY(f.focusWidget() != f.grid());
            QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 0));
            // On round the window's controls to the table list.
            for (int i = 0; i < 8 && f.focusWidget() != f.entries(); ++i)
                Press(&f, Qt::Key_Tab);
        }
        QCOMPARE(f.focusWidget(), f.entries());
        QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 0));
    }
};

QTEST_MAIN(KeysTest)
#include "test_keys.moc"
