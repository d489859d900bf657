#include "clientlist.h"

#include "cashier/core/saleerrors.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "framework/searchkey.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/readfailure.h"

#include <algorithm>
#include <limits>
#include <tuple>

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

// Where a copy stands against the server: the last log row it applied and the orders' stamp.
struct Sync {
    QVariant seq, tag, orders;
};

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

std::set<QString> clientsWithOrders(const CopyFiles& f, QVariant* stamp)
{
    std::set<QString> out;
    db::Connection c = db::Connection::open(f.charge, true);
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

Sync kept(const CopyFiles& f)
{
    Sync s;
    if (auto row = db::Connection::open(f.local, true)
                       .first(QStringLiteral("SELECT logseq, logtag, orders FROM clientsync WHERE id = 1")))
        s = {row->at(0), row->at(1), row->at(2)};
    return s;
}

// The search keys as the server folds them (its key columns, kept by its triggers), in the
// shapes "last, first middle" and kNems2.
const QString kServerKey = QStringLiteral(
    "coalesce(lastkey, '') || ', ' || coalesce(firstkey, '') || ' ' || coalesce(midkey, '')");
const QString kServerKey2 = QStringLiteral(
    "coalesce(lastkey, '') || ', ' || coalesce(firstkey, '') || ' (' || coalesce(midkey, '') || ')'");

// The server's clients staged for a whole copy (in a write that holds the server's file only
// while they are read).
void stageClients(db::WriteTx& tx)
{
    const QString columns = QStringLiteral(
        "accno, lastname, firstname, middlename, birthdate, civilstatus, sex, barangay, muncity, province, zipno, cellno, "
        "landline, lastkey, firstkey, midkey");
    tx.exec(QStringLiteral("DELETE FROM {pos}.clientstage"));
    tx.exec(QStringLiteral("INSERT INTO {pos}.clientstage (%1) SELECT %1 FROM {main}.patient").arg(columns));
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
    tx.exec(QStringLiteral("INSERT INTO {pos}.patient (rowid, %1) SELECT %2, %3 FROM {pos}.clientstage").arg(kColumns, order, kFromServer),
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
// range, each step a look-up of the rowid's key; the comparison is SQLite's, as the order's.
qint64 rowBefore(db::WriteTx& tx, const QVariant& nems, const QVariant& accno)
{
    db::Statement st(tx.connection(), tx.expand(QStringLiteral("SELECT rowid, (%1) < ? OR ((%1) = ? AND accno < ?) FROM "
                                                                 "{pos}.patient WHERE rowid >= ? ORDER BY rowid LIMIT 1")
                                                      .arg(kNems)));
    qint64 lo = 0, hi = std::numeric_limits<qint64>::max();
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        st.reset();
        st.bind(0, nems.toString()).bind(1, nems.toString()).bind(2, accno.toString()).bind(3, mid);
        if (st.next() && st.integer(0) < hi && st.integer(1) != 0)
            lo = st.integer(0);
        else
            hi = mid;
    }
    return lo;
}

// Brings the copy up to the server by the clients logged after its last row: each is taken
// out and copied again as the server holds it now (if it still does), at its place in the
// order. False when there is no room left at a place: the copy is then to be made whole.
bool copyChanged(db::WriteTx& tx, const QStringList& accnos, const std::set<QString>& withOrders)
{
    for (const QString& accno : accnos) {
        tx.exec(QStringLiteral("DELETE FROM {pos}.clientkeys WHERE id IN (SELECT rowid FROM {pos}.patient WHERE accno = ?)"),
                {accno});
        tx.exec(QStringLiteral("DELETE FROM {pos}.patient WHERE accno = ?"), {accno});
    }
    for (const QString& accno : accnos) {
        const auto row =
            tx.first(QStringLiteral("SELECT %1, accno FROM {main}.patient WHERE accno = ?").arg(kNems), {accno});
        if (!row)
            continue;
        const qint64 before = rowBefore(tx, row->at(0), row->at(1));
        const QVariant after =
            tx.value(QStringLiteral("SELECT min(rowid) FROM {pos}.patient WHERE rowid > ?"), {before});
        qint64 at = before + kGap;
        if (!after.isNull()) {
            if (after.toLongLong() - before < 2)
                return false;
            at = before + (after.toLongLong() - before) / 2;
        }
        tx.exec(QStringLiteral("INSERT INTO {pos}.patient (rowid, %1) SELECT ?, %2 FROM {main}.patient WHERE accno = ?")
                    .arg(kColumns, kFromServer),
                {at, accno});
        tx.exec(QStringLiteral("INSERT INTO {pos}.clientkeys (id, namekey, namekey2) SELECT ?, %1, %2 FROM {main}.patient "
                               "WHERE accno = ?")
                    .arg(kServerKey, kServerKey2),
                {at, accno});
        if (withOrders.count(row->at(1).toString().toUpper()))
            tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = ? WHERE rowid = ?"), {kOrdersMarker, at});
    }
    return true;
}

// One copy at a time: the one made in advance, then the chooser's.
std::mutex& copying()
{
    static std::mutex m;
    return m;
}

void copyClients(const CopyFiles& f, const std::atomic<bool>* stop = nullptr)
{
    const std::lock_guard<std::mutex> one(copying());
    const Sync was = kept(f);
    Sync now;
    {
        db::Connection main = db::Connection::open(f.main, true);
        std::tie(now.seq, now.tag) = lastLogged(main, QStringLiteral("main"));
        db::Connection charge = db::Connection::open(f.charge, true);
        now.orders = search::ChangeStamp(charge, QStringLiteral("items"));
    }
    const bool clientsSame = same(was.seq, now.seq) && same(was.tag, now.tag);
    if (clientsSame && same(was.orders, now.orders))
        return;
    const std::set<QString> withOrders = clientsWithOrders(f, &now.orders);
    db::WriteTx tx({{QStringLiteral("pos"), f.local}, {QStringLiteral("main"), f.main}});
    tx.connection().stopWhen(stop);
    // The log's last row is read in the write's own transaction, before the rows it stands for.
    std::tie(now.seq, now.tag) = lastLogged(tx.connection(), QStringLiteral("main"));
    bool markAll = !same(was.orders, now.orders);
    if (markAll)
        tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = '' WHERE streetno <> ''"));
    bool whole = false;
    if (!(same(was.seq, now.seq) && same(was.tag, now.tag))) {
        // The clients logged since the copy's last row, when the log still holds that row as the
        // copy knew it (not pruned, the same server, not put back to an older state). A catch-up
        // that cannot finish leaves nothing of its own behind.
        whole = true;
        if (!same(was.seq, now.seq) && now.seq.isValid() && now.seq.toLongLong() - was.seq.toLongLong() <= kMostChanges &&
            same(tx.value(QStringLiteral("SELECT tag FROM {main}.clientlog WHERE seq = ?"), {was.seq}), was.tag)) {
            QStringList accnos;
            for (const db::Row& r : tx.rows(QStringLiteral("SELECT DISTINCT upper(accno) FROM {main}.clientlog WHERE seq > ? AND "
                                                             "accno IS NOT NULL"),
                                             {was.seq}))
                accnos << r.at(0).toString();
            tx.exec(QStringLiteral("SAVEPOINT catchup"));
            whole = !copyChanged(tx, accnos, withOrders);
            if (whole)
                tx.exec(QStringLiteral("ROLLBACK TO catchup"));
            tx.exec(QStringLiteral("RELEASE catchup"));
        }
    }
    auto orNull = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType(QMetaType::LongLong)); };
    auto record = [&](db::WriteTx& t) {
        t.exec(QStringLiteral("INSERT OR REPLACE INTO {pos}.clientsync (id, logseq, logtag, orders, rowsheld) VALUES (1, ?, ?, ?, "
                              "(SELECT count(*) FROM {pos}.clientkeys))"),
               {orNull(now.seq), orNull(now.tag), orNull(now.orders)});
    };
    if (!whole) {
        if (markAll)
            markOrders(tx, withOrders);
        record(tx);
        tx.commit();
        return;
    }
    // Made whole: the server's rows are staged here and the write ends, leaving the server's
    // file to its writers while the copy is made from them.
    stageClients(tx);
    tx.commit();
    db::WriteTx local(QStringLiteral("pos"), f.local);
    local.connection().stopWhen(stop);
    copyWhole(local);
    markOrders(local, withOrders);
    record(local);
    local.commit();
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
    QString sql = QStringLiteral("SELECT code, description FROM xChargeTo WHERE upper(coalesce(description2, '')) IN "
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
    c.forEach(sql, params, [&](const db::Row& r) {
        out.push_back({r.text(QStringLiteral("code")), r.text(QStringLiteral("description"))});
        return true;
    });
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
        const QString select = QStringLiteral("SELECT rowid, accno, %1, landline, %2, streetno FROM patient WHERE ").arg(kNems, kNems2);
        std::vector<std::pair<qint64, ClientRow>> rows;
        auto take = [&](db::Statement& st) {
            while (st.next())
                rows.push_back({st.integer(0), {st.text(1), st.text(2), st.text(3), st.text(4), st.text(5)}});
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

Result<bool> HasOrders(const QString& accountNo)
{
    return ReadOrFail("clinic orders", [&] { return hasOrders(accountNo); });
}

}  // namespace tarn::cashier
