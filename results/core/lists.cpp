#include "lists.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/immediate.h"
#include "framework/namefilter.h"
#include "framework/searchkey.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <algorithm>
#include <functional>
#include <set>

namespace tarn::results {

namespace {

QString pos3()
{
    return files::Path(files::Db::Pos3);
}

// "m/d/yy" and "h:mm AM/PM" of the stored sale date and time.
QString seqLineText(const db::Row& r)
{
    const QDate d = dates::ParseAny(r.text(QStringLiteral("datetaken")));
    if (!d.isValid())
        return QStringLiteral("UNKNOWN");
    const QString stored = r.text(QStringLiteral("timetaken")).trimmed();
    QTime t = QLocale::c().toTime(stored, QStringLiteral("hh:mm:ss AP"));
    if (!t.isValid())
        t = dates::ParseAnyDateTime(stored).time();
    const QString time = t.isValid() ? QLocale::c().toString(t, QStringLiteral("h:mm AP")) : QString();
    return r.text(QStringLiteral("medlabdesc")) + QStringLiteral(" (") +
           QLocale::c().toString(d, QStringLiteral("M/d/yy")) + QStringLiteral(" - ") + time + QLatin1Char(')');
}

// The name the list shows: "LAST, FIRST (MIDDLE)".
const QString kNameExpr = QStringLiteral("coalesce(lastname,'') || ', ' || coalesce(firstname,'') || ' (' || "
                                         "coalesce(middlename,'') || ')'");

// The copy keeps each of the list's orders (0 by the shown name, 1 by account, 2 by file number,
// 3 by last, first and middle name) as a key column whose values ascend in that order with room
// between them (the rowid for the order by the shown name), so that a client written on the
// server takes its place without the others moving. A row's place in an order is counted from
// its segments (xNameSeg). The type-ahead's keys (namekey, acckey) have their ranks (namerank,
// accrank), spaced alike, and blocks of ranks with their lowest key in each order (xNameBlock).
QString keyOf(int order)
{
    switch (order) {
    case 1: return QStringLiteral("pos1");
    case 2: return QStringLiteral("pos2");
    case 3:
        return QStringLiteral("pos3");
    default: return QStringLiteral("rowid");
    }
}

// The room between two neighbours of a whole copy: some 30 clients put later between the same
// two before the copy must be made whole again.
constexpr qint64 kGap = qint64(1) << 32;
// A block of ranks spans 256 rows of a whole copy (see xNameBlock), a segment 256 rows.
constexpr int kBlockShift = 40;
constexpr int kSegmentRows = 256;
// More clients logged than this since the copy's last row: making it whole is quicker.
constexpr int kMostChanges = 2000;
// A whole copy reads the server's clients about this many at a time, each part a read of its
// own, so that a front desk's write waits for one part at most.
constexpr int kStagePart = 20000;
// The order of the names as the list opens in it: a client's own last, first and middle name
// (equal names in the server's order).
const QStringList kNamesOrder = {QStringLiteral("lastname"), QStringLiteral("firstname"), QStringLiteral("middlename")};
// What a copy is made from leads with the copy's own layout, so that a copy of an earlier
// layout is made whole again.
const QString kLayout = QStringLiteral("6|");

// What a copy is made from: the file, and the change stamp of its clients; a file that keeps
// none gives a digest of every client's row as it is stored instead (with its rowid, which
// settles the order of equal names). The stamp is read on a connection of its own, before the
// rows it stands for: a write in between leaves the copy newer than its stamp, and the next
// opening makes it again. A file with a log of its clients is followed by the log instead.
QString stampSource(const QString& resultDb)
{
    db::Connection res = db::Connection::open(resultDb, true);
    const QVariant stamp = search::ChangeStamp(res, QStringLiteral("xControls"));
    if (!stamp.isValid())
        return {};
    return kLayout + QStringLiteral("%1|stamp|%2").arg(QFileInfo(resultDb).absoluteFilePath(), stamp.toString());
}

QString digestSource(db::Connection& c, const QString& resultDb)
{
    quint64 digest = 14695981039346656037ULL;  // FNV-1a
    qint64 rows = 0;
    QByteArray row;
    db::Statement st(c, QStringLiteral("SELECT rowid, lastname, firstname, middlename, accno, fileno FROM res.xControls"));
    while (st.next()) {
        row.clear();
        for (int i = 0; i < 6; ++i) {
            if (!st.appendUtf8(i, row))
                row += '\x01';  // NULL, which no stored text is
            row += '\0';
        }
        for (const char ch : row) {
            digest ^= quint8(ch);
            digest *= 1099511628211ULL;
        }
        ++rows;
    }
    return kLayout + QStringLiteral("%1|%2|%3").arg(QFileInfo(resultDb).absoluteFilePath()).arg(rows).arg(digest, 16, 16, QLatin1Char('0'));
}

QString logSource(const QString& resultDb)
{
    return kLayout + QFileInfo(resultDb).absoluteFilePath() + QStringLiteral("|log");
}

const QString kClientLog = QStringLiteral("xcontrolslog");

std::optional<qint64> keyValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

// The indexes of xName as the schema gives them (name, statement), taken out before many rows
// are written: kept up while 300,000 rows come in they would be written in no order.
std::vector<std::pair<QString, QString>> dropIndexes(db::Connection& c, const QString& onColumn = {})
{
    std::vector<std::pair<QString, QString>> indexes;
    for (const db::Row& r : c.rows(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND "
                                                  "tbl_name = 'xName' AND sql IS NOT NULL")))
        if (onColumn.isEmpty() || r.text(QStringLiteral("sql")).contains(QLatin1Char('(') + onColumn + QLatin1Char(')')))
            indexes.emplace_back(r.text(QStringLiteral("name")), r.text(QStringLiteral("sql")));
    for (const auto& [name, sql] : indexes)
        c.exec(QStringLiteral("DROP INDEX main.\"%1\"").arg(name));
    return indexes;
}

// The segments of an order, from its keys as they stand: a segment for every kSegmentRows
// rows, the first from key 0 (every key is above it), so that a row put in later before the
// first falls in one.
void makeSegments(db::Connection& c, int order)
{
    c.exec(QStringLiteral("DELETE FROM main.xNameSeg WHERE ord = ?"), {order});
    c.exec(QStringLiteral("INSERT INTO main.xNameSeg (ord, bound, rows) SELECT ?, CASE WHEN g = 0 THEN 0 ELSE min(k) END, "
                          "count(*) FROM (SELECT %1 AS k, (row_number() OVER (ORDER BY %1) - 1) / ? AS g FROM main.xName) "
                          "GROUP BY g")
               .arg(keyOf(order)),
           {order, kSegmentRows});
    c.exec(QStringLiteral("INSERT OR IGNORE INTO main.xNameSeg (ord, bound, rows) VALUES (?, 0, 0)"), {order});
}

const char* const kRanks[2] = {"namerank", "accrank"};

// The server's clients whose rowid is above from and at most to, put aside (pos3 with the result
// database attached as res) for makeCopy.
void stageServerRows(db::Connection& c, const QVariant& from, const QVariant& to)
{
    c.exec(QStringLiteral("INSERT INTO main.xNameStage (srcid, lastname, firstname, middlename, accno, fileno) SELECT rowid, "
                          "lastname, firstname, middlename, accno, fileno FROM res.xControls WHERE rowid > ? AND rowid <= ?"),
           {from, to});
}

// The file numbers logged after the copy's last row (fromSeq), and the server's rows under them
// put aside in the connection's own table xNameFresh, in the transaction of c (a short read of
// the server's file): what catchUp applies afterwards in a write of the local file alone.
// Nothing when the log cannot tell (a row with no file number): the copy is to be made whole.
std::optional<std::vector<QVariant>> stageLogged(db::Connection& c, qint64 fromSeq)
{
    std::vector<QVariant> logged;
    for (const db::Row& r : c.rows(QStringLiteral("SELECT DISTINCT fileno FROM res.xcontrolslog WHERE seq > ?"), {fromSeq})) {
        if (r.at(0).isNull())
            return std::nullopt;
        logged.push_back(r.at(0));
    }
    c.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS xNameFresh (srcid, lastname, firstname, middlename, accno, fileno)"));
    c.exec(QStringLiteral("DELETE FROM temp.xNameFresh"));
    c.exec(QStringLiteral("INSERT INTO temp.xNameFresh (srcid, lastname, firstname, middlename, accno, fileno) SELECT rowid, "
                          "lastname, firstname, middlename, accno, fileno FROM res.xControls WHERE fileno IN (SELECT fileno "
                          "FROM res.xcontrolslog WHERE seq > ?)"),
           {fromSeq});
    return logged;
}

// Makes the copy whole from the server's rows staged (in the transaction of c): one statement
// reads them once, folds their keys once and writes them in name order (equal names in the
// server's order), each with its key in each of the list's orders and its rank in the order of
// each type-ahead key. Equal accounts and equal last, first and middle names keep the server's
// order, equal file numbers the order by the shown name. Keying every order here costs the copy
// a little; a list shown later in another order then has nothing left to do.
void makeCopy(db::Connection& c)
{
    search::UseNameRule(c);
    const auto indexes = dropIndexes(c);
    c.exec(QStringLiteral("DELETE FROM main.xName"));
    c.exec(QStringLiteral("DELETE FROM main.xNameBlock"));
    c.exec(QStringLiteral("DELETE FROM main.xNameSeg"));
    // Numbered values: a statement of its own.
    db::Statement(
        c, QStringLiteral("WITH s AS MATERIALIZED (SELECT srcid, lastname, firstname, middlename, accno, fileno, ") + kNameExpr +
               QStringLiteral(" AS shown, tarn_foldkey(") + kNameExpr +
               QStringLiteral(") AS nk, tarn_foldkey(accno) AS ak FROM main.xNameStage) "
                              "INSERT INTO main.xName (rowid, srcid, lastname, firstname, middlename, accno, fileno, pos1, pos2, "
                              "pos3, namekey, acckey, namerank, accrank) "
                              "SELECT row_number() OVER (ORDER BY shown, srcid) * ?1, srcid, lastname, firstname, middlename, "
                              "accno, fileno, row_number() OVER (ORDER BY accno COLLATE NOCASE, srcid) * ?1, "
                              "row_number() OVER (ORDER BY fileno, shown, srcid) * ?1, row_number() OVER (ORDER BY lastname "
                              "COLLATE NOCASE, firstname COLLATE NOCASE, middlename COLLATE NOCASE, srcid) * ?1, nk, ak, "
                              "row_number() OVER (ORDER BY nk, srcid) * ?1, row_number() OVER (ORDER BY ak, srcid) * ?1 "
                              "FROM s ORDER BY shown, srcid"))
        .run({kGap});
    for (int keyed = 0; keyed < 2; ++keyed)
        c.exec(QStringLiteral("INSERT INTO main.xNameBlock (keyed, block, first0, first1, first2, first3) SELECT ?, %1 >> %2, "
                              "min(rowid), min(pos1), min(pos2), min(pos3) FROM main.xName GROUP BY %1 >> %2")
                   .arg(QLatin1String(kRanks[keyed]))
                   .arg(kBlockShift),
               {keyed});
    for (const auto& [name, sql] : indexes)
        c.exec(sql);
    for (int order = 0; order < kNameOrders; ++order)
        makeSegments(c, order);
    c.exec(QStringLiteral("DELETE FROM main.xNameStage"));
}

// The key to put a row at in a key column, after the row whose key is `before` (0: none):
// halfway to the next row's key, or a gap after the last; nothing when there is no room left.
std::optional<qint64> keyAfter(db::Connection& c, const QString& column, qint64 before)
{
    const QVariant after = c.value(QStringLiteral("SELECT min(%1) FROM main.xName WHERE %1 > ?").arg(column), {before});
    if (after.isNull())
        return before + kGap;
    if (after.toLongLong() - before < 2)
        return std::nullopt;
    return before + (after.toLongLong() - before) / 2;
}

// The key a row takes in a key column whose order is that of the expressions (none of them held
// by an index), for a row with their values: the rows before it form the first part of the
// order, found by halving the keys' range, each step one look-up of the column's index.
std::optional<qint64> keyInOrder(db::Connection& c, const QString& column, const QStringList& order, const QVariantList& values)
{
    const int at = int(order.size());
    db::Statement probe(c, QStringLiteral("SELECT %1, %2 FROM main.xName WHERE %1 >= ?%3 ORDER BY %1 LIMIT 1")
                               .arg(column, search::BeforeInOrder(order))
                               .arg(at + 1));
    for (int i = 0; i < at; ++i)
        probe.bind(i, values[i]);
    qint64 lo = 0;
    qint64 hi = c.value(QStringLiteral("SELECT max(%1) FROM main.xName").arg(column)).toLongLong() + 1;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        probe.reset();
        probe.bind(at, mid);
        if (probe.next() && probe.integer(0) < hi && probe.integer(1) != 0)
            lo = probe.integer(0);
        else
            hi = mid;
    }
    probe.reset();
    return keyAfter(c, column, lo);
}

