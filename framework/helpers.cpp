/*
 * Text, age and record helpers shared by the screens, working on the paths and header values held
 * in G(). Text cleaning goes through CleanText, which first drops reordering controls with
 * WithoutReorderControls. Ages come from AgeYears, which both GetAgeText and IsSenior use. Lookups
 * open a connection of their own per call. Writers either take a db::WriteTx of their own or, in
 * the overloads that receive one, run inside the caller's so reads and writes share its locks. The
 * header writers store whatever CompanyHeader 1..4 holds, which ReadBranchHeader fills.
 */
#include "helpers.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/log.h"

#include <QFile>
#include <QTextStream>

namespace tarn {


QString WithoutReorderControls(QString text)
{
    // Every code unit in U+202A..U+202E or U+2066..U+2069 is dropped; all other characters, line
    // breaks included, are kept.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    });
    return text;
}

QString CleanText(QString& text)
{
    QString t = WithoutReorderControls(text);
    t.replace(QLatin1Char('\''), QLatin1Char('`'));
    // Only the space character is trimmed here, not tabs or line breaks.
    auto trimSpaces = [](QString& s) {
        qsizetype a = 0, b = s.size();
        while (a < b && s[a] == QLatin1Char(' '))
            ++a;
        while (b > a && s[b - 1] == QLatin1Char(' '))
            --b;
        s = s.mid(a, b - a);
    };
    trimSpaces(t);
    // Repeated until no double space is left, so a run of any length ends as one: four spaces
    // become two, then one.
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    trimSpaces(t);
    // The caller's string gets the cleaned text too, e.g. "  O'Neil   Jr " becomes "O`Neil Jr" in
    // both.
    text = t;
    return t;
}

QString CleanText(const QString& text)
{
    // A local copy lets the in-place overload run without touching the caller's constant text.
    QString t = text;
    return CleanText(t);
}

QString CleanUpper(const QString& text)
{
    // trimmed() first removes outer white space such as tabs, which CleanText's space-only trim
    // would keep; upper-casing comes after cleaning.
    return CleanText(text.trimmed()).toUpper().trimmed();
}

int AgeYears(const QDate& birth, const QDate& on)
{
    // Whole months between the two dates, ignoring days; e.g. born 2000-05-20, on 2024-05-10: 288
    // months, 24 years, then the day check below gives 23.
    const int months = (on.year() - birth.year()) * 12 + (on.month() - birth.month());
    int years = months / 12;
    // Only the birthday month needs the day check: in an earlier month of the year the month
    // difference is already one short.
    if (on.month() == birth.month() && on.day() < birth.day())
        years -= 1;
    return years;
}

QString GetAgeText(const QDate& birth, const QDate& on)
{
    // An invalid date on either side gives empty text rather than a number.
    if (!birth.isValid() || !on.isValid())
        return {};
    const int years = AgeYears(birth, on);
    if (years > 0)
        return QString::number(years);
    // Under a year the age is shown in 30-day months, or in days below 30 days: 45 days gives "1
    // M", 20 days gives "20 D".
    const qint64 days = birth.daysTo(on);
    qint64 months = days / 30;
    // 360 to 365 days divide to 12; the count is held at 11 so that an age under a year never
    // shows "12 M".
    if (months == 12)
        months = 11;
    if (months > 0)
        return QString::number(months) + QStringLiteral(" M");
    return QString::number(days) + QStringLiteral(" D");
}

QString GetUnits(const QString& description)
{
    // Example: "Glucose (mg/dL)" gives "(mg/dL": the "(" is kept and only the last character is
    // cut. With no "(" the result is empty.
    const qsizetype p = description.indexOf(QLatin1Char('('));
    if (p < 0)
        return {};
    return description.mid(p, description.size() - 1 - p);
}

namespace {
// Where a client's number is used, file by file: his clinic stays, then the books' journal
// lines, receipts and invoices. `%1` is the file's prefix in the statement.
struct AccountUse {
    // Whether the statement runs on the books file rather than the client file.
    bool book;
    const char* sql;
};
// Checked in this order, stopping at the first hit; receipts and vouchers match the account number
// against the last seven characters of payor or explanation.
const AccountUse kAccountUses[] = {
    {false, "SELECT 1 FROM %1clinicrecords WHERE accno = ? LIMIT 1"},
    {true, "SELECT 1 FROM %1ledger WHERE idcode = ? LIMIT 1"},
    {true, "SELECT 1 FROM %1officialreceipt WHERE substr(payor, -7) = ? LIMIT 1"},
    {true, "SELECT 1 FROM %1arvoucher WHERE substr(explanation, -7) = ? LIMIT 1"},
};
}  // namespace

bool AccountInUse(const QString& accno)
{
    const Globals& g = G();
    // Both files are opened before any check, so a failure to open either one ends in the catch
    // below.
    try {
        db::Connection data = db::Connection::open(g.MainDataDb, true);
        db::Connection book = db::Connection::open(g.BookDb, true);
        // With an empty prefix the tables are named without a file, each statement running on its
        // own connection.
        for (const AccountUse& use : kAccountUses)
            if ((use.book ? book : data).first(QString::fromLatin1(use.sql).arg(QString()), {accno}))
                return true;
        return false;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
        return true;
    }
}

bool AccountInUse(db::WriteTx& tx, const QString& dataAlias, const QString& bookAlias, const QString& accno)
{
    for (const AccountUse& use : kAccountUses) {
        // The prefix becomes, e.g., "{data}.", so each statement names its file's alias inside the
        // caller's one transaction.
        const QString prefix = QLatin1Char('{') + (use.book ? bookAlias : dataAlias) + QStringLiteral("}.");
        if (tx.first(QString::fromLatin1(use.sql).arg(prefix), {accno}))
            return true;
    }
    return false;
}

bool IsSenior(const QString& accno)
{
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        auto row = c.first(QStringLiteral("SELECT birthdate FROM patient WHERE accno = ?"), {accno});
        // A missing client, an unparseable birthdate or a read failure all count as not senior.
        if (!row)
            return false;
        const QDate birth = dates::ParseAny(row->text(QStringLiteral("birthdate")));
        if (!birth.isValid())
            return false;
        // Sixty or more whole years as of today, counted the way AgeYears counts them.
        return AgeYears(birth, clock::Today()) >= 60;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
        return false;
    }
}

