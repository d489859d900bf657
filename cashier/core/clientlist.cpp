#include "clientlist.h"

#include "cashier/core/saleerrors.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/readfailure.h"

#include <set>

namespace tarn::cashier {

QString LocalClientsDb()
{
    return files::Path(files::Db::Pos);
}

namespace {

// The lists as read, throwing db::DbError; the functions below turn a failure into a Result.

void copyClients()
{
    std::set<QString> withOrders;
    {
        db::Connection c = db::Connection::open(G().TarnChargeDb, true);
        c.forEach(QStringLiteral("SELECT DISTINCT upper(accno) FROM items WHERE coalesce(accno, '') <> ''"), {},
                  [&](const db::Row& r) {
                      withOrders.insert(r.at(0).toString());
                      return true;
                  });
    }
    db::WriteTx tx({{QStringLiteral("pos"), LocalClientsDb()}, {QStringLiteral("main"), G().MainDataDb}});
    tx.exec(QStringLiteral("DELETE FROM {pos}.patient"));
    tx.exec(QStringLiteral("INSERT INTO {pos}.patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                           "streetno, barangay, muncity, province, zipno, cellno, landline) SELECT accno, lastname, firstname, "
                           "middlename, birthdate, civilstatus, sex, '', barangay, muncity, province, zipno, cellno, landline "
                           "FROM {main}.patient"));
    for (const QString& accno : withOrders)
        tx.exec(QStringLiteral("UPDATE {pos}.patient SET streetno = ? WHERE upper(accno) = ?"), {kOrdersMarker, accno});
    tx.commit();
}

std::vector<ClientRow> clientRows(const QString& text)
{
    const QString t = CleanText(text);
    QString sql = QStringLiteral(
        "SELECT accno, nems, landline, nems2, caseno FROM (SELECT accno, "
        "coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || coalesce(middlename, '') || "
        "CASE WHEN coalesce(zipno, '') <> '' THEN ' - ' || zipno ELSE '' END AS nems, "
        "coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' ' || coalesce(middlename, '') AS plain, "
        "landline, coalesce(lastname, '') || ', ' || coalesce(firstname, '') || ' (' || coalesce(middlename, '') || ')' "
        "AS nems2, streetno AS caseno FROM patient)");
    QVariantList params;
    if (!t.isEmpty()) {
        sql += QStringLiteral(" WHERE plain LIKE ? ESCAPE '\\' OR nems2 LIKE ? ESCAPE '\\'");
        params << db::likeStartsWith(t) << db::likeStartsWith(t);
    }
    sql += QStringLiteral(" ORDER BY nems, accno");
    std::vector<ClientRow> out;
    db::Connection c = db::Connection::open(LocalClientsDb(), true);
    c.forEach(sql, params, [&](const db::Row& r) {
        out.push_back({r.text(QStringLiteral("accno")), r.text(QStringLiteral("nems")), r.text(QStringLiteral("landline")),
                       r.text(QStringLiteral("nems2")), r.text(QStringLiteral("caseno"))});
        return true;
    });
    return out;
}

std::vector<CompanyRow> companyRows(const QString& text)
{
    const QString t = CleanText(text);
    QString sql = QStringLiteral("SELECT code, description FROM xChargeTo WHERE upper(coalesce(description2, '')) IN "
                                 "('COMPANY', 'INSURANCE') AND coalesce(hidden, 0) = 0");
    QVariantList params;
    if (!t.isEmpty()) {
        sql += QStringLiteral(" AND description LIKE ? ESCAPE '\\'");
        params << db::likeStartsWith(t);
    }
    sql += QStringLiteral(" ORDER BY description, code");
    std::vector<CompanyRow> out;
    db::Connection c = db::Connection::open(G().TarnFileDb, true);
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

Result<std::vector<ClientRow>> ClientRows(const QString& text)
{
    return ReadOrFail("client list", [&] { return clientRows(text); });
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
