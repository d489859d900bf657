/*
 * Saves client records: a new client under a temporary number drawn inside his own write, an edit,
 * and a renumbering that carries the number into the clinic tables, the orders, every result
 * database's client copy, the item ledgers and the books. Before writing, a save refuses an empty
 * last name, checks the names for a namesake (CheckPHICNo) and may ask for confirmation; an edit
 * of a loaded row first checks that the row is still as loaded, and checks again inside the write.
 * writeUpdate does its write through SplitWrite, which splits the files over two writes when there
 * are more than one connection attaches, commits the later one first and puts back the result
 * copies if the first one then fails. The ID picture is stored only after the database write
 * commits, and a picture failure comes back as the message of a Saved outcome. The remaining
 * functions read a client for the editor and complete a typed field.
 */
#include "clientsave.h"

#include "cashier/core/clients.h"
#include "cashier/core/search.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/immediate.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <map>

namespace tarn::cashier {

namespace {

// The aliases under which the files are attached; the SQL names them as {data} and so on, and
// SplitWrite::of finds the write that holds each.
const QString kData = QStringLiteral("data");
const QString kAcct = QStringLiteral("acct");
const QString kBook = QStringLiteral("book");
const QString kCash = QStringLiteral("cash");
const QString kLabInv = QStringLiteral("labinv");
const QString kRadInv = QStringLiteral("radinv");
const QString kOrders = QStringLiteral("orders");

// One connection attaches at most eleven files.
constexpr int kFilesPerConnection = 11;

// The personal columns of a result database's client copy that a save rewrites.
const QStringList kCopyColumns = {QStringLiteral("accno"),   QStringLiteral("lastname"), QStringLiteral("firstname"),
                                  QStringLiteral("middlename"), QStringLiteral("birthdate"), QStringLiteral("civilstatus"),
                                  QStringLiteral("sex"),     QStringLiteral("streetno"), QStringLiteral("barangay"),
                                  QStringLiteral("muncity"), QStringLiteral("province")};

// resAlias(0) is "res1"; FromGlobals gives six result files, "res1" to "res6".
QString resAlias(int i)
{
    return QStringLiteral("res") + QString::number(i + 1);
}

// Used only after a renumbering fails, to tell a taken number from other failures.
bool isUniqueViolation(const db::DbError& e)
{
    return e.code == 2067 || e.code == 1555;  // SQLITE_CONSTRAINT_UNIQUE, _PRIMARYKEY
}

QString namesOf(const ClientRecord& r)
{
    // Unlike displayName it ends in a period: "Last, First (Middle).".
    return r.lastname + QStringLiteral(", ") + r.firstname + QStringLiteral(" (") + r.middlename + QStringLiteral(").");
}

QString similarQuestion(const ClientRecord& r, bool leadingBreak)
{
    // The break in front is asked for by a new save (true) and left out by an update (false).
    return (leadingBreak ? kCrLf : QString()) + r.lastname + QStringLiteral(", ") + r.firstname +
           QStringLiteral(" is already recorded.") + kCrLf + kCrLf + QStringLiteral("Middlenames may differ though.") + kCrLf +
           QStringLiteral("[YES] to continue and save Client.") + kCrLf + QStringLiteral("[NO] to check for double posting.");
}

ClientSaveOutcome outcome(ClientSaveOutcome::Status s, QString message)
{
    ClientSaveOutcome o;
    o.status = s;
    o.message = std::move(message);
    return o;
}

ClientSaveOutcome staleOutcome(db::AsShown::State state, const QString& name)
{
    ClientSaveOutcome o = outcome(ClientSaveOutcome::Stale, ClientNotAsShownText(state, name));
    // The state is kept so that a caller can tell Gone from Changed.
    o.stale = state;
    return o;
}

// The columns the editor shows: what its save relies on being as loaded.
const QStringList kEditorColumns = {QStringLiteral("accno"),    QStringLiteral("lastname"),  QStringLiteral("firstname"),
                                    QStringLiteral("middlename"), QStringLiteral("birthdate"), QStringLiteral("civilstatus"),
                                    QStringLiteral("sex"),      QStringLiteral("streetno"),  QStringLiteral("barangay"),
                                    QStringLiteral("muncity"),  QStringLiteral("province"),  QStringLiteral("zipno"),
                                    QStringLiteral("cellno"),   QStringLiteral("landline"),  QStringLiteral("opdindex")};

// A write over more files than one connection can attach: the files in groups, each group
// one write, opened in the order of the files' paths so that two workstations never wait on
// each other in a cycle. The result databases whose paths sort last form the later groups;
// they are committed first, and their client copies are put back should a later commit
// fail, so the whole stays all or nothing.
class SplitWrite {
public:
    SplitWrite(const db::WriteTx::Files& files, const QStringList& restorable)
    {
        db::WriteTx::Files all = files;
        // Sorting by absolute path gives every workstation the same order of opening.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return QFileInfo(a.second).absoluteFilePath() < QFileInfo(b.second).absoluteFilePath();
        });
        db::WriteTx::Files first, late;
        // With the six result files and seven others, 13 files give a lateCount of 2; 11 or fewer
        // give 0 and a single write.
        const int lateCount = std::max<int>(0, int(all.size()) - kFilesPerConnection);
        // Walking from the last path back, the first lateCount result databases met go to the
        // later write; inserting at the front keeps each write in path order.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (int(late.size()) < lateCount && restorable.contains(it->first))
                late.insert(late.begin(), *it);
            else
                first.insert(first.begin(), *it);
        }
        // The first write is opened before the later one, following the path order.
        groups_.push_back(std::make_unique<db::WriteTx>(first));
        if (!late.empty()) {
            lateFiles_ = late;
            groups_.push_back(std::make_unique<db::WriteTx>(late));
        }
    }

    db::WriteTx& of(const QString& alias)
    {
        for (auto& g : groups_)
            if (g->has(alias))
                return *g;
        // An alias in neither write throws, so it ends the save as a failure like any database
        // error.
        throw db::DbError(QStringLiteral("no file for ") + alias);
    }
    db::ExecResult exec(const QString& alias, const QString& sql, const QVariantList& params = {})
    {
        return of(alias).exec(sql, params);
    }

    // Keeps the client copies of the later groups' result databases as they are now.
    void keep(const QStringList& accnos)
    {
        // Only result databases in the later write are kept; keep must run before any change, so
        // the rows hold their old values.
        for (const auto& [alias, path] : lateFiles_) {
            for (const QString& a : accnos)
                for (const db::Row& r : of(alias).rows(QStringLiteral("SELECT rowid AS rid, %1 FROM {%2}.xControls WHERE accno = ?")
                                                           .arg(kCopyColumns.join(QStringLiteral(", ")), alias),
                                                       {a})) {
                    QVariantList v;
                    for (const QString& c : kCopyColumns)
                        v << r[c];
                    // The row id goes last, matching the parameters of the UPDATE in restore: the
                    // eleven column values, then the row id.
                    v << r[QStringLiteral("rid")];
                    kept_[alias].push_back(v);
                }
        }
    }

    void commit()
    {
        // The later writes commit from the last down to index 1; if one of them throws, the
        // exception leaves before the first write commits.
        for (size_t i = groups_.size(); i-- > 1;)
            groups_[i]->commit();
        try {
            groups_[0]->commit();
        } catch (const db::DbError& e) {
            // The later write has committed by now, so its copies are put back before the failure
            // is passed on.
            if (groups_.size() > 1)
                restore();
            throw;
        }
    }

