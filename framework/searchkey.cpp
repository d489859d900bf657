#include "searchkey.h"

#include "framework/immediate.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/log.h"

#include <QSet>
#include <sqlite3.h>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace tarn::search {

namespace {

// One searched table: its source columns and the folded key kept beside each.
struct Keyed {
    const char* schema;
    const char* table;
    std::vector<std::pair<const char*, const char*>> columns;  // source, key
    bool fullText;       // a trigram index over the (single) key, for "contains" searches
    bool reversedAccno;  // accrev = accno reversed, for "ends with" searches
};

const std::vector<Keyed>& keyedTables()
{
    static const std::vector<Keyed> t = {
        {"maindata",
         "Patient",
         {{"lastname", "lastkey"},
          {"firstname", "firstkey"},
          {"middlename", "midkey"},
          {"sex", "sexkey"},
          {"civilstatus", "civilkey"},
          {"muncity", "citykey"},
          {"province", "provkey"},
          {"barangay", "brgykey"},
          {"streetno", "streetkey"}},
         false,
         true},
        {"book", "officialreceipt", {{"payor", "payorkey"}}, true, false},
        {"book", "arvoucher", {{"explanation", "explkey"}}, true, false},
        {"tarnfile", "xLabCode", {{"description", "desckey"}, {"typedesc", "typekey"}}, false, false},
        {"tarnfile", "xRadioCode", {{"description", "desckey"}, {"typedesc", "typekey"}}, false, false},
        {"tarnfile", "xOtherCode", {{"description", "desckey"}, {"typedesc", "typekey"}}, false, false},
    };
    return t;
}

struct MapRow {
    int phase;
    QString src, dst;
};

QString fromCode(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Canonical compositions of two code points, by the depth of their first one (a letter that
// is itself composed comes after the compositions that make it), then the lower-case letters
// of every upper-case and title-case one. Applied in this order they give FoldKey's result
// for text whose combining marks are in canonical order.
const std::vector<MapRow>& foldMap()
{
    static const std::vector<MapRow> rows = [] {
        std::vector<MapRow> out;
        std::map<char32_t, int> depth;
        std::function<int(char32_t)> depthOf = [&](char32_t c) -> int {
            if (auto it = depth.find(c); it != depth.end())
                return it->second;
            int d = 0;
            if (QChar::decompositionTag(c) == QChar::Canonical) {
                const QList<uint> parts = QChar::decomposition(c).toUcs4();
                if (!parts.isEmpty())
                    d = 1 + depthOf(parts.first());
            }
            depth[c] = d;
            return d;
        };
        std::vector<std::pair<int, MapRow>> comps;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (isSurrogate(c) || QChar::decompositionTag(c) != QChar::Canonical)
                continue;
            const QString d = QChar::decomposition(c);
            const QList<uint> parts = d.toUcs4();
            if (parts.size() != 2)
                continue;
            const QString composed = fromCode(c);
            if (d.normalized(QString::NormalizationForm_C) != composed)
                continue;  // excluded from composition
            comps.push_back({depthOf(c), {0, d, composed}});
        }
        std::stable_sort(comps.begin(), comps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [d, row] : comps) {
            row.phase = d;
            out.push_back(row);
        }
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (isSurrogate(c))
                continue;
            const char32_t l = QChar::toLower(c);
            if (l != c)
                out.push_back({100, fromCode(c), fromCode(l)});
        }
        return out;
    }();
    return rows;
}

QString q(const char* name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

QString ftsName(const Keyed& k)
{
    return QLatin1String(k.table) + QStringLiteral("_text");
}

// Texts of one or two letters are below what the trigram index can find. A second index
// holds, for every key, each letter and each pair of letters from its second letter on:
// the first letter is found by the key's own index (a prefix range), which also keeps the
// matches in the key's order. The pairs are written by a join with a table of positions,
// since a trigger can neither loop nor call a function of ours.
QString gramsName(const Keyed& k)
{
    return QLatin1String(k.table) + QStringLiteral("_grams");
}

constexpr int kGramPositions = 4000;  // keys are searched for pairs in their first 4,000 letters

QString gramsOf(const QString& key)
{
    return QStringLiteral("(SELECT group_concat(substr(%1, n, 1) || ' ' || substr(%1, n, 2), ' ') FROM searchgram_n "
                          "WHERE n <= length(%1))")
        .arg(key);
}

// The statement that adds (or, with remove, takes out) the pairs of key for row rowid; from
// names where key is read, if anywhere but the trigger's own OLD row.
QString gramsInsert(const Keyed& k, const QString& rowid, const QString& key, const QString& from, bool remove)
{
    const QString t = gramsName(k);
    const QString what = remove ? QStringLiteral("%1 (%1, rowid, g) SELECT 'delete', ").arg(t)
                                : QStringLiteral("%1 (rowid, g) SELECT ").arg(t);
    return QStringLiteral("INSERT INTO ") + what + rowid + QStringLiteral(", ") + gramsOf(key) + from +
           QStringLiteral(" %1 length(%2) >= 2; ").arg(from.isEmpty() ? QStringLiteral("WHERE") : QStringLiteral("AND"), key);
}

// A full-text index is filled in rowid order: FTS5 writes the terms it holds in memory out
// as a new segment whenever a row comes with a lower rowid than the one before, and merges
// those segments again later. Read through the key's own index (narrower than the table, so
// the planner's choice for a whole-table read) the rows come in key order, which writes a
// segment for nearly every row: the build then grows far faster than the rows.
QString gramsFill(const Keyed& k)
{
    const QString key = q(k.columns[0].second);
    return QStringLiteral("INSERT INTO %1 (rowid, g) SELECT rowid, %2 FROM %3 NOT INDEXED WHERE length(%4) >= 2 ORDER BY rowid")
        .arg(gramsName(k), gramsOf(key), q(k.table), key);
}

// The text index made whole from its table, in rowid order (FTS5's own 'rebuild' reads the
// table through whatever index the planner picks, the key's own one).
QStringList textFill(const Keyed& k)
{
    const QString key = q(k.columns[0].second);
    return {QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(ftsName(k)),
            QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3 NOT INDEXED ORDER BY rowid")
                .arg(ftsName(k), key, q(k.table))};
}

// The distinct keys of a table in the order of the key, for the "contains" searches: a text is
// looked up among the names (far fewer than the documents) and each matching name's documents
// are read from the key's own index. Every name has a label that grows with the key (its
// rowid), and an index of its letters and letter pairs at every position keeps the labels of
// the names holding each: read in label order, the names that hold a text come in key order,
// and the search stops at the 30th document. A name placed between two others takes a label
// between theirs; where none is left it takes one after every ordered label, and the search
// reads those few whole. The compact gives every name its even label again.
QString namesName(const Keyed& k)
{
    return QLatin1String(k.table) + QStringLiteral("_names");
}

QString nameGramsName(const Keyed& k)
{
    return QLatin1String(k.table) + QStringLiteral("_namegrams");
}

// Labels below kOrderedEnd follow the key order. A build spaces them evenly, at most
// kLabelSpacing apart (the index stores the differences between labels: wider gaps cost it
// bytes), which leaves each gap 34 halvings; a name placed between two takes the middle.
constexpr qint64 kOrderedEnd = qint64(1) << 62;
constexpr qint64 kLabelSpacing = qint64(1) << 34;

// Each letter and each pair of letters of a key, from its first letter on, as the hexadecimal
// digits of their UTF-8 bytes: every character is one token, a separator or quote as much as a
// letter (no byte sequence of one character is that of two).
QString nameGramsOf(const QString& key)
{
    return QStringLiteral("(SELECT group_concat(hex(substr(%1, n - 1, 1)) || ' ' || hex(substr(%1, n - 1, 2)), ' ') "
                          "FROM searchgram_n WHERE n <= length(%1) + 1)")
        .arg(key);
}

// The name triggers: a new name moves to the label between its ordered neighbours (it was
// given the one after every label), else keeps that one past the ordered labels; its letters
// and pairs follow it into the index, and out again with it.
QStringList nameTriggers(const Keyed& k)
{
    const QString n = namesName(k);
    const QString g = nameGramsName(k);
    const QString label =
        QStringLiteral("(SELECT CASE WHEN s - p >= 2 THEN p + (s - p) / 2 WHEN NEW.label >= %2 THEN NEW.label ELSE max(%2, "
                       "(SELECT max(label) FROM %1) + 1) END FROM (SELECT ifnull((SELECT label FROM %1 WHERE key < NEW.key AND "
                       "+label < %2 ORDER BY key DESC LIMIT 1), 0) AS p, ifnull((SELECT label FROM %1 WHERE key > NEW.key AND "
                       "+label < %2 ORDER BY key LIMIT 1), %2) AS s))")
            .arg(n)
            .arg(kOrderedEnd);
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_new AFTER INSERT ON %1 BEGIN UPDATE %1 SET label = %2 WHERE label = "
                           "NEW.label; INSERT INTO %3 (rowid, g) SELECT label, %4 FROM %1 WHERE key = NEW.key; END")
                .arg(n, label, g, nameGramsOf(n + QStringLiteral(".key"))),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_gone AFTER DELETE ON %1 BEGIN INSERT INTO %2 (%2, rowid, g) "
                           "VALUES ('delete', OLD.label, %3); END")
                .arg(n, g, nameGramsOf(QStringLiteral("OLD.key")))};
}