// The key a row takes in a key column whose order is (first, then), first indexed (NULLs first,
// each compared by its own collation), for a row with the values (v1, v2): after the last row of
// its equals that comes before it, else after the last row of the greatest value below it, else
// after the last row without a value; a few look-ups of first's index.
std::optional<qint64> keyByIndex(db::Connection& c, const QString& column, const QString& first, const QString& then,
                                 const QVariant& v1, const QVariant& v2)
{
    auto last = [&](const QString& where, const QVariantList& values) {
        return keyValue(c.value(QStringLiteral("SELECT max(%1) FROM main.xName WHERE ").arg(column) + where, values));
    };
    std::optional<qint64> before;
    if (v1.isNull()) {
        before = last(QStringLiteral("%1 IS NULL AND %2 < ?").arg(first, then), {v2});
    } else {
        before = last(QStringLiteral("%1 = ? AND %2 < ?").arg(first, then), {v1, v2});
        if (!before)
            before = last(QStringLiteral("%1 = (SELECT %1 FROM main.xName WHERE %1 < ? ORDER BY %1 DESC LIMIT 1)").arg(first), {v1});
        if (!before)
            before = last(QStringLiteral("%1 IS NULL").arg(first), {});
    }
    return keyAfter(c, column, before.value_or(0));
}

