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

#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <functional>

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

// A row's place in the list's order (0 by name, 1 by account, 2 by file number): the rows are
// copied in name order.
QString placeOf(int order)
{
    switch (order) {
    case 1: return QStringLiteral("pos1");
    case 2: return QStringLiteral("pos2");
    default: return QStringLiteral("(rowid - 1)");
    }
}

// The rows the lowest place of a long run of keys is read from blocks of (see xNameBlock).
constexpr int kBlockRows = 256;

// What a copy is made from: the file, and the change stamp of its clients; a file that keeps
// none gives a digest of every client's row as it is stored instead (with its rowid, which
// settles the order of equal names). The copy's own layout is part of it, so that a copy made
// by an earlier layout is made again. The stamp is read on a connection of its own, before the
// rows it stands for: a write in between leaves the copy newer than its stamp, and the next
// opening makes it again.
QString stampSource(const QString& resultDb)
{
    db::Connection res = db::Connection::open(resultDb, true);
    const QVariant stamp = search::ChangeStamp(res, QStringLiteral("xControls"));
    if (!stamp.isValid())
        return {};
    return QStringLiteral("3|%1|stamp|%2").arg(QFileInfo(resultDb).absoluteFilePath(), stamp.toString());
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
    return QStringLiteral("3|%1|%2|%3").arg(QFileInfo(resultDb).absoluteFilePath()).arg(rows).arg(digest, 16, 16, QLatin1Char('0'));
}

std::optional<int> intOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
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

// Makes the copy, in the transaction of c (pos3 with the result database attached as res): one
// statement reads the server's rows once, folds their keys once and writes them in name order
// (equal names in the server's order), each with its rank in the order of each key. The places
// by account and by file number are left to the first list shown in that order (placeOrder).
void makeCopy(db::Connection& c, const QString& source)
{
    search::UseNameRule(c);
    const auto indexes = dropIndexes(c);
    c.exec(QStringLiteral("DELETE FROM main.xName"));
    c.exec(QStringLiteral("DELETE FROM main.xNameBlock"));
    c.exec(QStringLiteral("DELETE FROM main.xNameCopy"));
    c.exec(QStringLiteral("WITH s AS MATERIALIZED (SELECT rowid AS srcid, lastname, firstname, middlename, accno, fileno, ") +
           kNameExpr + QStringLiteral(" AS shown, tarn_foldkey(") + kNameExpr +
           QStringLiteral(") AS nk, tarn_foldkey(accno) AS ak FROM res.xControls) "
                          "INSERT INTO main.xName (rowid, srcid, lastname, firstname, middlename, accno, fileno, namekey, acckey, "
                          "namerank, accrank) "
                          "SELECT row_number() OVER (ORDER BY shown, srcid), srcid, lastname, firstname, middlename, accno, "
                          "fileno, nk, ak, row_number() OVER (ORDER BY nk, srcid) - 1, row_number() OVER (ORDER BY ak, srcid) - 1 "
                          "FROM s ORDER BY shown, srcid"));
    // The lowest place by name of each block of kBlockRows keys; by the other orders when placed.
    for (const auto& [keyed, rank] : {std::pair{0, "namerank"}, std::pair{1, "accrank"}})
        c.exec(QStringLiteral("INSERT INTO main.xNameBlock (keyed, block, first0) SELECT ?, %1 / %2, min(rowid) - 1 FROM "
                              "main.xName GROUP BY %1 / %2")
                   .arg(QLatin1String(rank))
                   .arg(kBlockRows),
               {keyed});
    for (const auto& [name, sql] : indexes)
        c.exec(sql);
    c.exec(QStringLiteral("INSERT INTO main.xNameCopy (source) VALUES (?)"), {source});
}

// Gives the copy its places in the order by account (1) or by file number (2) when it has none
// yet, with the blocks' lowest places in it: asked for by the first list shown in that order
// after the copy was made. Equal accounts keep the server's order, equal file numbers the
// order by name (the rowids).
void placeOrder(int order)
{
    if (order != 1 && order != 2)
        return;
    const QString pos = placeOf(order);
    db::Connection c = db::Connection::open(pos3());
    const QString missing = QStringLiteral("SELECT 1 FROM xName WHERE %1 IS NULL LIMIT 1").arg(pos);
    if (!c.value(missing).isValid())
        return;
    framework::InImmediateWrite(c, [&] {
        if (!c.value(missing).isValid())
            return;
        const auto indexes = dropIndexes(c, pos);
        c.exec(QStringLiteral("UPDATE main.xName SET %1 = o.p FROM (SELECT rowid AS id, row_number() OVER (ORDER BY %2) - 1 "
                              "AS p FROM main.xName) AS o WHERE xName.rowid = o.id")
                   .arg(pos, order == 1 ? QStringLiteral("accno, srcid") : QStringLiteral("fileno, rowid")));
        for (const auto& [keyed, rank] : {std::pair{0, "namerank"}, std::pair{1, "accrank"}})
            c.exec(QStringLiteral("UPDATE main.xNameBlock SET first%1 = m.p FROM (SELECT %2 / %3 AS b, min(%4) AS p FROM "
                                  "main.xName GROUP BY b) AS m WHERE xNameBlock.keyed = ? AND xNameBlock.block = m.b")
                       .arg(order)
                       .arg(QLatin1String(rank))
                       .arg(kBlockRows)
                       .arg(pos),
                   {keyed});
        for (const auto& [name, sql] : indexes)
            c.exec(sql);
    });
}