// The statement of the key triggers that adds the name of the key just written (searchfold
// row 1) when it is new.
QString nameAdd(const Keyed& k)
{
    return QStringLiteral("INSERT OR IGNORE INTO %1 (key) SELECT work FROM searchfold WHERE id = 1 AND work <> ''; ")
        .arg(namesName(k));
}

// The statement of the key triggers that takes out the name of the key the row OLD had when
// no row holds it any more.
QString nameDrop(const Keyed& k)
{
    const QString key = q(k.columns[0].second);
    return QStringLiteral("DELETE FROM %1 WHERE key = OLD.%2 AND NOT EXISTS (SELECT 1 FROM %3 WHERE %2 = OLD.%2); ")
        .arg(namesName(k), key, q(k.table));
}

// Every name of the table again, evenly labelled in key order, and their letters and pairs
// (the name triggers wait: they would move and index the names one by one). With
// whenDisordered, only when some name is out of order (the compact's rebuild: a compact keeps
// the labels, which are the rowids of the names).
QStringList namesFill(const Keyed& k, bool whenDisordered)
{
    const QString n = namesName(k);
    const QString g = nameGramsName(k);
    const QString key = q(k.columns[0].second);
    const QString due = whenDisordered ? QStringLiteral(" AND EXISTS (SELECT 1 FROM temp.searchrelabel)") : QString();
    QStringList out;
    if (whenDisordered)
        out << QStringLiteral("DROP TABLE IF EXISTS temp.searchrelabel")
            << QStringLiteral("CREATE TEMP TABLE searchrelabel AS SELECT 1 AS due FROM %1 WHERE label >= %2 LIMIT 1")
                   .arg(n)
                   .arg(kOrderedEnd);
    out << QStringLiteral("INSERT INTO %1 (%1) SELECT 'delete-all' WHERE 1%2").arg(g, due)
        << QStringLiteral("DROP TRIGGER IF EXISTS %1_new").arg(n) << QStringLiteral("DROP TRIGGER IF EXISTS %1_gone").arg(n)
        << (whenDisordered ? QStringLiteral("DELETE FROM %1 WHERE 1%2").arg(n, due) : QStringLiteral("DELETE FROM %1").arg(n))
        << QStringLiteral("INSERT INTO %1 (label, key) SELECT row_number() OVER (ORDER BY k) * (SELECT min(%2, %3 / "
                          "(count(DISTINCT %4) + 1)) FROM %5), k FROM (SELECT DISTINCT %4 AS k FROM %5 WHERE %4 <> ''%6)")
               .arg(n)
               .arg(kLabelSpacing)
               .arg(kOrderedEnd)
               .arg(key, q(k.table), due)
        << QStringLiteral("INSERT INTO %1 (rowid, g) SELECT label, %2 FROM %3 WHERE 1%4 ORDER BY label")
               .arg(g, nameGramsOf(n + QStringLiteral(".key")), n, due);
    out << nameTriggers(k);
    if (whenDisordered)
        out << QStringLiteral("DROP TABLE temp.searchrelabel");
    return out;
}

