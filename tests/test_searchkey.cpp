// Search keys: the fold itself, the triggers that keep the keys of every writer current
// (insert, edit, renumber, delete, and the full-text index beside them), the item search, and
// an old server folder that gets the keys and finds the same rows.
#include "tests/support/testkit.h"

#include "framework/itemsearch.h"
#include "framework/schema.h"
#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/db.h"

#include <QtTest>

using namespace tarn;

namespace {

// Each is two code points, so the rows below can set these decomposed letters against the
// precomposed Ñ and É and expect one key from both.
const QString kN = QStringLiteral("N\u0303");  // N and a combining tilde
const QString kE = QStringLiteral("E\u0301");  // E and a combining acute

// Reads the first value of a one-row query in the given file as text. A NULL comes back as an
// empty string, so callers cannot tell a NULL key from an empty one.
QString keyOf(const test::Sandbox& sb, const QString& rel, const QString& sql, const QVariantList& params = {})
{
    return sb.value(rel, sql, params).toString();
}

// Counts the rows of the table's `_text` full-text index in the book file that match the key.
// Phrase quotes the key, so its punctuation or words are matched as a literal FTS5 phrase and not
// read as query syntax.
qint64 textHits(const test::Sandbox& sb, const QString& table, const QString& key)
{
    return sb.value(test::kBook, QStringLiteral("SELECT count(*) FROM %1_text WHERE %1_text MATCH ?").arg(table),
                    {search::Phrase(key)})
        .toLongLong();
}

// The same count on the table's `_grams` index, which the tests below treat as holding each key
// from its second letter on.
qint64 pairHits(const test::Sandbox& sb, const QString& table, const QString& key)
{
    return sb.value(test::kBook, QStringLiteral("SELECT count(*) FROM %1_grams WHERE %1_grams MATCH ?").arg(table),
                    {search::Phrase(key)})
        .toLongLong();
}

// The segments a full-text index is made of (FTS5 numbers each one in the high bits of the
// rowids of its pages; 0 is the index's own records).
qint64 segments(db::Connection& c, const QString& fts)
{
    // FTS5 keeps the table's pages in its `<name>_data` shadow table. Counting the distinct
    // nonzero segment numbers shows whether a build left one merged segment or many small ones.
    return c.value(QStringLiteral("SELECT count(DISTINCT id >> 37) FROM %1_data WHERE id >> 37 > 0").arg(fts)).toLongLong();
}

}  // namespace