// The lower of a block's key and the one written in (an order not keyed has neither).
QString lower(const QString& column)
{
    return QStringLiteral("CASE WHEN %1 IS NULL THEN excluded.%1 WHEN excluded.%1 IS NULL THEN %1 ELSE min(%1, excluded.%1) END")
        .arg(column);
}

void countInSegment(db::Connection& c, int order, qint64 key, int delta)
{
    c.exec(QStringLiteral("UPDATE main.xNameSeg SET rows = rows + ? WHERE ord = ? AND bound = (SELECT max(bound) FROM "
                          "main.xNameSeg WHERE ord = ? AND bound <= ?)"),
           {delta, order, order, key});
}

// Brings the copy up to the server by the clients logged after its last row, as stageLogged
// put them aside (in the transaction of c, which writes the local file alone): each row the
// copy holds under a logged file number is taken out and the server's row copied again (if it
// still has one), at its place in each of the list's orders. False when a place has no room
// left: the copy is then to be made whole.
bool catchUp(db::Connection& c, const std::vector<QVariant>& logged)
{
    search::UseNameRule(c);
    std::set<std::pair<int, qint64>> blocks;
    for (const QVariant& fileNo : logged) {
        for (const db::Row& r :
             c.rows(QStringLiteral("SELECT rowid, pos1, pos2, pos3, namerank, accrank FROM main.xName WHERE fileno = ?"),
                    {fileNo})) {
            for (int order = 0; order < kNameOrders; ++order)
                countInSegment(c, order, r.at(order).toLongLong(), -1);
            // A block whose lowest key in an order was this row's is read again at the end.
            for (int keyed = 0; keyed < 2; ++keyed) {
                const qint64 block = r.at(kNameOrders + keyed).toLongLong() >> kBlockShift;
                if (c.value(QStringLiteral("SELECT 1 FROM main.xNameBlock WHERE keyed = ? AND block = ? AND (first0 = ? OR "
                                           "first1 = ? OR first2 = ? OR first3 = ?)"),
                            {keyed, block, r.at(0), r.at(1), r.at(2), r.at(3)})
                        .isValid())
                    blocks.insert({keyed, block});
            }
            c.exec(QStringLiteral("DELETE FROM main.xName WHERE rowid = ?"), {r.at(0)});
        }
    }
    for (const db::Row& row :
         c.rows(QStringLiteral("SELECT srcid, lastname, firstname, middlename, accno, fileno, ") + kNameExpr +
                QStringLiteral(", tarn_foldkey(") + kNameExpr + QStringLiteral("), tarn_foldkey(accno) FROM temp.xNameFresh"))) {
        const QVariant srcid = row.at(0), accno = row.at(4), fileNo = row.at(5), shown = row.at(6), nk = row.at(7),
                       ak = row.at(8);
        std::optional<qint64> keys[kNameOrders], ranks[2];
        keys[0] = keyInOrder(c, QStringLiteral("rowid"), {kNameExpr, QStringLiteral("srcid")}, {shown, srcid});
        if (!keys[0])
            return false;
        keys[3] = keyInOrder(c, QStringLiteral("pos3"), kNamesOrder + QStringList{QStringLiteral("srcid")},
                             {row.at(1), row.at(2), row.at(3), srcid});
        if (!keys[3])
            return false;
        if (!(keys[1] = keyByIndex(c, QStringLiteral("pos1"), QStringLiteral("accno"), QStringLiteral("srcid"), accno, srcid)))
            return false;
        if (!(keys[2] =
                  keyByIndex(c, QStringLiteral("pos2"), QStringLiteral("fileno"), QStringLiteral("rowid"), fileNo, *keys[0])))
            return false;
        ranks[0] = keyByIndex(c, QStringLiteral("namerank"), QStringLiteral("namekey"), QStringLiteral("srcid"), nk, srcid);
        ranks[1] = keyByIndex(c, QStringLiteral("accrank"), QStringLiteral("acckey"), QStringLiteral("srcid"), ak, srcid);
        if (!ranks[0] || !ranks[1])
            return false;
        c.exec(QStringLiteral("INSERT INTO main.xName (rowid, srcid, lastname, firstname, middlename, accno, fileno, pos1, pos2, "
                              "pos3, namekey, acckey, namerank, accrank) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {*keys[0], srcid, row.at(1), row.at(2), row.at(3), accno, row.at(5), *keys[1], *keys[2], *keys[3], nk, ak,
                *ranks[0], *ranks[1]});
        for (int order = 0; order < kNameOrders; ++order)
            countInSegment(c, order, *keys[order], 1);
        for (int keyed = 0; keyed < 2; ++keyed)
            c.exec(
                QStringLiteral("INSERT INTO main.xNameBlock (keyed, block, first0, first1, first2, first3) VALUES (?, ?, ?, ?, "
                               "?, ?) ON CONFLICT DO UPDATE SET first0 = min(first0, excluded.first0), first1 = %1, first2 = "
                               "%2, first3 = %3")
                    .arg(lower(QStringLiteral("first1")), lower(QStringLiteral("first2")), lower(QStringLiteral("first3"))),
                {keyed, *ranks[keyed] >> kBlockShift, *keys[0], *keys[1], *keys[2], *keys[3]});
    }
    // The lowest keys of the blocks that lost theirs, from their rows as they now stand.
    for (const auto& [keyed, block] : blocks) {
        c.exec(QStringLiteral("DELETE FROM main.xNameBlock WHERE keyed = ? AND block = ?"), {keyed, block});
        c.exec(QStringLiteral("INSERT INTO main.xNameBlock (keyed, block, first0, first1, first2, first3) SELECT ?, ?, "
                              "min(rowid), min(pos1), min(pos2), min(pos3) FROM main.xName WHERE %1 >= ? AND %1 < ? HAVING "
                              "count(*) > 0")
                   .arg(QLatin1String(kRanks[keyed])),
               {keyed, block, block << kBlockShift, (block + 1) << kBlockShift});
    }
    return true;
}

