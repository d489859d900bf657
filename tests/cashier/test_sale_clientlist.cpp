// The client chooser's lists: accented names found whatever their case, the local copy made
// again only when the server's clients or their orders changed, and the grid read a page at a
// time giving the rows and order of a whole read.
#include "sale_fixture.h"

#include "cashier/core/clientlist.h"
#include "cashier/ui/salemodels.h"
#include "platform/db.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

Q_DECLARE_METATYPE(tarn::test::Sandbox::Layout)

namespace {

QStringList accnos(const std::vector<ClientRow>& rows)
{
    QStringList out;
    for (const ClientRow& r : rows)
        out << r.accno;
    return out;
}

QString localName(const QString& accno)
{
    return db::Connection::open(LocalClientsDb(), true)
        .value(QStringLiteral("SELECT lastname FROM patient WHERE accno = ?"), {accno})
        .toString();
}

void setLocalName(const QString& accno, const QString& last)
{
    db::Connection::open(LocalClientsDb()).exec(QStringLiteral("UPDATE patient SET lastname = ? WHERE accno = ?"), {last, accno});
}

// The list as the chooser read it whole before it read pages: the old statement over the server.
QStringList wholeList(const Sandbox& box)
{
    QStringList out;
    const QString sql = QStringLiteral(
        "SELECT accno FROM patient ORDER BY coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || "
        "coalesce(middlename, '') || CASE WHEN coalesce(zipno, '') <> '' THEN ' - ' || zipno ELSE '' END, accno");
    for (const db::Row& r : db::Connection::open(box.path(kMainData), true).rows(sql))
        out << r.text(QStringLiteral("accno"));
    return out;
}

}  // namespace