// accno reversed, for account numbers of up to 16 characters.
QString reversedSql(const QString& col)
{
    QStringList parts;
    for (int i = 1; i <= 16; ++i)
        parts << QStringLiteral("substr(%1, -%2, 1)").arg(col).arg(i);
    return parts.join(QStringLiteral(" || "));
}

// The statements of a trigger that refold every key of the row NEW.
QString refoldBody(const Keyed& k, bool edit)
{
    QString body;
    body += QStringLiteral("DELETE FROM searchfold; ");
    QStringList values;
    for (size_t i = 0; i < k.columns.size(); ++i)
        values << QStringLiteral("(%1, lower(ifnull(NEW.%2, '')))").arg(i + 1).arg(q(k.columns[i].first));
    body += QStringLiteral("INSERT INTO searchfold (id, work) VALUES ") + values.join(QStringLiteral(", ")) +
            QStringLiteral("; ");
    QStringList sets;
    for (size_t i = 0; i < k.columns.size(); ++i)
        sets << QStringLiteral("%1 = (SELECT work FROM searchfold WHERE id = %2)").arg(q(k.columns[i].second)).arg(i + 1);
    if (k.reversedAccno)
        sets << QStringLiteral("accrev = ") + reversedSql(QStringLiteral("NEW.accno"));
    if (k.fullText && edit) {
        const QString key = q(k.columns[0].second);
        body += QStringLiteral("INSERT INTO %1 (%1, rowid, %2) SELECT 'delete', OLD.rowid, OLD.%2 WHERE OLD.%2 IS NOT NULL; ")
                    .arg(ftsName(k), key);
        body += gramsInsert(k, QStringLiteral("OLD.rowid"), QStringLiteral("OLD.") + key, {}, true);
    }
    body += QStringLiteral("UPDATE %1 SET %2 WHERE rowid = NEW.rowid; ").arg(q(k.table), sets.join(QStringLiteral(", ")));
    if (k.fullText) {
        body += QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT NEW.rowid, work FROM searchfold WHERE id = 1; ")
                    .arg(ftsName(k), q(k.columns[0].second));
        body += gramsInsert(k, QStringLiteral("NEW.rowid"), QStringLiteral("f.work"),
                            QStringLiteral(" FROM searchfold f WHERE f.id = 1"), false);
        body += nameAdd(k);
        if (edit)
            body += nameDrop(k);
    }
    body += QStringLiteral("DELETE FROM searchfold; ");
    return body;
}

