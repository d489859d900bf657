// The maintenance console as a user drives it: the opening text, the keys with their
// questions and rights, a backup and a restore through the screen, and the log book view's
// questions; a report of the control module's table whose template is missing.
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/core/logbook.h"
#include "central/ui/maintainform.h"
#include "central/ui/reports.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/msgbox.h"
#include "platform/os.h"
#include "support/testkit.h"
#include "support/printanswer.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QListView>
#include <QTimer>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// Fixture shared by the screen tests: a sandbox server, a temporary folder standing for the backup
// drives, and a maintenance form shown over them. Members are destroyed in reverse order, so the
// form goes before the drives folder and the sandbox it works on.
struct Console {
    test::Sandbox sb;
    QTemporaryDir drives;
    QString picked;
    // Records the folder the form offered as the picker's starting point, so a test can check
    // where the restore dialog opened.
    QString pickerOpenedAt;
    std::unique_ptr<MaintainForm> form;

    explicit Console(bool superUser)
    {
        // Globals are reset first, so rights and settings left by an earlier test cannot leak into
        // this one.
        ResetCentralGlobals();
        ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
        G().BranchCode = QStringLiteral("MAIN");
        central::SetDataPaths();
        CG().UserRights[14] = true;
        CG().UserRights[15] = true;
        // Right 16 follows superUser; questionsAndRights shows F5 refused with the Super User
        // message when it is false.
        CG().UserRights[16] = superUser;
        // Drive letter D is served by a folder named D under the backup root, so answering "d"
        // writes under drives/D (see the folder checked in backupAndRestoreByKeys).
        QDir(drives.path()).mkdir(QStringLiteral("D"));
        keys::BackupRoot.set(drives.path());
        // Replaces the folder dialog: the test sets `picked` beforehand and reads `pickerOpenedAt`
        // afterwards, so no real dialog opens.
        MaintainForm::FolderPicker() = [this](QWidget*, const QString&, const QString& startDir) {
            pickerOpenedAt = startDir;
            return picked;
        };
        form = std::make_unique<MaintainForm>();
        form->show();
    }
    // Sends a single key press to the form, the way a user drives each command.
    void key(Qt::Key k) { QTest::keyClick(form.get(), k); }
};

}  // namespace

