#include "clientlist.h"

#include "cashier/core/saleerrors.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/immediate.h"
#include "framework/namefilter.h"
#include "framework/searchkey.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include <chrono>
#include <mutex>
#include <set>

namespace tarn::cashier {

QString LocalClientsDb()
{
    return files::Path(files::Db::Pos);
}

namespace {

// The name's forms, as SQL over a row of patient: the list's text and order (nems), and the
// two forms a search text is matched against (plain and nems2, which the list returns).
const QString kNems = QStringLiteral(
    "coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || coalesce(middlename, '') || "
    "CASE WHEN coalesce(zipno, '') <> '' THEN ' - ' || zipno ELSE '' END");
const QString kNems2 =
    QStringLiteral("coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' (' || coalesce(middlename, '') || ')'");

// The lists as read, throwing db::DbError; the functions below turn a failure into a Result.

// The room between two neighbours of a whole copy: some 30 clients copied in later between
// the same two before the copy must be made whole again.
constexpr qint64 kGap = qint64(1) << 32;
// More clients logged than this since the copy's last row: the whole copy is quicker.
constexpr int kMostChanges = 5000;

const QString kColumns = QStringLiteral(
    "accno, lastname, firstname, middlename, birthdate, civilstatus, sex, streetno, barangay, muncity, province, zipno, "
    "cellno, landline");
// The server's columns as the copy takes them (streetno: the orders marker, set apart).
const QString kFromServer = QStringLiteral(
    "accno, lastname, firstname, middlename, birthdate, civilstatus, sex, '', barangay, muncity, province, zipno, cellno, "
    "landline");

// Where a copy stands against the server: the last log row it applied, the orders' stamp and
// the mark of the server's read its rows are as of.
struct Sync {
    QVariant seq, tag, orders, generation, removed;
};

bool known(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

bool same(const QVariant& kept, const QVariant& now)
{
    return kept.isValid() && !kept.isNull() && now.isValid() && !now.isNull() && kept.toLongLong() == now.toLongLong();
}

// The files a copy is made of and into (taken on the thread that asks for it).
struct CopyFiles {
    QString local = LocalClientsDb();
    QString main = G().MainDataDb;
    QString charge = G().TarnChargeDb;
};

std::set<QString> clientsWithOrders(const CopyFiles& f, QVariant* stamp, const std::atomic<bool>* stop)
{
    std::set<QString> out;
    db::Connection c = db::Connection::open(f.charge, true, stop);
    *stamp = search::ChangeStamp(c, QStringLiteral("items"));
    c.forEach(QStringLiteral("SELECT DISTINCT upper(accno) FROM items WHERE coalesce(accno, '') <> ''"), {},
              [&](const db::Row& r) {
                  out.insert(r.at(0).toString());
                  return true;
              });
    return out;
}

// Marks the clients that have clinic orders (the account numbers compare without case, as
// the copy's index of them does).
void markOrders(db::WriteTx& tx, const std::set<QString>& withOrders)
{
    for (const QString& accno : withOrders)
        tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = ? WHERE accno = ?"), {kOrdersMarker, accno});
}

// The last row of the server's log: its seq and tag (invalid without a log).
std::pair<QVariant, QVariant> lastLogged(db::Connection& c, const QString& schema)
{
    const auto last = search::LastLogged(c, schema, QStringLiteral("clientlog"));
    return last ? std::pair<QVariant, QVariant>{last->first, last->second} : std::pair<QVariant, QVariant>{};
}

Sync kept(const CopyFiles& f, const std::atomic<bool>* stop)
{
    Sync s;
    if (auto row =
            db::Connection::open(f.local, true, stop)
                .first(QStringLiteral("SELECT logseq, logtag, orders, generation, removedmark FROM clientsync WHERE id = 1")))
        s = {row->at(0), row->at(1), row->at(2), row->at(3), row->at(4)};
    return s;
}

// The search keys as the server folds them (its key columns, kept by its triggers), in the
// shapes "last, first middle" and kNems2.
const QString kServerKey = QStringLiteral(
    "coalesce(lastkey, '') || ', ' || coalesce(firstkey, '') || ' ' || coalesce(midkey, '')");
const QString kServerKey2 = QStringLiteral(
    "coalesce(lastkey, '') || ', ' || coalesce(firstkey, '') || ' (' || coalesce(midkey, '') || ')'");

// A whole copy stages the server's rows here a part at a time, each part in a read of its own,
// so that a save on another workstation waits for one part at most, never for the whole copy.
// The parts need not be of one moment: every row written meanwhile is logged after the log's
// row read with the first part, from which the copy catches up.
constexpr int kStagePart = 20000;

// The server's clients staged for a whole copy; the log's last row as of the staging's start
// (nothing without a log: then the rows are read in one part, as of one moment), and the mark
// of the removed rows then (each row is read after it, so a row removed after its reading is
// told whatever took its row id).
std::pair<QVariant, QVariant> stageClients(const CopyFiles& f, const std::atomic<bool>* stop, db::ReadMark& mark)
{
    const QString columns = QStringLiteral(
        "accno, lastname, firstname, middlename, birthdate, civilstatus, sex, barangay, muncity, province, zipno, cellno, "
        "landline, lastkey, firstkey, midkey");
    db::Connection c = db::Connection::open(f.local, false, stop);
    c.attach(f.main, QStringLiteral("server"));
    std::pair<QVariant, QVariant> logged;
    // The server's file is only read, and only while a part is.
    framework::ReadInParts(
        c, QStringLiteral("server.patient"), kStagePart,
        [&] {
            c.exec(QStringLiteral("DELETE FROM main.clientstage"));
            mark = db::AsShown::MarkOf(c, QStringLiteral("patient"), QStringLiteral("server"));
            logged = lastLogged(c, QStringLiteral("server"));
            return logged.first.isValid();
        },
        [&](const QVariant& from, const QVariant& to) {
            c.exec(QStringLiteral("INSERT INTO main.clientstage (%1, serverrow) SELECT %1, rowid FROM server.patient WHERE "
                                  "rowid > ? AND rowid <= ?")
                       .arg(columns),
                   {from, to});
        });
    return logged;
}

// The whole copy, from the staged rows: written as the server holds its rows, its rowids spaced
// in the list's order. The keys come folded from the server, and the copy's indexes are made
// after their rows, in one pass each.
void copyWhole(db::WriteTx& tx)
{
    const QStringList indexes = {QStringLiteral("clientkeys_namekey ON clientkeys (namekey)"),
                                 QStringLiteral("clientkeys_namekey2 ON clientkeys (namekey2)"),
                                 QStringLiteral("patient_accno ON patient (accno)")};
    for (const QString& index : indexes)
        tx.exec(QStringLiteral("DROP INDEX IF EXISTS {pos}.") + index.section(QLatin1Char(' '), 0, 0));
    tx.exec(QStringLiteral("DELETE FROM {pos}.patient"));
    tx.exec(QStringLiteral("DELETE FROM {pos}.clientkeys"));
    const QString order = QStringLiteral("row_number() OVER (ORDER BY %1, accno) * ?").arg(kNems);
    tx.exec(QStringLiteral("INSERT INTO {pos}.patient (rowid, %1, serverrow) SELECT %2, %3, serverrow FROM {pos}.clientstage")
                .arg(kColumns, order, kFromServer),
            {kGap});
    tx.exec(QStringLiteral("INSERT INTO {pos}.clientkeys (id, namekey, namekey2) SELECT %1, %2, %3 FROM {pos}.clientstage")
                .arg(order, kServerKey, kServerKey2),
            {kGap});
    for (const QString& index : indexes)
        tx.exec(QStringLiteral("CREATE INDEX {pos}.") + index);
    tx.exec(QStringLiteral("DELETE FROM {pos}.clientstage"));
}

// The rowid of the copy's last row that comes before (nems, accno) in the list's order; 0 when
// none does. The rowids follow the order, so the rows are searched by halving the rowids'
// range, each step a look-up of the rowid's key; the comparison is SQLite's, as the order's (a
// client without an account number comes before its namesakes that have one).
qint64 rowBefore(db::WriteTx& tx, const QVariant& nems, const QVariant& accno)
{
    db::Statement st(tx.connection(), tx.expand(QStringLiteral("SELECT rowid, %1 FROM {pos}.patient WHERE rowid >= ?3 ORDER "
                                                               "BY rowid LIMIT 1")
                                                    .arg(search::BeforeInOrder({kNems, QStringLiteral("accno")}))));
    qint64 lo = 0, hi = std::numeric_limits<qint64>::max();
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        st.reset();
        st.bind(0, nems).bind(1, accno).bind(2, mid);
        if (st.next() && st.integer(0) < hi && st.integer(1) != 0)
            lo = st.integer(0);
        else
            hi = mid;
    }
    return lo;
}

// The server as a copy finds it: its log's last row and, when the copy can follow the log,
// the clients logged since the copy's last row as the server holds them now.
struct ServerClients {
    QVariant seq, tag;
    db::ReadMark mark;  // of the read
    bool follows = false;  // the copy is brought up to the server by accnos and rows
    QStringList accnos;  // logged since the copy's last row (upper case)
    // Each row: the copy's columns (kFromServer), then nems, accno, the two search keys and the
    // server's row id.
    std::vector<QVariantList> rows;
};
constexpr int kCopyColumns = 14;

// Read in one short read of the server's file: the log's last row, the mark of its removed rows
// and the rows they stand for are of one moment, and no writer waits for more than these few
// look-ups. The copy follows the log when it still holds the copy's last row as the copy knew it
// (not pruned, the same server, not put back to an older state), names few enough, and only
// clients it names by their key (a row with no key stands for every row), and when the copy's
// rows name the server's by the row ids they have now (a copy with no mark, or one whose
// server's row ids moved since, is made whole).
ServerClients readServer(const CopyFiles& f, const Sync& was, const std::atomic<bool>* stop)
{
    ServerClients s;
    db::Connection c = db::Connection::open(f.main, true, stop);
    c.exec(QStringLiteral("BEGIN"));
    s.mark = db::AsShown::MarkOf(c, QStringLiteral("Patient"));
    std::tie(s.seq, s.tag) = lastLogged(c, QStringLiteral("main"));
    if (!known(was.removed) || !same(was.generation, s.mark.generation)) {
        s.follows = false;
    } else if (same(was.seq, s.seq) && same(was.tag, s.tag)) {
        s.follows = true;
    } else if (known(was.seq) && known(s.seq) && s.seq.toLongLong() - was.seq.toLongLong() <= kMostChanges &&
               same(c.value(QStringLiteral("SELECT tag FROM clientlog WHERE seq = ?"), {was.seq}), was.tag)) {
        s.follows = true;
        for (const db::Row& r : c.rows(QStringLiteral("SELECT DISTINCT upper(accno) FROM clientlog WHERE seq > ?"), {was.seq})) {
            if (r.at(0).isNull()) {
                s.follows = false;
                break;
            }
            s.accnos << r.at(0).toString();
        }
        if (s.follows) {
            db::Statement st(c, QStringLiteral("SELECT %1, %2, accno, %3, %4, rowid FROM patient WHERE accno = ?")
                                    .arg(kFromServer, kNems, kServerKey, kServerKey2));
            for (const QString& accno : s.accnos) {
                st.reset();
                st.bind(0, accno);
                while (st.next()) {
                    QVariantList row;
                    for (int i = 0; i < kCopyColumns + 5; ++i)
                        row.append(st.value(i));
                    s.rows.push_back(std::move(row));
                }
            }
        }
    }
    c.exec(QStringLiteral("COMMIT"));
    return s;
}

// Brings the copy up to the server by the clients logged after its last row: each is taken
// out and copied again as the server holds it now (if it still does), at its place in the
// order. False when there is no room left at a place: the copy is then to be made whole.
bool copyChanged(db::WriteTx& tx, const ServerClients& s, const std::set<QString>& withOrders)
{
    for (const QString& accno : s.accnos) {
        tx.exec(QStringLiteral("DELETE FROM {pos}.clientkeys WHERE id IN (SELECT rowid FROM {pos}.patient WHERE accno = ?)"),
                {accno});
        tx.exec(QStringLiteral("DELETE FROM {pos}.patient WHERE accno = ?"), {accno});
    }
    QStringList marks;
    for (int i = 0; i <= kCopyColumns + 1; ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO {pos}.patient (rowid, %1, serverrow) VALUES (%2)").arg(kColumns, marks.join(u','));
    for (const QVariantList& row : s.rows) {
        const QVariant nems = row.at(kCopyColumns), accno = row.at(kCopyColumns + 1);
        const qint64 before = rowBefore(tx, nems, accno);
        const QVariant after =
            tx.value(QStringLiteral("SELECT min(rowid) FROM {pos}.patient WHERE rowid > ?"), {before});
        qint64 at = before + kGap;
        if (!after.isNull()) {
            if (after.toLongLong() - before < 2)
                return false;
            at = before + (after.toLongLong() - before) / 2;
        }
        QVariantList values{at};
        for (int i = 0; i < kCopyColumns; ++i)
            values << row.at(i);
        values << row.at(kCopyColumns + 4);
        tx.exec(insert, values);
        tx.exec(QStringLiteral("INSERT INTO {pos}.clientkeys (id, namekey, namekey2) VALUES (?, ?, ?)"),
                {at, row.at(kCopyColumns + 2), row.at(kCopyColumns + 3)});
        if (withOrders.count(accno.toString().toUpper()))
            tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = ? WHERE rowid = ?"), {kOrdersMarker, at});
    }
    return true;
}

// One copy at a time: the one made in advance, then the chooser's. A copy that waits for
// another ends when it is told to stop.
std::timed_mutex& copying()
{
    static std::timed_mutex m;
    return m;
}

void copyClients(const CopyFiles& f, const std::atomic<bool>* stop = nullptr)
{
    std::unique_lock<std::timed_mutex> one(copying(), std::defer_lock);
    while (!one.try_lock_for(std::chrono::milliseconds(20)))
        if (stop && *stop)
            return;
    auto orNull = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType(QMetaType::LongLong)); };
    auto record = [&](db::WriteTx& t, const QVariant& seq, const QVariant& tag, const QVariant& orders,
                      const db::ReadMark& mark) {
        t.exec(QStringLiteral("INSERT OR REPLACE INTO {pos}.clientsync (id, logseq, logtag, orders, rowsheld, generation, "
                              "removedmark) VALUES (1, ?, ?, ?, (SELECT count(*) FROM {pos}.clientkeys), ?, ?)"),
               {orNull(seq), orNull(tag), orNull(orders), mark.generation, mark.removed});
    };
    // A copy made whole is then brought up to the rows written while it was staged.
    for (int pass = 0; pass < 2; ++pass) {
        const Sync was = kept(f, stop);
        QVariant orders;
        {
            db::Connection charge = db::Connection::open(f.charge, true, stop);
            orders = search::ChangeStamp(charge, QStringLiteral("items"));
        }
        // The server is only read here and in the staging of a whole copy; the copy is written
        // alone, so that no save of a client waits for it.
        const ServerClients now = readServer(f, was, stop);
        const bool clientsSame = now.follows && same(was.seq, now.seq) && same(was.tag, now.tag);
        if (clientsSame && same(was.orders, orders)) {
            // The rows are the server's as of this read: the mark moves on, so that the removals
            // of the other tables of the file never prune the log past it.
            if (!same(was.removed, now.mark.removed)) {
                db::WriteTx tx(QStringLiteral("pos"), f.local);
                tx.exec(QStringLiteral("UPDATE {pos}.clientsync SET removedmark = ? WHERE id = 1"), {now.mark.removed});
                tx.commit();
            }
            return;
        }
        const std::set<QString> withOrders = clientsWithOrders(f, &orders, stop);
        const bool markAll = !same(was.orders, orders);
        if (now.follows) {
            db::WriteTx tx(QStringLiteral("pos"), f.local);
            tx.connection().stopWhen(stop);
            if (markAll)
                tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = '' WHERE streetno <> ''"));
            // A catch-up that cannot finish leaves nothing of its own behind (the write rolls back).
            if (copyChanged(tx, now, withOrders)) {
                if (markAll)
                    markOrders(tx, withOrders);
                record(tx, now.seq, now.tag, orders, now.mark);
                tx.commit();
                return;
            }
        }
        db::ReadMark staged;
        const auto [seq, tag] = stageClients(f, stop, staged);
        db::WriteTx local(QStringLiteral("pos"), f.local);
        local.connection().stopWhen(stop);
        copyWhole(local);
        markOrders(local, withOrders);
        record(local, seq, tag, orders, staged);
        local.commit();
        if (!seq.isValid())
            return;
    }
}

// The rowids of the copy whose key column lies in [key, end).
void keysFrom(db::Connection& c, const QString& column, const QString& key, std::vector<qint64>& ids)
{
    const QString end = search::PrefixEnd(key);
    db::Statement st(c, QStringLiteral("SELECT id FROM clientkeys WHERE %1 >= ?%2")
                            .arg(column, end.isEmpty() ? QString() : QStringLiteral(" AND %1 < ?").arg(column)));
    st.bind(0, key);
    if (!end.isEmpty())
        st.bind(1, end);
    while (st.next())
        ids.push_back(st.integer(0));
}

std::vector<CompanyRow> companyRows(const QString& text)
{
    const QString t = CleanText(text);
    QString sql = QStringLiteral("SELECT rowid, code, description FROM xChargeTo WHERE upper(coalesce(description2, '')) IN "
                                 "('COMPANY', 'INSURANCE') AND coalesce(hidden, 0) = 0");
    QVariantList params;
    if (!t.isEmpty()) {
        sql += QStringLiteral(" AND ") + search::NameFitsSql(QStringLiteral("description"), search::Fit::StartsWith);
        params << t;
    }
    sql += QStringLiteral(" ORDER BY description, code");
    std::vector<CompanyRow> out;
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
    search::UseNameRule(c);
    // The mark in the same read as the rows.
    c.exec(QStringLiteral("BEGIN"));
    const db::ReadMark read = db::AsShown::MarkOf(c, QStringLiteral("xChargeTo"));
    c.forEach(sql, params, [&](const db::Row& r) {
        out.push_back({r.text(QStringLiteral("code")), r.text(QStringLiteral("description")), r.at(0).toLongLong(), read});
        return true;
    });
    c.exec(QStringLiteral("COMMIT"));
    return out;
}

bool hasOrders(const QString& accountNo)
{
    db::Connection c = db::Connection::open(G().TarnChargeDb, true);
    return c.value(QStringLiteral("SELECT 1 FROM items WHERE accno = ? LIMIT 1"), {accountNo}).isValid();
}

}  // namespace