QString GetCaseNote(const QString& docno, bool wantDiagnosis)
{
    // wantDiagnosis picks the diagnosis column, otherwise referredby; the name fills both %1
    // places.
    const QString col = wantDiagnosis ? QStringLiteral("diagnosis") : QStringLiteral("referredby");
    const QString sql = QStringLiteral("SELECT %1 FROM xRecords WHERE %1 <> '' AND caseno = ? LIMIT 1").arg(col);
    // Files are read one at a time in search order and the first non-empty value wins; a read
    // failure is not caught, so later files are not tried.
    for (const QString& path : ResultDbsInSearchOrder()) {
        db::Connection c = db::Connection::open(path, true);
        if (auto row = c.first(sql, {docno}))
            return row->at(0).toString();
    }
    return {};
}

QString GetReferredBy(const QString& docno)
{
    for (const QString& path : ResultDbsInSearchOrder()) {
        db::Connection c = db::Connection::open(path, true);
        // The same search GetCaseNote makes for referredby, with the value read by column name.
        auto row = c.first(QStringLiteral("SELECT referredby FROM xRecords WHERE caseno = ? AND referredby <> '' LIMIT 1"),
                           {docno});
        if (row)
            return row->text(QStringLiteral("referredby"));
    }
    return {};
}

void RunAcctSql(const QStringList& codes)
{
    try {
        // The local temp1 copy and the main accounts file are written in one transaction, so the
        // delete and the copies land together or not at all.
        db::WriteTx tx({{QStringLiteral("loc"), files::Path(files::Db::Temp1)},
                        {QStringLiteral("acct"), G().MainAcctDb}});
        // An empty list leaves the local copy empty.
        tx.exec(QStringLiteral("DELETE FROM {loc}.fscodes"));
        for (const QString& code : codes)
            tx.exec(QStringLiteral("INSERT INTO {loc}.fscodes SELECT * FROM {acct}.fscodes WHERE code = ?"), {code});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
        // The local copy stays as it was; the report shows what it has.
    }
}

