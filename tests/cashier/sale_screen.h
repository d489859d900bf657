#pragma once
// Drives the sale screen as a cashier does: keys to the control that has the focus, text
// typed into it, answers for the boxes it asks.

#include "sale_fixture.h"
#include "test_ui_support.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/patientform.h"
#include "cashier/ui/posform.h"
#include "framework/globals.h"
#include "framework/ui/look.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace tarn::test {

inline const QString kReceivable = QStringLiteral("1111");  // the fixture branch's receivable account

struct SaleScreen {
    Sandbox box;
    std::unique_ptr<cashier::POSForm> form;
    std::vector<std::pair<bool, QString>> printed;  // charge?, document number

    SaleScreen()
    {
        ui::ApplyAppLook(*qApp);
        saleLibrary(box);
        saleClients(box);
        G().CurrentUser = QStringLiteral("cashier1");
        G().CurrentUserFullName = QStringLiteral("CASHIER ONE");
        cashier::CG().ReceivableAccount = kReceivable;
        cashier::CG().DirectORCI = true;
        cashier::POSForm::PrintSlip() = [this](bool charge, const QString& no, bool, int) {
            printed.push_back({charge, no});
        };
    }
    ~SaleScreen() { cashier::POSForm::PrintSlip() = nullptr; }

    // Opens the screen for a client as the main screen does; waits for the automatic start.
    void open(const QString& accno, const QString& name, int mode = 0, bool orders = false, bool senior = false,
              const QString& referrer = QStringLiteral("DR. REYES"))
    {
        cashier::CashierGlobals& cg = cashier::CG();
        cg.PosMode = mode;
        cg.CurrentClientNo = accno;
        cg.CurrentClientName = name;
        cg.CurrentReferrer = referrer;
        cg.CurrentSenior = senior;
        cg.HasClinicOrders = orders;
        cg.PosNextAction = 0;
        form = std::make_unique<cashier::POSForm>();
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        if (!orders)
            QTRY_COMPARE(form->openPanel(), cashier::POSForm::Panel::Search);
    }

    QWidget* target() const
    {
        QWidget* w = QApplication::focusWidget();
        return w && w->window() == form.get() ? w : form.get();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(target(), Qt::Key(k), mods); }
    void type(const QString& text) { QTest::keyClicks(target(), text); }
    // Replaces the text of the focused field as typing over a highlighted text does.
    void retype(const QString& text)
    {
        if (auto* e = qobject_cast<QLineEdit*>(target()))
            e->selectAll();
        type(text);
    }
    // Looks for one item and adds it with Enter (the search panel is open).
    void addItem(const QString& search, const QString& qty = {})
    {
        QCOMPARE(form->openPanel(), cashier::POSForm::Panel::Search);
        type(search);
        if (!qty.isEmpty()) {
            form->searchPanel()->focusQty(false);
            retype(qty);
        }
        key(Qt::Key_Return);
    }
    double ledger(const QString& refno, const QString& fscode, const char* side) const
    {
        return box.value(kBook, QStringLiteral("SELECT coalesce(sum(%1),0) FROM ledger WHERE refno=? AND fscode=?").arg(side),
                         {refno, fscode})
            .toDouble();
    }
};

// A key pressed into the modal window that is up (its focused control when it has one).
inline void pressInModal(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = QApplication::activeModalWidget();
    QVERIFY(w);
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f && f->window() == w ? f : w, Qt::Key(key), mods);
}

// The client chooser the sale screen opens next, answered once its list is shown: `search`
// typed and Enter (the first client found), or Esc when it is empty. Looked for while the
// answer returned lives.
[[nodiscard]] inline WhenModal<cashier::PatientForm> chooseClientWhenAsked(const QString& search)
{
    return WhenModal<cashier::PatientForm>(
        [search](cashier::PatientForm* chooser) {
            if (search.isEmpty()) {
                QTest::keyClick(chooser->searchBox(), Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(chooser->searchBox(), search);
            QTest::keyClick(chooser->searchBox(), Qt::Key_Return);
        },
        [](cashier::PatientForm* chooser) { return !chooser->model().companies() && !chooser->preparing(); });
}

// The basket charged (Ctrl+F5) through the company chooser, left by its key (F2 the company, F3
// the client); Yes to the charge question, and the slip printed now or not.
inline void chargeBasket(SaleScreen& s, int chooserKey, bool slip)
{
    s.box.answer(1);
    s.box.answer(slip ? 1 : 2);
    QTimer::singleShot(50, [chooserKey] { pressInModal(chooserKey); });
    s.key(Qt::Key_F5, Qt::ControlModifier);
}

}  // namespace tarn::test