// Qt Test runs each private slot as a test, in declaration order. A slot ending in `_data` fills a
// table of rows, and the slot of the same name without that suffix runs once per row, reading the
// columns with QFETCH.
class SearchKeyTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds two spellings that must fold to the same key: upper against lower case, a
    // precomposed letter against its base letter plus combining marks, and Greek and Cyrillic case
    // pairs.
    void fold_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("ascii case") << "Santos" << "SANTOS";
        QTest::newRow("enye") << QStringLiteral("ñuñez") << QStringLiteral("ÑUÑEZ");
        QTest::newRow("combining tilde") << kN + QStringLiteral("U") + kN + QStringLiteral("EZ") << QStringLiteral("ñuñez");
        QTest::newRow("acute") << QStringLiteral("josé") << QStringLiteral("JOS") + kE;
        QTest::newRow("greek") << QStringLiteral("σοφία") << QStringLiteral("ΣΟΦΊΑ");
        QTest::newRow("cyrillic") << QStringLiteral("иван") << QStringLiteral("ИВАН");
        // ệ is one precomposed letter, while the other spelling carries two separate combining
        // marks after E. Both must still reach one key.
        QTest::newRow("stacked marks") << QStringLiteral("E\u0323\u0302") << QStringLiteral("ệ");
    }

    void fold()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Compares only the two folded keys with each other and never with fixed text, so the test
        // holds whatever normal form FoldKey settles on.
        QCOMPARE(search::FoldKey(a), search::FoldKey(b));
    }

    // Folding lowercases but keeps diacritics: E and É, and N and Ñ, stay distinct keys, so a
    // search for NUNEZ does not reach ÑUÑEZ. The small helpers the searches build on are checked
    // here too.
    void foldKeepsAccents()
    {
        QVERIFY(search::FoldKey(QStringLiteral("JOSÉ")) != search::FoldKey(QStringLiteral("JOSE")));
        QVERIFY(search::FoldKey(QStringLiteral("NUNEZ")) != search::FoldKey(QStringLiteral("ÑUÑEZ")));
        // PrefixEnd gives "sao" for "san", a bound that sorts after every string starting with
        // "san": "santos" and "sanz" both sort below "sao".
        QCOMPARE(search::PrefixEnd(QStringLiteral("san")), QStringLiteral("sao"));
        // Reversed turns the characters around, so T001234 becomes 432100T and the account
        // number's last digits lead.
        QCOMPARE(search::Reversed(QStringLiteral("T001234")), QStringLiteral("432100T"));
        // Phrase wraps the text in double quotes and doubles any quote inside it: a"b becomes
        // "a""b", the FTS5 form of a literal phrase.
        QCOMPARE(search::Phrase(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    }

    // The database's triggers give the key FoldKey gives, whoever writes the row: here a
    // plain statement, as a program that knows nothing of the keys would write it.
    void triggersFoldLikeTheProgram_data()
    {
        // Each value is written unchanged into lastname, firstname and muncity of Patient and into
        // payor of a receipt. Every key the triggers derive from it must equal FoldKey of it.
        QTest::addColumn<QString>("stored");
        QTest::newRow("upper") << "SANTOS";
        QTest::newRow("mixed") << "dela Cruz";
        QTest::newRow("enye lower") << QStringLiteral("ñuñez");
        QTest::newRow("enye upper") << QStringLiteral("PARAÑAQUE");
        QTest::newRow("decomposed") << kN + QStringLiteral("U") + kN + QStringLiteral("EZ");
        QTest::newRow("decomposed lower") << QStringLiteral("jose\u0301");
        QTest::newRow("stacked marks") << QStringLiteral("NGUYE\u0323\u0302N");
        QTest::newRow("greek") << QStringLiteral("ΣΟΦΊΑ");
        // Punctuation inside a name must come through the trigger just as it comes through
        // FoldKey.
        QTest::newRow("backtick") << QStringLiteral("O`BRIEN");
        // A null QString: the trigger and FoldKey must also agree on no text. keyOf reads a NULL
        // key as empty, and a null and an empty QString compare equal.
        QTest::newRow("empty") << QString();
    }

    void triggersFoldLikeTheProgram()
    {
        QFETCH(QString, stored);
        // A fresh sandbox per data row, so each table holds just this one row and the queries
        // below can read it without a WHERE clause.
        test::Sandbox sb;
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, muncity) VALUES ('T000001', ?, ?, ?)"),
                {stored, stored, stored});
        const QString want = search::FoldKey(stored);
        QCOMPARE(keyOf(sb, test::kMainData, QStringLiteral("SELECT lastkey FROM Patient")), want);
        QCOMPARE(keyOf(sb, test::kMainData, QStringLiteral("SELECT firstkey FROM Patient")), want);
        QCOMPARE(keyOf(sb, test::kMainData, QStringLiteral("SELECT citykey FROM Patient")), want);
        // middlename was never written, so its key reads empty.
        QCOMPARE(keyOf(sb, test::kMainData, QStringLiteral("SELECT midkey FROM Patient")), QString());
        // The receipt lives in the book file, whose own trigger must fold payor the same way.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000001', ?)"), {stored});
        QCOMPARE(keyOf(sb, test::kBook, QStringLiteral("SELECT payorkey FROM officialreceipt")), want);
        // The searchfold table of the main file must hold no rows after these writes.
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM searchfold")).toInt(), 0);
    }

    // Writes a client, then changes the name and then the account number. It then posts, edits,
    // renumbers and deletes a receipt, checking after each write that the stored keys and both
    // full-text indexes show the row as it now is.
    void keysFollowEveryWrite()
    {
        test::Sandbox sb;
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename) VALUES "
                                                "('T001234', 'SANTOS', 'JUAN', 'CRUZ')"));
        // accrev is the account number reversed: T001234 gives 432100T.
        QCOMPARE(keyOf(sb, test::kMainData, QStringLiteral("SELECT accrev FROM Patient")), QStringLiteral("432100T"));
        // An edit of the name, a renumbering.
        sb.exec(test::kMainData, QStringLiteral("UPDATE Patient SET lastname = ? WHERE accno = 'T001234'"), {QStringLiteral("ÑUÑEZ")});
        // A renumbering touches only accno. The name keys must survive it and accrev must follow
        // it: H000777 gives 777000H.
        sb.exec(test::kMainData, QStringLiteral("UPDATE Patient SET accno = 'H000777' WHERE accno = 'T001234'"));
        QCOMPARE(keyOf(sb, test::kMainData, QStringLiteral("SELECT lastkey || '|' || firstkey || '|' || accrev FROM Patient")),
                 QStringLiteral("ñuñez|juan|777000H"));

        // Receipts: the full-text index follows a posting, an edit, a renumbering and a delete.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000001', 'SANTOS, JUAN - T001234')"));
        // The payor folds to "santos, juan - t001234", so the word santos matches the one receipt.
        QCOMPARE(textHits(sb, QStringLiteral("officialreceipt"), QStringLiteral("santos")), 1);
        // The letters and pairs index holds every letter and pair from the second letter on.
        const QString r = QStringLiteral("officialreceipt");
        // The count is of rows, not occurrences: "an" is in both SANTOS and JUAN, yet it counts
        // once.
        QCOMPARE(pairHits(sb, r, QStringLiteral("an")), 1);
        QCOMPARE(pairHits(sb, r, QStringLiteral("s")), 1);  // the second S of SANTOS
        QCOMPARE(pairHits(sb, r, QStringLiteral("sa")), 0);  // only at the start: the key's own index finds it
        sb.exec(test::kBook, QStringLiteral("UPDATE officialreceipt SET payor = ? WHERE orno = 'OR0000001'"),
                {QStringLiteral("ÑUÑEZ, JUAN - H000777")});
        // After the edit the old name must be gone from the index, not just joined by the new one:
        // santos finds nothing and ñuñ finds the row.
        QCOMPARE(textHits(sb, r, QStringLiteral("santos")), 0);
        QCOMPARE(textHits(sb, r, QStringLiteral("ñuñ")), 1);
        // "an" still matches through JUAN, while "nt" came only from SANTOS.
        QCOMPARE(pairHits(sb, r, QStringLiteral("an")), 1);
        QCOMPARE(pairHits(sb, r, QStringLiteral("nt")), 0);
        QCOMPARE(pairHits(sb, r, QStringLiteral("uñ")), 1);
        // Changing only the receipt number must leave the row findable in both indexes.
        sb.exec(test::kBook, QStringLiteral("UPDATE officialreceipt SET orno = 'OR0000002' WHERE orno = 'OR0000001'"));
        QCOMPARE(textHits(sb, r, QStringLiteral("ñuñ")), 1);
        QCOMPARE(pairHits(sb, r, QStringLiteral("uñ")), 1);
        // After the delete, neither index holds the row. Even the single letter u, found in both
        // ÑUÑEZ and JUAN, matches nothing.
        sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt"));
        QCOMPARE(textHits(sb, r, QStringLiteral("ñuñ")), 0);
        QCOMPARE(pairHits(sb, r, QStringLiteral("uñ")), 0);
        QCOMPARE(pairHits(sb, r, QStringLiteral("u")), 0);
        // FTS5's integrity-check command: the statement returns an error if the index does not
        // agree with the content it indexes.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt_text (officialreceipt_text) VALUES ('integrity-check')"));
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt_grams (officialreceipt_grams) VALUES ('integrity-check')"));

        // The voucher's explanation carries a decomposed é. A search with the key of a precomposed
        // JOSÉ must still find it, so the voucher trigger must fold the same way FoldKey does.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO arvoucher (arno, explanation) VALUES ('AR0000001', ?)"),
                {QStringLiteral("CLINICAL CHARGES of jose\u0301 - T000001")});
        QCOMPARE(textHits(sb, QStringLiteral("arvoucher"), search::FoldKey(QStringLiteral("JOSÉ"))), 1);
        sb.exec(test::kBook, QStringLiteral("INSERT INTO arvoucher_text (arvoucher_text) VALUES ('integrity-check')"));
    }

    // The client logs name a client only when a column the copies show changed: a sale writes
    // its requesting doctor back into the client's row, mostly the doctor it already held. The
    // same on a folder whose log triggers an earlier version made, once the schema code ran.
    void logsOnlyChanges_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("logged");  // the keys logged, in order
        // Adds one data row from Latin-1 literals. logged lists the keys the write must append to
        // the log, separated by spaces, and is empty when nothing may be logged.
        auto row = [](const char* what, const QString& file, const char* write, const char* logged) {
            QTest::newRow(what) << file << QString::fromLatin1(write) << QString::fromLatin1(logged);
        };
        const QString main = test::kMainData, res = test::kLabRes;
        // The seed row below already holds DR. A in landline, so writing it again changes nothing
        // and must log nothing.
        row("sale writes the same doctor back", main, "UPDATE Patient SET landline = 'DR. A' WHERE accno = 'T000001'", "");
        row("every shown column written unchanged", main,
            "UPDATE Patient SET accno = accno, lastname = lastname, firstname = firstname, middlename = middlename, "
            "birthdate = birthdate, civilstatus = civilstatus, sex = sex, barangay = barangay, muncity = muncity, "
            "province = province, zipno = zipno, cellno = cellno, landline = landline",
            "");
        // cellno was never filled, so NULL written over NULL is no change.
        row("empty column written empty again", main, "UPDATE Patient SET cellno = NULL WHERE accno = 'T000001'", "");
        // streetno is outside the watched columns, so even a real change logs nothing.
        row("column not shown changed", main, "UPDATE Patient SET streetno = '12 RIZAL ST' WHERE accno = 'T000001'", "");
        row("sale with another doctor", main, "UPDATE Patient SET landline = 'DR. B' WHERE accno = 'T000001'", "T000001");
        // A change of case alone counts as a change: SANTOS to Santos logs the client.
        row("name's case changed", main, "UPDATE Patient SET lastname = 'Santos' WHERE accno = 'T000001'", "T000001");
        row("empty column filled", main, "UPDATE Patient SET cellno = '0917' WHERE accno = 'T000001'", "T000001");
        row("filled column emptied", main, "UPDATE Patient SET landline = NULL WHERE accno = 'T000001'", "T000001");
        // A renumbering logs the old key first, then the new one.
        row("account number changed", main, "UPDATE Patient SET accno = 'T000009' WHERE accno = 'T000001'", "T000001 T000009");
        row("result file: name written back", res, "UPDATE xControls SET lastname = 'SANTOS', accno = 'T000001'", "");
        // age is outside the columns watched in the result file, so a changed age logs nothing.
        row("result file: age changed", res, "UPDATE xControls SET age = '35'", "");
        // The result file's log is keyed by fileno, and the seed row has fileno 7.
        row("result file: name changed", res, "UPDATE xControls SET firstname = 'JUANITO'", "7");
        row("result file: file number changed", res, "UPDATE xControls SET fileno = 8", "7 8");
    }

    void logsOnlyChanges()
    {
        QFETCH(QString, file);
        QFETCH(QString, write);
        QFETCH(QString, logged);
        const bool onMain = file == test::kMainData;
        const QString table = onMain ? QStringLiteral("Patient") : QStringLiteral("xControls");
        const QString log = onMain ? QStringLiteral("clientlog") : QStringLiteral("xcontrolslog");
        const QString key = onMain ? QStringLiteral("accno") : QStringLiteral("fileno");
        // The columns the recreated earlier trigger watches. The "every shown column" row writes
        // these same columns unchanged.
        const QString watched = onMain ? QStringLiteral("accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                                                        "barangay, muncity, province, zipno, cellno, landline")
                                       : QStringLiteral("fileno, accno, lastname, firstname, middlename");
        // Each row runs twice: once on a fresh file, and once on a file whose update trigger was
        // first swapped for the earlier kind and then passed through EnsureFile. Both runs must
        // log the same keys, so EnsureFile has to bring the earlier trigger's behaviour in line
        // with the fresh one's.
        for (const bool earlier : {false, true}) {
            test::Sandbox sb;
            if (earlier) {
                // The update trigger as the first version of the logs made it: every write logged.
                sb.exec(file, QStringLiteral("DROP TRIGGER %1_log_update").arg(table));
                // The earlier trigger fires on any write to a watched column and compares no
                // values. It logs the old key when the key changes, then always the new key, each
                // with a random tag. Writing DR. A back would log T000001 here.
                sb.exec(file, QStringLiteral("CREATE TRIGGER %1_log_update AFTER UPDATE OF %2 ON %1 BEGIN INSERT INTO %3 (%4, "
                                             "tag) SELECT old.%4, random() WHERE old.%4 IS NOT new.%4; INSERT INTO %3 (%4, "
                                             "tag) VALUES (new.%4, random()); END")
                                  .arg(table, watched, log, key));
                // Runs the schema code over the file as an upgrade would, with the earlier trigger
                // in place.
                schema::EnsureFile(sb.path(file), onMain ? QStringLiteral("maindata") : QStringLiteral("result"));
            }
            if (onMain)
                sb.exec(file, QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename, sex, landline) "
                                             "VALUES ('T000001', 'SANTOS', 'JUAN', 'CRUZ', 'MALE', 'DR. A')"));
            else
                sb.exec(file, QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename, age) "
                                             "VALUES (7, 'T000001', 'SANTOS', 'JUAN', 'CRUZ', '34')"));
            // The highest seq before the write, read after the seed insert, so anything the insert
            // logged is left out.
            const qint64 last = sb.value(file, QStringLiteral("SELECT max(seq) FROM %1").arg(log)).toLongLong();
            sb.exec(file, write);
            // Joins the keys logged after the write in seq order. coalesce turns "no rows" into ''
            // to match the rows that expect nothing.
            QCOMPARE(sb.value(file,
                              QStringLiteral("SELECT coalesce(group_concat(%1, ' '), '') FROM (SELECT %1 FROM %2 "
                                             "WHERE seq > ? ORDER BY seq)")
                                  .arg(key, log),
                              {last})
                         .toString(),
                     logged);
        }
    }

    // A bulk loader drops every index and the schema code puts back what it lacks. Without the
    // names' own index a receipt to a known payor added the name again, and labelling it walked
    // every name (at ten years of receipts most of a sale's time).
    void namesIndexPutBack()
    {
        test::Sandbox sb;
        // All three receipts go to the same payor, so the names table should end with one entry.
        const QString insert = QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES (?, 'SANTOS, JUAN - T000001')");
        sb.exec(test::kBook, insert, {QStringLiteral("OR0000001")});
        // Drops the index the way a bulk loader would, and the second receipt is then written
        // without it.
        sb.exec(test::kBook, QStringLiteral("DROP INDEX officialreceipt_names_key"));
        sb.exec(test::kBook, insert, {QStringLiteral("OR0000002")});
        // EnsureFile must put officialreceipt_names_key back, since the plan check below looks for
        // it.
        schema::EnsureFile(sb.path(test::kBook), QStringLiteral("book"));
        sb.exec(test::kBook, insert, {QStringLiteral("OR0000003")});
        // One name after three receipts to one payor, counting the one written while the index was
        // missing.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT count(*) FROM officialreceipt_names")).toInt(), 1);
        // The first row of EXPLAIN QUERY PLAN names the index SQLite chose. The query asks for the
        // greatest key below 'x', which the index answers with one backward seek instead of a walk
        // over every name.
        const QString plan =
            sb.rows(test::kBook, QStringLiteral("EXPLAIN QUERY PLAN SELECT label FROM officialreceipt_names WHERE key < 'x' "
                                                "ORDER BY key DESC LIMIT 1"))
                .front()
                .text(QStringLiteral("detail"));
        QVERIFY2(plan.contains(QLatin1String("officialreceipt_names_key")), qPrintable(plan));
        // All three receipts are in the text index, the one written without the names index
        // included.
        QCOMPARE(textHits(sb, QStringLiteral("officialreceipt"), QStringLiteral("santos")), 3);
    }

    void itemSearch()
    {
        test::Sandbox sb;
        // Of these lab codes, only the first two are both active and carry an fscode. 000003 is
        // inactive, 000004 has an empty fscode, and neither appears in any result below.
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                                "('000001', 'CBC', 'HEMATOLOGY', 1, '5101'), "
                                                "('000002', 'CBC WITH PLATELET', 'hematology', 1, '5101'), "
                                                "('000003', 'CBC OLD', 'HEMATOLOGY', 0, '5101'), "
                                                "('000004', 'CBC NO ACCOUNT', 'HEMATOLOGY', 1, '')"));
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xRadioCode (code, description, typedesc, active, fscode) VALUES "
                                                "('000010', ?, 'X-RAY', 1, '5103')"),
                {QStringLiteral("TÓRAX PA")});
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                                                "('000020', 'EXECUTIVE CHECK-UP', 'PACKAGE', 1, '5100')"));
        // Collects each result row's codes in result order, so the comparisons also check the
        // order.
        auto codes = [](const std::vector<search::ItemRow>& rows) {
            QStringList out;
            for (const auto& r : rows)
                out << r.codes;
            return out;
        };
        // Codes come back with their table's letter before the stored code: L for xLabCode, R for
        // xRadioCode, O for xOtherCode.
        QCOMPARE(codes(search::SearchItems(QStringLiteral("cbc"))), (QStringList{"L000001", "L000002"}));
        // HEMAT matches through typedesc in either case, since the second row stores hematology in
        // lower case.
        QCOMPARE(codes(search::SearchItems(QStringLiteral("HEMAT"))), (QStringList{"L000001", "L000002"}));
        QCOMPARE(codes(search::SearchItems(QStringLiteral("tó") + QString())), QStringList{"R000010"});
        // TÓRAX written with a combining acute still finds the row stored with the precomposed
        // letter.
        QCOMPARE(codes(search::SearchItems(QStringLiteral("TO\u0301RAX"))), QStringList{"R000010"});
        // Blank text lists every active item that has an fscode, from all three tables, in the
        // order L, O, R shown.
        QCOMPARE(codes(search::SearchItems(QStringLiteral("   "))), (QStringList{"L000001", "L000002", "O000020", "R000010"}));
        // A percent sign finds nothing, so it is matched as text and not as a LIKE wildcard that
        // would list everything.
        QVERIFY(search::SearchItems(QStringLiteral("%")).empty());
        // Found through typedesc PACKAGE. The row carries description and typedesc as stored.
        const auto pack = search::SearchItems(QStringLiteral("package"));
        QCOMPARE(pack.size(), size_t(1));
        QCOMPARE(pack[0].description, QStringLiteral("EXECUTIVE CHECK-UP"));
        QCOMPARE(pack[0].typedesc, QStringLiteral("PACKAGE"));
    }

    // A server folder written before the keys existed: the schema code adds them, fills them
    // once and the full-text index with them.
    void oldFolderGetsKeys()
    {
        // The files are built by hand with only the old columns, so nothing of the key schema
        // exists before EnsureFile runs.
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("maindata.mdb"));
        const QString book = dir.filePath(QStringLiteral("book.mdb"));
        {
            // Both connections go out of scope at the end of this block, before the schema code
            // opens the files.
            db::Connection c = db::Connection::create(main);
            c.exec(QStringLiteral("CREATE TABLE Patient (accno TEXT COLLATE NOCASE, lastname TEXT COLLATE NOCASE, "
                                  "firstname TEXT COLLATE NOCASE, middlename TEXT COLLATE NOCASE, birthdate TEXT, "
                                  "civilstatus TEXT, sex TEXT, streetno TEXT, barangay TEXT, muncity TEXT, province TEXT)"));
            // Covers an upper case name, an Ñ name, lower case text and a decomposed first name.
            c.exec(QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename) VALUES "
                                  "('T000001', 'SANTOS', 'JUAN', 'CRUZ'), ('T000002', ?, 'ANA', '.'), "
                                  "('T000003', 'reyes', ?, '.')"),
                   {QStringLiteral("ÑUÑEZ"), QStringLiteral("jose\u0301")});
            db::Connection b = db::Connection::create(book);
            b.exec(QStringLiteral("CREATE TABLE officialreceipt (orno TEXT COLLATE NOCASE, ordate TEXT, payor TEXT COLLATE NOCASE)"));
            b.exec(QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000001', 'SANTOS, JUAN - T000001'), "
                                  "('OR0000002', ?)"),
                   {QStringLiteral("ñuñez, ana - T000002")});
        }
        schema::EnsureFile(main, QStringLiteral("maindata"));
        schema::EnsureFile(book, QStringLiteral("book"));
        // The second run on main must find every key already filled and leave them as they are.
        schema::EnsureFile(main, QStringLiteral("maindata"));  // a second run finds nothing to fill

        db::Connection c = db::Connection::open(main, true);
        // Each client's last and first name keys and reversed account number, in account order:
        // T000001 gives 100000T.
        QCOMPARE(c.value(QStringLiteral("SELECT group_concat(lastkey || '/' || firstkey || '/' || accrev, ' ') FROM "
                                        "(SELECT * FROM Patient ORDER BY accno)"))
                     .toString(),
                 QStringLiteral("santos/juan/100000T ñuñez/ana/200000T reyes/josé/300000T"));
        // ANALYZE writes the rows of sqlite_stat1, so this checks that the schema code gathered
        // planner statistics.
        QVERIFY(c.value(QStringLiteral("SELECT count(*) FROM sqlite_stat1")).toInt() > 0);
        db::Connection b = db::Connection::open(book, true);
        // Finds the receipt through the text index filled during the upgrade; only OR0000002's
        // payor folds to hold ñuñez.
        QCOMPARE(b.value(QStringLiteral("SELECT orno FROM officialreceipt WHERE rowid IN (SELECT rowid FROM officialreceipt_text "
                                        "WHERE officialreceipt_text MATCH ?)"),
                         {search::Phrase(search::FoldKey(QStringLiteral("ÑUÑEZ")))})
                     .toString(),
                 QStringLiteral("OR0000002"));
        // Rows written afterwards by the old program's plain statements get their keys too.
        db::Connection w = db::Connection::open(book);
        w.exec(QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000003', 'SANTOS, PEDRO - T000009')"));
        // Two hits: OR0000001 from the upgrade's fill, and OR0000003 through the triggers.
        QCOMPARE(w.value(QStringLiteral("SELECT count(*) FROM officialreceipt_text WHERE officialreceipt_text MATCH "
                                        "'\"santos\"'"))
                     .toInt(),
                 2);
    }

    // An old book of many receipts whose names run against the order they were written in:
    // both full-text indexes are built in one pass each (one segment, not one per row, which
    // made the build of a big book grow far faster than its rows), find what the stored keys
    // hold, and the compact's rebuild does the same.
    void bigOldBookIndexedInOnePass()
    {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("book.mdb"));
        // Six hundred rows, so that one segment per row would show plainly in the segment count.
        constexpr int kRows = 600;
        {
            db::Connection b = db::Connection::create(book);
            b.exec(QStringLiteral("CREATE TABLE officialreceipt (orno TEXT COLLATE NOCASE, ordate TEXT, payor TEXT COLLATE NOCASE)"));
            b.exec(QStringLiteral("CREATE TABLE arvoucher (arno TEXT COLLATE NOCASE, explanation TEXT COLLATE NOCASE)"));
            b.exec(QStringLiteral("BEGIN"));
            for (int i = 0; i < kRows; ++i) {
                // Every seventh row is MUÑOZ and the rest SANTOS, with a number counting down so
                // that names sort against the order they were written. i = 0 gives "MUÑOZ 0600,
                // JUAN - T000000" and i = 1 gives "SANTOS 0599, JUAN - T000001".
                const QString name = QStringLiteral("%1 %2, JUAN - T%3")
                                         .arg(i % 7 == 0 ? QStringLiteral("MU\u00D1OZ") : QStringLiteral("SANTOS"))
                                         .arg(kRows - i, 4, 10, QLatin1Char('0'))
                                         .arg(i, 6, 10, QLatin1Char('0'));
                b.exec(QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES (?, ?)"),
                       {QStringLiteral("OR%1").arg(i, 7, 10, QLatin1Char('0')), name});
                // Each voucher repeats its receipt's payor after a fixed prefix.
                b.exec(QStringLiteral("INSERT INTO arvoucher (arno, explanation) VALUES (?, ?)"),
                       {QStringLiteral("AR%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("CLINICAL CHARGES of ") + name});
            }
            b.exec(QStringLiteral("COMMIT"));
        }
        // Opens the book anew and checks all four indexes, then compares what the receipt indexes
        // find with a scan of the stored keys.
        auto check = [&](const char* when) {
            db::Connection b = db::Connection::open(book);
            for (const QString& t : {QStringLiteral("officialreceipt_text"), QStringLiteral("officialreceipt_grams"),
                                    QStringLiteral("arvoucher_text"), QStringLiteral("arvoucher_grams")}) {
                // Exactly one segment per index, then FTS5's integrity-check command on it.
                QVERIFY2(segments(b, t) == 1, qPrintable(QStringLiteral("%1 %2: %3 segments").arg(when, t).arg(segments(b, t))));
                b.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(t));
            }
            // The trigram index holds every key's text, the pairs index its text from the
            // second letter on: the same rows as the stored keys read one by one.
            struct Hit {
                // index is the full-text table probed and text is the phrase matched. from is the
                // 1-based position in payorkey where the scan starts: 1 for the whole key, 2 to
                // skip the first letter as the pairs index does.
                const char* index;
                QString text;
                int from;
            };
            // "0123" is row 477's count-down number (600 − 477 = 123) and also sits inside row
            // 123's account, t000123. "ñ" from the second letter finds every MUÑOZ row, whose Ñ is
            // the third letter.
            for (const Hit& h : {Hit{"officialreceipt_text", QStringLiteral("0123"), 1},
                                 Hit{"officialreceipt_text", QStringLiteral("mu\u00F1oz"), 1},
                                 Hit{"officialreceipt_grams", QStringLiteral("\u00F1"), 2},
                                 Hit{"officialreceipt_grams", QStringLiteral("12"), 2}}) {
                const QString t = QLatin1String(h.index);
                // The rowids the index matches, ascending, joined by commas.
                const QString viaIndex =
                    b.value(QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM %1 WHERE %1 MATCH ? ORDER BY rowid)").arg(t),
                            {search::Phrase(h.text)})
                        .toString();
                // The same probe made by scanning payorkey with instr from the given position. Its
                // list must equal the index's list.
                const QString viaKeys = b.value(QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM officialreceipt "
                                                               "WHERE instr(substr(payorkey, ?), ?) > 0 ORDER BY rowid)"),
                                                {h.from, h.text})
                                            .toString();
                // A non-empty scan keeps the comparison from passing on two empty lists.
                QVERIFY(!viaKeys.isEmpty());
                QCOMPARE(viaIndex, viaKeys);
            }
        };
        // The upgrade adds the keys and builds both indexes of both tables.
        schema::EnsureFile(book, QStringLiteral("book"));
        check("upgrade");
        {
            db::Connection b = db::Connection::open(book);
            // The compact's rebuild: RebuildTextIndex returns the statements for one index, and
            // they run in order. The same checks must hold afterwards.
            for (const QString& t : {QStringLiteral("officialreceipt_text"), QStringLiteral("officialreceipt_grams"),
                                    QStringLiteral("arvoucher_text"), QStringLiteral("arvoucher_grams")})
                for (const QString& sql : search::RebuildTextIndex(t))
                    b.exec(sql);
        }
        check("compact");
    }

    // A folder whose full-text index and triggers were written before the index of letter
    // pairs existed gets it filled from the stored keys, and triggers that keep it current.
    void folderBeforePairsGetsThem()
    {
        test::Sandbox sb;
        // Written while the current triggers are in place, so its stored key is already folded.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000001', ?)"),
                {QStringLiteral("ABAD, ÑORA - T000001")});
        {
            db::Connection b = sb.open(test::kBook);
            // Goes back to the earlier layout: no pairs table, and an insert trigger that only
            // sets the key with lower().
            b.exec(QStringLiteral("DROP TABLE officialreceipt_grams"));
            b.exec(QStringLiteral("DROP TRIGGER officialreceipt_keys_new"));
            b.exec(QStringLiteral("CREATE TRIGGER officialreceipt_keys_new AFTER INSERT ON officialreceipt BEGIN "
                                  "UPDATE officialreceipt SET payorkey = lower(NEW.payor) WHERE rowid = NEW.rowid; END"));
        }
        // EnsureFile must create the pairs index, fill it from the stored key "abad, ñora -
        // t000001", and replace the earlier trigger.
        schema::EnsureFile(sb.path(test::kBook), QStringLiteral("book"));
        // ñ is the seventh letter of that key, well past the first, so the pair ño is in the pairs
        // index.
        QCOMPARE(pairHits(sb, QStringLiteral("officialreceipt"), QStringLiteral("ño")), 1);
        // Written through whatever trigger EnsureFile left in place, and found in both indexes.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000002', 'CRUZ, NOEL - T000002')"));
        QCOMPARE(pairHits(sb, QStringLiteral("officialreceipt"), QStringLiteral("oe")), 1);
        QCOMPARE(textHits(sb, QStringLiteral("officialreceipt"), QStringLiteral("noel")), 1);
        schema::EnsureFile(sb.path(test::kBook), QStringLiteral("book"));  // once: a second run adds nothing
        // Two rows have an o past their first letter, ñora and noel, and the count stays at two
        // after the second run.
        QCOMPARE(pairHits(sb, QStringLiteral("officialreceipt"), QStringLiteral("o")), 2);
    }

    // An old server file gets the log of removed rows on every table of the clinic's rows (not
    // on the tables kept beside them), so that a client shown before another workstation
    // removed him and added another, who took his row id, reads as gone; a workstation's
    // scratch files keep none.
    void upgradeLogsRemovedRows()
    {
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("maindata.mdb"));
        {
            db::Connection c = db::Connection::create(main);
            // Patient only, with no log of removed rows.
            c.exec(QStringLiteral("CREATE TABLE Patient (accno TEXT COLLATE NOCASE, lastname TEXT COLLATE NOCASE, "
                                  "firstname TEXT COLLATE NOCASE, middlename TEXT COLLATE NOCASE)"));
            c.exec(QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename) VALUES "
                                  "('T000001', 'SANTOS', 'JUAN', 'CRUZ'), ('T000003', 'ZULU', 'ZED', 'ZETA')"));
        }
        schema::EnsureFile(main, QStringLiteral("maindata"));
        db::Connection c = db::Connection::open(main);
        const auto triggers = [&c] {
            // Triggers whose names end in _removed or _moved. The escape makes the underscore
            // literal, not LIKE's one-character wildcard.
            return c.rows(QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                                         "(name LIKE '%\\_removed' ESCAPE '\\' OR name LIKE '%\\_moved' ESCAPE '\\') ORDER BY name"));
        };
        const std::vector<db::Row> made = triggers();
        QStringList logged;
        for (const db::Row& t : made) {
            // No such trigger may sit on a table the schema keeps beside the clinic's rows.
            QVERIFY2(!search::IsKeptBySchema(t.text(QStringLiteral("tbl_name"))), qPrintable(t.text(QStringLiteral("name"))));
            logged << t.text(QStringLiteral("tbl_name"));
        }
        for (const db::Row& t : c.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE "
                                                      "'CREATE VIRTUAL%' AND name NOT LIKE 'sqlite%'"))) {
            const QString name = t.text(QStringLiteral("name"));
            // Every other ordinary table carries exactly two such triggers and a kept table
            // carries none. Virtual tables and SQLite's own tables are left out of the check.
            QCOMPARE(logged.count(name), search::IsKeptBySchema(name) ? 0 : 2);
        }
        // RemovedRows counts as kept, so it carries none of these triggers.
        QVERIFY(search::IsKeptBySchema(QStringLiteral("RemovedRows")));

        // The later client's row id, read before he is removed.
        const qint64 zulu = c.value(QStringLiteral("SELECT rowid FROM Patient WHERE accno = 'T000003'")).toLongLong();
        // A record of the row as it was shown, taken by its row id with two of its columns.
        const std::optional<db::AsShown> shown =
            db::AsShown::Row(c, QStringLiteral("patient"), zulu, {QStringLiteral("accno"), QStringLiteral("lastname")});
        QVERIFY(shown);
        // Removes ZULU and adds YANKEE under the same account number. The next check confirms the
        // row id came back, yet the shown row must read as Gone.
        c.exec(QStringLiteral("DELETE FROM Patient WHERE accno = 'T000003'"));
        c.exec(QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename) VALUES ('T000003', 'YANKEE', 'YOLANDA', "
                              "'YU')"));
        QCOMPARE(c.value(QStringLiteral("SELECT rowid FROM Patient WHERE accno = 'T000003'")).toLongLong(), zulu);
        QCOMPARE(shown->check(c), db::AsShown::State::Gone);

        // A second run leaves the triggers as they are.
        schema::EnsureFile(main, QStringLiteral("maindata"));
        // The second run must leave the same number of triggers with identical SQL.
        const std::vector<db::Row> again = triggers();
        QCOMPARE(again.size(), made.size());
        for (size_t i = 0; i < made.size(); ++i)
            QCOMPARE(again[i].text(QStringLiteral("sql")), made[i].text(QStringLiteral("sql")));

        // A workstation's scratch files, built from the schema's dummy list under a folder of
        // their own.
        const QString dummy = dir.filePath(QStringLiteral("Dummy/"));
        schema::EnsureDummy(dummy);
        // None of the scratch files may hold the removed-rows log.
        for (const schema::SchemaFile& f : schema::DummyFiles()) {
            db::Connection d = db::Connection::open(dummy + f.relPath, true);
            QCOMPARE(d.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {QLatin1String(db::kRemovedRowsLog)})
                         .toInt(),
                     0);
        }
    }
};

// QTEST_MAIN supplies a main() that runs this class. The moc include brings in the meta-object
// code that a Q_OBJECT class declared in a .cpp needs.
QTEST_MAIN(SearchKeyTest)
#include "test_searchkey.moc"