// The place (from 0) in the order of the row whose key in that order is key: the rows of the
// segments before its segment, and those of its segment before it.
int placeOfKey(db::Connection& c, int order, qint64 key)
{
    db::Statement st(c, QStringLiteral("SELECT (SELECT coalesce(sum(rows), 0) FROM xNameSeg WHERE ord = ?1 AND bound < s.b) + "
                                       "(SELECT count(*) FROM xName WHERE %1 >= s.b AND %1 < ?2) FROM (SELECT max(bound) AS b FROM "
                                       "xNameSeg WHERE ord = ?1 AND bound <= ?2) AS s")
                            .arg(keyOf(order)));
    st.bind(0, order).bind(1, key);
    return st.next() ? int(st.integer(0)) : 0;
}

// The lowest key in the order among the rows whose key (column 0 the name, 1 the account)
// starts with the folded text. The rows' ranks in the key's order are found by the key's
// index; the lowest key over them is read from the blocks they cover whole, and from the few
// rows at either end.
std::optional<qint64> firstKey(db::Connection& c, int order, int column, const QString& key)
{
    if (key.isEmpty())  // every row starts with nothing, an empty account too
        return keyValue(c.value(QStringLiteral("SELECT min(%1) FROM xName").arg(keyOf(order))));
    const QString keyCol = column == 1 ? QStringLiteral("acckey") : QStringLiteral("namekey");
    const QString rankCol = QLatin1String(kRanks[column == 1 ? 1 : 0]);
    const QString end = search::PrefixEnd(key);
    auto rankFrom = [&](const QString& text) {
        return keyValue(c.value(QStringLiteral("SELECT %2 FROM xName WHERE %1 >= ? ORDER BY %1, %2 LIMIT 1").arg(keyCol, rankCol),
                                {text}));
    };
    const std::optional<qint64> from = rankFrom(key);
    if (!from)
        return std::nullopt;
    std::optional<qint64> to = end.isEmpty() ? std::nullopt : rankFrom(end);
    if (!to)
        to = c.value(QStringLiteral("SELECT max(%1) + 1 FROM xName").arg(rankCol)).toLongLong();
    if (*from >= *to)
        return std::nullopt;
    auto lowest = [&](qint64 lo, qint64 hi) {
        return keyValue(c.value(QStringLiteral("SELECT min(%1) FROM xName WHERE %2 >= ? AND %2 < ?").arg(keyOf(order), rankCol),
                                {lo, hi}));
    };
    const qint64 b1 = (*from + (qint64(1) << kBlockShift) - 1) >> kBlockShift, b2 = *to >> kBlockShift;
    if (b1 >= b2)
        return lowest(*from, *to);
    std::optional<qint64> best = keyValue(
        c.value(QStringLiteral("SELECT min(first%1) FROM xNameBlock WHERE keyed = ? AND block >= ? AND block < ?").arg(order),
                {column == 1 ? 1 : 0, b1, b2}));
    for (const std::optional<qint64> k : {lowest(*from, b1 << kBlockShift), lowest(b2 << kBlockShift, *to)})
        if (k && (!best || *k < *best))
            best = k;
    return best;
}

