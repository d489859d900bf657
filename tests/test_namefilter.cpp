// The one rule of the name filters: every case of every letter and both spellings of an
// accented letter fit, an accent stays part of its letter; the SQL form answers as the C++ one.
#include "framework/namefilter.h"
#include "platform/db.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarn;
using search::Fit;

namespace {

// One row of the rule: a stored name, the text typed against it, where it must fit, and whether it
// should fit.
struct Case {
    const char* what;
    QString name;
    QString typed;
    Fit how;
    bool fits;
};

const QString kNunez = QStringLiteral("N\u00DA\u00D1EZ, JOS\u00C9");  // NÚÑEZ, JOSÉ
// The same name as kNunez, with each accented letter written as its base letter followed by a
// combining mark. This lets the cases check that both spellings fit alike.
const QString kNunezDecomposed = QStringLiteral("NU\u0301N\u0303EZ, JOSE\u0301");

std::vector<Case> cases()
{
    // The order matters: sqlAgrees uses each case's position as its row id.
    return {
        {"small accented letters", kNunez, QStringLiteral("n\u00FA"), Fit::StartsWith, true},
        {"capital accented letters", kNunez, QStringLiteral("N\u00DA"), Fit::StartsWith, true},
        {"mixed case", kNunez, QStringLiteral("n\u00DA\u00F1eZ"), Fit::StartsWith, true},
        {"typed with a combining mark", kNunez, QStringLiteral("nu\u0301n\u0303"), Fit::StartsWith, true},
        {"stored with combining marks", kNunezDecomposed, QStringLiteral("n\u00FA\u00F1ez"), Fit::StartsWith, true},
        {"an accent is part of its letter", kNunez, QStringLiteral("nu"), Fit::StartsWith, false},
        {"enye is not n", kNunez, QStringLiteral("nun"), Fit::StartsWith, false},
        {"capital E acute in the first name", kNunez, QStringLiteral("jos\u00E9"), Fit::Contains, true},
        {"contains across the comma", kNunez, QStringLiteral("\u00F1ez, j"), Fit::Contains, true},
        {"not at the start", kNunez, QStringLiteral("\u00F1ez"), Fit::StartsWith, false},
        {"a with acute", QStringLiteral("\u00C1LVAREZ"), QStringLiteral("\u00E1lv"), Fit::StartsWith, true},
        {"u with diaeresis", QStringLiteral("M\u00DCLLER"), QStringLiteral("m\u00FCller"), Fit::Contains, true},
        {"u is not u with diaeresis", QStringLiteral("M\u00DCLLER"), QStringLiteral("mul"), Fit::StartsWith, false},
        {"ends with", QStringLiteral("ADMIN-JOS\u00C9"), QStringLiteral("jos\u00E9"), Fit::EndsWith, true},
        {"ends with, decomposed", QStringLiteral("ADMIN-JOS\u00C9"), QStringLiteral("JOSE\u0301"), Fit::EndsWith, true},
        {"contains but does not end with", QStringLiteral("JOS\u00C9 2"), QStringLiteral("jos\u00E9"), Fit::EndsWith, false},
        {"plain ASCII", QStringLiteral("SANTOS, JUAN"), QStringLiteral("santos, j"), Fit::StartsWith, true},
        {"empty typed text", QStringLiteral("SANTOS"), QString(), Fit::StartsWith, true},
        {"empty name", QString(), QStringLiteral("a"), Fit::Contains, false},
        {"percent is literal", QStringLiteral("100% CHECK"), QStringLiteral("%"), Fit::Contains, true},
        {"underscore is literal", QStringLiteral("DEXLEON"), QStringLiteral("de_"), Fit::StartsWith, false},
    };
}

}  // namespace

class TestNameFilter : public QObject {
    Q_OBJECT
private slots:
    void rule()
    {
        // NameFits is checked directly against each case's expected answer, and c.what names the
        // case that fails.
        for (const Case& c : cases())
            QVERIFY2(search::NameFits(c.name, c.typed, c.how) == c.fits, c.what);
    }

    // Every case run through SQLite, on one table holding every name: the statement sees
    // each name as the rule does, a NULL as an empty name, and keeps the typed fold per row.
    void sqlAgrees()
    {
        QTemporaryDir dir;
        db::Connection c = db::Connection::create(dir.filePath(QStringLiteral("names.db")));
        // This is done on the connection before any statement that uses the name rule's SQL runs.
        search::UseNameRule(c);
        c.exec(QStringLiteral("CREATE TABLE names (id INTEGER PRIMARY KEY, name TEXT)"));
        const std::vector<Case> all = cases();
        // Row id i is case i's index, so the per-case query below can pick out exactly its own
        // name.
        for (size_t i = 0; i < all.size(); ++i)
            c.exec(QStringLiteral("INSERT INTO names (id, name) VALUES (?, ?)"), {qint64(i), all[i].name});
        for (size_t i = 0; i < all.size(); ++i) {
            const Case& k = all[i];
            // The id filter limits the count to 0 or 1. The typed text is bound after the id, so
            // the fragment from NameFitsSql takes one placeholder, for the typed text.
            const QVariant hit = c.value(QStringLiteral("SELECT count(*) FROM names WHERE id = ? AND ") +
                                             search::NameFitsSql(QStringLiteral("name"), k.how),
                                         {qint64(i), k.typed});
            QVERIFY2(hit.toInt() == (k.fits ? 1 : 0), k.what);
        }
        // Over all rows at once: the same count as the rule gives.
        const QString typed = QStringLiteral("n\u00FA");
        // The expected count comes from the C++ rule over every stored name, so the SQL must pick
        // the same rows across the whole table, not just one row per query.
        int expected = 0;
        for (const Case& k : all)
            expected += search::NameFits(k.name, typed, Fit::StartsWith) ? 1 : 0;
        // With no id filter, the typed text is the only bound value.
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM names WHERE ") +
                             search::NameFitsSql(QStringLiteral("name"), Fit::StartsWith),
                         {typed})
                     .toInt(),
                 expected);
        QCOMPARE(c.value(QStringLiteral("SELECT tarn_foldkey(?)"), {kNunezDecomposed}).toString(),
                 QStringLiteral("n\u00FA\u00F1ez, jos\u00E9"));
        // A NULL name folds to NULL rather than to a string.
        QVERIFY(c.value(QStringLiteral("SELECT tarn_foldkey(NULL) IS NULL")).toBool());
    }
};

// Runs the slots without a GUI application, since only strings and a database are used.
QTEST_GUILESS_MAIN(TestNameFilter)
#include "test_namefilter.moc"