private:
    void restore()
    {
        QStringList sets;
        for (const QString& c : kCopyColumns)
            sets << c + QStringLiteral(" = ?");
        try {
            // A new write over the later files, since the old one has already committed.
            db::WriteTx tx(lateFiles_);
            for (const auto& [alias, rows] : kept_)
                for (const QVariantList& v : rows)
                    tx.exec(QStringLiteral("UPDATE {%1}.xControls SET %2 WHERE rowid = ?").arg(alias, sets.join(QStringLiteral(", "))),
                            v);
            tx.commit();
        } catch (const db::DbError& e) {
            // A failure here is only logged: the save still reports the first write's failure.
            qCCritical(lcPos) << "client copies of the result databases not put back after a failed client save:" << e.message;
        }
    }

    // Index 0 is the first write; index 1, when present, holds the later result databases.
    std::vector<std::unique_ptr<db::WriteTx>> groups_;
    // Empty when everything fits on one connection.
    db::WriteTx::Files lateFiles_;
    // Per alias, the values saved by keep, in restore's parameter order.
    std::map<QString, std::vector<QVariantList>> kept_;
};

}  // namespace

QString ClientRecord::displayName() const
{
    return lastname + QStringLiteral(", ") + firstname + QStringLiteral(" (") + middlename + QStringLiteral(")");
}