// The place in the order of the row whose key the read gives (nothing: no row).
Result<std::optional<int>> readPlace(int order, const std::function<std::optional<qint64>(db::Connection&)>& read)
{
    try {
        db::Connection c = db::Connection::open(pos3(), true);
        const std::optional<qint64> key = read(c);
        if (!key)
            return std::optional<int>();
        return std::optional<int>(placeOfKey(c, order, *key));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list position not read:" << e.message;
        return Fail(e.message);
    }
}
// A whole number as the input boxes' answers are read: digits with an optional sign and
// fraction, rounded; nothing for anything else ("12a", "", "1e3" is taken as the number it is).
std::optional<double> numericAnswer(const QString& answer)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(answer.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// What a renumbering relies on of the line's examination.
const QStringList kSeqLineColumns = {QStringLiteral("seqno"),      QStringLiteral("years"),      QStringLiteral("fileno"),
                                     QStringLiteral("medlabcode"), QStringLiteral("medlabdesc"), QStringLiteral("datetaken"),
                                     QStringLiteral("timetaken")};

// The client's row of the file number, as the list showed it, inside a read or a write: its
// account, and for an edit of a name (fields 1 to 3) its three names, which the name's edit
// overwrites or checks for a namesake with.
db::AsShown::State listedState(const std::optional<db::Row>& now, const ListedClient& client, int field)
{
    if (!now)
        return db::AsShown::State::Gone;
    if (now->text(QStringLiteral("accno")) != client.accno)
        return db::AsShown::State::Changed;
    if (field >= 1 && field <= 3)
        for (const auto& [column, shown] :
             {std::pair{QStringLiteral("lastname"), client.lastname}, std::pair{QStringLiteral("firstname"), client.firstname},
              std::pair{QStringLiteral("middlename"), client.middlename}})
            if (now->text(column) != shown)
                return db::AsShown::State::Changed;
    return db::AsShown::State::Same;
}

const QString kListedClientSql =
    QStringLiteral("SELECT rowid, accno, lastname, firstname, middlename FROM %1xControls WHERE fileno = ?");

const char* const kFieldNames[6] = {"Lastname", "Firstname", "Middlename", "Date of Birth", "Civil Status", "Gender"};
const char* const kFieldColumns[6] = {"lastname", "firstname", "middlename", "birthdate", "civilstatus", "sex"};

}  // namespace

Result<SeqLinesNow> ReadSeqLinesAfter(const QString& resultDb, int year, qint64 fileNo, const SeqLine* shown)
{
    SeqLinesNow out;
    QString sql = QStringLiteral("SELECT seqno, medlabdesc, datetaken, timetaken, rowid FROM xRecords WHERE years = ?");
    QVariantList params{year};
    if (fileNo != 0) {
        sql += QStringLiteral(" AND fileno = ?");
        params << fileNo;
    }
    sql += QStringLiteral(" ORDER BY seqno DESC, medlabdesc LIMIT %1").arg(kSeqLinesMax);
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        // The mark in the same read as the lines.
        c.exec(QStringLiteral("BEGIN"));
        const db::ReadMark read = db::AsShown::MarkOf(c, QStringLiteral("xRecords"));
        c.forEach(sql, params, [&](const db::Row& r) {
            out.lines.push_back({r.integer(QStringLiteral("seqno")), seqLineText(r), r.integer(QStringLiteral("rowid")), read});
            return true;
        });
        if (shown)
            out.shownGone = !db::AsShown::GoneSince(c, QStringLiteral("xRecords"), {shown->rowid}, shown->read).empty();
        c.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence lists not read:" << e.message;
        return Fail(e.message);
    }
    return out;
}

Result<std::vector<SeqLine>> ReadSeqLines(const QString& resultDb, int year, qint64 fileNo)
{
    Result<SeqLinesNow> read = ReadSeqLinesAfter(resultDb, year, fileNo, nullptr);
    if (!read)
        return Fail(read.error());
    return std::move(read.value().lines);
}

QString NoSequenceText(int year, const QString& fileBoxText)
{
    return QStringLiteral("There's no recorded Sequence number in %1 for File No. ").arg(year) + fileBoxText +
           QLatin1Char('.');
}

QString SeqLineNow::refusal(const SeqLine& line) const
{
    return db::AsShown::Text(state, QStringLiteral("Sequence No. %1 (%2)").arg(line.seqNo).arg(line.text));
}

Result<SeqLineNow> ReadSeqLineNow(const QString& resultDb, int year, const SeqLine& line)
{
    SeqLineNow out;
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        c.exec(QStringLiteral("BEGIN"));
        const auto row = c.first(QStringLiteral("SELECT seqno, years, medlabdesc, datetaken, timetaken FROM xRecords "
                                                "WHERE rowid = ?"),
                                 {line.rowid});
        if (row) {
            const bool same = row->integer(QStringLiteral("seqno")) == line.seqNo &&
                              row->integer(QStringLiteral("years")) == year && seqLineText(*row) == line.text;
            out.state = db::AsShown::CheckListed(c, QStringLiteral("xRecords"), line.rowid, line.read, same);
            if (out.state == db::AsShown::State::Same) {
                if (auto shown = db::AsShown::Row(c, QStringLiteral("xRecords"), line.rowid, kSeqLineColumns))
                    out.shown = *shown;
                else
                    out.state = db::AsShown::State::Gone;
            }
        }
        c.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence line not read again:" << e.message;
        return Fail(db::CannotReadText(e));
    }
    return out;
}

QString RenumberPrompt(qint64 oldSeq)
{
    return QStringLiteral("Enter New Sequence Number:") + kCrLf + kCrLf + QStringLiteral("To replace Sequence No. ") +
           QString::number(oldSeq) + QStringLiteral("...");
}