class TestCentralMaintainForm : public QObject {
    Q_OBJECT
private slots:
    void backupAndRestoreByKeys()
    {
        Console c(true);
        QVERIFY(c.form->consoleText().contains(QStringLiteral("Success. System is connected to MAIN server.")));
        c.sb.exec(test::kBook, QStringLiteral("CREATE TABLE probe (x TEXT)"));
        c.sb.exec(test::kBook, QStringLiteral("INSERT INTO probe VALUES ('kept')"));
        // The fixed clock gives the folder name in month-day-year, hour-minute-second order: May
        // 6, 2026 07:08:09 becomes Backup-050626-070809.
        c.sb.setNow(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        // Queued answer to the drive question that F1 asks.
        c.sb.answerInput(QStringLiteral("d"));
        c.key(Qt::Key_F1);
        const QString folder = c.drives.path() + QStringLiteral("/D/Backup-050626-070809");
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Books/book.bak")));
        QVERIFY(c.form->consoleText().contains(QStringLiteral("kTul> Initiating backup procedure...")));

        // The row is deleted before the restore, so reading 'kept' back afterwards proves it came
        // from the backup.
        c.sb.exec(test::kBook, QStringLiteral("DELETE FROM probe"));
        c.picked = folder;
        // Answers YES to the confirmation F5 asks before overwriting the live files.
        c.sb.answer(1);  // YES
        c.key(Qt::Key_F5);
        QCOMPARE(c.sb.value(test::kBook, QStringLiteral("SELECT x FROM probe")).toString(), QStringLiteral("kept"));
        QVERIFY(c.form->consoleText().contains(QStringLiteral("book.bak restored.")));
        // The picker opened where the backup drives are.
        QCOMPARE(c.pickerOpenedAt, c.drives.path());
        // After the command the prompt is written again and the engine no longer reports a running
        // command.
        QVERIFY(c.form->consoleText().endsWith(QStringLiteral("kTul> ")));
        QVERIFY(!c.form->engine().CommandRunning());
    }

    void commandRunsOffTheScreensThread()
    {
        Console c(true);
        // The old busy timeout is saved so it can be put back once F1 returns, before any check
        // can leave the test early.
        const int oldWait = db::busyTimeoutMs();
        db::setBusyTimeoutMs(1500);
        db::Connection other = db::Connection::open(c.sb.path(test::kMainData));
        // Another connection holds the main data file exclusively, so the backup's copy of it has
        // to wait for the lock.
        other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        c.sb.setNow(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        c.sb.answerInput(QStringLiteral("d"));
        QString seenWhileRunning;
        bool runningThen = false;
        // The timer can fire 300 ms later only if the screen keeps handling events while F1 runs;
        // it samples the console, then presses Esc.
        QTimer::singleShot(300, c.form.get(), [&] {
            seenWhileRunning = c.form->consoleText();
            runningThen = c.form->engine().CommandRunning();
            QTest::keyClick(c.form.get(), Qt::Key_Escape);
        });
        c.key(Qt::Key_F1);
        db::setBusyTimeoutMs(oldWait);
        // The exclusive lock is released only after F1 has returned, so the whole command ran
        // against the held file.
        other.exec(QStringLiteral("ROLLBACK"));
        // While the copy waited for the held file, the screen showed the lines so far and took Esc,
        // which stopped the wait.
        QVERIFY(runningThen);
        QVERIFY2(seenWhileRunning.contains(QStringLiteral("Saving Backup to folder D:\\Backup-050626-070809...")),
                 qPrintable(seenWhileRunning));
        // At 300 ms the branch report has not been written yet, which shows the sample was taken
        // mid-command.
        QVERIFY(!seenWhileRunning.contains(QStringLiteral("Branch Backup Report")));
        const QString t = c.form->consoleText();
        QVERIFY2(t.contains(QStringLiteral("\n\nmaindata failed! \nStopped by Esc before it was copied whole.")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("Stopped by Esc: the remaining files were not touched.")));
        // After Esc the accounting pass never starts, so its report is absent.
        QVERIFY(!t.contains(QStringLiteral("Accounting Backup Report")));
        QVERIFY(t.endsWith(QStringLiteral("kTul> ")));
        QVERIFY(c.form->isVisible());
    }

    void questionsAndRights()
    {
        Console c(false);
        c.sb.exec(test::kBook, QStringLiteral("CREATE TABLE probe (x TEXT)"));
        // Without Super User right, F5 only shows the refusal box.
        c.key(Qt::Key_F5);  // no Super User right
        QCOMPARE(c.sb.lastBoxText(), QStringLiteral("\nSorry, only users with Super User access can use this option."));
        const QString before = c.form->consoleText();
        // Answers NO to the repair warning, so F2 must leave the console text exactly as it was.
        c.sb.answer(2);  // NO to the repair question
        c.key(Qt::Key_F2);
        QVERIFY(c.sb.lastBoxText().startsWith(QStringLiteral("Warning!!! Backup first\nbefore executing this command")));
        QCOMPARE(c.form->consoleText(), before);
        c.key(Qt::Key_F3);
        QVERIFY(c.form->consoleText().contains(QStringLiteral("MAIN Accounting Scan Report:\nFound ")));
        // Cancelling the drive question ends F1 at once: the prompt returns and no backup folder
        // is made under D.
        c.sb.answerInputCancel();
        c.key(Qt::Key_F1);
        QVERIFY(c.form->consoleText().endsWith(QStringLiteral("kTul> ")));
        QVERIFY(QDir(c.drives.path() + QStringLiteral("/D")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    void logBookQuestions()
    {
        Console c(true);
        c.sb.exec(files::Rel(files::Db::Logger), QStringLiteral("INSERT INTO logbook (Dates, encoder, Action) VALUES ('2018-03-06 10:00:00', 'ANA', 'delete x')"));
        // "yesterday" is not a date, so a warning is shown (answer 0 dismisses it) and the date is
        // asked again; "3/5/18" is then read as March 5, 2018.
        c.sb.answerInput(QStringLiteral("yesterday"));
        c.sb.answer(0);  // the warning
        c.sb.answerInput(QStringLiteral("3/5/18"));
        c.sb.answerInput(QStringLiteral("*DELETE"));
        c.form->showLogBook();
        QCOMPARE(c.form->cutOffText(), QStringLiteral("03/05/2018"));
        bool warned = false;
        // Every box shown is scanned, because the warning is not the last one.
        for (const boxes::Request& r : c.sb.boxesSeen)
            warned = warned || r.text == QLatin1String("Only date values are allowed here.");
        QVERIFY(warned);
        QVERIFY(c.form->consoleText().startsWith(QStringLiteral("kTul> Displaying Logbook with Action DELETE from March 5, 2018...")));
        QVERIFY(c.form->consoleText().contains(QStringLiteral("1. ANA: delete x - 03/06/2018 10:00:00 AM")));
    }

    // A long listing: the console becomes a list over it, whose lines are those of the whole
    // text; the window answers while it fills and Esc stops it there; what a command writes
    // afterwards follows its prompt.
    void logBookListingFillsAliveAndStops()
    {
        Console c(true);
        {
            db::Connection l = c.sb.open(files::Rel(files::Db::Logger));
            l.exec(QStringLiteral("BEGIN"));
            // 3000 rows in one transaction, with encoders alternating: odd i gives ANA and even i
            // gives BEN, so 1500 rows match "ana".
            for (int i = 0; i < 3000; ++i)
                l.exec(
                    QStringLiteral("INSERT INTO logbook (Dates, encoder, Action) VALUES ('2026-01-02 10:00:00', ?, 'delete x')"),
                    {i % 2 ? QStringLiteral("ANA") : QStringLiteral("BEN")});
            l.exec(QStringLiteral("COMMIT"));
        }
        c.sb.answerInput(QStringLiteral("01/01/2026"));
        c.sb.answerInput(QStringLiteral("ana"));
        c.form->showLogBook();
        QVERIFY(c.form->showsListing());
        // The list has one row per line of the console text, for the 1500 matching entries.
        QCOMPARE(c.form->listingView()->model()->rowCount(), 1 + 2 * 1500 + 2);
        QCOMPARE(c.form->listingView()->model()->index(2, 0).data().toString(),
                 QStringLiteral("2. delete x - 01/02/2026 10:00:00 AM"));
        // The listing holds the same text that LogBookView builds for the same file, date and
        // filter.
        QCOMPARE(c.form->consoleText(),
                 LogBookView(c.sb.path(files::Rel(files::Db::Logger)), QDate(2026, 1, 1), QStringLiteral("ana")));
        // A command run after a listing writes its output after the listing's last entry and the
        // prompt.
        c.key(Qt::Key_F3);
        QVERIFY2(c.form->consoleText().contains(QStringLiteral("3000. delete x - 01/02/2026 10:00:00 AM\n\nkTul> ")),
                 qPrintable(c.form->consoleText().right(300)));
        QVERIFY(c.form->consoleText().contains(QStringLiteral("Accounting Scan Report:\nFound ")));
        QVERIFY(c.form->consoleText().endsWith(QStringLiteral("kTul> ")));

        // Esc as soon as the listing runs: it ends there, with the prompt, and the window stays.
        c.sb.answerInput(QStringLiteral("01/01/2026"));
        c.sb.answerInput(QStringLiteral("*"));
        bool aliveWhileFilling = false;
        // A zero-delay timer runs only once control is back in the event loop, so it fires only if
        // the window stays responsive while the listing fills.
        QTimer::singleShot(0, c.form.get(), [&] {
            aliveWhileFilling = true;
            QTest::keyClick(c.form.get(), Qt::Key_Escape);
        });
        c.form->showLogBook();
        QVERIFY(aliveWhileFilling);
        QVERIFY(c.form->isVisible());
        QVERIFY(c.form->consoleText().endsWith(QStringLiteral("\nkTul> ")));
    }

    // What the printer says of a report is told in a warning box, as the cashier's reports
    // tell it: a refusal as a failure, a report waiting in a paused queue as done.
    void printerAnswerTold()
    {
        for (const bool refused : {true, false}) {
            test::Sandbox sb;
            // Sets how the printer will answer and returns the text the warning box must show.
            const QString text = tarn::test::AnswerPrintsAs(refused);
            const report::Outcome out = RunReport(9, 1, QString());
            // Cleared before any check, because a failing QCOMPARE returns from the slot early.
            report::ClearPresenter(report::Destination::Printer);
            // Only a refusal counts as a failure; a report held in a paused queue counts as done.
            QCOMPARE(bool(out), !refused);
            QCOMPARE(int(sb.boxesSeen.size()), 1);
            QCOMPARE(int(sb.boxesSeen[0].kind), int(boxes::Request::Warning));
            QCOMPARE(sb.boxesSeen[0].text, text);
        }
    }

    void reportWithoutItsTemplate()
    {
        test::Sandbox sb;
        // Deletes the template, so the report named suplist cannot find it.
        QFile::remove(os::DummyDir() + "suplist.rpt");
        const report::Outcome out = RunReport(9, 0, QString());
        // Expect a TemplateMissing status and exactly one warning box that names the template and
        // ends with a period.
        QCOMPARE(int(out.status), int(report::Outcome::TemplateMissing));
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QCOMPARE(int(sb.boxesSeen[0].kind), int(boxes::Request::Warning));
        QVERIFY(sb.boxesSeen[0].text.endsWith('.'));
        QVERIFY(sb.boxesSeen[0].text.contains("suplist"));
    }
};

QTEST_MAIN(TestCentralMaintainForm)
#include "test_central_maintainform.moc"