ClientSaveFiles ClientSaveFiles::FromGlobals()
{
    const Globals& g = G();
    // The result files are listed in the order that resAlias numbers them.
    return {g.MainDataDb, g.MainAcctDb, g.BookDb,      g.CashierDb, g.LabInvDb, g.RadInvDb, g.TarnChargeDb,
            {g.LabResDb, g.XrayResDb, g.UltResDb, g.EchoResDb, g.CtResDb, g.MamResDb},
            g.ServerPath + rel::IdPics};
}

QString DrawTemporaryNumber(db::WriteTx& tx, const QString& alias, int limit)
{
    // The alias is pasted into the table name, so the caller's write must have that file attached
    // under it.
    const QString t = QStringLiteral("{") + alias + QStringLiteral("}.Patient");
    const QVariant top = tx.value(
        QStringLiteral("SELECT max(CAST(substr(accno, -6) AS INTEGER)) FROM %1 WHERE substr(accno, 1, 1) = 'T'").arg(t));
    // With no temporary client yet, numbering starts at T000000.
    if (top.isNull())
        return QStringLiteral("T000000");
    const qint64 highest = top.toLongLong();
    // Below the limit, one past the highest: T000041 gives T000042.
    if (highest < limit)
        return QStringLiteral("T") + QStringLiteral("%1").arg(highest + 1, 6, 10, QLatin1Char('0'));
    // The lowest free number from 1 on: 1 itself, or one past a taken number whose successor
    // is free.
    const QVariant free = tx.value(
        QStringLiteral("SELECT min(n) FROM (SELECT 1 AS n UNION ALL SELECT CAST(substr(accno, -6) AS INTEGER) + 1 FROM %1 "
                       "WHERE substr(accno, 1, 1) = 'T') AS c WHERE n BETWEEN 1 AND ? AND NOT EXISTS (SELECT 1 FROM %1 "
                       "WHERE accno = 'T' || substr('000000' || c.n, -6))")
            .arg(t),
        {limit});
    // Null when every number from 1 up to the limit is taken.
    if (free.isNull())
        return {};
    return QStringLiteral("T") + QStringLiteral("%1").arg(free.toLongLong(), 6, 10, QLatin1Char('0'));
}

ClientSaver::ClientSaver(ClientSaveFiles files) : files_(std::move(files)) {}

QString ClientSaver::GetAccNo() const
{
    try {
        // Read under a write's lock, but nothing is inserted, so the number is not held for anyone
        // once this returns.
        db::WriteTx tx(kData, files_.mainData);
        return DrawTemporaryNumber(tx, kData);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "next client number not read:" << e.message;
        return {};
    }
}

bool ClientSaver::CheckExistAccNo(const QString& number) const
{
    try {
        db::Connection c = db::Connection::open(files_.mainData, true);
        return c.first(QStringLiteral("SELECT accno FROM patient WHERE accno = ?"), {number}).has_value();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client number" << number << "not looked up:" << e.message;
        // A failed lookup answers true, so the number counts as taken.
        return true;
    }
}

int ClientSaver::CheckPHICNo(const QString& last, const QString& first, const QString& middle) const
{
    try {
        db::Connection c = db::Connection::open(files_.mainData, true);
        // 2: a client with the same last, first and non-empty middle name; an empty middle name
        // can at most give 1.
        if (c.first(QStringLiteral("SELECT accno FROM patient WHERE lastname = ? AND firstname = ? AND middlename = ? AND "
                                   "middlename <> ''"),
                    {last, first, middle}))
            return 2;
        // 1: a client with the same last and first name; 0: none.
        return c.first(QStringLiteral("SELECT accno FROM patient WHERE lastname = ? AND firstname = ?"), {last, first}) ? 1 : 0;
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client names not looked up:" << e.message;
        // A failed lookup answers 2, which the saves treat as a duplicate and refuse.
        return 2;
    }
}

bool ClientSaver::LockEdits(const QString& accno) const
{
    try {
        db::Connection c = db::Connection::open(files_.mainData, true);
        // True when any clinic record of the client has a discharge; update then keeps his number
        // and opdindex.
        return c
            .first(QStringLiteral("SELECT p.accno FROM patient p JOIN clinicrecords r ON p.accno = r.accno JOIN clinicdischarge d "
                                  "ON r.caseno = d.caseno WHERE p.accno = ? LIMIT 1"),
                   {accno})
            .has_value();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "discharges of" << accno << "not read:" << e.message;
        // A failed read answers true, so the number is kept.
        return true;
    }
}

