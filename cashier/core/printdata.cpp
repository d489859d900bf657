/*
 * Builds slip print data by copying one document's header and lines from the server databases into
 * the scratch tables ordummy and ordetails, then writing examination numbers onto the lines. Each
 * public fill runs through runFill, which empties both tables, calls the fill on one write
 * transaction and commits only after the fill returns. After the copy, walkLines reads the copied
 * lines back. For each laboratory or radiology line, RecordCursor searches the result database
 * chosen by the line's letter and units. putNumbers writes the found record's file and sequence
 * numbers into the line's encoder and remarks columns; clearNumbers blanks them.
 */
#include "cashier/core/printdata.h"

#include "cashier/core/booklookups.h"
#include "framework/docno.h"
#include "framework/examkinds.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <map>
#include <optional>
#include <vector>

namespace tarn::cashier {

namespace {

// The alias paired with the {t} placeholder that every scratch statement below uses.
const QString kT = QStringLiteral("t");

// The item-ledger columns, in the order ordetails keeps them.
const QStringList kLineColumns = {
    QStringLiteral("ref"),     QStringLiteral("refno"),      QStringLiteral("dates"),   QStringLiteral("itemcode"),
    QStringLiteral("itemdesc"), QStringLiteral("qty"),       QStringLiteral("units"),   QStringLiteral("price"),
    QStringLiteral("discount"), QStringLiteral("amount"),    QStringLiteral("expirydate"), QStringLiteral("remarks"),
    QStringLiteral("posted"),  QStringLiteral("cancelled"),  QStringLiteral("encoder"), QStringLiteral("times"),
    QStringLiteral("overdisc"), QStringLiteral("transno")};

// Every fill inserts its header through these names, so readInvoice aliases its columns to match
// them.
const QStringList kHeaderColumns = {
    QStringLiteral("orno"),       QStringLiteral("ordate"),     QStringLiteral("payor"),
    QStringLiteral("explanation"), QStringLiteral("encoder"),   QStringLiteral("creditno"),
    QStringLiteral("creditcard"), QStringLiteral("checkno"),    QStringLiteral("checkdate"),
    QStringLiteral("checkbank")};

// What the slip shows of the client in the reused check and card columns.
struct ClientSlots {
    QString sex;
    QString birth;
    QString age;
    QString doctor;  // requesting doctor or company
    QString name;    // display name; empty when none is built
};

// Every display slot starts as none, so a missing client number or an unknown account still prints
// none for sex, birth and age. Doctor and name stay empty. The doctor slot comes from the landline
// column. A birth date that does not parse empties both birth and age rather than leaving none.
ClientSlots readClient(const QString& clientNo, const QString& none, const QDate& ageOn, bool withName)
{
    ClientSlots c{none, none, none, {}, {}};
    if (clientNo.isEmpty())
        return c;
    db::Connection m = db::Connection::open(G().MainDataDb, true);
    const auto p = m.first(QStringLiteral("SELECT sex, birthdate, landline, lastname, firstname, middlename "
                                          "FROM patient WHERE accno = ?"),
                           {clientNo});
    if (!p)
        return c;
    const QDate birth = dates::ParseAny(p->text(QStringLiteral("birthdate")));
    c.sex = p->text(QStringLiteral("sex"));
    c.birth = birth.isValid() ? dates::LongDate(birth) : QString();
    c.age = birth.isValid() ? GetAgeText(birth, ageOn) : QString();
    c.doctor = p->text(QStringLiteral("landline"));
    if (withName)
        c.name = p->text(QStringLiteral("lastname")) + QStringLiteral(", ") + p->text(QStringLiteral("firstname"))
               + QStringLiteral(" (") + p->text(QStringLiteral("middlename")) + QStringLiteral(")");
    return c;
}

std::vector<db::Row> readLines(const QString& ledgerDb, const DocNo& no)
{
    db::Connection c = db::Connection::open(ledgerDb, true);
    // upper(ref) is compared against no.ref(), so the stored ref's case does not matter. Rowid
    // order keeps the lines in entry order.
    return c.rows(QStringLiteral("SELECT %1 FROM ledger WHERE upper(ref) = ? AND refno = ? ORDER BY rowid")
                      .arg(kLineColumns.join(QStringLiteral(", "))),
                  {no.ref(), no.digits()});
}

// An invoice as the slip header takes it: number and date, the explanation as payor.
std::optional<db::Row> readInvoice(const QString& arno)
{
    db::Connection b = db::Connection::open(G().BookDb, true);
    // Blank check and card columns and the explanation doubled as payor make an invoice row fit
    // kHeaderColumns, so insertRow copies it like a receipt header.
    return b.first(QStringLiteral("SELECT arno AS orno, ardate AS ordate, '' AS checkno, '' AS checkdate, "
                                  "'' AS checkbank, '' AS creditno, '' AS creditcard, explanation AS payor, "
                                  "explanation, encoder FROM arvoucher WHERE arno = ?"),
                   {arno});
}

// Takes each column from the row by name and binds the values in column order, one placeholder per
// column. Table and column names are spliced into the text, while values are bound.
void insertRow(db::WriteTx& tx, const QString& table, const QStringList& columns, const db::Row& row)
{
    QVariantList values;
    QStringList marks;
    for (const QString& col : columns) {
        values << row[col];
        marks << QStringLiteral("?");
    }
    tx.exec(QStringLiteral("INSERT INTO {t}.%1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")),
                                                                       marks.join(QStringLiteral(", "))),
            values);
}