QString nonAscii(const QString& expr)
{
    return expr + QStringLiteral(" GLOB '*[^' || char(1) || '-' || char(127) || ']*'");
}

void ensureFoldTables(db::Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS searchfold (id INTEGER PRIMARY KEY, work TEXT)"));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS searchfold_hit (id INTEGER, src TEXT, dst TEXT)"));
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS searchfold_map (phase INTEGER, seq INTEGER, src TEXT, dst TEXT, "
                          "PRIMARY KEY (phase, seq))"));
    const auto& map = foldMap();
    if (c.value(QStringLiteral("SELECT count(*) FROM searchfold_map")).toLongLong() != qint64(map.size())) {
        c.exec(QStringLiteral("DELETE FROM searchfold_map"));
        int seq = 0;
        for (const MapRow& r : map)
            c.exec(QStringLiteral("INSERT INTO searchfold_map (phase, seq, src, dst) VALUES (?, ?, ?, ?)"),
                   {r.phase, ++seq, r.src, r.dst});
    }
    // Each replacement is applied by inserting it: SQLite has no loop, but it runs a trigger
    // for every row an INSERT ... SELECT adds, in the order selected.
    c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS searchfold_apply AFTER INSERT ON searchfold_hit BEGIN "
                          "UPDATE searchfold SET work = replace(work, NEW.src, NEW.dst) WHERE id = NEW.id; END"));
    QSet<int> phases;
    for (const MapRow& r : map)
        phases.insert(r.phase);
    QList<int> ordered(phases.begin(), phases.end());
    std::sort(ordered.begin(), ordered.end());
    QString body;
    for (int p : ordered)
        body += QStringLiteral("INSERT INTO searchfold_hit (id, src, dst) SELECT NEW.id, src, dst FROM searchfold_map "
                               "WHERE phase = %1 AND instr((SELECT work FROM searchfold WHERE id = NEW.id), src) > 0 "
                               "ORDER BY seq; ")
                    .arg(p);
    body += QStringLiteral("DELETE FROM searchfold_hit; ");
    c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS searchfold_fold AFTER INSERT ON searchfold WHEN ") +
           nonAscii(QStringLiteral("NEW.work")) + QStringLiteral(" BEGIN ") + body + QStringLiteral("END"));
}

// Fills the keys of rows written without them; true if there were any.
bool fillKeys(db::Connection& c, const Keyed& k)
{
    const QString table = q(k.table);
    const QString firstKey = q(k.columns[0].second);
    const bool missing =
        c.value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 IS NULL)").arg(table, firstKey)).toBool();
    if (!missing)
        return false;
    {
        // Indexes over the keys are built again afterwards from sorted keys: updating them
        // row by row in key order would touch every page of a big index at random.
        std::vector<QString> rebuild;
        for (const db::Row& r : c.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                                      "tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL"),
                                       {QLatin1String(k.table)})) {
            const QString sql = r.text(QStringLiteral("sql"));
            bool onKey = sql.contains(QLatin1String("accrev"));
            for (const auto& col : k.columns)
                onKey = onKey || sql.contains(QLatin1String(col.second));
            if (!onKey)
                continue;
            rebuild.push_back(sql);
            c.exec(QStringLiteral("DROP INDEX \"%1\"").arg(r.text(QStringLiteral("name"))));
        }
        // Rows of plain ASCII text fold with lower() alone; the others go through the triggers.
        QStringList sets, sources;
        for (const auto& [src, key] : k.columns) {
            sets << QStringLiteral("%1 = lower(ifnull(%2, ''))").arg(q(key), q(src));
            sources << QStringLiteral("ifnull(%1, '')").arg(q(src));
        }
        if (k.reversedAccno)
            sets << QStringLiteral("accrev = ") + reversedSql(QStringLiteral("accno"));
        const QString all = sources.join(QStringLiteral(" || "));
        c.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 IS NULL AND NOT (%4)")
                   .arg(table, sets.join(QStringLiteral(", ")), firstKey, nonAscii(all)));
        const QString src = q(k.columns[0].first);
        c.exec(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3 IS NULL").arg(table, src, firstKey));
        for (const QString& sql : rebuild)
            c.exec(sql);
    }
    return true;
}

// The tables whose writes draw a new change stamp, by file kind.
const std::vector<std::pair<const char*, const char*>>& stampedTables()
{
    static const std::vector<std::pair<const char*, const char*>> t = {{"tarncharge", "items"}, {"result", "xControls"}};
    return t;
}