Result<> PutClients()
{
    try {
        copyClients(CopyFiles());
        return Ok();
    } catch (const db::DbError& e) {
        LogAbsorbed("local client copy", e);
        return Fail(db::FailureText(e));
    }
}

ClientsInAdvance::ClientsInAdvance()
    : BackgroundWork([f = CopyFiles()](const std::atomic<bool>& stop) {
          try {
              copyClients(f, &stop);
          } catch (const db::DbError& e) {
              if (!stop)
                  LogAbsorbed("local client copy made in advance", e);
          }
      })
{
}

ClientsCopy::ClientsCopy()
    : BackgroundOutcome([f = CopyFiles()](const std::atomic<bool>& stop) {
          try {
              copyClients(f, &stop);
          } catch (const db::DbError& e) {
              if (stop)
                  qCInfo(lcDb) << "local client copy stopped before it was done";
              else
                  LogAbsorbed("local client copy", e);
              return db::FailureText(e);
          }
          return QString();
      })
{
}

Result<ClientMatches> FindClients(const QString& text)
{
    return ReadOrFail("client list", [&] {
        ClientMatches m;
        m.copy_ = std::make_shared<db::Connection>(db::Connection::open(LocalClientsDb(), true));
        const QString key = search::FoldKey(CleanText(text));
        if (key.isEmpty()) {
            m.all_ = true;
            m.total_ = m.copy_->value(QStringLiteral("SELECT rowsheld FROM clientsync WHERE id = 1")).toInt();
            m.anchors_ = std::make_shared<std::map<int, qint64>>();
            return m;
        }
        keysFrom(*m.copy_, QStringLiteral("namekey"), key, m.ids_);
        // A text without a bracket that begins the name in brackets begins the plain one as
        // well: both run alike up to the bracket.
        if (key.contains(QLatin1Char('(')))
            keysFrom(*m.copy_, QStringLiteral("namekey2"), key, m.ids_);
        std::sort(m.ids_.begin(), m.ids_.end());
        m.ids_.erase(std::unique(m.ids_.begin(), m.ids_.end()), m.ids_.end());
        return m;
    });
}