QString ClientSaver::picturePath(const QString& accno) const
{
    if (!ValidAccountNumber(accno))
        return {};
    return files_.pictures + accno + QStringLiteral(".jpg");
}

Result<> ClientSaver::StorePicture(const QString& oldNumber, const QString& newNumber, const std::optional<QImage>& picture) const
{
    const QString oldPath = picturePath(oldNumber);
    const QString newPath = picturePath(newNumber);
    // Both numbers must be valid, even when they are the same.
    if (oldPath.isEmpty() || newPath.isEmpty())
        return Fail(QStringLiteral("The ID picture was not stored: the account number is not valid."));
    if (picture && !picture->isNull()) {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(files_.pictures))
            return Fail(QStringLiteral("The ID picture folder cannot be made."));
        QSaveFile out(newPath);
        // QSaveFile replaces the old picture only when commit succeeds, so a failed write leaves
        // the previous file in place.
        if (!out.open(QIODevice::WriteOnly) || !picture->save(&out, "JPG") || !out.commit()) {
            qCWarning(lcFiles) << "ID picture not written:" << newPath << out.errorString();
            return Fail(QStringLiteral("The ID picture could not be written: ") + out.errorString());
        }
    } else if (QFileInfo::exists(newPath) && !QFile::remove(newPath)) {
        qCWarning(lcFiles) << "ID picture not removed:" << newPath;
    }
    // After a renumbering the picture under the old number goes; failing to remove it is only
    // logged.
    if (oldPath != newPath && QFileInfo::exists(oldPath) && !QFile::remove(oldPath))
        qCWarning(lcFiles) << "old ID picture not removed:" << oldPath;
    return Ok();
}

ClientSaveOutcome ClientSaver::SaveNewPatient(const ClientRecord& rec, const QString& user, bool confirmed,
                                              const std::optional<QImage>& picture) const
{
    // Refused before any file is read.
    if (rec.lastname.isEmpty())
        return outcome(ClientSaveOutcome::EmptyLastName, kCrLf + kCrLf + QStringLiteral("Lastname Field should not be empty."));
    // The name check runs on its own connection, before the write is opened.
    const int dup = CheckPHICNo(rec.lastname, rec.firstname, rec.middlename);
    if (dup == 2)
        return outcome(ClientSaveOutcome::Duplicate, kCrLf + QStringLiteral("System can't save ") + namesOf(rec) + kCrLf + kCrLf +
                                                         QStringLiteral("Client is already recorded."));
    if (dup == 1 && !confirmed)
        return outcome(ClientSaveOutcome::NeedsConfirmation, similarQuestion(rec, true));

    ClientSaveOutcome o;
    try {
        // The number is drawn and inserted in the same write, so no other save can take it between
        // the two.
        db::WriteTx tx({{kData, files_.mainData}, {kAcct, files_.mainAcct}});
        const QString accno = DrawTemporaryNumber(tx, kData);
        if (accno.isEmpty())
            return outcome(ClientSaveOutcome::LimitReached, kCrLf + QStringLiteral("Automatic assignment of Clinic number failed. ") +
                                                                rec.accountType + QStringLiteral(" 999,999 record limit is reached."));
        tx.exec(QStringLiteral("INSERT INTO {data}.Patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                               "streetno, barangay, muncity, province, zipno, cellno, landline, picpath, opdindex, encoder) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {accno, rec.lastname, rec.firstname, rec.middlename, dates::Iso(rec.birthdate), rec.civilstatus, rec.sex,
                 rec.streetno, rec.barangay, rec.muncity, rec.province, rec.zipno, rec.cellno, rec.landline,
                 picturePath(accno), rec.opdindex, user});
        // The subsidiary id is described by the display name.
        tx.exec(QStringLiteral("INSERT INTO {acct}.idcodes (code, description) VALUES (?, ?)"), {accno, rec.displayName()});
        tx.commit();
        o.accno = accno;
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "new client not saved:" << e.message;
        return outcome(ClientSaveOutcome::Failed, QStringLiteral("The client was not saved: ") + db::SaveFailureReason(e));
    }
    o.status = ClientSaveOutcome::Saved;
    o.displayName = rec.displayName();
    // The picture is stored after the commit; its failure leaves the status Saved and puts its
    // text in message.
    if (const Result<> p = StorePicture(o.accno, o.accno, picture); !p)
        o.message = p.error();
    return o;
}

