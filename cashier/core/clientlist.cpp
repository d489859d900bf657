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
const QString kPlain =
    QStringLiteral("coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || coalesce(middlename, '')");
const QString kNems2 =
    QStringLiteral("coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' (' || coalesce(middlename, '') || ')'");

// The lists as read, throwing db::DbError; the functions below turn a failure into a Result.

struct Stamps {
    QVariant clients, orders;
};

bool same(const QVariant& kept, const QVariant& now)
{
    return kept.isValid() && !kept.isNull() && now.isValid() && kept.toLongLong() == now.toLongLong();
}

std::set<QString> clientsWithOrders(QVariant* stamp)
{
    std::set<QString> out;
    db::Connection c = db::Connection::open(G().TarnChargeDb, true);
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

void copyClients()
{
    Stamps kept;
    if (auto row = db::Connection::open(LocalClientsDb(), true)
                       .first(QStringLiteral("SELECT clients, orders FROM clientcopy WHERE id = 1")))
        kept = {row->at(0), row->at(1)};
    Stamps now;
    {
        db::Connection main = db::Connection::open(G().MainDataDb, true);
        now.clients = search::ChangeStamp(main, QStringLiteral("Patient"));
        db::Connection charge = db::Connection::open(G().TarnChargeDb, true);
        now.orders = search::ChangeStamp(charge, QStringLiteral("items"));
    }
    if (same(kept.clients, now.clients) && same(kept.orders, now.orders))
        return;
    const std::set<QString> withOrders = clientsWithOrders(&now.orders);
    if (same(kept.clients, now.clients)) {
        // Only the orders changed: the markers again, the rows as they are.
        db::WriteTx tx(QStringLiteral("pos"), LocalClientsDb());
        tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = '' WHERE streetno <> ''"));
        markOrders(tx, withOrders);
        tx.exec(QStringLiteral("UPDATE {pos}.clientcopy SET orders = ? WHERE id = 1"), {now.orders});
        tx.commit();
        return;
    }
    db::WriteTx tx({{QStringLiteral("pos"), LocalClientsDb()}, {QStringLiteral("main"), G().MainDataDb}});
    search::UseNameRule(tx.connection());
    // The stamp is read in the write's own transaction, before the rows it stands for.
    now.clients = QVariant();
    if (tx.value(QStringLiteral("SELECT count(*) FROM {main}.sqlite_master WHERE name = 'changestamp'")).toInt() > 0)
        now.clients = tx.value(QStringLiteral("SELECT stamp FROM {main}.changestamp WHERE tablename = 'Patient'"));
    tx.exec(QStringLiteral("DELETE FROM {pos}.patient"));
    tx.exec(QStringLiteral("DELETE FROM {pos}.clientkeys"));
    // In the list's order: the rowids (from 1 in an emptied table) are the list's positions.
    tx.exec(QStringLiteral("INSERT INTO {pos}.patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                           "streetno, barangay, muncity, province, zipno, cellno, landline) SELECT accno, lastname, firstname, "
                           "middlename, birthdate, civilstatus, sex, '', barangay, muncity, province, zipno, cellno, landline "
                           "FROM {main}.patient ORDER BY ") +
            kNems + QStringLiteral(", accno"));
    tx.exec(QStringLiteral("INSERT INTO {pos}.clientkeys (id, namekey, namekey2) SELECT rowid, tarn_foldkey(%1), "
                           "tarn_foldkey(%2) FROM {pos}.patient ORDER BY rowid")
                .arg(kPlain, kNems2));
    markOrders(tx, withOrders);
    tx.exec(QStringLiteral("INSERT OR REPLACE INTO {pos}.clientcopy (id, clients, orders, rowsheld) VALUES (1, ?, ?, "
                           "(SELECT count(*) FROM {pos}.patient))"),
            {now.clients.isValid() ? now.clients : QVariant(QMetaType(QMetaType::LongLong)), now.orders});
    tx.commit();
}

// The rowids of the copy whose key column lies in [key, end).
void keysFrom(db::Connection& c, const QString& column, const QString& key, std::vector<qint32>& ids)
{
    const QString end = search::PrefixEnd(key);
    db::Statement st(c, QStringLiteral("SELECT id FROM clientkeys WHERE %1 >= ?%2")
                            .arg(column, end.isEmpty() ? QString() : QStringLiteral(" AND %1 < ?").arg(column)));
    st.bind(0, key);
    if (!end.isEmpty())
        st.bind(1, end);
    while (st.next())
        ids.push_back(qint32(st.integer(0)));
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
        copyClients();
        return Ok();
    } catch (const db::DbError& e) {
        LogAbsorbed("local client copy", e);
        return Fail(db::FailureText(e));
    }
}

Result<ClientMatches> FindClients(const QString& text)
{
    return ReadOrFail("client list", [&] {
        ClientMatches m;
        m.copy_ = std::make_shared<db::Connection>(db::Connection::open(LocalClientsDb(), true));
        const QString key = search::FoldKey(CleanText(text));
        if (key.isEmpty()) {
            m.all_ = true;
            m.total_ = m.copy_->value(QStringLiteral("SELECT rowsheld FROM clientcopy WHERE id = 1")).toInt();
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
            db::Statement st(*copy_, select + QStringLiteral("rowid >= ? AND rowid <= ? ORDER BY rowid"));
            st.bind(0, qint64(from) + 1).bind(1, qint64(to));
            take(st);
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
        std::vector<qint32> named;
        keysFrom(*copy_, QStringLiteral("namekey2"), search::FoldKey(nems2Start), named);
        std::sort(named.begin(), named.end());
        for (qint32 id : named) {
            if (all_)
                return id <= total_ ? id - 1 : -1;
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
