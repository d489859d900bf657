// The reports screen: range checks before anything runs, the questions of the buttons, the
// no-record warning, the encoder decoration of the captions, the option boxes' settings, and
// a report run from the button to the preview.
#include "reports_fixture.h"
#include "test_ui_support.h"

#include "cashier/ui/repform.h"
#include "cashier/ui/reportpanels.h"
#include "framework/settingkeys.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <optional>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::test::reports;
using namespace tarn::cashier;

namespace {

struct Previews {
    QStringList titles, texts;
    Previews()
    {
        report::SetPresenter(report::Destination::Preview, [this](const report::Document& d, const report::Job& j) {
            titles << j.title;
            texts << report::ToPlainText(d);
            return report::Outcome{};
        });
    }
    ~Previews() { report::ClearPresenter(report::Destination::Preview); }
};

void setRange(RepForm& f, const QString& from, const QString& to)
{
    f.rangePanel()->startField()->setText(from);
    f.rangePanel()->endField()->setText(to);
}

void oneSale(const Sandbox& sb)
{
    Receipt a;
    a.number = QStringLiteral("0000001");
    a.encoder = QStringLiteral("ANA");
    a.units = {{"L000001", "CBC", 300, 0}};
    addReceipt(sb, a);
}

}  // namespace

class TestReportsScreen : public QObject {
    Q_OBJECT
private slots:
    void refusesBadRanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("start") << "not a date" << "March 14, 2026" << "\r\nInvalid Starting Date.";
        QTest::newRow("end") << "March 14, 2026" << "32/13/2026" << "\r\nInvalid Ending Date.";
        QTest::newRow("reversed") << "March 15, 2026" << "March 14, 2026"
                                  << "\r\nStarting Date should not be\r\ngreater than Ending Date.";
    }
    void refusesBadRanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        Sandbox sb;
        oneSale(sb);
        Previews previews;
        RepForm f;
        setRange(f, from, to);
        f.runReport(8);
        QCOMPARE(sb.lastBoxText(), message);
        QCOMPARE(int(sb.boxesSeen.size()), 1);  // no question was asked
        QVERIFY(previews.titles.isEmpty());
    }

    // A run from the button: the question, the range kept for the next opening, the window
    // title and the preview; the same range with nothing in it warns instead.
    void perTestRunAndNoRecord()
    {
        Sandbox sb;
        oneSale(sb);
        CG().VersionText = QStringLiteral("v1.0");
        Previews previews;
        {
            RepForm f;
            setRange(f, QStringLiteral("March 14, 2026"), QStringLiteral("March 14, 2026"));
            sb.answer(1);  // Yes = cash sales only
            f.runReport(8);
            QCOMPARE(previews.titles.size(), 1);
            QCOMPARE(previews.titles[0], QStringLiteral(" Total Cash Sales Per Test/Procedure    v1.0         Alt-F4 to Exit window..."));
            QVERIFY(previews.texts[0].contains(QStringLiteral("TOTAL CASH SALES PER TEST/PROCEDURE")));
            QCOMPARE(CG().ReportDateFrom, QDate(2026, 3, 14));
            QVERIFY(!f.progressBar()->isVisible());
            QVERIFY(f.buttonPanel()->button(8)->isEnabled());

            sb.answer(2);  // No = charge only: nothing was charged
            f.runReport(8);
            QCOMPARE(sb.lastBoxText(), QStringLiteral("There's no record found using the given Date Range."));
            QCOMPARE(previews.titles.size(), 1);
        }
        RepForm again;
        QCOMPARE(again.rangePanel()->startText(), QStringLiteral("March 14, 2026"));
    }

    // Cancel in the company report's question builds and shows nothing.
    void companyReportCancelled()
    {
        Sandbox sb;
        oneSale(sb);
        Previews previews;
        RepForm f;
        setRange(f, QStringLiteral("March 14, 2026"), QStringLiteral("March 14, 2026"));
        sb.answer(3);
        f.runReport(2);
        QVERIFY(f.runCancelled());
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QVERIFY(previews.titles.isEmpty());
    }

    // Esc in the three-button question gives the cash and charge report.
    void referralEscMeansBoth()
    {
        Sandbox sb;
        oneSale(sb);
        Previews previews;
        RepForm f;
        f.buttonPanel()->referralPerPage()->setChecked(true);
        setRange(f, QStringLiteral("March 14, 2026"), QStringLiteral("March 14, 2026"));
        sb.answer(3);
        f.runReport(6);
        QCOMPARE(previews.titles.size(), 1);
        QVERIFY(previews.titles[0].startsWith(QStringLiteral(" Cash and Charge Sales Report by Referral Company/Physician (Separated by Page)")));
        QVERIFY(previews.texts[0].contains(QStringLiteral("CASH AND CHARGE SALES REPORT BY REFERRAL")));
    }

    void encoderDecoratesCaptions()
    {
        Sandbox sb;
        oneSale(sb);
        RepForm f;
        QComboBox* list = f.rangePanel()->encoderList();
        QCOMPARE(list->itemText(0), QStringLiteral("-- ALL ENCODERS --"));
        QCOMPARE(list->itemText(1), QStringLiteral("ANA"));
        emit f.rangePanel()->encoderChosen(1, QStringLiteral("ANA"));
        QCOMPARE(f.buttonPanel()->button(1)->text(), QStringLiteral("Charge Sales Report (By Control #) encoded by ANA"));
        QCOMPARE(f.buttonPanel()->button(6)->text(), QStringLiteral("Sales Report by Referral"));
        QVERIFY(f.buttonPanel()->button(5)->text().startsWith(QStringLiteral("< P")));
        emit f.rangePanel()->encoderChosen(0, QString());
        QCOMPARE(f.buttonPanel()->button(1)->text(), QStringLiteral("Charge Sales Report (By Control #)"));
    }

    // The wheel turned over the encoder filter while the focus is in a date field leaves the
    // filter on all encoders (the next report is not filtered) and the focus where it was.
    void wheelLeavesTheEncoderFilter()
    {
        test::uiInit();
        Sandbox sb;
        oneSale(sb);
        RepForm f;
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.rangePanel()->startField()->setFocus();
        QComboBox* list = f.rangePanel()->encoderList();
        QCOMPARE(list->count(), 2);
        turnWheel(list, 1);
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(f.rangePanel()->encoder().isEmpty());
        QCOMPARE(f.buttonPanel()->button(1)->text(), QStringLiteral("Charge Sales Report (By Control #)"));
        QVERIFY(f.rangePanel()->startField()->hasFocus());
        QCOMPARE(combosTakingTheWheel(&f), QStringList());
    }

    void optionBoxesWriteTheirSettings()
    {
        Sandbox sb;
        RepForm f;
        QVERIFY(f.buttonPanel()->vaultCheck()->isChecked());
        f.buttonPanel()->vaultCheck()->click();
        QCOMPARE(keys::VaultCashShown.get(), QStringLiteral("0"));
        f.buttonPanel()->agentsCheck()->click();
        QVERIFY(keys::UseAgents.get());
        f.buttonPanel()->hmoPerPage()->click();
        QVERIFY(!keys::ReportAllGroups2.get());
    }

    // The vault check box's caption is shown whole inside button 5 and above its caption, at
    // the default font and at a wide one.
    void vaultCheckCaptionShownWhole_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("default font") << QString();
        QTest::newRow("wide font") << QStringLiteral("DejaVu Sans Mono");
    }
    void vaultCheckCaptionShownWhole()
    {
        QFETCH(QString, family);
        Sandbox sb;
        const QFont before = QApplication::font();
        if (!family.isEmpty()) {
            QFont wide = before;
            wide.setFamily(family);
            QApplication::setFont(wide);
        }
        {
            RepForm f;
            QCheckBox* c = f.buttonPanel()->vaultCheck();
            QPushButton* b = f.buttonPanel()->button(5);
            QVERIFY2(c->sizeHint().width() <= c->width(), qPrintable(c->text()));
            QVERIFY(c->sizeHint().height() <= c->height());
            QVERIFY(c->geometry().right() < b->width());
            QVERIFY(c->text().contains(QStringLiteral("Check to Display this Amount at the Main Screen")));
            QVERIFY(b->styleSheet().contains(QStringLiteral("padding-top: %1px").arg(c->geometry().bottom() + 1)) ||
                    c->geometry().bottom() + 1 <= ui::Px(330));
        }
        QApplication::setFont(before);
    }

    // The vault check box says when its amount was read, by the system's clock; every button
    // of the report table is drawn inside the panel, and the panel inside the screen above its
    // progress bar, however many rows the table has.
    void vaultTimeAndButtonsInside()
    {
        Sandbox sb;
        RepForm f;
        QVERIFY2(f.buttonPanel()->vaultCheck()->text().contains(QStringLiteral("(as of 09:30 AM-")),
                 qPrintable(f.buttonPanel()->vaultCheck()->text()));
        ReportButtonPanel* panel = f.buttonPanel();
        int shown = 0;
        for (const cashier::reports::ReportButtonRow& row : cashier::reports::ReportButtons()) {
            QPushButton* b = panel->button(row.button);
            QVERIFY(b);
            QVERIFY2(panel->rect().contains(b->geometry()), qPrintable(b->text()));
            ++shown;
        }
        QCOMPARE(panel->findChildren<QPushButton*>().size(), shown);
        QVERIFY(f.rect().contains(panel->geometry()));
        QVERIFY(panel->geometry().bottom() < f.progressBar()->geometry().top());
        QCOMPARE(f.progressBar()->geometry().bottom(), f.height() - 1);
    }

    void buildWaitsWithTheScreenAlive_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("answer");  // to the button's question; 0: none asked
        QTest::addColumn<QString>("file");  // the file another workstation holds
        QTest::addColumn<QString>("ending");  // gives up, let go early, or Esc
        const struct {
            const char* name;
            int button;
            int answer;
            QString file;
        } reports[] = {
            {"cash collection", 0, 0, kBook},
            {"charges by control number", 1, 0, kBook},
            {"cash on hand", 5, 0, kBook},
            {"sales by referral, read by the readers alone", 6, 3, kBook},
            {"sales per test", 8, 1, kCashierLedger},
        };
        for (const auto& r : reports)
            QTest::addRow("%s: gives up", r.name) << r.button << r.answer << r.file << "gives up";
        for (const auto& r : {reports[0], reports[3]}) {
            QTest::addRow("%s: let go early", r.name) << r.button << r.answer << r.file << "let go";
            QTest::addRow("%s: Esc", r.name) << r.button << r.answer << r.file << "Esc";
        }
    }

    // Another workstation holds a file a report reads as the report is made. The screen stays
    // alive meanwhile (its timers run) with a notice of which file the report waits for and how
    // to stop it. Held past the wait: one box says that another workstation is using the file and
    // how long this waited, never SQLite's words nor the path, and nothing is shown. Let go within
    // the wait: the report is shown once and nothing is said. Esc: the report stops there, its
    // wait too, and nothing is said or shown.
    void buildWaitsWithTheScreenAlive()
    {
        QFETCH(int, button);
        QFETCH(int, answer);
        QFETCH(QString, file);
        QFETCH(QString, ending);
        Sandbox sb;
        oneSale(sb);
        Invoice v;
        v.number = QStringLiteral("0000002");
        v.units = {{"L000001", "CBC", 300, 0}};
        addInvoice(sb, v);
        Previews previews;
        RepForm f;
        f.show();
        setRange(f, QStringLiteral("March 14, 2026"), QStringLiteral("March 14, 2026"));
        if (answer)
            sb.answer(answer);
        const size_t seen = sb.boxesSeen.size() + (answer ? 1 : 0);  // the question
        std::optional<db::Connection> other(sb.open(file));
        other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        const int waitMs = ending == QLatin1String("gives up") ? 1500 : 4000;
        const test::ShortWait wait(waitMs);
        QElapsedTimer took;
        test::SaveWatch during(&f, [&](int look) {
            if (look != 8)
                return;
            if (ending == QLatin1String("let go"))
                other.reset();
            else if (ending == QLatin1String("Esc"))
                QTest::keyClick(&f, Qt::Key_Escape);
        });
        took.start();
        f.runReport(button);
        const qint64 ms = took.elapsed();
        during.timer.stop();
        other.reset();
        QVERIFY2(during.looks >= 6, qPrintable(QString::number(during.looks)));
        const QString name = QFileInfo(sb.path(file)).fileName();
        QVERIFY2(during.notice.startsWith(QStringLiteral("Waiting for another workstation, which is using ") + name +
                                          QStringLiteral(": the report is made as soon as it lets the file go")),
                 qPrintable(during.notice));
        QVERIFY2(during.notice.endsWith(QStringLiteral("Esc stops)")), qPrintable(during.notice));
        QVERIFY(during.busyPointer);
        QVERIFY(!f.findChild<QLabel*>(QStringLiteral("SaveWaitNotice")));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!f.running());
        if (ending == QLatin1String("gives up")) {
            QCOMPARE(sb.boxesSeen.size(), seen + 1);
            const QString said = sb.lastBoxText();
            QVERIFY2(
                said.contains(name + QStringLiteral(" could not be read: another workstation is using it (waited 1.5 seconds)")),
                qPrintable(said));
            QVERIFY2(!said.contains(QStringLiteral("database is locked")) && !said.contains(sb.path(file)), qPrintable(said));
            QVERIFY(previews.titles.isEmpty());
            // The whole wait, however many of the report's readers waited side by side.
            QVERIFY2(ms >= waitMs - 100, qPrintable(QString::number(ms)));
        } else if (ending == QLatin1String("let go")) {
            QCOMPARE(sb.boxesSeen.size(), seen);
            QCOMPARE(previews.titles.size(), 1);
            QVERIFY(ms < waitMs);
        } else {
            QVERIFY(f.runCancelled());
            QCOMPARE(sb.boxesSeen.size(), seen);
            QVERIFY(previews.titles.isEmpty());
            QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));  // not the whole wait
        }
    }

    void progressBar()
    {
        Sandbox sb;
        RepForm f;
        f.show();
        f.showProgress(50);
        QVERIFY(f.progressBar()->isVisible());
        QCOMPARE(f.progressBar()->width(), f.width() / 2);
        f.showProgress(100);
        QVERIFY(!f.progressBar()->isVisible());
    }
};

QTEST_MAIN(TestReportsScreen)
#include "test_reports_screen.moc"