void writeClient(db::WriteTx& tx, const ClientSlots& c)
{
    // Updates every ordummy row, so it must run after the header is inserted; with no row it
    // changes nothing. The check and card columns take sex, birth, age and doctor in that order,
    // and encoder takes the current user's name.
    tx.exec(QStringLiteral("UPDATE {t}.ordummy SET encoder = ?, checkno = ?, checkbank = ?, creditno = ?, creditcard = ?"),
            {G().CurrentUserFullName, c.sex, c.birth, c.age, c.doctor});
}

// The examination records of one document in one result database, in stored order.
struct FoundRecord {
    QString medlabcode;
    QString csno;
    QString fileno;
    QString seqno;
    QString referredBy;
};

std::vector<FoundRecord> readRecords(const QString& path, const QString& caseNo)
{
    std::vector<FoundRecord> out;
    // An empty path yields no records without opening anything.
    if (path.isEmpty())
        return out;
    db::Connection c = db::Connection::open(path, true);
    for (const db::Row& r : c.rows(QStringLiteral("SELECT medlabcode, csno, fileno, seqno, referredby FROM xRecords "
                                                  "WHERE caseno = ? ORDER BY rowid"),
                                   {caseNo}))
        out.push_back({r.text(QStringLiteral("medlabcode")), r.text(QStringLiteral("csno")),
                       r.text(QStringLiteral("fileno")), r.text(QStringLiteral("seqno")),
                       r.text(QStringLiteral("referredby"))});
    return out;
}

// The record set the walk searches, read again only when the result database changes, with
// the position of the last record found in it.
class RecordCursor {
public:
    explicit RecordCursor(QString caseNo) : caseNo_(std::move(caseNo)) {}

    void use(const QString& path)
    {
        // Reloading only when the path changes keeps pos_ meaningful across consecutive lines on
        // one database. A change resets pos_ so the next search starts at the first record.
        if (loaded_ && path == path_)
            return;
        records_ = readRecords(path, caseNo_);
        path_ = path;
        loaded_ = true;
        pos_ = -1;
    }
    // The first record of the code (and invoice, when csno is given), or the next one after
    // the current position.
    const FoundRecord* find(const QString& code, const QString& csno, bool next)
    {
        // Only the last six characters of the line's code are compared with medlabcode, ignoring
        // case. With next set, the search resumes after the previous hit, so repeated units of one
        // code take successive records.
        const QString six = code.right(6);
        for (int i = next ? pos_ + 1 : 0; i < int(records_.size()); ++i) {
            const FoundRecord& r = records_[size_t(i)];
            if (r.medlabcode.compare(six, Qt::CaseInsensitive) == 0
                && (csno.isEmpty() || r.csno.compare(csno, Qt::CaseInsensitive) == 0)) {
                // A miss leaves pos_ where it was.
                pos_ = i;
                return &r;
            }
        }
        return nullptr;
    }

private:
    QString caseNo_;
    QString path_;
    bool loaded_ = false;
    std::vector<FoundRecord> records_;
    int pos_ = -1;
};

QString resultDbOf(QChar kind, const QString& units)
{
    return exams::ResultDbPath(exams::OfLine(QString(kind), units));
}

struct WalkLine {
    qint64 rowid = 0;
    QString itemcode;
    QString units;
    QString remarks;
    qint64 transno = 0;
};