// random() is SQLite's own: a writer without our functions draws the stamp as well.
void ensureStamp(db::Connection& c, const QString& table)
{
    const QString draw =
        QStringLiteral("INSERT OR REPLACE INTO changestamp (tablename, stamp) VALUES ('%1', random());").arg(table);
    c.exec(QStringLiteral("INSERT OR IGNORE INTO changestamp (tablename, stamp) VALUES (?, random())"), {table});
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_stamp_%2\" AFTER %3 ON \"%1\" BEGIN %4 END")
                   .arg(table, QString::fromLatin1(event).toLower(), QLatin1String(event), draw));
}

// The logs of written rows, by file kind: the table, its log, the column that names a row in
// the log, and the columns whose edit is logged (those the copies take).
struct RowLog {
    const char* schema;
    const char* table;
    const char* log;
    const char* key;
    const char* watched;
};

const std::vector<RowLog>& rowLogs()
{
    static const std::vector<RowLog> logs = {
        {"maindata", "Patient", "clientlog", "accno",
         "accno, lastname, firstname, middlename, birthdate, civilstatus, sex, barangay, muncity, province, zipno, cellno, "
         "landline"},
        {"result", "xControls", "xcontrolslog", "fileno", "fileno, accno, lastname, firstname, middlename"},
    };
    return logs;
}

// A log's triggers. An edit is logged only when a column the copies take really changed: a
// write of the same values (a sale writes the requesting doctor back into its client's row,
// the folding triggers write the keys of the same rows again) leaves the copies as they are.
// The values are compared as stored, so a change of case is logged. An edit of the key column
// logs the old key as well, so that a copy drops the row it holds under it. Each write prunes
// the log to its last kClientLogKept entries: a copy further behind is made whole again. A
// trigger an earlier version made otherwise is made again.
void ensureRowLog(db::Connection& c, const RowLog& l)
{
    const QString table = QLatin1String(l.table), logTable = QLatin1String(l.log), key = QLatin1String(l.key);
    const QString log = QStringLiteral("INSERT INTO %1 (%2, tag) VALUES (%3.%2, random());").arg(logTable, key);
    const QString prune =
        QStringLiteral("DELETE FROM %1 WHERE seq <= (SELECT max(seq) FROM %1) - %2;").arg(logTable).arg(kClientLogKept);
    QStringList changed;
    for (const QString& col : QString::fromLatin1(l.watched).split(QLatin1Char(','), Qt::SkipEmptyParts))
        changed << QStringLiteral("old.%1 IS NOT new.%1 COLLATE BINARY").arg(col.trimmed());
    c.exec(QStringLiteral("INSERT INTO %1 (%2, tag) SELECT NULL, random() WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(logTable, key));
    const std::vector<std::pair<QString, QString>> triggers = {
        {table + QStringLiteral("_log_insert"), QStringLiteral("AFTER INSERT ON %1 BEGIN ").arg(table) +
                                                    log.arg(QStringLiteral("new")) + prune + QStringLiteral(" END")},
        {table + QStringLiteral("_log_update"),
         QStringLiteral("AFTER UPDATE OF %1 ON %2 WHEN %3 BEGIN INSERT INTO %4 (%5, tag) SELECT old.%5, random() WHERE "
                        "old.%5 IS NOT new.%5; ")
                 .arg(QLatin1String(l.watched), table, changed.join(QStringLiteral(" OR ")), logTable, key) +
             log.arg(QStringLiteral("new")) + prune + QStringLiteral(" END")},
        {table + QStringLiteral("_log_delete"), QStringLiteral("AFTER DELETE ON %1 BEGIN ").arg(table) +
                                                    log.arg(QStringLiteral("old")) + prune + QStringLiteral(" END")},
    };
    for (const auto& [name, body] : triggers) {
        const QString sql = QStringLiteral("CREATE TRIGGER %1 ").arg(name) + body;
        if (c.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {name}).toString() ==
            sql)
            continue;
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
        c.exec(sql);
    }
}

bool exists(db::Connection& c, const QString& name)
{
    return c.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {name}).toInt() > 0;
}

void ensureGramPositions(db::Connection& c)
{
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS searchgram_n (n INTEGER PRIMARY KEY)"));
    if (c.value(QStringLiteral("SELECT count(*) FROM searchgram_n")).toInt() != kGramPositions - 1) {
        c.exec(QStringLiteral("DELETE FROM searchgram_n"));
        c.exec(QStringLiteral("WITH RECURSIVE p(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM p WHERE n < ?) "
                              "INSERT INTO searchgram_n (n) SELECT n FROM p"),
               {kGramPositions});
    }
}