SeqRenumberOutcome RenumberSequence(const QString& resultDb, int year, qint64 oldSeq, const QString& answer,
                                    const db::AsShown& line)
{
    SeqRenumberOutcome out;
    const auto number = numericAnswer(answer);
    if (!number) {
        out.status = SeqRenumberOutcome::NotNumeric;
        out.message = QStringLiteral("Only numeric values are allowed here.");
        return out;
    }
    const double rounded = std::nearbyint(*number);
    if (rounded < 1 || rounded > 99999999) {
        out.status = SeqRenumberOutcome::OutOfRange;
        out.message = QStringLiteral("Only numeric values [1 to 99999999] are allowed here.");
        return out;
    }
    const qint64 newSeq = qint64(rounded);
    out.newSeq = newSeq;
    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        if (!line.isNull()) {
            // The line's examination still carries the number the question named, or the
            // renumbering would move another sequence.
            db::AsShown::State state = line.check(tx, QStringLiteral("res"));
            if (state == db::AsShown::State::Same && (line.value(QStringLiteral("seqno")).toLongLong() != oldSeq ||
                                                      line.value(QStringLiteral("years")).toInt() != year))
                state = db::AsShown::State::Changed;
            if (state != db::AsShown::State::Same) {
                out.status = SeqRenumberOutcome::Stale;
                out.stale = state;
                out.message = db::AsShown::Text(state, QStringLiteral("Sequence No. %1").arg(oldSeq));
                return out;
            }
        }
        auto used = tx.first(QStringLiteral("SELECT fileno FROM {res}.xRecords WHERE years = ? AND seqno = ? LIMIT 1"),
                             {year, newSeq});
        if (used) {
            out.status = SeqRenumberOutcome::Taken;
            out.message = QStringLiteral("Sequence number %1 for Year %2 already used by File No. %3. Try another.")
                              .arg(newSeq)
                              .arg(year)
                              .arg(used->integer(QStringLiteral("fileno")));
            return out;
        }
        tx.exec(QStringLiteral("UPDATE {res}.xDetails SET seqno = ? WHERE seqno = ? AND years = ?"), {newSeq, oldSeq, year});
        tx.exec(QStringLiteral("UPDATE {res}.xRecords SET seqno = ? WHERE seqno = ? AND years = ?"), {newSeq, oldSeq, year});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence not renumbered:" << e.message;
        out.status = SeqRenumberOutcome::Failed;
        out.message = QStringLiteral("Sequence No. %1 was not changed: the result database could not be written.")
                          .arg(oldSeq) +
                      kCrLf + kCrLf + e.message;
        return out;
    }
    out.status = SeqRenumberOutcome::Renumbered;
    out.message = QStringLiteral("Sequence No. %1 successfully changed to %2.").arg(oldSeq).arg(newSeq);
    return out;
}

namespace {

// What one bringing up of the copy did.
enum class Brought { Unchanged, Changed, MadeWholeInParts };

Brought bringNames(db::Connection& c, const QString& resultDb)
{
    struct Kept {
        QString source;
        std::optional<std::pair<qint64, qint64>> logged;
        bool operator==(const Kept&) const = default;
    };
    auto kept = [&] {
        Kept k;
        if (const auto row = c.first(QStringLiteral("SELECT source, logseq, logtag FROM main.xNameCopy"))) {
            k.source = row->text(QStringLiteral("source"));
            if (!row->at(1).isNull() && !row->at(2).isNull())
                k.logged = std::pair{row->at(1).toLongLong(), row->at(2).toLongLong()};
        }
        return k;
    };
    Kept was = kept();
    const auto logged = search::LastLogged(c, QStringLiteral("res"), kClientLog);
    if (logged) {
        if (was.source == logSource(resultDb) && was.logged == logged)
            return Brought::Unchanged;
    } else {
        const QString stamped = stampSource(resultDb);
        if (was.source == (stamped.isEmpty() ? digestSource(c, resultDb) : stamped))
            return Brought::Unchanged;
    }
    // The server's file is only read, in short reads: the clients logged since the copy's last
    // row are put aside locally under a read lock held to the end of that first write, so that
    // they and the log's last row are of one moment; a copy made whole reads every client a part
    // at a time, the log's last row with the first part. They are applied in a write of the
    // local file alone, which leaves the server's file free for its writers however long it
    // takes.
    Kept now;
    auto record = [&] {
        c.exec(QStringLiteral("DELETE FROM main.xNameCopy"));
        auto orNull = [&](bool has, qint64 v) { return has ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong)); };
        const bool has = bool(now.logged);
        c.exec(QStringLiteral("INSERT INTO main.xNameCopy (source, logseq, logtag) VALUES (?, ?, ?)"),
               {now.source, orNull(has, has ? now.logged->first : 0), orNull(has, has ? now.logged->second : 0)});
    };
    // The writes of the copy take the local file alone: the server's file is let go first.
    bool attached = true;
    auto letGo = [&] {
        if (attached)
            c.exec(QStringLiteral("DETACH DATABASE res"));
        attached = false;
    };
    auto attach = [&] {
        if (!attached)
            c.attach(resultDb, QStringLiteral("res"));
        attached = true;
    };
    bool whole = false;
    // A copy another connection brought up meanwhile is taken as it now stands (a few
    // rounds at most: each reads the server again).
    for (int round = 0; round < 3 && !whole; ++round) {
        attach();
        std::optional<std::vector<QVariant>> fresh;
        framework::InImmediateWrite(
            c,
            [&] {
                now.logged = search::LastLogged(c, QStringLiteral("res"), kClientLog);
                if (!now.logged)
                    return;
                now.source = logSource(resultDb);
                const bool follows = was.source == now.source && was.logged && now.logged->first >= was.logged->first &&
                                     now.logged->first - was.logged->first <= kMostChanges &&
                                     keyValue(c.value(QStringLiteral("SELECT tag FROM res.xcontrolslog WHERE seq = ?"),
                                                      {was.logged->first})) == was.logged->second;
                if (follows)
                    fresh = stageLogged(c, was.logged->first);
            },
            true);  // deferred: the local file is locked only as it is written
        if (!fresh) {
            whole = true;
            break;
        }
        letGo();
        bool done = false, moved = false;
        framework::InImmediateWrite(c, [&] {
            if ((moved = !(kept() == was)))
                return;
            // A catch-up that cannot finish leaves nothing of its own behind.
            c.exec(QStringLiteral("SAVEPOINT catchup"));
            done = catchUp(c, *fresh);
            if (!done)
                c.exec(QStringLiteral("ROLLBACK TO catchup"));
            c.exec(QStringLiteral("RELEASE catchup"));
            if (done)
                record();
        });
        c.exec(QStringLiteral("DELETE FROM temp.xNameFresh"));
        if (done)
            return Brought::Changed;
        if (!moved) {
            whole = true;  // no room left at a place: made whole from the server's rows as they are now
            break;
        }
        was = kept();
        if (was == now)
            return Brought::Changed;
    }
    if (!whole)
        return Brought::Changed;  // brought up to date by others each time
    attach();
    // The staged rows are the list's own scratch: a part's commit, which still holds the server's
    // file, does not wait for the disk (a stage a crash leaves is cleared by the next whole copy).
    const qint64 synchronous = c.value(QStringLiteral("PRAGMA main.synchronous")).toLongLong();
    c.exec(QStringLiteral("PRAGMA main.synchronous = OFF"));
    framework::ReadInParts(
        c, QStringLiteral("res.xControls"), kStagePart,
        [&] {
            c.exec(QStringLiteral("DELETE FROM main.xNameStage"));
            now.logged = search::LastLogged(c, QStringLiteral("res"), kClientLog);
            if (now.logged) {
                now.source = logSource(resultDb);
            } else {
                const QString stamped = stampSource(resultDb);
                now.source = stamped.isEmpty() ? digestSource(c, resultDb) : stamped;
            }
            return bool(now.logged);
        },
        [&](const QVariant& from, const QVariant& to) { stageServerRows(c, from, to); });
    c.exec(QStringLiteral("PRAGMA main.synchronous = %1").arg(synchronous));
    letGo();
    // A whole copy sorts every row: with SQLite's own cache, its sorts spill to a scratch file
    // rather than holding the list in memory.
    c.exec(QStringLiteral("PRAGMA cache_size = -2000"));
    framework::InImmediateWrite(c, [&] {
        makeCopy(c);
        record();
    });
    return now.logged ? Brought::MadeWholeInParts : Brought::Changed;
}