std::vector<WalkLine> walkLines(db::WriteTx& tx, bool transnoDescending)
{
    std::vector<WalkLine> out;
    // Sorting by itemcode brings units of one code together, which the lastMatched checks in the
    // walks rely on. The receipt walk puts a code's highest transno first.
    const QString order = transnoDescending ? QStringLiteral("itemcode, transno DESC, rowid") : QStringLiteral("itemcode, rowid");
    for (const db::Row& r : tx.rows(QStringLiteral("SELECT rowid AS rid, itemcode, units, remarks, transno FROM {t}.ordetails ORDER BY ")
                                    + order))
        out.push_back({r.integer(QStringLiteral("rid")), r.text(QStringLiteral("itemcode")), r.text(QStringLiteral("units")),
                       r.text(QStringLiteral("remarks")), r.integer(QStringLiteral("transno"))});
    return out;
}

// The numbers of an examination record onto the line (or onto every line of its code).
void putNumbers(db::WriteTx& tx, const FoundRecord& rec, const WalkLine& line, bool thisLineOnly)
{
    // The header's creditcard column is overwritten on each match, so the last matched record's
    // referrer is what prints.
    tx.exec(QStringLiteral("UPDATE {t}.ordummy SET creditcard = ?"), {rec.referredBy});
    // A single-line update picks the line by code and transno. Otherwise every line of the code
    // gets the same numbers.
    if (thisLineOnly)
        tx.exec(QStringLiteral("UPDATE {t}.ordetails SET encoder = ?, remarks = ? WHERE itemcode = ? AND transno = ?"),
                {rec.fileno, rec.seqno, line.itemcode, line.transno});
    else
        tx.exec(QStringLiteral("UPDATE {t}.ordetails SET encoder = ?, remarks = ? WHERE itemcode = ?"),
                {rec.fileno, rec.seqno, line.itemcode});
}

// A unit without its record prints no numbers, and neither does any other unit of its code.
void clearNumbers(db::WriteTx& tx, const WalkLine& line)
{
    // This also wipes numbers that earlier units of the code received from their own records.
    tx.exec(QStringLiteral("UPDATE {t}.ordetails SET encoder = '', remarks = '' WHERE itemcode = ?"), {line.itemcode});
}

// Every line of an invoice carries its whole-sale discount as the books hold it, which the
// slip prints under the total and takes off the amount due: the laboratory and radiology
// ledgers store none of it.
void putWholeDiscount(db::WriteTx& tx, const DocNo& invoice)
{
    // The same invoice-level amount goes on every line, as a double.
    tx.exec(QStringLiteral("UPDATE {t}.ordetails SET overdisc = ?"),
            {money::ToDouble(InvoiceWholeDiscount(G().BookDb, invoice))});
}

// Runs a fill in one write on the local scratch file: both tables emptied, then filled.
template <typename Fn>
PrintFill runFill(const char* what, Fn fill)
{
    try {
        // The deletes, the fill and the commit share one transaction. A throw before commit skips
        // the commit, and the error becomes the returned failure.
        db::WriteTx tx(kT, G().Temp3Db);
        tx.exec(QStringLiteral("DELETE FROM {t}.ordummy"));
        tx.exec(QStringLiteral("DELETE FROM {t}.ordetails"));
        // The commit happens whether or not the header was found, so a missing document leaves
        // both tables emptied.
        const bool found = fill(tx);
        tx.commit();
        return found;
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << what << "failed:" << e.message;
        // A file another workstation held past the wait is said as that, not in SQLite's words.
        return Fail(QStringLiteral("The slip could not be prepared: %1").arg(e.busy() ? db::CannotReadText(e) : e.message));
    }
}

// The slip's document by its seven digits; a text that is no number prepares nothing.
// The stored texts end in " - " and the seven-character client number.
bool endsWithClient(const QString& text, const QString& clientNo)
{
    // At least ten characters are needed: " - " plus seven characters. For example, "PAYOR -
    // 1234567" with client 1234567 is true, and chop(10) then leaves "PAYOR". An empty client
    // number never matches.
    return !clientNo.isEmpty() && text.size() >= 10 && text.right(7).compare(clientNo, Qt::CaseInsensitive) == 0;
}

}  // namespace