// Whether a full-text index holds any term (FTS5's own view of its terms, made for the
// question and dropped again).
bool holdsTerms(db::Connection& c, const QString& index)
{
    c.exec(QStringLiteral("DROP TABLE IF EXISTS temp.searchterms"));
    c.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.searchterms USING fts5vocab(main, %1, 'row')").arg(index));
    const bool any = c.value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.searchterms)")).toBool();
    c.exec(QStringLiteral("DROP TABLE temp.searchterms"));
    return any;
}

// FTS5's own check of the text index against its table (rank 1: the rows of the table are
// read and compared as well, not only the index's own structure): false when a term of a row
// is missing, or the index names a row that is not there or holds other text.
bool textIndexWhole(db::Connection& c, const Keyed& k)
{
    try {
        c.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(ftsName(k)));
        return true;
    } catch (const db::DbError& e) {
        if ((e.code & 0xff) != SQLITE_CORRUPT)
            throw;
        qCWarning(lcDb) << "search index" << ftsName(k) << "does not match its table:" << e.message;
        return false;
    }
}

// Which indexes of a table are to be made whole from it.
struct IndexFill {
    bool text = false;
    bool grams = false;
    bool names = false;
    bool any() const { return text || grams || names; }
};

// The indexes of a table to be made whole: those known to be (new, filled keys, rows moved to
// other row ids), and those that do not answer as the table says. The indexes that keep no
// text (the letter pairs, the names' letters) pass FTS5's check whatever they hold: they are
// taken as lost when they hold no term while their table has keys, as a refill stopped
// half-way leaves them. Names that found no label between their neighbours are labelled in
// order again.
IndexFill indexesToFill(db::Connection& c, const Keyed& k, const IndexFill& known)
{
    const QString key = q(k.columns[0].second);
    IndexFill fill = known;
    fill.text = fill.text || !textIndexWhole(c, k);
    fill.grams =
        fill.grams ||
        (!holdsTerms(c, gramsName(k)) &&
         c.value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE length(%2) >= 2)").arg(q(k.table), key)).toBool());
    if (!fill.names) {
        const bool keys = c.value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 <> '')").arg(q(k.table), key)).toBool();
        const bool names = c.value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(namesName(k))).toBool();
        fill.names = names != keys || (names && !holdsTerms(c, nameGramsName(k))) ||
                     !exists(c, namesName(k) + QStringLiteral("_key")) ||
                     c.value(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE label >= ?)").arg(namesName(k)), {kOrderedEnd})
                         .toBool();
    }
    return fill;
}

// Makes the indexes named whole from the table; the name triggers a stopped refill dropped
// are put back either way.
void fillIndexes(db::Connection& c, const Keyed& k, const IndexFill& fill)
{
    if (fill.text)
        for (const QString& sql : textFill(k))
            c.exec(sql);
    if (fill.grams) {
        c.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(gramsName(k)));
        c.exec(gramsFill(k));
    }
    for (const QString& sql : fill.names ? namesFill(k, false) : nameTriggers(k))
        c.exec(sql);
    // After the fill, which leaves each name once.
    c.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_key ON %1 (key)").arg(namesName(k)));
}

}  // namespace

QString FoldKey(const QString& text)
{
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(nfc.size());
    for (char32_t c : nfc.toUcs4()) {
        const char32_t l = QChar::toLower(c);
        out += fromCode(l);
    }
    return out;
}

QString PrefixEnd(const QString& key)
{
    if (key.isEmpty())
        return {};
    QList<uint> u = key.toUcs4();
    // The next code point after the last one; U+10FFFF cannot grow, so it is dropped instead.
    while (!u.isEmpty() && u.last() >= 0x10FFFF)
        u.removeLast();
    if (u.isEmpty())
        return {};
    u.last() += 1;
    if (isSurrogate(u.last()))
        u.last() = 0xE000;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), u.size());
}

QString Phrase(const QString& key)
{
    QString k = key;
    k.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + k + QLatin1Char('"');
}

bool PairKey(const QString& key)
{
    const QList<uint> u = key.toUcs4();
    if (u.isEmpty() || u.size() > 2)
        return false;
    // The index splits its text where SQLite's tokenizer sees a separator; below U+0250 it
    // and Qt agree that letters and digits are none.
    return std::all_of(u.begin(), u.end(), [](uint c) { return c < 0x250 && QChar::isLetterOrNumber(char32_t(c)); });
}

QString Reversed(const QString& text)
{
    QList<uint> u = text.toUcs4();
    std::reverse(u.begin(), u.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), u.size());
}

QString NamesHolding(const QString& table)
{
    const QString part = QStringLiteral("SELECT n.key AS key FROM %1_namegrams(?) g JOIN %1_names n ON n.label = g.rowid WHERE "
                                        "g.rowid %2 %3 AND instr(n.key, ?) > 0")
                             .arg(table);
    return QStringLiteral("SELECT key FROM (%1 ORDER BY g.rowid LIMIT 30) UNION ALL %2")
        .arg(part.arg(QStringLiteral("<")).arg(kOrderedEnd), part.arg(QStringLiteral(">=")).arg(kOrderedEnd));
}