// The lowest place in the order among the rows whose key (column 0 the name, 1 the account)
// starts with the folded text. The rows' ranks in the key's order are found by the key's
// index; the lowest place over them is read from the blocks they cover whole, and from the
// few rows at either end.
std::optional<int> firstPlace(db::Connection& c, int order, int column, const QString& key)
{
    if (key.isEmpty())  // every row starts with nothing, an empty account too
        return intOf(c.value(QStringLiteral("SELECT 0 FROM xName LIMIT 1")));
    const QString keyCol = column == 1 ? QStringLiteral("acckey") : QStringLiteral("namekey");
    const QString rankCol = column == 1 ? QStringLiteral("accrank") : QStringLiteral("namerank");
    const QString rankAt = QStringLiteral("SELECT %2 FROM xName WHERE %1 >= ? ORDER BY %1, %2 LIMIT 1").arg(keyCol, rankCol);
    const std::optional<int> from = intOf(c.value(rankAt, {key}));
    if (!from)
        return std::nullopt;
    const QString end = search::PrefixEnd(key);
    std::optional<int> to = end.isEmpty() ? std::nullopt : intOf(c.value(rankAt, {end}));
    if (!to)
        to = c.value(QStringLiteral("SELECT %2 + 1 FROM xName ORDER BY %1 DESC, %2 DESC LIMIT 1").arg(keyCol, rankCol)).toInt();
    if (*from >= *to)
        return std::nullopt;
    // The lowest place among the first n rows from the text on, or the last n before its end.
    auto head = [&](int n) {
        return intOf(c.value(QStringLiteral("SELECT min(p) FROM (SELECT %3 AS p FROM xName WHERE %1 >= ? ORDER BY %1, %2 LIMIT ?)")
                                 .arg(keyCol, rankCol, placeOf(order)),
                             {key, n}));
    };
    auto tail = [&](int n) {
        return intOf(c.value(QStringLiteral("SELECT min(p) FROM (SELECT %3 AS p FROM xName %4 ORDER BY %1 DESC, %2 DESC LIMIT ?)")
                                 .arg(keyCol, rankCol, placeOf(order),
                                      end.isEmpty() ? QString() : QStringLiteral("WHERE %1 < ?").arg(keyCol)),
                             end.isEmpty() ? QVariantList{n} : QVariantList{end, n}));
    };
    const int b1 = (*from + kBlockRows - 1) / kBlockRows, b2 = *to / kBlockRows;
    if (b1 >= b2)
        return head(*to - *from);
    std::optional<int> best = intOf(
        c.value(QStringLiteral("SELECT min(first%1) FROM xNameBlock WHERE keyed = ? AND block >= ? AND block < ?").arg(order),
                {column == 1 ? 1 : 0, b1, b2}));
    for (const std::optional<int> p : {b1 * kBlockRows > *from ? head(b1 * kBlockRows - *from) : std::nullopt,
                                       *to > b2 * kBlockRows ? tail(*to - b2 * kBlockRows) : std::nullopt})
        if (p && (!best || *p < *best))
            best = p;
    return best;
}

Result<std::optional<int>> readPlace(int order, const std::function<std::optional<int>(db::Connection&)>& read)
{
    try {
        placeOrder(order);
        db::Connection c = db::Connection::open(pos3(), true);
        return read(c);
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

const char* const kFieldNames[6] = {"Lastname", "Firstname", "Middlename", "Date of Birth", "Civil Status", "Gender"};
const char* const kFieldColumns[6] = {"lastname", "firstname", "middlename", "birthdate", "civilstatus", "sex"};

}  // namespace

Result<std::vector<SeqLine>> ReadSeqLines(const QString& resultDb, int year, qint64 fileNo)
{
    std::vector<SeqLine> lines;
    QString sql = QStringLiteral("SELECT seqno, medlabdesc, datetaken, timetaken FROM xRecords WHERE years = ?");
    QVariantList params{year};
    if (fileNo != 0) {
        sql += QStringLiteral(" AND fileno = ?");
        params << fileNo;
    }
    sql += QStringLiteral(" ORDER BY seqno DESC, medlabdesc LIMIT %1").arg(kSeqLinesMax);
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        c.forEach(sql, params, [&](const db::Row& r) {
            lines.push_back({r.integer(QStringLiteral("seqno")), seqLineText(r)});
            return true;
        });
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence lists not read:" << e.message;
        return Fail(e.message);
    }
    return lines;
}