Result<bool> loadNames(const QString& resultDb, const std::atomic<bool>* stop)
{
    try {
        db::Connection c = db::Connection::open(pos3());
        c.stopWhen(stop);
        // Bringing the copy up to date reads and writes its indexes here and there: kept in
        // memory while it runs (freed when it ends).
        c.exec(QStringLiteral("PRAGMA cache_size = -32768"));
        c.attach(resultDb, QStringLiteral("res"));
        const Brought brought = bringNames(c, resultDb);
        if (brought == Brought::MadeWholeInParts) {
            // Its parts were read at several moments: brought up to the clients written meanwhile.
            c.exec(QStringLiteral("PRAGMA cache_size = -32768"));
            c.attach(resultDb, QStringLiteral("res"));
            bringNames(c, resultDb);
        }
        return brought != Brought::Unchanged;
    } catch (const db::DbError& e) {
        if (stop && *stop)
            qCInfo(lcDb) << "client list's copy stopped before it was done";
        else
            qCWarning(lcDb) << "client list not refilled:" << e.message;
        return Fail(e.message);
    }
}

}  // namespace

Result<bool> LoadNamesHere(const QString& resultDb)
{
    return loadNames(resultDb, nullptr);
}

NamesInAdvance::NamesInAdvance(const QString& resultDb)
    : BackgroundOutcome([resultDb](const std::atomic<bool>& stop) { return loadNames(resultDb, &stop); }), resultDb_(resultDb)
{
}

Result<std::optional<int>> FindNameRow(int order, int column, const QString& text)
{
    if (column != 0 && column != 1)
        return std::optional<int>();
    const QString key = search::FoldKey(text);
    return readPlace(order, [&](db::Connection& c) { return firstKey(c, order, column, key); });
}

Result<std::optional<int>> FindNameRowByFile(int order, qint64 fileNo)
{
    return readPlace(order, [&](db::Connection& c) {
        return keyValue(c.value(QStringLiteral("SELECT min(%1) FROM xName WHERE fileno = ?").arg(keyOf(order)), {fileNo}));
    });
}

Result<std::optional<int>> FindNameRowByAccount(int order, const QString& accno)
{
    return readPlace(order, [&](db::Connection& c) {
        return keyValue(c.value(QStringLiteral("SELECT min(%1) FROM xName WHERE accno = ?").arg(keyOf(order)), {accno}));
    });
}

QString NoClientText(int year)
{
    return QStringLiteral("There's no recorded File number in %1 at this very moment.").arg(year);
}

QString FieldNumberPrompt()
{
    QString p = QStringLiteral("Please Enter Field Number to Edit") + kCrLf +
                QStringLiteral("(eg.: 1 for Lastname, 2 for Firstname, etc):") + kCrLf + kCrLf;
    for (int i = 0; i < 6; ++i)
        p += QStringLiteral("   %1 = ").arg(i + 1) + QString::fromLatin1(kFieldNames[i]) + kCrLf;
    return p;
}

std::optional<int> FieldNumber(const QString& answer)
{
    const QString t = answer.trimmed();
    if (t.size() == 1 && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('6'))
        return t[0].unicode() - '0';
    return std::nullopt;
}

QString FieldName(int field)
{
    return field >= 1 && field <= 6 ? QString::fromLatin1(kFieldNames[field - 1]) : QString();
}

QString NewValuePrompt(int field)
{
    return QStringLiteral("Please Enter New ") + FieldName(field) + QLatin1Char(':');
}