class ClientListTest : public QObject {
    Q_OBJECT
private slots:
    void accentedNames()
    {
        Sandbox box;
        saleLibrary(box);
        saleClient(box, "T000001", QStringLiteral("N\u00DA\u00D1EZ"), QStringLiteral("JOS\u00C9"));
        saleClient(box, "T000002", QStringLiteral("NU\u0301N\u0303EZ"), QStringLiteral("MAR\u00CDA"));  // decomposed
        saleClient(box, "T000003", QStringLiteral("NUNEZ"), QStringLiteral("PEDRO"));
        saleClient(box, "T000004", QStringLiteral("\u00C1LVAREZ"), QStringLiteral("\u00C9LIZA"));
        saleClient(box, "T000005", QStringLiteral("M\u00DCLLER"), QStringLiteral("HANS"));
        box.exec(kTarnFile, "INSERT INTO xChargeTo (code, description, description2, hidden) VALUES "
                            "('C000201', '\u00D1A\u00D1EZ INSURANCE', 'INSURANCE', 0)");
        QVERIFY(PutClients());
        struct Case {
            const char* what;
            QString typed;
            QStringList found;
        };
        const Case cases[] = {
            // The decomposed name sorts first: the list's order is that of the stored text.
            {"small accented letters", QStringLiteral("n\u00FA"), {"T000002", "T000001"}},
            {"capital accented letters", QStringLiteral("N\u00DA"), {"T000002", "T000001"}},
            {"typed with combining marks", QStringLiteral("nu\u0301n\u0303"), {"T000002", "T000001"}},
            {"no accent is another letter", QStringLiteral("nu"), {"T000003"}},
            {"first name, small", QStringLiteral("n\u00FA\u00F1ez, jos\u00E9"), {"T000001"}},
            {"middle name in brackets", QStringLiteral("n\u00FA\u00F1ez, mar\u00EDa (m"), {"T000002"}},
            {"capital A acute", QStringLiteral("\u00E1lvarez, \u00E9"), {"T000004"}},
            {"u with diaeresis", QStringLiteral("m\u00FCl"), {"T000005"}},
            {"u is not u with diaeresis", QStringLiteral("mul"), {}},
            {"plain letters", QStringLiteral("nunez, p"), {"T000003"}},
        };
        for (const Case& c : cases) {
            const QStringList got = accnos(ClientRows(c.typed).value());
            QVERIFY2(got == c.found, qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + got.join(QLatin1Char(' '))));
        }
        for (const QString& typed : {QStringLiteral("\u00F1a\u00F1"), QStringLiteral("\u00D1A\u00D1"), QStringLiteral("n\u0303a")}) {
            const auto companies = CompanyRows(typed).value();
            QVERIFY2(companies.size() == 1 && companies[0].code == QLatin1String("C000201"), qPrintable(typed));
        }
    }

    void copyFollowsServer()
    {
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        QVERIFY(PutClients());
        // A mark of our own in the copy shows whether the next opening made it again.
        setLocalName(kCashClient, QStringLiteral("MARKED"));
        QVERIFY(PutClients());
        QCOMPARE(localName(kCashClient), QStringLiteral("MARKED"));

        box.exec(kMainData, "UPDATE patient SET firstname = 'ANNA' WHERE accno = ?", {kCashClient});
        QVERIFY(PutClients());
        QCOMPARE(localName(kCashClient), QStringLiteral("SANTOS"));
        QCOMPARE(accnos(ClientRows(QStringLiteral("santos, anna")).value()), QStringList{kCashClient});

        // Orders that change mark their clients again; the rows stay as copied.
        setLocalName(kCashClient, QStringLiteral("MARKED"));
        box.exec(kTarnCharge, "INSERT INTO items (accno, code, description, qty, price) VALUES (?, 'L100001', 'CBC', 1, 250)",
                 {kCashClient});
        box.exec(kTarnCharge, "DELETE FROM items WHERE accno = ?", {kOrdersClient});
        QVERIFY(PutClients());
        QCOMPARE(localName(kCashClient), QStringLiteral("MARKED"));
        const std::vector<ClientRow> marked = ClientRows(QString()).value();
        for (const ClientRow& r : marked)
            QVERIFY2(r.caseno == (r.accno == kCashClient ? kOrdersMarker : QString()), qPrintable(r.accno));

        // A new client and a deleted one.
        saleClient(box, "T000077", QStringLiteral("ABAD"), QStringLiteral("LEA"));
        box.exec(kMainData, "DELETE FROM patient WHERE accno = ?", {kWardClient});
        QVERIFY(PutClients());
        QCOMPARE(accnos(ClientRows(QString()).value()), wholeList(box));

        // A server that keeps no client log (made before it) is copied every time.
        for (const char* trigger : {"Patient_log_insert", "Patient_log_update", "Patient_log_delete"})
            box.exec(kMainData, QStringLiteral("DROP TRIGGER \"%1\"").arg(QLatin1String(trigger)));
        box.exec(kMainData, "DROP TABLE clientlog");
        setLocalName(kCashClient, QStringLiteral("MARKED"));
        QVERIFY(PutClients());
        QCOMPARE(localName(kCashClient), QStringLiteral("SANTOS"));
        setLocalName(kCashClient, QStringLiteral("MARKED"));
        QVERIFY(PutClients());
        QCOMPARE(localName(kCashClient), QStringLiteral("SANTOS"));
    }

    // The copy catches up by the clients written since it was brought up to date: for every kind
    // of write the list read afterwards is the list a whole copy gives (rows, order, markers,
    // searches), and a client nobody wrote keeps the copy's row (a mark of ours shows it was not
    // copied again). When the log cannot tell, the copy is made whole and the list is the same.
    void copyCatchesUpByTheLog_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("whole");
        auto row = [](const char* what, const char* write, bool whole) { QTest::newRow(what) << QString::fromLatin1(write) << whole; };
        row("added, first in the order", "INSERT INTO patient (accno, lastname, firstname, landline) VALUES ('T000090', 'AAB', 'X', 'DR. A')", false);
        row("added, between two", "INSERT INTO patient (accno, lastname, firstname) VALUES ('T000091', 'REYES', 'PAZ')", false);
        row("added, last in the order", "INSERT INTO patient (accno, lastname, firstname) VALUES ('T000092', 'ZUNIGA', 'ELI')", false);
        row("renamed to the other end", "UPDATE patient SET lastname = 'ABAD' WHERE accno = 'T000012'", false);
        row("senior number given", "UPDATE patient SET zipno = 'SC-9' WHERE accno = 'T000013'", false);
        row("doctor changed, same place", "UPDATE patient SET landline = 'DR. NEW' WHERE accno = 'T000014'", false);
        row("account number changed", "UPDATE patient SET accno = 'T000099' WHERE accno = 'T000015'", false);
        row("account number in small letters", "UPDATE patient SET accno = 't000016' WHERE accno = 'T000016'", false);
        row("deleted", "DELETE FROM patient WHERE accno = 'T000017'", false);
        row("deleted and added again", "DELETE FROM patient WHERE accno = 'T000018'; INSERT INTO patient (accno, lastname, "
            "firstname) VALUES ('T000018', 'MORALES', 'LIZA')", false);
        row("renamed twice", "UPDATE patient SET lastname = 'YAP' WHERE accno = 'T000019'; UPDATE patient SET lastname = "
            "'CRUZ' WHERE accno = 'T000019'", false);
        row("client with orders renamed", "UPDATE patient SET lastname = 'ZAMORA' WHERE accno = 'H000002'", false);
        row("log pruned past the copy", "UPDATE patient SET lastname = 'ABAD' WHERE accno = 'T000012'; DELETE FROM clientlog "
            "WHERE seq < (SELECT max(seq) FROM clientlog)", true);
        row("log of another server", "UPDATE patient SET lastname = 'ABAD' WHERE accno = 'T000012'; UPDATE clientlog SET "
            "tag = tag + 1", true);
        row("no log", "DROP TRIGGER Patient_log_insert; DROP TRIGGER Patient_log_update; DROP TRIGGER Patient_log_delete; "
            "DROP TABLE clientlog; UPDATE patient SET lastname = 'ABAD' WHERE accno = 'T000012'", true);
        // Written by another program: the log's row has no key, which stands for every row.
        row("added without an account number", "INSERT INTO patient (accno, lastname) VALUES (NULL, 'BAUTISTA')", true);
        // The copy's rows no longer name the server's by their row ids.
        row("server's row ids moved", "UPDATE patient SET lastname = 'ABAD' WHERE accno = 'T000012'; PRAGMA user_version = 7",
            true);
        row("copy made before it kept the server's rows",
            "copy: UPDATE clientsync SET generation = NULL, removedmark = NULL; "
            "copy: UPDATE patient SET serverrow = NULL",
            true);
    }

    void copyCatchesUpByTheLog()
    {
        QFETCH(QString, write);
        QFETCH(bool, whole);
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        const QStringList lasts = {QStringLiteral("MORALES"), QStringLiteral("GARCIA"), QStringLiteral("REYES"), QStringLiteral("LIM")};
        for (int i = 10; i < 40; ++i)
            saleClient(box, QStringLiteral("T0000%1").arg(i), lasts[i % lasts.size()], QStringLiteral("ANA %1").arg(i % 7));
        QVERIFY(PutClients());
        // A mark of ours on a client nobody writes shows whether the copy was made whole.
        const QString untouched = QStringLiteral("T000039");
        auto doctor = [&] {
            return db::Connection::open(LocalClientsDb(), true)
                .value(QStringLiteral("SELECT landline FROM patient WHERE accno = ?"), {untouched})
                .toString();
        };
        auto setDoctor = [&](const QString& d) {
            db::Connection::open(LocalClientsDb()).exec(QStringLiteral("UPDATE patient SET landline = ? WHERE accno = ?"), {d, untouched});
        };
        setDoctor(QStringLiteral("MARKED"));
        for (const QString& sql : write.split(QStringLiteral("; ")))
            if (sql.startsWith(QLatin1String("copy: ")))
                db::Connection::open(LocalClientsDb()).exec(sql.mid(6));
            else
                box.exec(kMainData, sql);
        QVERIFY(PutClients());
        QCOMPARE(doctor(), whole ? QStringLiteral("DR. REYES") : QStringLiteral("MARKED"));
        setDoctor(QStringLiteral("DR. REYES"));

        auto lists = [] {
            QStringList out;
            for (const QString& typed : {QString(), QStringLiteral("reyes"), QStringLiteral("a"), QStringLiteral("garcia, ana 3")}) {
                const std::vector<ClientRow> rows = ClientRows(typed).value();
                for (const ClientRow& r : rows)
                    out << typed + QLatin1Char('|') + r.accno + QLatin1Char('|') + r.nems + QLatin1Char('|') + r.landline +
                               QLatin1Char('|') + r.nems2 + QLatin1Char('|') + r.caseno + QLatin1Char('|') +
                               QString::number(r.serverRow);
            }
            return out;
        };
        const QStringList caughtUp = lists();
        // Each row names the client's row on the server, with the mark of the server's read the
        // copy is as of.
        const db::ReadMark server = [&box] {
            db::Connection c = box.open(kMainData);
            return db::AsShown::MarkOf(c, QStringLiteral("Patient"));
        }();
        const std::vector<ClientRow> listed = ClientRows(QString()).value();
        for (const ClientRow& r : listed) {
            QCOMPARE(r.serverRow, box.value(kMainData, "SELECT rowid FROM patient WHERE lastname IS ? AND accno IS ?",
                                            {r.lastname, r.accno.isEmpty() ? QVariant() : QVariant(r.accno)})
                                      .toLongLong());
            QCOMPARE(r.read.generation, server.generation);
            QCOMPARE(r.read.removed, server.removed);
        }
        QCOMPARE(accnos(ClientRows(QString()).value()), wholeList(box));
        db::Connection::open(LocalClientsDb()).exec(QStringLiteral("DELETE FROM clientsync"));
        QVERIFY(PutClients());
        QCOMPARE(caughtUp, lists());
    }

    // Clients written at random among namesakes, some without an account number (another
    // program's rows): after every opening, caught up or made whole, the copy lists the server's
    // clients in the server's own order, a client without a number before its namesakes.
    void copyKeepsTheServersOrderAmongNamesakes()
    {
        Sandbox box;
        saleLibrary(box);
        QRandomGenerator random(20260314);
        const QStringList lasts = {QStringLiteral("DELA"), QStringLiteral("DELA CRUZ"), QStringLiteral("ZZTEST")};
        const QStringList firsts = {QStringLiteral("A"), QStringLiteral("ANA")};
        int numbered = 0;
        auto name = [&] {
            return QVariantList{lasts[int(random.bounded(lasts.size()))], firsts[int(random.bounded(firsts.size()))],
                                random.bounded(2) ? QVariant(QStringLiteral("B")) : QVariant(),
                                random.bounded(6) == 0 ? QVariant(QStringLiteral("SC-1")) : QVariant()};
        };
        auto add = [&](bool withNumber) {
            QVariantList values{withNumber ? QVariant(QStringLiteral("T%1").arg(++numbered, 6, 10, QLatin1Char('0')))
                                           : QVariant()};
            values << name();
            box.exec(kMainData, "INSERT INTO patient (accno, lastname, firstname, middlename, zipno) VALUES (?, ?, ?, ?, ?)",
                     values);
        };
        // A client with a number, or any client (the write then may name no number: made whole).
        auto someone = [&](bool numberedOnly) {
            const std::vector<db::Row> rows = box.rows(
                kMainData, numberedOnly ? "SELECT rowid FROM patient WHERE accno IS NOT NULL" : "SELECT rowid FROM patient");
            return rows.empty() ? QVariant() : rows[size_t(random.bounded(int(rows.size())))].at(0);
        };
        auto listed = [&] {
            QStringList server;
            for (const db::Row& r :
                 box.rows(kMainData, QStringLiteral("SELECT %1 || '|' || coalesce(accno, '') FROM patient ORDER "
                                                    "BY %1, accno")
                                         .arg(QStringLiteral("coalesce(lastname, '') || ', ' || coalesce(firstname, '') || "
                                                             "' ' || coalesce(middlename, '') || CASE WHEN coalesce(zipno, "
                                                             "'') <> '' THEN ' - ' || zipno ELSE '' END"))))
                server << r.at(0).toString();
            return server;
        };
        for (int i = 0; i < 40; ++i)
            add(i % 4 != 0);
        int caughtUp = 0;
        for (int round = 0; round < 60; ++round) {
            for (int n = 1 + int(random.bounded(3)); n > 0; --n) {
                const bool anyone = random.bounded(8) == 0;  // may write a row without a number
                switch (random.bounded(4)) {
                case 0:
                    add(!anyone);
                    break;
                case 1: {
                    QVariantList values = name();
                    values << someone(!anyone);
                    box.exec(kMainData,
                             "UPDATE patient SET lastname = ?, firstname = ?, middlename = ?, zipno = ? WHERE rowid = ?", values);
                    break;
                }
                case 2:
                    box.exec(kMainData, "UPDATE patient SET accno = ? WHERE rowid = ?",
                             {anyone ? QVariant() : QVariant(QStringLiteral("T%1").arg(++numbered, 6, 10, QLatin1Char('0'))),
                              someone(true)});
                    break;
                default:
                    box.exec(kMainData, "DELETE FROM patient WHERE rowid = ?", {someone(!anyone)});
                }
            }
            QVERIFY(PutClients());
            QStringList copy;
            const std::vector<ClientRow> rows = ClientRows(QString()).value();
            for (const ClientRow& r : rows)
                copy << r.nems + QLatin1Char('|') + r.accno;
            QCOMPARE(copy, listed());
            // A catch-up puts a client between the whole copy's rows, whose rowids are whole gaps.
            caughtUp += db::Connection::open(LocalClientsDb(), true)
                            .value(QStringLiteral("SELECT count(*) > 0 FROM patient WHERE rowid % 4294967296 <> 0"))
                            .toInt();
        }
        QVERIFY2(caughtUp >= 20, qPrintable(QString::number(caughtUp)));
    }

    // Whichever folder sorts first, the workstation's or the server's (they are locked in path
    // order): the copy records the log's row it applied, and the next opening only catches up.
    void copyFollowsTheLogWhateverTheLayout_data()
    {
        QTest::addColumn<Sandbox::Layout>("layout");
        QTest::newRow("server first") << Sandbox::Layout::ServerFirst;
        QTest::newRow("workstation first") << Sandbox::Layout::WorkstationFirst;
    }

    void copyFollowsTheLogWhateverTheLayout()
    {
        QFETCH(Sandbox::Layout, layout);
        Sandbox box(layout);
        saleLibrary(box);
        saleClients(box);
        auto logged = [&] { return box.value(kMainData, "SELECT max(seq) FROM clientlog"); };
        auto applied = [] {
            return db::Connection::open(LocalClientsDb(), true)
                .value(QStringLiteral("SELECT logseq FROM clientsync WHERE id = 1"));
        };
        QVERIFY(PutClients());
        QCOMPARE(applied(), logged());
        setLocalName(kWardClient, QStringLiteral("MARKED"));
        QVERIFY(PutClients());
        QCOMPARE(localName(kWardClient), QStringLiteral("MARKED"));
        box.exec(kMainData, "UPDATE patient SET firstname = 'ANNA' WHERE accno = ?", {kCashClient});
        QVERIFY(PutClients());
        QCOMPARE(localName(kWardClient), QStringLiteral("MARKED"));
        QCOMPARE(applied(), logged());
        QCOMPARE(accnos(ClientRows(QStringLiteral("santos, anna")).value()), QStringList{kCashClient});
    }

    // Another workstation in the middle of a client's save holds the server's client file for
    // its write: a copy, caught up or made whole, only reads that file and writes its own, so
    // neither waits for the other's write (a short wait for a lock fails here).
    void copyWritesNoServerFile_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("caught up") << false;
        QTest::newRow("made whole") << true;
    }

    void copyWritesNoServerFile()
    {
        QFETCH(bool, whole);
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        QVERIFY(PutClients());
        box.exec(kMainData, "UPDATE patient SET firstname = 'ANNA' WHERE accno = ?", {kCashClient});
        if (whole)
            db::Connection::open(LocalClientsDb()).exec(QStringLiteral("DELETE FROM clientsync"));
        const int busyMs = db::busyTimeoutMs();
        db::setBusyTimeoutMs(300);
        const auto restore = qScopeGuard([busyMs] { db::setBusyTimeoutMs(busyMs); });
        db::Connection saving = box.open(kMainData);
        saving.exec(QStringLiteral("BEGIN IMMEDIATE"));
        saving.exec(QStringLiteral("UPDATE patient SET firstname = 'LIA' WHERE accno = ?"), {kOrdersClient});
        const Result<> copied = PutClients();
        QVERIFY2(copied, qPrintable(copied.error()));
        saving.exec(QStringLiteral("COMMIT"));
        QCOMPARE(accnos(ClientRows(QStringLiteral("santos, anna")).value()), QStringList{kCashClient});
        QVERIFY(ClientRows(QStringLiteral("reyes, lia")).value().empty());
        QVERIFY(PutClients());
        QCOMPARE(accnos(ClientRows(QStringLiteral("reyes, lia")).value()), QStringList{kOrdersClient});
    }

    // Clients added one after another between the same two neighbours use up the room between
    // them: the copy is then made whole, and the list stays right throughout.
    void roomBetweenRowsRunsOut()
    {
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        QVERIFY(PutClients());
        QString last = QStringLiteral("M");
        for (int i = 0; i < 40; ++i) {
            last += QLatin1Char('Z');
            saleClient(box, QStringLiteral("T1%1").arg(i, 5, 10, QLatin1Char('0')), last, QStringLiteral("A"));
            QVERIFY(PutClients());
            QCOMPARE(accnos(ClientRows(QString()).value()), wholeList(box));
        }
    }

    // Several pages of clients whose names differ in case, accents and senior numbers: the
    // grid's rows, read page by page in any order, are the whole list's rows in its order.
    // The copy made in advance is the one the chooser finds (a mark in it stays: the
    // chooser's own catch-up had nothing to do); ended before it is done, it leaves the old
    // copy whole, and the chooser's opening makes it right.
    void copyMadeInAdvance()
    {
        Sandbox box;
        saleLibrary(box);
        {
            auto c = db::Connection::open(box.path(kMainData));
            c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                                  "INSERT INTO patient (accno, lastname, firstname, middlename) SELECT printf('T%06d', i), "
                                  "'NAME' || ((i * 7919) % 30000), 'ANA', 'CRUZ' FROM n"));
        }
        {
            ClientsInAdvance ahead;
            ahead.wait();
        }
        setLocalName(QStringLiteral("T000001"), QStringLiteral("MARKED"));
        QVERIFY(PutClients());
        QCOMPARE(localName(QStringLiteral("T000001")), QStringLiteral("MARKED"));
        // Ended at once, while the copy is made whole after a restore (another log).
        box.exec(kMainData, "UPDATE clientlog SET tag = tag + 1");
        box.exec(kMainData, "UPDATE patient SET lastname = 'ABAD' WHERE accno = 'T000002'");
        { ClientsInAdvance ahead; }
        QVERIFY(PutClients());
        QCOMPARE(localName(QStringLiteral("T000002")), QStringLiteral("ABAD"));
        QCOMPARE(localName(QStringLiteral("T000001")), QStringLiteral("NAME7919"));
        QCOMPARE(FindClients(QString()).value().size(), 30000);
    }

    void pagedGridShowsTheWholeList()
    {
        Sandbox box;
        saleLibrary(box);
        const QStringList lasts = {QStringLiteral("SANTOS"), QStringLiteral("santos"), QStringLiteral("N\u00DA\u00D1EZ"),
                                   QStringLiteral("NUNEZ"), QStringLiteral("DE LA CRUZ"), QStringLiteral("O`BRIEN"),
                                   QStringLiteral("\u00C1LVAREZ")};
        int n = 0;
        for (int i = 0; i < 450; ++i) {
            const QString accno = QStringLiteral("T%1").arg(900000 - i * 7 % 1000, 6, 10, QLatin1Char('0'));
            saleClient(box, accno, lasts[i % lasts.size()], QStringLiteral("ANA %1").arg(i % 37),
                       i % 5 == 0 ? QStringLiteral("SC-%1").arg(i) : QString());
            ++n;
        }
        QVERIFY(PutClients());
        const QStringList whole = wholeList(box);
        QCOMPARE(whole.size(), n);
        for (const QString& typed : {QString(), QStringLiteral("santos"), QStringLiteral("n\u00FA")}) {
            ChooserModel model;
            model.setClients(FindClients(typed).value());
            const std::vector<ClientRow> read = ClientRows(typed).value();
            QCOMPARE(model.rowCount(), int(read.size()));
            // From the end backwards, so that pages are dropped and read again.
            for (int row = model.rowCount() - 1; row >= 0; --row) {
                const ClientRow c = model.client(row);
                QCOMPARE(c.accno, read[size_t(row)].accno);
                QCOMPARE(model.data(model.index(row, 0), Qt::DisplayRole).toString(), read[size_t(row)].nems);
            }
            QStringList expected;
            for (const QString& accno : whole)
                for (const ClientRow& r : read)
                    if (r.accno == accno)
                        expected << accno;
            QCOMPARE(accnos(read), expected);
            if (typed.isEmpty())
                QCOMPARE(accnos(read), whole);
        }
        ChooserModel model;
        model.setClients(FindClients(QString()).value());
        const int at = model.rowOfName(QStringLiteral("n\u00FA\u00F1ez, ana 3 (m"));
        QVERIFY(at >= 0);
        QVERIFY(model.client(at).nems2.startsWith(QStringLiteral("N\u00DA\u00D1EZ, ANA 3 (M")));
        QVERIFY(at == 0 || !model.client(at - 1).nems2.startsWith(QStringLiteral("N\u00DA\u00D1EZ, ANA 3 (M")));
    }
};

QTEST_MAIN(ClientListTest)
#include "test_sale_clientlist.moc"