QString NoSequenceText(int year, const QString& fileBoxText)
{
    return QStringLiteral("There's no recorded Sequence number in %1 for File No. ").arg(year) + fileBoxText +
           QLatin1Char('.');
}

QString RenumberPrompt(qint64 oldSeq)
{
    return QStringLiteral("Enter New Sequence Number:") + kCrLf + kCrLf + QStringLiteral("To replace Sequence No. ") +
           QString::number(oldSeq) + QStringLiteral("...");
}

SeqRenumberOutcome RenumberSequence(const QString& resultDb, int year, qint64 oldSeq, const QString& answer)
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

Result<bool> LoadNamesHere(const QString& resultDb)
{
    try {
        db::Connection c = db::Connection::open(pos3());
        c.attach(resultDb, QStringLiteral("res"));
        const QString stamped = stampSource(resultDb);
        const QString source = stamped.isEmpty() ? digestSource(c, resultDb) : stamped;
        if (c.value(QStringLiteral("SELECT source FROM xNameCopy")).toString() == source)
            return false;
        // Only the local file is written: the server's clients are read under a read lock,
        // held to the end, so the copy (and a digest) are of one moment.
        framework::InImmediateWrite(c, [&] { makeCopy(c, stamped.isEmpty() ? digestSource(c, resultDb) : stamped); }, true);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list not refilled:" << e.message;
        return Fail(e.message);
    }
    return true;
}

Result<std::optional<int>> FindNameRow(int order, int column, const QString& text)
{
    if (column != 0 && column != 1)
        return std::optional<int>();
    const QString key = search::FoldKey(text);
    return readPlace(order, [&](db::Connection& c) { return firstPlace(c, order, column, key); });
}

Result<std::optional<int>> FindNameRowByFile(int order, qint64 fileNo)
{
    return readPlace(order, [&](db::Connection& c) {
        return intOf(c.value(QStringLiteral("SELECT min(%1) FROM xName WHERE fileno = ?").arg(placeOf(order)), {fileNo}));
    });
}

Result<std::optional<int>> FindNameRowByAccount(int order, const QString& accno)
{
    return readPlace(order, [&](db::Connection& c) {
        return intOf(c.value(QStringLiteral("SELECT min(%1) FROM xName WHERE accno = ?").arg(placeOf(order)), {accno}));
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
        tx.exec(QStringLiteral("UPDATE {res}.xControls SET ") + column + QStringLiteral(" = ?, encoder = ? WHERE fileno = ?"),
                {stored, user, client.fileno});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client field not edited:" << e.message;
        return Fail(QStringLiteral("The client's ") + FieldName(field) +
                    QStringLiteral(" was not changed: a database could not be written.") + kCrLf + kCrLf + e.message);
    }
    return Ok();
}

NameListModel::NameListModel(QObject* parent) : QAbstractTableModel(parent) {}

NameListModel::~NameListModel() = default;

Result<> NameListModel::load(int order)
{
    beginResetModel();
    pages_.clear();
    rows_ = 0;
    order_ = order;
    Result<> out = Ok();
    try {
        placeOrder(order);
        if (!conn_)
            conn_.emplace(db::Connection::open(pos3(), true));
        rows_ = conn_->value(QStringLiteral("SELECT count(*) FROM xName")).toInt();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list not read:" << e.message;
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
    if (!conn_)
        return nullptr;
    return pages_.page(number, [&](int n) -> std::optional<Page> {
        Page rows;
        try {
            const QString place = placeOf(order_);
            db::Statement st(*conn_, QStringLiteral("SELECT ") + kNameExpr +
                                         QStringLiteral(", accno, fileno, lastname, firstname, middlename FROM xName "
                                                        "WHERE %1 >= ? AND %1 < ? ORDER BY %1")
                                             .arg(order_ == 0 ? QStringLiteral("rowid") : place));
            const int first = n * kPageRows + (order_ == 0 ? 1 : 0);
            st.bind(0, first).bind(1, first + kPageRows);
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
