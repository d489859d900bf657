// The log book: cut-off answers, the console listing by encoder or by action key (bound,
// escaped, the name rule; an encoder's listing starts where an encoder ends with the name),
// and the print copy with its two report templates.
#include "central/core/logbook.h"
#include "central/core/procedures.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/os.h"
#include "platform/report/report.h"
#include "support/testkit.h"

#include <QDateTime>
#include <QRegularExpression>
#include <atomic>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// Relative name of the log book database; the tests pass it to a sandbox to insert rows, open a
// connection or get the file's full path.
const QString kLogger = files::Rel(files::Db::Logger);

// Seven entries, numbered 1 to 7 in insertion order as the listings show them. ANA is contained in
// MARIANA and ANAMARIE, "Delete" differs from "delete" only in case, "100%OK" holds a percent
// sign, and "ben" is a lowercase twin of BEN.
void fill(const test::Sandbox& sb)
{
    const QList<QStringList> rows = {
        {"2026-01-05 08:00:00", "ANA", "delete OR0000001"},
        {"2026-02-01 09:15:00", "MARIANA", "update client T000004"},
        {"2026-02-02 10:00:00", "BEN", "Delete charge AR0000002"},
        {"2026-02-03 11:30:00", "ANAMARIE", "change price of CBC"},
        {"2026-02-04 12:00:00", "100%OK", "clear vault"},
        {"2026-02-05 13:00:00", "BEN", "re-compute totals"},
        {"2026-02-06 14:00:00", "ben", "undelete nothing"},
    };
    for (const QStringList& r : rows)
        sb.exec(kLogger, QStringLiteral("INSERT INTO logbook (Dates, encoder, Action) VALUES (?, ?, ?)"), {r[0], r[1], r[2]});
}

}  // namespace