PrintFill PutReceiptPrint(const DocNo& receipt)
{
    return runFill("receipt print", [&](db::WriteTx& tx) {
        const Globals& g = G();
        const QString orno = receipt.stored();
        std::optional<db::Row> header;
        {
            // The block closes the book connection before the ledger and client reads.
            db::Connection b = db::Connection::open(g.BookDb, true);
            header = b.first(QStringLiteral("SELECT %1 FROM officialreceipt WHERE orno = ?")
                                 .arg(kHeaderColumns.join(QStringLiteral(", "))),
                             {orno});
        }
        const std::vector<db::Row> lines = readLines(g.CashierDb, receipt);
        // The client number is the last seven characters of the first line's encoder column.
        const QString clientNo = lines.empty() ? QString() : lines.front().text(QStringLiteral("encoder")).right(7);
        // A receipt prints "N/A" where client data is missing.
        const ClientSlots client = readClient(clientNo, QStringLiteral("N/A"), clock::Today(), true);

        if (header) {
            insertRow(tx, QStringLiteral("ordummy"), kHeaderColumns, *header);
            writeClient(tx, client);
            // A built client name wins. Otherwise the trailing " - " and client number are cut
            // from the stored payor.
            QString payor = header->text(QStringLiteral("payor"));
            if (!client.name.isEmpty())
                payor = client.name;
            else if (endsWithClient(payor, clientNo))
                payor.chop(10);
            tx.exec(QStringLiteral("UPDATE {t}.ordummy SET payor = ?"), {payor});
        }
        for (const db::Row& l : lines)
            insertRow(tx, QStringLiteral("ordetails"), kLineColumns, l);
        // Every line gets the stored receipt number in refno.
        tx.exec(QStringLiteral("UPDATE {t}.ordetails SET refno = ?"), {orno});

        // Examination records of a receipt are filed under the receipt number.
        RecordCursor records(orno);
        QString lastMatched;
        // The walk uses a snapshot taken before any numbers are written, so later overwrites of
        // remarks or encoder do not change which lines it visits.
        for (const WalkLine& line : walkLines(tx, true)) {
            const QChar kind = line.itemcode.isEmpty() ? QChar() : line.itemcode.at(0).toUpper();
            if (kind != QLatin1Char('L') && kind != QLatin1Char('R')) {
                // Items that are neither laboratory nor radiology get no numbers. Their
                // description loses a trailing " - " and client number, the same ten-character cut
                // as the payor, applied to every line of the code.
                tx.exec(QStringLiteral("UPDATE {t}.ordetails SET encoder = '', remarks = '', "
                                       "itemdesc = CASE WHEN ? <> '' AND length(itemdesc) >= 10 AND substr(itemdesc, -7) = ? "
                                       "THEN substr(itemdesc, 1, length(itemdesc) - 10) ELSE itemdesc END "
                                       "WHERE itemcode = ?"),
                        {clientNo, clientNo, line.itemcode});
                continue;
            }
            records.use(resultDbOf(kind, line.units));
            // Repeating the last matched code continues after its record, so a code's second unit
            // takes the second record. lastMatched advances only on a hit.
            const bool sameCode = line.itemcode.compare(lastMatched, Qt::CaseInsensitive) == 0;
            if (const FoundRecord* rec = records.find(line.itemcode, {}, sameCode)) {
                lastMatched = line.itemcode;
                putNumbers(tx, *rec, line, true);
            } else {
                clearNumbers(tx, line);
            }
        }
        // True only when the receipt header exists; the lines are copied either way.
        return header.has_value();
    });
}

PrintFill PutChargePrint(const DocNo& invoice, int kind, const QString& caseNo)
{
    // Kind 2 reads the laboratory ledger and result database; any other kind reads radiology.
    return runFill("charge print", [&](db::WriteTx& tx) {
        const Globals& g = G();
        const QString arno = invoice.stored();
        const std::optional<db::Row> header = readInvoice(arno);
        // The client number is the last seven characters of the invoice explanation.
        const QString clientNo = header ? header->text(QStringLiteral("explanation")).right(7) : QString();
        const ClientSlots client = readClient(clientNo, QString(), clock::Today(), true);
        if (header) {
            insertRow(tx, QStringLiteral("ordummy"), kHeaderColumns, *header);
            writeClient(tx, client);
            if (!client.name.isEmpty())
                tx.exec(QStringLiteral("UPDATE {t}.ordummy SET payor = ?"), {client.name});
        }
        const QChar letter = kind == 2 ? QLatin1Char('L') : QLatin1Char('R');
        for (const db::Row& l : readLines(kind == 2 ? g.LabInvDb : g.RadInvDb, invoice))
            insertRow(tx, QStringLiteral("ordetails"), kLineColumns, l);
        // Every line gets its letter before any is matched, so that the numbers written to
        // "every line of the code" reach the lines walked later too.
        tx.exec(QStringLiteral("UPDATE {t}.ordetails SET refno = ?, itemcode = ? || itemcode"), {arno, QString(letter)});
        putWholeDiscount(tx, invoice);

        RecordCursor records(caseNo);
        for (const WalkLine& line : walkLines(tx, false)) {
            // The laboratory result database is fixed, while radiology's depends on the line's
            // units, so the cursor may reload between lines.
            records.use(kind == 2 ? g.LabResDb : resultDbOf(letter, line.units));
            // Every search starts from the code's first record, filtered by the invoice number in
            // csno. Because the numbers go to every line of the code, all units print the first
            // record's numbers.
            if (const FoundRecord* rec = records.find(line.itemcode, arno, false))
                putNumbers(tx, *rec, line, false);
            else
                clearNumbers(tx, line);
        }
        return header.has_value();
    });
}