ClientSaveOutcome ClientSaver::UpdateOldPatient(const QString& storedNumber, const QString& currentName, const ClientRecord& rec,
                                                const QString& user, bool confirmed, const std::optional<QImage>& picture) const
{
    // Without a loaded row the client is looked up by the number he had.
    return update(storedNumber, nullptr, currentName, rec, user, confirmed, picture);
}

ClientSaveOutcome ClientSaver::UpdateOldPatient(const db::AsShown& loaded, const ClientRecord& rec, const QString& user,
                                                bool confirmed, const std::optional<QImage>& picture) const
{
    // With a loaded row the client is found by row id and must still be as loaded.
    return update(loaded.text(QStringLiteral("accno")), &loaded, LoadedClientName(loaded), rec, user, confirmed, picture);
}

ClientSaveOutcome ClientSaver::update(const QString& storedNumber, const db::AsShown* loaded, const QString& currentName,
                                      const ClientRecord& rec, const QString& user, bool confirmed,
                                      const std::optional<QImage>& picture) const
{
    std::optional<db::Row> stored;
    try {
        db::Connection c = db::Connection::open(files_.mainData, true);
        if (loaded) {
            // Said before any question about the names: the questions would be about another client.
            if (const db::AsShown::State s = loaded->check(c); s != db::AsShown::State::Same)
                return staleOutcome(s, currentName);
            // Read by row id, so a client renumbered since he was loaded is still this row.
            stored = c.first(QStringLiteral("SELECT * FROM patient WHERE rowid = ?"), {loaded->rowid()});
        } else {
            stored = c.first(QStringLiteral("SELECT * FROM patient WHERE accno = ?"), {storedNumber});
        }
    } catch (const db::DbError& e) {
        // A wait for another workstation given up is told as the save's own.
        if (e.busy())
            return outcome(ClientSaveOutcome::Failed, QStringLiteral("The client was not saved: ") + db::SaveFailureReason(e));
        return outcome(ClientSaveOutcome::Failed, QStringLiteral("The client could not be read: ") + e.message);
    }
    // No row by that number or row id means the client is no longer recorded.
    if (!stored)
        return outcome(ClientSaveOutcome::Failed, QStringLiteral("The client ") + storedNumber + QStringLiteral(" is not recorded."));
    if (rec.lastname.isEmpty())
        return outcome(ClientSaveOutcome::EmptyLastName, kCrLf + kCrLf + QStringLiteral("Lastname Field should not be empty."));
    // Namesakes are asked about only when a name changed, so saving a client with his names
    // unchanged never asks.
    const bool renamed = stored->text(QStringLiteral("lastname")) != rec.lastname ||
                         stored->text(QStringLiteral("firstname")) != rec.firstname ||
                         stored->text(QStringLiteral("middlename")) != rec.middlename;
    if (renamed) {
        const int dup = CheckPHICNo(rec.lastname, rec.firstname, rec.middlename);
        if (dup == 2)
            return outcome(ClientSaveOutcome::Duplicate, kCrLf + QStringLiteral("System can't update ") + currentName +
                                                             QStringLiteral(" to ") + namesOf(rec) + kCrLf + kCrLf +
                                                             QStringLiteral("That Client is already recorded."));
        if (dup == 1 && !confirmed)
            return outcome(ClientSaveOutcome::NeedsConfirmation, similarQuestion(rec, false));
    }
    const QString oldNo = stored->text(QStringLiteral("accno"));
    const bool locked = LockEdits(oldNo);
    // Locked clients keep their number: the account number in rec is not used.
    const QString newNo = locked ? oldNo : rec.accno;
    // The number is checked after the lock decision, so for a locked client the stored number is
    // the one checked.
    if (!ValidAccountNumber(newNo))
        return outcome(ClientSaveOutcome::Failed, QStringLiteral("The account number ") + newNo + QStringLiteral(" is not valid."));
    const QString taken = kCrLf + rec.accountType + QStringLiteral(" ") + newNo + QStringLiteral(", already existed. Check entries.");
    // Changing only the letter case skips the lookup of a taken number.
    if (newNo.compare(oldNo, Qt::CaseInsensitive) != 0 && CheckExistAccNo(newNo))
        return outcome(ClientSaveOutcome::NumberTaken, taken);

    ClientSaveOutcome o = writeUpdate(oldNo, newNo, locked, rec, user, loaded);
    if (o.status == ClientSaveOutcome::Stale)
        return staleOutcome(o.stale, currentName);
    // The write reports a taken number with no text; this gives it the same text as the check
    // before it.
    if (o.status == ClientSaveOutcome::NumberTaken)
        o.message = taken;
    if (o.status != ClientSaveOutcome::Saved)
        return o;
    if (const Result<> p = StorePicture(oldNo, newNo, picture); !p)
        o.message = p.error();
    return o;
}

