// Every caption shows whole on the smallest front-desk screen, 1024 x 768: the text of each
// shown button, check box, label, drop-down and grid heading fits the room its widget gives
// it, so that no caption loses a letter or the key it names.
#include "tests/cashier/sale_screen.h"
#include "tests/cashier/test_main_fixture.h"
#include "tests/results/editor_fixture.h"
#include "tests/launcher/menu_fixture.h"
#include "tests/results/results_fixture.h"

#include "cashier/ui/addform.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QtTest>

using namespace tarn;

namespace {

const QSize kScreen(1024, 768);

// The width a caption's letters take, its mnemonic mark not drawn.
int TextWidth(const QWidget* w, const QString& text)
{
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

QString Name(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The captions under root that the widget showing them cuts, each with the width it needs and
// the width it has.
QStringList CutCaptions(QWidget* root)
{
    QStringList cut;
    const auto check = [&cut](const QWidget* w, const QString& text, int need, int have) {
        if (need > have)
            cut << QStringLiteral("%1 \"%2\": %3 > %4").arg(Name(w), text).arg(need).arg(have);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            // A check box or an option: its mark, the gap and the text, as the style lays them
            // out. A push button: its text and picture inside its frame.
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                check(b, b->text(), b->sizeHint().width(), b->width());
            } else {
                const int margin = 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
                const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                check(b, b->text(), TextWidth(b, b->text()) + icon + margin, b->width());
            }
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->wordWrap()) {
            for (const QString& line : l->text().split(QLatin1Char('\n')))
                check(l, line, l->buddy() ? TextWidth(l, line) : l->fontMetrics().horizontalAdvance(line),
                      l->contentsRect().width() - 2 * l->margin());
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable() && !c->currentText().isEmpty()) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            const int need = c->style()
                                 ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                    QSize(c->fontMetrics().horizontalAdvance(c->currentText()), c->height()), c)
                                 .width();
            check(c, c->currentText(), need, c->width());
        } else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal && h->model()) {
            for (int s = 0; s < h->count(); ++s)
                if (!h->isSectionHidden(s))
                    check(h, h->model()->headerData(s, Qt::Horizontal).toString(), h->sectionSizeHint(s), h->sectionSize(s));
        }
    }
    return cut;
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
};

QTEST_MAIN(CaptionsTest)
#include "test_captions.moc"