QString NameMatch(const QString& key)
{
    const QList<uint> u = key.toUcs4();
    auto token = [&](qsizetype from, qsizetype n) {
        const QString part = QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData() + from), n);
        return QLatin1Char('"') + QString::fromLatin1(part.toUtf8().toHex()) + QLatin1Char('"');
    };
    if (u.size() <= 2)
        return token(0, u.size());
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < u.size(); ++i)
        if (const QString t = token(i, 2); !pairs.contains(t))
            pairs << t;
    return pairs.join(QLatin1Char(' '));
}

QStringList RebuildTextIndex(const QString& ftsTable)
{
    for (const Keyed& k : keyedTables()) {
        if (!k.fullText)
            continue;
        if (ftsTable == ftsName(k))
            return textFill(k);
        if (ftsTable == gramsName(k))
            return {QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(ftsTable), gramsFill(k)};
        if (ftsTable == nameGramsName(k))
            return namesFill(k, true);
    }
    return {};
}

QStringList MendTextIndexes(db::Connection& c, const QStringList& renumbered)
{
    QStringList mended;
    for (const Keyed& k : keyedTables()) {
        if (!k.fullText || !exists(c, QLatin1String(k.table)) || !exists(c, ftsName(k)) || !exists(c, gramsName(k)) ||
            !exists(c, namesName(k)) || !exists(c, nameGramsName(k)))
            continue;
        // The text and pairs indexes name rows by row id; the names are labelled by key.
        const bool moved = renumbered.contains(QLatin1String(k.table), Qt::CaseInsensitive);
        const IndexFill fill = indexesToFill(c, k, {moved, moved, false});
        fillIndexes(c, k, fill);
        if (fill.text)
            mended << ftsName(k);
        if (fill.grams)
            mended << gramsName(k);
        if (fill.names)
            mended << nameGramsName(k);
    }
    return mended;
}

QStringList SearchObjects(const QString& schema)
{
    QStringList out;
    for (const Keyed& k : keyedTables()) {
        if (schema != QLatin1String(k.schema))
            continue;
        const QString t = QLatin1String(k.table);
        out << t + QStringLiteral("_keys_new") << t + QStringLiteral("_keys_edit");
        if (k.fullText)
            out << t + QStringLiteral("_keys_gone");
    }
    return out;
}

QVariant ChangeStamp(db::Connection& c, const QString& table)
{
    if (!exists(c, QStringLiteral("changestamp")))
        return {};
    const QVariant v = c.value(QStringLiteral("SELECT stamp FROM changestamp WHERE tablename = ?"), {table});
    return v.isNull() ? QVariant() : v;
}

bool IsKeptBySchema(const QString& table)
{
    const QString name = table.toLower();
    for (const char* own : {"searchfold", "searchfold_hit", "searchfold_map", "searchgram_n", "clientlog", "xcontrolslog",
                            "changestamp", "cashday", db::kRemovedRowsLog})
        if (name == QLatin1String(own))
            return true;
    // An index and the tables the full-text engine keeps for it (its name and a suffix).
    for (const Keyed& k : keyedTables()) {
        if (!k.fullText)
            continue;
        for (const QString& index : {ftsName(k), gramsName(k), namesName(k), nameGramsName(k)}) {
            const QString own = index.toLower();
            if (name == own || name.startsWith(own + QLatin1Char('_')))
                return true;
        }
    }
    return false;
}

QString BeforeInOrder(const QStringList& expressions, int first)
{
    // From the last expression outwards: before on this one, or equal on it and before on the rest.
    QString rest = QStringLiteral("0");
    for (qsizetype i = expressions.size() - 1; i >= 0; --i) {
        const QString e = QLatin1Char('(') + expressions[i] + QLatin1Char(')');
        const QString v = QStringLiteral("?%1").arg(first + int(i));
        rest = QStringLiteral("(%1 IS NOT %2 AND (%1 IS NULL OR (%2 IS NOT NULL AND %1 < %2))) OR (%1 IS %2 AND (%3))")
                   .arg(e, v, rest);
    }
    return QLatin1Char('(') + rest + QLatin1Char(')');
}

std::optional<std::pair<qint64, qint64>> LastLogged(db::Connection& c, const QString& schema, const QString& log)
{
    if (c.value(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema), {log})
            .toInt() == 0)
        return std::nullopt;
    const auto row = c.first(QStringLiteral("SELECT seq, tag FROM %1.%2 ORDER BY seq DESC LIMIT 1").arg(schema, log));
    if (!row || row->at(0).isNull() || row->at(1).isNull())
        return std::nullopt;
    return std::pair{row->at(0).toLongLong(), row->at(1).toLongLong()};
}

