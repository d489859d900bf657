#include "clients.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarn::cashier {

bool ValidAccountNumber(const QString& accno)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][0-9]{6}$"));
    return re.match(accno).hasMatch();
}

QString IdPicturePath(const QString& accno)
{
    if (!ValidAccountNumber(accno))
        return {};
    return G().ServerPath + rel::IdPics + accno + QStringLiteral(".jpg");
}

ClientFiles ClientFiles::FromGlobals()
{
    return {G().MainDataDb, G().MainAcctDb};
}

ClientStore::ClientStore(ClientFiles files) : files_(std::move(files)) {}

DeleteOutcome ClientStore::remove(const QString& accno) const
{
    if (!accno.startsWith(QLatin1Char('T')))
        return DeleteOutcome::NotTemporary;
    if (AccountInUse(accno))
        return DeleteOutcome::InUse;
    try {
        db::WriteTx tx({{QStringLiteral("acct"), files_.mainAcct}, {QStringLiteral("data"), files_.mainData}});
        tx.exec(QStringLiteral("DELETE FROM {acct}.idcodes WHERE code = ?"), {accno});
        const auto res = tx.exec(QStringLiteral("DELETE FROM {data}.patient WHERE accno = ?"), {accno});
        if (res.rowsAffected == 0)
            return DeleteOutcome::Failed;
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << accno << "not deleted:" << e.message;
        return DeleteOutcome::Failed;
    }
    const QString pic = IdPicturePath(accno);
    if (!pic.isEmpty() && QFileInfo(pic).isFile() && !QFile::remove(pic))
        qCWarning(lcFiles) << "ID picture not removed:" << pic;
    return DeleteOutcome::Deleted;
}

}  // namespace tarn::cashier