std::optional<db::Row> ReadPatient(const QString& accno)
{
    // Not caught: a read failure reaches the caller, and no row gives an empty optional.
    db::Connection c = db::Connection::open(G().MainDataDb, true);
    return c.first(QStringLiteral("SELECT * FROM patient WHERE accno = ?"), {accno});
}

int PutClientControls(db::WriteTx& tx, const QString& resAlias, const db::Row& p)
{
    const QString accno = p.text(QStringLiteral("accno"));
    // The age is computed as of today from the stored birthdate and saved as text along with the
    // other values.
    const QString age = GetAgeText(dates::ParseAny(p.text(QStringLiteral("birthdate"))), clock::Today());
    const QVariantList personal = {
        p[QStringLiteral("lastname")],  p[QStringLiteral("firstname")], p[QStringLiteral("middlename")],
        p[QStringLiteral("birthdate")], p[QStringLiteral("civilstatus")], p[QStringLiteral("sex")],
        p[QStringLiteral("streetno")],  p[QStringLiteral("barangay")],  p[QStringLiteral("muncity")],
        p[QStringLiteral("province")],  p[QStringLiteral("zipno")],     p[QStringLiteral("cellno")],
        p[QStringLiteral("landline")],  age,                            p[QStringLiteral("encoder")]};
    const QString t = QStringLiteral("{") + resAlias + QStringLiteral("}.xControls");
    // A client already in the file keeps his file number; only his personal values are rewritten.
    auto existing = tx.first(QStringLiteral("SELECT fileno FROM %1 WHERE accno = ?").arg(t), {accno});
    if (existing) {
        QVariantList params = personal;
        // accno goes last to match the WHERE, after the fifteen SET values.
        params << accno;
        tx.exec(QStringLiteral("UPDATE %1 SET lastname=?, firstname=?, middlename=?, birthdate=?, civilstatus=?, sex=?, "
                               "streetno=?, barangay=?, muncity=?, province=?, zipno=?, cellno=?, landline=?, age=?, "
                               "encoder=? WHERE accno=?")
                    .arg(t),
                params);
        return int(existing->integer(QStringLiteral("fileno")));
    }
    // The next number after the highest in the file: a highest of 41 gives 42, and an empty file
    // gives 1.
    const int fileno = tx.value(QStringLiteral("SELECT coalesce(max(fileno), 0) + 1 FROM %1").arg(t)).toInt();
    // Parameters run accno, the fifteen personal values, then fileno, matching the INSERT's column
    // order.
    QVariantList params{accno};
    params += personal;
    params << fileno;
    tx.exec(QStringLiteral("INSERT INTO %1 (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                           "streetno, barangay, muncity, province, zipno, cellno, landline, age, encoder, fileno) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(t),
            params);
    return fileno;
}

int PutClientControls(const QString& accno, int kind)
{
    // Kinds other than 1..6 give 0 before any file is opened.
    const QString res = ResultDbPath(kind);
    if (res.isEmpty())
        return 0;
    try {
        auto patient = ReadPatient(accno);
        // A missing client gives 0 and nothing is written.
        if (!patient)
            return 0;
        db::WriteTx tx(QStringLiteral("res"), res);
        const int fileno = PutClientControls(tx, QStringLiteral("res"), *patient);
        tx.commit();
        return fileno;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
        return 0;
    }
}