Result<std::vector<ClientRow>> ClientMatches::read(int from, int n) const
{
    return ReadOrFail("client list", [&] {
        std::vector<ClientRow> out;
        const int to = std::min(size(), from + n);
        if (!copy_ || from < 0 || from >= to)
            return out;
        const QString select = QStringLiteral("SELECT rowid, accno, %1, landline, %2, streetno, lastname, firstname, middlename, "
                                              "serverrow FROM patient WHERE ")
                                   .arg(kNems, kNems2);
        // The rows with the mark of the server's read the copy is as of, in one read of the copy.
        db::Connection& c = *copy_;
        std::vector<std::pair<qint64, ClientRow>> rows;
        framework::InImmediateWrite(
            c,
            [&] {
                const auto sync = c.first(QStringLiteral("SELECT generation, removedmark FROM clientsync WHERE id = 1"));
                const bool marked = sync && !sync->at(0).isNull() && !sync->at(1).isNull();
                const db::ReadMark read =
                    marked ? db::ReadMark{sync->at(0).toLongLong(), sync->at(1).toLongLong()} : db::ReadMark{};
                auto take = [&](db::Statement& st) {
                    while (st.next()) {
                        const bool held = marked && !st.value(9).isNull();
                        rows.push_back({st.integer(0),
                                        {st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6), st.text(7),
                                         st.text(8), held ? st.integer(9) : 0, held ? read : db::ReadMark{}}});
                    }
                };
                if (all_) {
                    // From the nearest row before whose rowid is known, counting the rows between.
                    auto known = anchors_->upper_bound(from);
                    const int base = known == anchors_->begin() ? 0 : std::prev(known)->first;
                    const qint64 baseId = known == anchors_->begin() ? 0 : std::prev(known)->second;
                    db::Statement st(*copy_, select + QStringLiteral("rowid >= ? ORDER BY rowid LIMIT ? OFFSET ?"));
                    st.bind(0, baseId).bind(1, qint64(to - from)).bind(2, qint64(from - base));
                    take(st);
                    if (!rows.empty()) {
                        (*anchors_)[from] = rows.front().first;
                        (*anchors_)[from + int(rows.size()) - 1] = rows.back().first;
                    }
                } else {
                    QStringList marks;
                    for (int i = from; i < to; ++i)
                        marks << QStringLiteral("?");
                    db::Statement st(*copy_, select + QStringLiteral("rowid IN (") + marks.join(QLatin1Char(',')) +
                                                 QStringLiteral(") ORDER BY rowid"));
                    for (int i = from; i < to; ++i)
                        st.bind(i - from, qint64(ids_[size_t(i)]));
                    take(st);
                }
            },
            true);
        for (auto& r : rows)
            out.push_back(std::move(r.second));
        return out;
    });
}