class TestCentralLogBook : public QObject {
    Q_OBJECT
private slots:
    void cutOffAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        // An invalid QDate marks an answer that ParseCutOffDate must refuse with an empty
        // optional.
        QTest::addColumn<QDate>("date");  // invalid: refused
        QTest::newRow("short year") << "3/5/18" << QDate(2018, 3, 5);
        QTest::newRow("full form") << "03/05/2018" << QDate(2018, 3, 5);
        // A two-digit year of 99 maps to 1999, while "18" in the first row maps to 2018.
        QTest::newRow("last century") << "12/31/99" << QDate(1999, 12, 31);
        QTest::newRow("iso") << "2026-02-01" << QDate(2026, 2, 1);
        QTest::newRow("no such day") << "02/29/2021" << QDate();
        QTest::newRow("month 13") << "13/01/2020" << QDate();
        QTest::newRow("words") << "yesterday" << QDate();
        // Text trailing a good date must make the whole answer fail rather than be cut off at the
        // date.
        QTest::newRow("sql text") << "1/1/2020' or 1=1" << QDate();
    }
    void cutOffAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QDate, date);
        // The first compare checks that the answer was accepted or refused; the value is compared
        // only when one came back.
        const std::optional<QDate> d = ParseCutOffDate(answer);
        QCOMPARE(d.has_value(), date.isValid());
        if (d)
            QCOMPARE(*d, date);
    }

    void view_data()
    {
        QTest::addColumn<QDate>("cutOff");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // A leading star makes the answer an action key. Case is ignored, since "Delete charge"
        // (entry 3) is listed, but entry 7's "undelete nothing" is not, so the key must start the
        // action. Action listings show the encoder before each action.
        QTest::newRow("action key, any case, with encoder")
            << QDate(2026, 1, 1) << "*delete"
            << "kTul> Displaying Logbook with Action delete from January 1, 2026...\n"
               "\n1. ANA: delete OR0000001 - 01/05/2026 08:00:00 AM\n"
               "\n3. BEN: Delete charge AR0000002 - 02/02/2026 10:00:00 AM\n\nkTul> ";
        // With a cut-off of February 1, ANA's entry of January 5 drops out, and MARIANA (2) and
        // ANAMARIE (4) remain. Encoder listings leave the encoder off each line.
        QTest::newRow("encoder contained anywhere, from the cut-off on")
            << QDate(2026, 2, 1) << "ana"
            << "kTul> Displaying Logbook of ana from February 1, 2026...\n"
               "\n2. update client T000004 - 02/01/2026 09:15:00 AM\n"
               "\n4. change price of CBC - 02/03/2026 11:30:00 AM\n\nkTul> ";
        QTest::newRow("cut-off after the last entry") << QDate(2026, 3, 1) << "ben"
                                                      << "kTul> Displaying Logbook of ben from March 1, 2026...\n\nFound nothing...\n\nkTul> ";
        // If the underscore acted as a one-character wildcard, "1_0" would match "100%OK". The
        // expected "Found nothing" shows it is matched as a plain character.
        QTest::newRow("wildcards typed are plain text") << QDate(2026, 1, 1) << "1_0"
                                                        << "kTul> Displaying Logbook of 1_0 from January 1, 2026...\n\nFound nothing...\n\nkTul> ";
        // Lowercase "0%ok" finds "100%OK" only through a literal percent sign, compared without
        // regard to case.
        QTest::newRow("percent matched literally") << QDate(2026, 1, 1) << "0%ok"
                                                   << "kTul> Displaying Logbook of 0%ok from January 1, 2026...\n"
                                                      "\n5. clear vault - 02/04/2026 12:00:00 PM\n\nkTul> ";
        // The heading shows each apostrophe turned into a backtick, and the injected condition
        // matches nothing.
        QTest::newRow("a quote cannot end the statement") << QDate(2026, 1, 1) << "x' or '1'='1"
                                                          << "kTul> Displaying Logbook of x` or `1`=`1 from January 1, 2026...\n\nFound nothing...\n\nkTul> ";
    }
    void view()
    {
        QFETCH(QDate, cutOff);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        // Each row gets a fresh sandbox, so entry numbers always restart at 1.
        test::Sandbox sb;
        fill(sb);
        QCOMPARE(LogBookView(sb.path(kLogger), cutOff, answer), expected);
    }

    // An encoder name is first looked for at the end of the encoders: from the first entry
    // whose encoder ends with it, every entry whose encoder holds it follows. Letters compare
    // whatever their case, an accent as part of its letter.
    void encoderListingStartsWhereAnEncoderEndsWithTheName()
    {
        test::Sandbox sb;
        // Trace for "mari": MARIANA does not end with MARI, but ROSMARI (two) does. From there,
        // ROSMARI, ANAMARIE and JOSÉ MARI are listed, and MARIANA is skipped even though it
        // contains MARI. For "aria", MARIANA contains ARIA but no encoder ends with it, so nothing
        // is listed.
        const QList<QStringList> rows = {
            {"2026-03-01 08:00:00", "MARIANA", "one"},     {"2026-03-02 08:00:00", "ROSMARI", "two"},
            {"2026-03-03 08:00:00", "ANAMARIE", "three"},  {"2026-03-04 08:00:00", "JOS\u00C9", "four"},
            {"2026-03-05 08:00:00", "JOS\u00C9 MARI", "five"}, {"2026-03-06 08:00:00", "JOSE", "six"},
        };
        for (const QStringList& r : rows)
            sb.exec(kLogger, QStringLiteral("INSERT INTO logbook (Dates, encoder, Action) VALUES (?, ?, ?)"), {r[0], r[1], r[2]});
        struct Case {
            const char* what;
            QString answer;
            QStringList listed;
        };
        const Case cases[] = {
            {"entries before the first that ends with it are left out", QStringLiteral("mari"), {"two", "three", "five"}},
            {"none ends with it", QStringLiteral("aria"), {}},
            {"small accented letters", QStringLiteral("jos\u00E9"), {"four", "five"}},
            {"typed with a combining mark", QStringLiteral("JOSE\u0301"), {"four", "five"}},
            {"no accent is another letter", QStringLiteral("jose"), {"six"}},
        };
        // The capture is the one-word action after "N. ", because encoder listings carry no
        // encoder prefix.
        static const QRegularExpression line(QStringLiteral("^\\d+\\. (\\w+) - "), QRegularExpression::MultilineOption);
        for (const Case& c : cases) {
            QStringList listed;
            const QString v = LogBookView(sb.path(kLogger), QDate(2026, 3, 1), c.answer);
            for (auto m = line.globalMatch(v); m.hasNext();)
                listed << m.next().captured(1);
            QVERIFY2(listed == c.listed, qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + listed.join(QLatin1Char(' '))));
        }
    }

    void bareStarListsEveryAction()
    {
        test::Sandbox sb;
        fill(sb);
        // With a cut-off of February 4, only entries 5, 6 and 7 remain, giving three " - 02/0"
        // dates. Entry 7 keeps its stored lowercase encoder.
        const QString v = LogBookView(sb.path(kLogger), QDate(2026, 2, 4), QStringLiteral("*"));
        QCOMPARE(v.count(QStringLiteral(" - 02/0")), 3);
        QVERIFY(v.contains(QStringLiteral("\n7. ben: undelete nothing - ")));
    }

    // A log book that cannot be read is not an empty one: the view says so, naming the file.
    void unreadableLogBookIsSaid()
    {
        test::Sandbox sb;
        const QString v = LogBookView(sb.root() + QStringLiteral("missing.mdb"), QDate(2026, 1, 1), QStringLiteral("ana"));
        QVERIFY(!v.contains(QStringLiteral("Found nothing")));
        QVERIFY(v.contains(QStringLiteral("missing.mdb could not be read")));
        QVERIFY(v.endsWith(QStringLiteral("\n\nkTul> ")));
    }

    // A long listing is found once and its lines read again a block at a time, as the console
    // shows them: every line as the whole text gives it, in any order asked, each read within
    // the entries of its block. The encoder of many entries, one of a few, and one whose
    // entries lie far apart (a block then ends before its span grows long).
    void longListingReadByBlocks()
    {
        test::Sandbox sb;
        {
            db::Connection c = sb.open(kLogger);
            // One transaction around the 12000 inserts so they commit together.
            c.exec(QStringLiteral("BEGIN"));
            // Entries are one minute apart from 2025-01-01 08:00, all after the cut-off. RARE
            // falls on i = 7, 5007 and 10007. ANA takes the 8000 entries with i % 3 nonzero, minus
            // the two RARE ones among them (7 and 10007), which leaves 7998. Every fourth entry is
            // a delete, giving 3000 (each RARE i has i % 4 = 3, so none of them is a delete).
            for (int i = 0; i < 12000; ++i)
                c.exec(QStringLiteral("INSERT INTO logbook (Dates, encoder, Action) VALUES (?, ?, ?)"),
                       {QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        i % 5000 == 7 ? QStringLiteral("RARE")
                        : i % 3       ? QStringLiteral("ANA")
                                      : QStringLiteral("BEN"),
                        (i % 4 ? QStringLiteral("update ") : QStringLiteral("delete ")) + QString::number(i)});
            c.exec(QStringLiteral("COMMIT"));
        }
        struct Case {
            const char* what;
            QString answer;
            int lines;
        };
        const Case cases[] = {{"many", QStringLiteral("ana"), 7998},
                              {"by action", QStringLiteral("*delete"), 3000},
                              {"far apart", QStringLiteral("rare"), 3}};
        for (const Case& c : cases) {
            const QString whole = LogBookView(sb.path(kLogger), QDate(2025, 1, 1), c.answer);
            const QStringList expected = whole.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\d+\\. ")));
            LogBookListing listing(sb.path(kLogger), QDate(2025, 1, 1), c.answer);
            int told = -1;
            // Scans with no stop flag; the callback receives the final count, which must match
            // count().
            QVERIFY(listing.scan(nullptr, [&](int n) { told = n; }).ok());
            QCOMPARE(listing.count(), c.lines);
            QCOMPARE(told, c.lines);
            QCOMPARE(expected.size(), c.lines);
            // Reads lines out of order: last, first, middle and neighbours. For "rare", with three
            // lines, 257 % 3 = 2 and 255 % 3 = 0.
            for (int i : {c.lines - 1, 0, c.lines / 2, 1, c.lines - 2, 257 % c.lines, 255 % c.lines})
                QVERIFY2(listing.line(i) == expected[i],
                         qPrintable(QLatin1String(c.what) + QStringLiteral(" line %1: ").arg(i) + listing.line(i)));
            // Asking one past the last line gives empty text rather than failing.
            QVERIFY(listing.line(c.lines).isEmpty());
            // Records the statements run to fetch one line. None of their query plans may begin
            // with SCAN, SQLite's mark of a full table pass.
            const std::vector<QString> statements = test::StatementsOf([&] { listing.line(c.lines / 3 + 1); });
            for (const QString& plan : test::PlansOf(sb, kLogger, statements))
                QVERIFY2(!plan.startsWith(QLatin1String("SCAN")), qPrintable(plan));
        }
        // Stopped, it keeps what it found and fails nothing.
        LogBookListing stopped(sb.path(kLogger), QDate(2025, 1, 1), QStringLiteral("*"));
        // The stop flag is already set before scanning begins, so the scan ends early, still
        // reporting ok with fewer than all 12000 entries.
        std::atomic<bool> stop{true};
        QVERIFY(stopped.scan(&stop).ok());
        QVERIFY(stopped.count() < 12000);
    }

    void printCopiesEverythingAndRenders()
    {
        test::Sandbox sb;
        fill(sb);
        const QString temp1 = files::Path(files::Db::Temp1);
        // A stale row is put in the print copy first; after the copy it must be gone and only the
        // seven log book entries remain.
        db::Connection::open(temp1).exec(QStringLiteral("INSERT INTO logbook (logid, encoder, Action) VALUES (99, 'OLD', 'stale')"));
        const Result<int> n = CopyLogBookForPrint(sb.path(kLogger), temp1);
        QVERIFY2(n.ok(), qPrintable(n.error()));
        QCOMPARE(n.value(), 7);
        db::Connection t = db::Connection::open(temp1, true);
        QCOMPARE(t.value(QStringLiteral("SELECT count(*) FROM logbook")).toInt(), 7);
        QCOMPARE(t.value(QStringLiteral("SELECT count(*) FROM logbook WHERE encoder = 'OLD'")).toInt(), 0);

        // Report templates 15 and 16 are built from the print copy with a branch formula. Both
        // must show the entries and dates. For 15 the check expects ANAMARIE's group ahead of
        // BEN's.
        for (int number : {15, 16}) {
            const std::optional<ReportEntry> entry = CentralReport(number);
            QVERIFY(entry);
            report::Job job;
            job.templatePath = os::DummyDir() + entry->templateName + QStringLiteral(".rpt");
            job.dataPath = entry->dataFile;
            job.formula = QStringLiteral("aAqor='MAIN'");
            const Result<report::Document> built = report::Build(job);
            QVERIFY2(built, qPrintable(built.error()));
            const QString text = report::ToPlainText(built.value());
            QVERIFY2(text.contains(QStringLiteral("re-compute totals")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("02/02/2026 10:00:00 AM")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Branch MAIN")));
            if (number == 15)
                QVERIFY(text.indexOf(QStringLiteral("Encoder: ANAMARIE")) < text.indexOf(QStringLiteral("Encoder: BEN")));
        }

        // The title string is compared character for character, padding included.
        QCOMPARE(LogBookReportTitle(true, QStringLiteral("v1.0")),
                 QStringLiteral(" Log Book Entries (Per Encoder)     v1.0         Alt-F4 to Exit window..."));
    }

    void printCopyFailsWithoutChange()
    {
        test::Sandbox sb;
        const QString temp1 = files::Path(files::Db::Temp1);
        // A known row in the print copy shows that a failed copy from a missing log book leaves
        // the copy untouched.
        db::Connection::open(temp1).exec(QStringLiteral("INSERT INTO logbook (logid, encoder, Action) VALUES (1, 'KEEP', 'x')"));
        const Result<int> n = CopyLogBookForPrint(sb.root() + QStringLiteral("missing.mdb"), temp1);
        QVERIFY(!n.ok());
        QCOMPARE(db::Connection::open(temp1, true).value(QStringLiteral("SELECT count(*) FROM logbook")).toInt(), 1);
    }
};

// QtTest runs each private slot in turn, feeding each _data slot's rows to the test of the same
// name.
QTEST_MAIN(TestCentralLogBook)
#include "test_central_logbook.moc"