ClientSaveOutcome ClientSaver::writeUpdate(const QString& oldNo, const QString& newNo, bool locked, const ClientRecord& rec,
                                           const QString& user, const db::AsShown* loaded) const
{
    // Compared case-sensitively, unlike the taken check in update.
    const bool renumber = newNo != oldNo;
    const QString birth = dates::Iso(rec.birthdate);
    // Data, acct and book are written on every save; the ledgers and orders are attached only for
    // a renumbering.
    db::WriteTx::Files files{{kData, files_.mainData}, {kAcct, files_.mainAcct}, {kBook, files_.book}};
    if (renumber)
        files.insert(files.end(), {{kCash, files_.cashierLedger},
                                   {kLabInv, files_.labInv},
                                   {kRadInv, files_.radInv},
                                   {kOrders, files_.clinicOrders}});
    QStringList results;
    // Result databases are always attached, since their copies' personal columns are rewritten on
    // every save.
    for (int i = 0; i < files_.results.size(); ++i) {
        files.push_back({resAlias(i), files_.results.at(i)});
        results << resAlias(i);
    }
    try {
        SplitWrite w(files, results);
        if (loaded) {
            ClientSaveOutcome o;
            // Checked again under the write's locks: the earlier check read without them.
            o.stale = loaded->check(w.of(kData), kData);
            if (o.stale != db::AsShown::State::Same) {
                o.status = ClientSaveOutcome::Stale;
                return o;
            }
        }
        // Both numbers' copies are kept as they are before any change, so restore can put back
        // both.
        w.keep({oldNo, newNo});
        if (renumber) {
            // The clinic's own tables, the orders it left for the cashier, every result
            // database's client copy and the item ledgers' encoder tail follow the client.
            for (const char* t : {"clinicrecords", "patientphic", "patientadd"})
                w.exec(kData, QStringLiteral("UPDATE {data}.%1 SET accno = ? WHERE accno = ?").arg(QLatin1String(t)), {newNo, oldNo});
            w.exec(kOrders, QStringLiteral("UPDATE {orders}.items SET accno = ? WHERE accno = ?"), {newNo, oldNo});
            for (const QString& r : results)
                w.exec(r, QStringLiteral("UPDATE {%1}.xControls SET accno = ? WHERE accno = ?").arg(r), {newNo, oldNo});
            // The encoder tail is " - " and the seven-character number, ten characters: "X -
            // T000012" loses its last 7 and becomes "X - A000045".
            for (const QString& l : {kCash, kLabInv, kRadInv})
                w.exec(l,
                       QStringLiteral("UPDATE {%1}.ledger SET encoder = substr(encoder, 1, length(encoder) - 7) || ? "
                                      "WHERE substr(encoder, -10) = ?")
                           .arg(l),
                       {newNo, QStringLiteral(" - ") + oldNo});
        }
        // In the order of both UPDATE statements' personal columns, from lastname to picpath.
        const QVariantList personal{rec.lastname, rec.firstname, rec.middlename, birth,    rec.civilstatus, rec.sex,
                                    rec.streetno, rec.barangay,  rec.muncity,    rec.province, rec.zipno,   rec.cellno,
                                    rec.landline, picturePath(newNo)};
        db::ExecResult res;
        // A locked client's accno and opdindex are left as they are.
        if (locked) {
            QVariantList p = personal;
            p << user << oldNo;
            res = w.exec(kData,
                         QStringLiteral("UPDATE {data}.Patient SET lastname = ?, firstname = ?, middlename = ?, birthdate = ?, "
                                        "civilstatus = ?, sex = ?, streetno = ?, barangay = ?, muncity = ?, province = ?, zipno = ?, "
                                        "cellno = ?, landline = ?, picpath = ?, encoder = ? WHERE accno = ?"),
                         p);
        } else {
            QVariantList p{newNo};
            p << personal << rec.opdindex << user << oldNo;
            res = w.exec(kData,
                         QStringLiteral("UPDATE {data}.Patient SET accno = ?, lastname = ?, firstname = ?, middlename = ?, "
                                        "birthdate = ?, civilstatus = ?, sex = ?, streetno = ?, barangay = ?, muncity = ?, "
                                        "province = ?, zipno = ?, cellno = ?, landline = ?, picpath = ?, opdindex = ?, encoder = ? "
                                        "WHERE accno = ?"),
                         p);
        }
        // No row by the old number: the save fails, and the writes end without a commit.
        if (res.rowsAffected == 0)
            return outcome(ClientSaveOutcome::Failed, QStringLiteral("The client ") + oldNo + QStringLiteral(" is no longer recorded."));
        w.exec(kAcct, QStringLiteral("UPDATE {acct}.idcodes SET code = ?, description = ? WHERE code = ?"),
               {newNo, rec.displayName(), oldNo});

        // The books name the client by number at the end of their texts.
        w.exec(kBook, QStringLiteral("UPDATE {book}.ledger SET idcode = ? WHERE idcode = ?"), {newNo, oldNo});
        // "Reyes" gives "R."; an empty middle name gives ".".
        const QString initial = rec.middlename.left(1) + QStringLiteral(".");
        const struct {
            const char* prefix;
            bool initialOnly;
        } charges[] = {{"CLINICAL CHARGES of ", false},
                       {"LABORATORY CHARGES of ", true},
                       {"RADIOLOGY CHARGES of ", true},
                       {"PHARMACY CHARGES of ", true}};
        for (const auto& c : charges) {
            const QString prefix = QLatin1String(c.prefix);
            const QString text = prefix + rec.lastname + QStringLiteral(", ") + rec.firstname + QStringLiteral(" ") +
                                 (c.initialOnly ? initial : rec.middlename) + QStringLiteral(" - ") + newNo;
            // Vouchers are found by their prefix and an old number in the last 7 characters; the
            // whole text is rebuilt from the new names, for example "LABORATORY CHARGES of Last,
            // First M. - A000045".
            w.exec(kBook,
                   QStringLiteral("UPDATE {book}.arvoucher SET explanation = ? WHERE substr(explanation, -7) = ? AND "
                                  "substr(explanation, 1, ?) = ?"),
                   {text, oldNo, prefix.size(), prefix});
        }
        // Receipts are matched by the old number in the last 7 characters; the payor text is
        // rebuilt with the full middle name.
        w.exec(kBook, QStringLiteral("UPDATE {book}.officialreceipt SET payor = ? WHERE substr(payor, -7) = ?"),
               {rec.lastname + QStringLiteral(", ") + rec.firstname + QStringLiteral(" ") + rec.middlename + QStringLiteral(" - ") +
                    newNo,
                oldNo});
        // By now the copies carry the new number, so they are found under newNo, whether or not
        // the client was renumbered.
        for (const QString& r : results)
            w.exec(r,
                   QStringLiteral("UPDATE {%1}.xControls SET lastname = ?, firstname = ?, middlename = ?, birthdate = ?, "
                                  "civilstatus = ?, sex = ?, streetno = ?, barangay = ?, muncity = ?, province = ? WHERE accno = ?")
                       .arg(r),
                   {rec.lastname, rec.firstname, rec.middlename, birth, rec.civilstatus, rec.sex, rec.streetno, rec.barangay,
                    rec.muncity, rec.province, newNo});
        w.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << oldNo << "not saved as" << newNo << ":" << e.message;
        // A unique violation while renumbering is read as the new number having been taken after
        // the check in update; the message is added there.
        if (renumber && isUniqueViolation(e))
            return outcome(ClientSaveOutcome::NumberTaken, {});
        return outcome(ClientSaveOutcome::Failed, QStringLiteral("The client was not saved: ") + db::SaveFailureReason(e));
    }
    ClientSaveOutcome o;
    o.status = ClientSaveOutcome::Saved;
    o.accno = newNo;
    o.displayName = rec.displayName();
    return o;
}