void PutCaseNote(QString& text, const QString& docno, bool isDiagnosis)
{
    // Cleaned first, so the caller's text and every file receive the same value.
    CleanText(text);
    const QStringList dbs = ResultDbsInSearchOrder();
    db::WriteTx::Files files;
    // Each file is attached as r0..r5 in search order, and every update shares the one
    // transaction.
    for (int i = 0; i < dbs.size(); ++i)
        files.push_back({QStringLiteral("r%1").arg(i), dbs[i]});
    db::WriteTx tx(files);
    const QString col = isDiagnosis ? QStringLiteral("diagnosis") : QStringLiteral("referredby");
    // A file with no record for the document just updates no row.
    for (int i = 0; i < dbs.size(); ++i)
        tx.exec(QStringLiteral("UPDATE {r%1}.xRecords SET %2 = ? WHERE caseno = ?").arg(i).arg(col), {text, docno});
    tx.commit();
}

bool BranchIsGood(const QString& branch)
{
    // The file name is appended to ParentDir as it stands.
    QFile f(G().ParentDir + QLatin1String(files::kBranchFile));
    // A missing or unreadable file means the branch is not confirmed.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    // Only the first line counts: a first line of " main " matches "MAIN".
    const QString first = in.readLine();
    return first.trimmed().toUpper() == branch.trimmed().toUpper();
}

bool PutHeaderRow(const QString& dummyFile, bool stampXxx)
{
    const Globals& g = G();
    // Index 0 of CompanyHeader is not written; the four values follow the column order both
    // statements use.
    const QVariantList values{g.CompanyHeader[1], g.CompanyHeader[2], g.CompanyHeader[3], g.CompanyHeader[4]};
    try {
        db::WriteTx tx(QStringLiteral("t"), os::DummyDir() + dummyFile);
        // With stampXxx false an existing row keeps its xxx; a row inserted below gets xxx = 1
        // either way.
        const auto res = tx.exec(stampXxx ? QStringLiteral("UPDATE {t}.headers SET company = ?, address = ?, telnos = ?, "
                                                           "tinno = ?, xxx = 1")
                                          : QStringLiteral("UPDATE {t}.headers SET company = ?, address = ?, telnos = ?, "
                                                           "tinno = ?"),
                                 values);
        // The installed files carried one header row; a fresh one gets it here.
        if (res.rowsAffected == 0)
            tx.exec(QStringLiteral("INSERT INTO {t}.headers (company, address, telnos, tinno, xxx) VALUES (?, ?, ?, ?, 1)"),
                    values);
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "report header not written to" << dummyFile << ":" << e.message;
        return false;
    }
}

bool ReadBranchHeader(const QString& branch)
{
    // Not caught: a failure to read the system file reaches the caller before any global changes.
    db::Connection c = db::Connection::open(G().SystemDb, true);
    auto row = c.first(QStringLiteral("SELECT branchname, branchadd, branchtel, branchtinno FROM xCorp "
                                      "WHERE branchcode = ?"),
                       {branch});
    if (!row)
        return false;
    Globals& g = G();
    // BranchName gets a trailing blank; CompanyHeader[1] holds the bare name.
    g.BranchName = row->text(QStringLiteral("branchname")) + QLatin1Char(' ');
    g.CompanyHeader[1] = row->text(QStringLiteral("branchname"));
    g.CompanyHeader[2] = row->text(QStringLiteral("branchadd"));
    g.CompanyHeader[3] = row->text(QStringLiteral("branchtel"));
    g.CompanyHeader[4] = row->text(QStringLiteral("branchtinno"));
    return true;
}

void PutMyHeaders()
{
    // Each result goes unchecked: a failure on temp1 still lets temp2 be written, and nothing
    // reaches the caller.
    for (const files::Db file : {files::Db::Temp1, files::Db::Temp2})
        PutHeaderRow(files::Rel(file), false);
}

}  // namespace tarn
