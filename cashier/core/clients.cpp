/*
 * Works on the client rows of the server's main data file: it checks account numbers, places ID
 * pictures, reads again a client a screen showed to compare him with what it showed, and deletes
 * temporary clients. The ReadClientAsShown overloads build on one another: the one given a
 * connection finds the row by number, the one given a row id reads it and checks it against the
 * list's read mark in one transaction, and the Result one turns a DbError into a failure text.
 * remove and removeShown both go through removeRow, which checks and deletes inside one write over
 * the acct, data and book files and removes the picture only after that write commits.
 */
#include "clients.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarn::cashier {

bool ValidAccountNumber(const QString& accno)
{
    // Anchored at both ends and compiled once: "T000123" matches, while "T0001234" or " T000123"
    // do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][0-9]{6}$"));
    return re.match(accno).hasMatch();
}

QString IdPicturePath(const QString& accno)
{
    // An invalid number gives an empty path, which removeRow reads as no picture to remove.
    if (!ValidAccountNumber(accno))
        return {};
    return G().ServerPath + rel::IdPics + accno + QStringLiteral(".jpg");
}

ClientFiles ClientFiles::FromGlobals()
{
    return {G().MainDataDb, G().MainAcctDb, G().BookDb};
}

ClientStore::ClientStore(ClientFiles files) : files_(std::move(files)) {}

const QStringList& ClientShownColumns()
{
    static const QStringList columns{QStringLiteral("accno"), QStringLiteral("lastname"), QStringLiteral("firstname"),
                                     QStringLiteral("middlename")};
    return columns;
}

std::optional<db::AsShown> ReadClientAsShown(db::Connection& c, const QString& accno)
{
    // Both an invalid value and a null one count as no client with that number.
    const QVariant rowid = c.value(QStringLiteral("SELECT rowid FROM Patient WHERE accno = ?"), {accno});
    if (!rowid.isValid() || rowid.isNull())
        return std::nullopt;
    return db::AsShown::Row(c, QStringLiteral("Patient"), rowid.toLongLong(), ClientShownColumns());
}

ClientNow ReadClientAsShown(qint64 rowid, const db::ReadMark& read, const QStringList& shown)
{
    ClientNow now;
    // shown holds its values in ClientShownColumns order, so index 0 is the account number.
    const QString accno = shown.value(0);
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        // The row and the check that it is the one listed in one read.
        c.exec(QStringLiteral("BEGIN"));
        std::optional<db::AsShown> row =
            rowid > 0 ? db::AsShown::Row(c, QStringLiteral("Patient"), rowid, ClientShownColumns()) : ReadClientAsShown(c, accno);
        if (row) {
            bool same = true;
            // Columns are compared as text in order; a value missing from shown compares as an
            // empty string.
            for (int i = 0; i < ClientShownColumns().size(); ++i)
                same = same && row->text(ClientShownColumns().at(i)) == shown.value(i);
            // Without the row the list read, the values alone tell.
            now.state = rowid > 0 ? db::AsShown::CheckListed(c, QStringLiteral("Patient"), rowid, read, same)
                        : same    ? db::AsShown::State::Same
                                  : db::AsShown::State::Changed;
        } else {
            // Gone when neither the row id nor the number yields a row.
            now.state = db::AsShown::State::Gone;
        }
        // The transaction only holds the reads together; nothing is written.
        c.exec(QStringLiteral("COMMIT"));
        // The row is handed out only when the state is Same, so a caller never gets a row that
        // differs from what was shown.
        if (now.state == db::AsShown::State::Same)
            now.row = std::move(row);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << accno << "not read again:" << e.message;
        // After a failure the state is still the default Same with no row, so a caller must look
        // at problem before state.
        now.problem = db::CannotReadText(e);
    }
    return now;
}

Result<std::optional<db::AsShown>> ReadClientAsShown(const QString& accno)
{
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        return ReadClientAsShown(c, accno);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << accno << "not read:" << e.message;
        return Fail(db::CannotReadText(e));
    }
}

QString ClientNotAsShownText(db::AsShown::State state, const QString& name)
{
    return db::AsShown::Text(state, QStringLiteral("the record of ") + name);
}

DeleteOutcome ClientStore::remove(const QString& accno) const
{
    return removeRow(accno, nullptr).outcome;
}

ClientStore::ShownDelete ClientStore::removeShown(const db::AsShown& client) const
{
    return removeRow(client.text(QStringLiteral("accno")), &client);
}

ClientStore::ShownDelete ClientStore::removeRow(const QString& accno, const db::AsShown* shown) const
{
    ShownDelete out;
    // Only temporary numbers may be deleted: "A123456" returns NotTemporary without opening any
    // file.
    if (!accno.startsWith(QLatin1Char('T'))) {
        out.outcome = DeleteOutcome::NotTemporary;
        return out;
    }
    try {
        // The aliases are the names the SQL uses as {acct}, {data} and {book}.
        db::WriteTx tx({{QStringLiteral("acct"), files_.mainAcct},
                        {QStringLiteral("data"), files_.mainData},
                        {QStringLiteral("book"), files_.book}});
        if (shown) {
            // The number may name another client by now: only the row shown goes.
            out.stale = shown->check(tx, QStringLiteral("data"));
            if (out.stale != db::AsShown::State::Same)
                return out;
        }
        // Read under the write's locks, never before them: a sale posted while this write
        // waited for a lock would otherwise name a client who is gone.
        if (AccountInUse(tx, QStringLiteral("data"), QStringLiteral("book"), accno)) {
            out.outcome = DeleteOutcome::InUse;
            return out;
        }
        tx.exec(QStringLiteral("DELETE FROM {acct}.idcodes WHERE code = ?"), {accno});
        // With a shown row, the delete is by row id, so a client who has taken the number since is
        // never removed.
        const auto res = shown ? tx.exec(QStringLiteral("DELETE FROM {data}.patient WHERE rowid = ?"), {shown->rowid()})
                               : tx.exec(QStringLiteral("DELETE FROM {data}.patient WHERE accno = ?"), {accno});
        // When no row went, the outcome stays Failed and the write ends without a commit.
        if (res.rowsAffected == 0)
            return out;
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << accno << "not deleted:" << e.message;
        // Any database failure gives Failed, with nothing committed.
        return out;
    }
    const QString pic = IdPicturePath(accno);
    // The picture goes only after the commit; failing to remove it is logged, and the outcome is
    // still Deleted.
    if (!pic.isEmpty() && QFileInfo(pic).isFile() && !QFile::remove(pic))
        qCWarning(lcFiles) << "ID picture not removed:" << pic;
    out.outcome = DeleteOutcome::Deleted;
    return out;
}

}  // namespace tarn::cashier