QStringList LogsRenumbered(const QStringList& tables)
{
    QStringList out;
    for (const RowLog& l : rowLogs())
        if (tables.contains(QLatin1String(l.log), Qt::CaseInsensitive))
            out << QStringLiteral("INSERT INTO %1 (%2, tag) VALUES (NULL, random())").arg(QLatin1String(l.log), QLatin1String(l.key));
    return out;
}

void EnsureSearchKeys(db::Connection& c, const QString& schema)
{
    for (const RowLog& l : rowLogs())
        if (schema == QLatin1String(l.schema))
            framework::InImmediateWrite(c, [&] { ensureRowLog(c, l); });
    for (const auto& [kind, table] : stampedTables())
        if (schema == QLatin1String(kind))
            framework::InImmediateWrite(c, [&] { ensureStamp(c, QLatin1String(table)); });
    std::vector<const Keyed*> mine;
    for (const Keyed& k : keyedTables())
        if (schema == QLatin1String(k.schema))
            mine.push_back(&k);
    if (mine.empty())
        return;
    bool filled = false;
    // Filling the keys of a big old file reads and writes much of it: a cache of 256 MB.
    c.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    framework::InImmediateWrite(c, [&] {
        ensureFoldTables(c);
        for (const Keyed* k : mine) {
            const QString t = q(k->table);
            const QString name = QLatin1String(k->table);
            bool ftsNew = false;
            bool gramsNew = false;
            bool namesNew = false;
            if (k->fullText) {
                ftsNew = !exists(c, ftsName(*k));
                c.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content=%3, "
                                      "tokenize='trigram case_sensitive 1')")
                           .arg(ftsName(*k), q(k->columns[0].second), q(k->table)));
                ensureGramPositions(c);
                gramsNew = !exists(c, gramsName(*k));
                // Names without their unique index (a bulk loader drops every index) may hold a
                // name twice, and each document written then walks every name: labelled anew.
                namesNew = !exists(c, namesName(*k)) || !exists(c, nameGramsName(*k)) ||
                           !exists(c, namesName(*k) + QStringLiteral("_key"));
                if (gramsNew) {
                    // Only rowids are kept: the pairs are rebuilt from the key whenever it changes.
                    c.exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(g, content='', detail=none, columnsize=0, "
                                          "tokenize='unicode61 remove_diacritics 0')")
                               .arg(gramsName(*k)));
                }
                if (namesNew) {
                    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (label INTEGER PRIMARY KEY, key TEXT NOT NULL)")
                               .arg(namesName(*k)));
                    // The tokens are hexadecimal digits: ASCII's own tokenizer splits them, nothing more.
                    c.exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(g, content='', detail=none, "
                                          "columnsize=0, tokenize='ascii')")
                               .arg(nameGramsName(*k)));
                }
                if (gramsNew || namesNew) {
                    // Triggers written before the pairs or the names existed are made again with them.
                    for (const char* suffix : {"_keys_new", "_keys_edit", "_keys_gone"})
                        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(q((name + QLatin1String(suffix)).toLatin1().constData())));
                }
            }
            QStringList sources;
            for (const auto& col : k->columns)
                sources << q(col.first);
            if (k->reversedAccno)
                sources << QStringLiteral("accno");
            c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN ")
                       .arg(q((name + QStringLiteral("_keys_new")).toLatin1().constData()), t) +
                   refoldBody(*k, false) + QStringLiteral("END"));
            c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN ")
                       .arg(q((name + QStringLiteral("_keys_edit")).toLatin1().constData()),
                            sources.join(QStringLiteral(", ")), t) +
                   refoldBody(*k, true) + QStringLiteral("END"));
            if (k->fullText) {
                const QString key = q(k->columns[0].second);
                c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 WHEN OLD.%3 IS NOT NULL BEGIN "
                                      "INSERT INTO %4 (%4, rowid, %3) VALUES ('delete', OLD.rowid, OLD.%3); ")
                           .arg(q((name + QStringLiteral("_keys_gone")).toLatin1().constData()), t, key, ftsName(*k)) +
                       gramsInsert(*k, QStringLiteral("OLD.rowid"), QStringLiteral("OLD.") + key, {}, true) + nameDrop(*k) +
                       QStringLiteral("END"));
            }
            const bool missing = fillKeys(c, *k);
            if (missing)
                filled = true;
            if (!k->fullText)
                continue;
            // New indexes and keys just filled make their indexes whole; the others are checked,
            // since a refill stopped half-way (a killed compaction of an older version) left
            // them short while the file itself passes its check.
            const IndexFill fill = indexesToFill(c, *k, {missing || ftsNew, missing || gramsNew, missing || namesNew});
            fillIndexes(c, *k, fill);
            if (fill.any())
                filled = true;
        }
    });
    if (filled) {
        // Statistics from a sample of each index: enough for the planner, quick on big files.
        c.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
        c.exec(QStringLiteral("ANALYZE"));
    }
}

}  // namespace tarn::search