int ClientMatches::position(const QString& nems2Start) const
{
    if (!copy_)
        return -1;
    try {
        std::vector<qint64> named;
        keysFrom(*copy_, QStringLiteral("namekey2"), search::FoldKey(nems2Start), named);
        std::sort(named.begin(), named.end());
        for (qint64 id : named) {
            if (all_)
                return copy_->value(QStringLiteral("SELECT count(*) FROM clientkeys WHERE id < ?"), {id}).toInt();
            const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
            if (it != ids_.end() && *it == id)
                return int(it - ids_.begin());
        }
        return -1;
    } catch (const db::DbError& e) {
        LogAbsorbed("client list", e);
        return -1;
    }
}

Result<std::vector<ClientRow>> ClientRows(const QString& text)
{
    Result<ClientMatches> m = FindClients(text);
    if (!m)
        return Fail(m.error());
    return m->read(0, m->size());
}

Result<std::vector<CompanyRow>> CompanyRows(const QString& text)
{
    return ReadOrFail("company list", [&] { return companyRows(text); });
}

CompanyNow ReadCompanyAsShown(const CompanyRow& shown)
{
    CompanyNow now;
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        // The row and the check that it is the one listed in one read.
        c.exec(QStringLiteral("BEGIN"));
        const QString table = QStringLiteral("xChargeTo");
        std::optional<db::AsShown> row = db::AsShown::Row(
            c, table, shown.rowid,
            {QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("description2"), QStringLiteral("hidden")});
        if (row) {
            const QString kind = row->text(QStringLiteral("description2")).toUpper();
            const bool offered = (kind == QLatin1String("COMPANY") || kind == QLatin1String("INSURANCE")) &&
                                 row->value(QStringLiteral("hidden")).toLongLong() == 0;
            const bool same = offered && row->text(QStringLiteral("code")) == shown.code &&
                              row->text(QStringLiteral("description")) == shown.nems;
            now.state = db::AsShown::CheckListed(c, table, shown.rowid, shown.read, same);
        } else {
            now.state = db::AsShown::State::Gone;
        }
        c.exec(QStringLiteral("COMMIT"));
        if (now.state == db::AsShown::State::Same)
            now.row = std::move(row);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "company" << shown.code << "not read again:" << e.message;
        now.problem = db::CannotReadText(e);
    }
    return now;
}

Result<bool> HasOrders(const QString& accountNo)
{
    return ReadOrFail("clinic orders", [&] { return hasOrders(accountNo); });
}

}  // namespace tarn::cashier