Result<std::optional<db::Row>> ReadClientRow(const QString& accno)
{
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        // No client with that number gives an empty optional rather than a failure.
        return c.first(QStringLiteral("SELECT * FROM patient WHERE accno = ?"), {accno});
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << accno << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

QString LoadedClientName(const db::AsShown& loaded)
{
    // The same form as displayName, built from the row as loaded.
    return loaded.text(QStringLiteral("lastname")) + QStringLiteral(", ") + loaded.text(QStringLiteral("firstname")) +
           QStringLiteral(" (") + loaded.text(QStringLiteral("middlename")) + QStringLiteral(")");
}

Result<EditorClient> ReadClientForEditor(const QString& accno, const std::optional<db::AsShown>& chosen)
{
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        EditorClient out;
        if (chosen) {
            // The check and the editor's read in one read: a client removed and replaced in his
            // row between the two is never loaded as the one chosen.
            framework::InImmediateWrite(
                c,
                [&] {
                    // The row is read only when the chosen row is still as chosen; otherwise stale
                    // says why and row stays empty.
                    if (chosen->now(c, out.stale) && out.stale == db::AsShown::State::Same)
                        out.row = db::AsShown::Row(c, QStringLiteral("Patient"), chosen->rowid(), kEditorColumns);
                },
                true);
            return out;
        }
        // Without a chosen row, the row the number names now, with no check.
        const QVariant rowid = c.value(QStringLiteral("SELECT rowid FROM Patient WHERE accno = ?"), {accno});
        if (rowid.isValid() && !rowid.isNull())
            out.row = db::AsShown::Row(c, QStringLiteral("Patient"), rowid.toLongLong(), kEditorColumns);
        return out;
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client" << accno << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

Result<std::optional<db::AsShown>> ReadClientAsNow(const db::AsShown& loaded)
{
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        db::AsShown::State state = db::AsShown::State::Gone;
        // The state is not passed on: the caller gets only the row, or none.
        return loaded.now(c, state);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "client row" << loaded.rowid() << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

Result<QString> CompleteClientField(const QString& column, const QString& prefix)
{
    try {
        // The first client recorded whose value starts with the prefix, without reading every
        // client when none does: the values that start with it lie together in the column's
        // index, and the first entry of each value there is its first client. So each value
        // in that range costs two seeks, and the earliest of their first clients gives it.
        static const QStringList indexed = {QStringLiteral("lastname"), QStringLiteral("firstname"), QStringLiteral("middlename"),
                                            QStringLiteral("barangay"), QStringLiteral("muncity"),   QStringLiteral("province"),
                                            QStringLiteral("landline")};
        // Only these names reach the SQL text, and each needs a Patient_ index for the INDEXED BY
        // clause.
        if (!indexed.contains(column))
            return Fail(QStringLiteral("No auto-completion for %1.").arg(column));
        // Asked at each key: a file another workstation holds is given up at once, the key typed
        // as it stands, rather than holding the editor.
        db::Connection c = db::Connection::open(G().MainDataDb, true, kTypingWaitMs);
        // v walks the distinct values from the prefix up and stops after the first one that no
        // longer matches; with values "Sa", "Sal", "Sam" and "Sb" and the prefix "Sa", v is Sa,
        // Sal, Sam, Sb, firsts keeps the lowest row id of the first three, and the value of the
        // lowest of those is returned.
        const QString sql =
            QStringLiteral(
                "WITH RECURSIVE v(x) AS (SELECT (SELECT min(%1) FROM Patient WHERE %1 <> '' AND %1 >= ?) "
                "UNION ALL SELECT (SELECT min(%1) FROM Patient WHERE %1 <> '' AND %1 > v.x) FROM v WHERE v.x LIKE ? ESCAPE "
                "'\\'), "
                "firsts(r) AS (SELECT (SELECT min(rowid) FROM Patient INDEXED BY Patient_%1 WHERE %1 <> '' AND %1 = v.x) "
                "FROM v WHERE v.x LIKE ? ESCAPE '\\') "
                "SELECT %1 FROM Patient WHERE rowid = (SELECT min(r) FROM firsts)")
                .arg(column);
        const QString pattern = db::likeStartsWith(prefix);
        // With no match the subquery gives null, which toString turns into an empty string.
        return c.value(sql, {prefix, pattern, pattern}).toString();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "auto-completion not read:" << e.message;
        return Fail(db::CannotReadText(e));
    }
}

}  // namespace tarn::cashier