Result<QString> ClientFieldValue(int field, const QString& answer)
{
    if (field < 1 || field > 6)
        return Fail(kInvalidFieldNumber);
    const QString value = CleanText(answer.toUpper());
    if (field == 4) {
        QDate d;
        if (auto s = dates::ParseShortDate(value))
            d = *s;
        else
            d = dates::ParseAny(value);
        if (!d.isValid())
            return Fail(QStringLiteral("Sorry, You entered an Invalid Date Format."));
        return dates::Iso(d);
    }
    if (field == 5 && value != QLatin1String("SINGLE") && value != QLatin1String("MARRIED"))
        return Fail(QStringLiteral("Sorry, You entered an Invalid Civil Status.") + kCrLf +
                    QStringLiteral("Only SINGLE or MARRIED is accepted here."));
    if (field == 6 && value != QLatin1String("MALE") && value != QLatin1String("FEMALE"))
        return Fail(QStringLiteral("Sorry, You entered an Invalid Gender.") + kCrLf +
                    QStringLiteral("Only MALE or FEMALE is accepted here."));
    return value;
}

Result<> EditClientField(const QString& resultDb, const ListedClient& client, int field, const QString& answer)
{
    const Result<QString> checked = ClientFieldValue(field, answer);
    if (!checked)
        return Fail(checked.error());
    const QString& stored = checked.value();
    const QString column = QString::fromLatin1(kFieldColumns[field - 1]);
    const QString user = G().CurrentUser;

    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        // The file number is what the list shows; the row is the client's only while it still
        // holds the client the list showed.
        const auto now = tx.first(kListedClientSql.arg(QStringLiteral("{res}.")), {client.fileno});
        if (const auto state = listedState(now, client, field); state != db::AsShown::State::Same)
            return Fail(db::AsShown::Text(state, client.shownName()));
        if (field <= 3) {
            QStringList names{client.lastname.toUpper(), client.firstname.toUpper(), client.middlename.toUpper()};
            names[field - 1] = stored;
            auto found = tx.first(QStringLiteral("SELECT lastname FROM {res}.xControls WHERE upper(lastname) = ? AND "
                                                 "upper(firstname) = ? AND upper(middlename) = ? LIMIT 1"),
                                  {names[0], names[1], names[2]});
            if (found)
                return Fail(QStringLiteral("Sorry, ") + names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" (") +
                            names[2] + QStringLiteral(") already existed in the Database."));
        }
        tx.exec(QStringLiteral("UPDATE {res}.xControls SET ") + column + QStringLiteral(" = ?, encoder = ? WHERE rowid = ?"),
                {stored, user, now->integer(QStringLiteral("rowid"))});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client field not edited:" << e.message;
        return Fail(QStringLiteral("The client's ") + FieldName(field) +
                    QStringLiteral(" was not changed: a database could not be written.") + kCrLf + kCrLf + e.message);
    }
    return Ok();
}

QString ListedClient::shownName() const
{
    return QStringLiteral("the record of ") + lastname + QStringLiteral(", ") + firstname + QStringLiteral(" (") + middlename +
           QLatin1Char(')');
}

db::AsShown::State ListedClientNow(const QString& resultDb, const ListedClient& client, int field)
{
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        return listedState(c.first(kListedClientSql.arg(QString()), {client.fileno}), client, field);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "listed client not read again:" << e.message;
        return db::AsShown::State::Same;
    }
}

NameListModel::NameListModel(QObject* parent) : QAbstractTableModel(parent) {}

NameListModel::~NameListModel() = default;

Result<> NameListModel::load(int order)
{
    beginResetModel();
    pages_.clear();
    segments_.clear();
    rows_ = 0;
    order_ = order;
    Result<> out = Ok();
    try {
        if (!conn_)
            conn_.emplace(db::Connection::open(pos3(), true));
        conn_->forEach(QStringLiteral("SELECT bound, rows FROM xNameSeg WHERE ord = ? ORDER BY bound"), {order},
                       [&](const db::Row& r) {
                           segments_.push_back({r.at(0).toLongLong(), rows_});
                           rows_ += r.at(1).toInt();
                           return true;
                       });
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list not read:" << e.message;
        segments_.clear();
        rows_ = 0;
        out = Fail(e.message);
    }
    endResetModel();
    return out;
}

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int NameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

const NameListModel::Page* NameListModel::page(int number) const
{
    if (!conn_ || segments_.empty())
        return nullptr;
    return pages_.page(number, [&](int n) -> std::optional<Page> {
        Page rows;
        try {
            // From the last segment that starts at or before the page's first row.
            const int first = n * kPageRows;
            auto seg = std::upper_bound(segments_.begin(), segments_.end(), first,
                                        [](int place, const std::pair<qint64, int>& s) { return place < s.second; });
            --seg;
            db::Statement st(*conn_, QStringLiteral("SELECT ") + kNameExpr +
                                         QStringLiteral(", accno, fileno, lastname, firstname, middlename FROM xName "
                                                        "WHERE %1 >= ? ORDER BY %1 LIMIT ? OFFSET ?")
                                             .arg(keyOf(order_)));
            st.bind(0, seg->first).bind(1, kPageRows).bind(2, first - seg->second);
            while (st.next()) {
                std::array<QVariant, kColumns> r;
                for (int c = 0; c < kColumns; ++c)
                    r[size_t(c)] = st.value(c);
                rows.push_back(std::move(r));
            }
        } catch (const db::DbError& e) {
            // A page that cannot be read shows empty; it is read again when next shown.
            qCWarning(lcDb) << "client list rows not read:" << e.message;
            return std::nullopt;
        }
        return rows;
    });
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() || index.row() >= rows_)
        return {};
    const Page* p = page(index.row() / kPageRows);
    const size_t at = size_t(index.row() % kPageRows);
    if (!p || at >= p->size())
        return {};
    return (*p)[at][size_t(index.column())];
}

QVariant NameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return captions_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool NameListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    captions_[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

}  // namespace tarn::results