PrintFill PutDummyCHPOS(const DocNo& invoice, ChargeSlipCopy copy, const QDate& saleDate)
{
    const QString arno = invoice.stored();
    // arno is computed outside the lambda and captured by reference, so it stays alive while the
    // fill runs.
    return runFill("clinical charge print", [&](db::WriteTx& tx) {
        const Globals& g = G();
        const std::optional<db::Row> header = readInvoice(arno);
        const QString clientNo = header ? header->text(QStringLiteral("explanation")).right(7) : QString();
        // The age is counted to the sale date only for the sale screen and only when that date is
        // valid; otherwise it is counted to today.
        const QDate ageOn = copy == ChargeSlipCopy::SaleScreen && saleDate.isValid() ? saleDate : clock::Today();
        // No name is built here, so the payor always comes from the stored text.
        const ClientSlots client = readClient(clientNo, QString(), ageOn, false);
        if (header) {
            insertRow(tx, QStringLiteral("ordummy"), kHeaderColumns, *header);
            writeClient(tx, client);
            QString payor = header->text(QStringLiteral("payor"));
            const QString clinical = QStringLiteral("CLINICAL CHARGES of ");
            // For example, "CLINICAL CHARGES of PAYOR - 1234567" becomes "PAYOR". The last ten
            // characters are cut once the text has at least ten, without checking them.
            if (payor.startsWith(clinical, Qt::CaseInsensitive))
                payor = payor.mid(clinical.size());
            if (payor.size() >= 10)
                payor.chop(10);
            // The explanation column is replaced with GetChargeCompany's text for the invoice.
            tx.exec(QStringLiteral("UPDATE {t}.ordummy SET explanation = ?, payor = ?"), {GetChargeCompany(arno), payor});
        }
        // Lines are copied from laboratory, radiology and cashier ledgers, in that order.
        for (const QString& ledger : {g.LabInvDb, g.RadInvDb, g.CashierDb})
            for (const db::Row& l : readLines(ledger, invoice))
                insertRow(tx, QStringLiteral("ordetails"), kLineColumns, l);
        tx.exec(QStringLiteral("UPDATE {t}.ordetails SET refno = ?"), {arno});
        putWholeDiscount(tx, invoice);
        // Lines whose remarks start with L or R get that letter prepended to the item code. The
        // walk reads that remarks letter again from its snapshot to pick the result database.
        tx.exec(QStringLiteral("UPDATE {t}.ordetails SET itemcode = substr(remarks, 1, 1) || itemcode "
                               "WHERE upper(substr(remarks, 1, 1)) IN ('L', 'R')"));

        // Only the sale screen gives each unit its own record and writes to that line alone. The
        // main screen always takes the code's first record and writes it to every line of the
        // code.
        const bool ownRecord = copy == ChargeSlipCopy::SaleScreen;
        RecordCursor records(arno);
        QString lastMatched;
        for (const WalkLine& line : walkLines(tx, false)) {
            const QChar kind = line.remarks.isEmpty() ? QChar() : line.remarks.at(0).toUpper();
            if (kind != QLatin1Char('L') && kind != QLatin1Char('R')) {
                // Lines whose remarks do not mark laboratory or radiology get no numbers, along
                // with every line sharing their code.
                clearNumbers(tx, line);
                continue;
            }
            records.use(resultDbOf(kind, line.units));
            const bool next = ownRecord && line.itemcode.compare(lastMatched, Qt::CaseInsensitive) == 0;
            if (const FoundRecord* rec = records.find(line.itemcode, arno, next)) {
                lastMatched = line.itemcode;
                putNumbers(tx, *rec, line, ownRecord);
            } else {
                clearNumbers(tx, line);
            }
        }
        return header.has_value();
    });
}

}  // namespace tarn::cashier
