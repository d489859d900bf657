/*
 * Fills the client record panel and composes the texts of its record buttons. ShowRecords opens
 * the main data file and finds the client's row as shown, either by number or again from a row
 * shown before. fillClient then reads that row's fields into a ClientView, and GetRoomData adds
 * the latest clinic stay as fields 14 to 18. Each of these three entry points catches a
 * db::DbError and turns it into the view's problem text instead of letting it leave. The remaining
 * functions read nothing; they only join captions, questions and notices from their arguments.
 */
#include "records.h"

#include "cashier/core/posting.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/immediate.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarn::cashier {

// The index matches ClientView::field. Any index outside 0..18 gives an empty text, and index 4
// also has an empty caption.
QString ClientFieldTitle(int i)
{
    static const char* titles[19] = {"Client No.:", "Index Card No.:", "1st Transaction:", "Encoded by:", "",
                                     "Client Name:", "Birthdate:", "Age:", "Status:", "Sex:", "Address:", "Zip Code:",
                                     "Contact Nos.:", "Req. Physician:", "Last Check-Up:", "Physician:", "Complaint:",
                                     "Initial Diagnosis:", "Case Encoder:"};
    return (i >= 0 && i < 19) ? QString::fromLatin1(titles[i]) : QString();
}

QString AgeWords(const QString& ageText)
{
    const QString t = ageText.trimmed();
    if (t.isEmpty())
        return {};
    // Only a trailing D or M counts as days or months; any other text counts as years. For
    // example, "5 D" gives n = 5, so the result is "5 Days old", and "1 M" gives "1 Month old".
    if (t.endsWith(QLatin1Char('D')) || t.endsWith(QLatin1Char('M'))) {
        const bool days = t.endsWith(QLatin1Char('D'));
        // A prefix that is not a number gives n = 0, which takes the singular word, just as 1
        // does.
        const int n = t.left(t.size() - 1).trimmed().toInt();
        if (days)
            return t + (n > 1 ? QStringLiteral("ays old") : QStringLiteral("ay old"));
        return t + (n > 1 ? QStringLiteral("onths old") : QStringLiteral("onth old"));
    }
    // "34" gives "34 years old". The plural is chosen only when the number is above 1.
    return t + (t.toInt() > 1 ? QStringLiteral(" years old") : QStringLiteral(" year old"));
}

QString AddressText(const QString& street, const QString& barangay, const QString& town, const QString& province)
{
    QString a;
    // Each empty part is skipped together with its separator. For example, street "A", barangay
    // "", town "B", province "" builds "A, B, ". Trimming makes that "A, B,", and the chop below
    // makes it "A, B".
    for (const QString& part : {street, barangay, town})
        if (!part.isEmpty())
            a += part + QStringLiteral(", ");
    a += province;
    a = a.trimmed();
    if (a.endsWith(QLatin1Char(',')))
        a.chop(1);
    return a;
}

namespace {

// The fields of the client's row, read on the same connection as the row as shown; the row
// as shown is read first, so a change in between makes it differ from the server, never pass.
void fillClient(ClientView& v, db::Connection& c, db::AsShown shown)
{
    // When no row has that rowid, the function returns with found still false and row unset. The
    // caller then shows an unknown client, not a problem.
    const std::optional<db::Row> row = c.first(QStringLiteral("SELECT * FROM patient WHERE rowid = ?"), {shown.rowid()});
    if (!row)
        return;
    // The shown row is kept only once its fields are confirmed readable. The record buttons act on
    // this row.
    v.row = std::move(shown);
    v.found = true;
    auto t = [&](const char* col) { return row->text(QString::fromLatin1(col)); };
    const QString no = t("accno");
    v.field[0] = no;
    v.field[1] = t("opdindex");
    // The first transaction is inferred from the account number alone: a number starting with H
    // (in either case) is labelled a clinic check-up, and any other number a cashier walk-in.
    v.field[2] = no.startsWith(QLatin1Char('H'), Qt::CaseInsensitive) ? QStringLiteral("Clinic (Check-Up)")
                                                                       : QStringLiteral("Cashier (Walk-In)");
    QString enc = t("encoder");
    // One trailing degree sign (U+00B0) is removed from the encoder's name before it is shown.
    if (enc.endsWith(QChar(0x00B0)))
        enc.chop(1);
    v.field[3] = enc;
    const QString last = t("lastname"), first = t("firstname"), middle = t("middlename");
    // A name part of "." means the part is absent. For example, last "CRUZ", first "ANA", middle
    // "." gives "CRUZ, ANA". A first name of "." with a real middle name still takes the full
    // form.
    const bool noFirst = first.trimmed() == QLatin1String(".");
    const bool noMiddle = middle.trimmed() == QLatin1String(".");
    if (noFirst && noMiddle)
        v.field[5] = last;
    else if (noMiddle)
        v.field[5] = last + QStringLiteral(", ") + first;
    else
        v.field[5] = last + QStringLiteral(", ") + first + QStringLiteral(" (") + middle + QStringLiteral(")");
    v.sex = t("sex");
    // With neither a first nor a middle name, birthdate, age, status and sex all show N/A, and the
    // birthdate is not parsed.
    if (noFirst && noMiddle) {
        for (int i = 6; i <= 9; ++i)
            v.field[i] = QStringLiteral("N/A");
    } else {
        const QDate birth = dates::ParseAny(t("birthdate"));
        v.field[6] = dates::LongDate(birth);
        // An unparseable birthdate leaves the age empty instead of computing it from an invalid
        // date.
        v.field[7] = birth.isValid() ? AgeWords(GetAgeText(birth, clock::Today())) : QString();
        v.field[8] = t("civilstatus");
        v.field[9] = v.sex;
    }
    v.field[10] = AddressText(t("streetno"), t("barangay"), t("muncity"), t("province"));
    v.field[11] = t("zipno");
    v.field[12] = t("cellno");
    v.field[13] = t("landline");
    // The comparison ignores case. Any other sex text, including an empty one, selects the other
    // built-in picture.
    v.malePicture = v.sex.toUpper() == QLatin1String("MALE");
    const QString pic = IdPicturePath(no);
    // A path is kept only when it names an existing file, so an empty picturePath means "use the
    // built-in picture".
    if (!pic.isEmpty() && QFileInfo(pic).isFile())
        v.picturePath = pic;
    // GetRoomData opens its own connection rather than using c. A failure there sets problem while
    // found stays true.
    GetRoomData(no, v);
}

}  // namespace

ClientView ShowRecords(const QString& accno)
{
    ClientView v;
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        // A client number that matches nothing leaves the view not found with an empty problem.
        // That is how an unknown client differs from a failed read.
        if (std::optional<db::AsShown> shown = ReadClientAsShown(c, accno))
            fillClient(v, c, std::move(*shown));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        v.problem = db::CannotReadText(e);
    }
    return v;
}

ClientView ShowRecords(const db::AsShown& shown)
{
    ClientView v;
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        // The check and the read again in one read: a client removed and another put in his
        // row between the two would otherwise be shown as him, changed.
        framework::InImmediateWrite(
            c,
            [&] {
                // Same reuses the shown row as is, and Changed reads the row again with the shown
                // columns. Any other state leaves now empty, so the view stays not found while
                // stale still records the state.
                v.stale = shown.check(c);
                std::optional<db::AsShown> now = v.stale == db::AsShown::State::Same ? shown
                                                 : v.stale == db::AsShown::State::Changed
                                                     ? db::AsShown::Row(c, shown.table(), shown.rowid(), ClientShownColumns())
                                                     : std::nullopt;
                if (now)
                    fillClient(v, c, std::move(*now));
            },
            true);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        v.problem = db::CannotReadText(e);
    }
    return v;
}

void GetRoomData(const QString& accno, ClientView& v)
{
    try {
        db::Connection c = db::Connection::open(G().MainDataDb, true);
        // The LEFT JOIN keeps a clinic record that has no room row. Sorting by DateIn and then
        // TimeIn, both descending, with LIMIT 1 keeps only the latest stay.
        auto row = c.first(QStringLiteral(
                               "SELECT ClinicRecords.PhysicianDesc, ClinicRecords.CaseNo, ClinicRecords.AdmitDesc, "
                               "ClinicRecords.Complaint, ClinicRecords.Diagnosis, ClinicRecords.Encoder, ClinicRooms.RoomCode, "
                               "ClinicRooms.RoomDesc, ClinicRooms.RoomNo, ClinicRooms.Bedno, ClinicRooms.DateIn, "
                               "ClinicRooms.TimeIn FROM ClinicRecords LEFT JOIN ClinicRooms ON ClinicRecords.CaseNo = "
                               "ClinicRooms.CaseNo WHERE ClinicRecords.AccNo = ? ORDER BY ClinicRooms.DateIn DESC, "
                               "ClinicRooms.TimeIn DESC LIMIT 1"),
                           {accno});
        // Without any clinic record, the four fields after the check-up date are cleared so
        // nothing from an earlier client remains.
        if (!row) {
            v.field[14] = QStringLiteral("NO HISTORY");
            for (int i = 15; i <= 18; ++i)
                v.field[i].clear();
            return;
        }
        // A clinic record without a joined room row comes back with an empty RoomCode. It still
        // fills fields 15 to 18.
        if (row->text(QStringLiteral("RoomCode")).isEmpty()) {
            v.field[14] = QStringLiteral("NO DATE RECORDED");
        } else {
            const QDate d = dates::ParseAny(row->text(QStringLiteral("DateIn")));
            // A time is tried first as HH:mm:ss and then as HH:mm. For example, "14:05:00" becomes
            // "02:05 PM"; a time that fits neither leaves only the date and a trailing blank.
            QTime tm = QTime::fromString(row->text(QStringLiteral("TimeIn")).left(8), QStringLiteral("HH:mm:ss"));
            if (!tm.isValid())
                tm = QTime::fromString(row->text(QStringLiteral("TimeIn")).left(5), QStringLiteral("HH:mm"));
            // QLocale::c() keeps the AM/PM markers in English whatever the system locale is.
            v.field[14] = dates::ShortDate(d) + QLatin1Char(' ') +
                          (tm.isValid() ? QLocale::c().toString(tm, QStringLiteral("hh:mm AP")) : QString());
        }
        v.field[15] = row->text(QStringLiteral("PhysicianDesc"));
        v.field[16] = row->text(QStringLiteral("Complaint"));
        v.field[17] = row->text(QStringLiteral("Diagnosis"));
        v.field[18] = row->text(QStringLiteral("Encoder"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        v.problem = db::CannotReadText(e);
    }
}

// Every line break in these questions and notices is kCrLf. The questions start with one, so the
// text begins on a new line.
QString DeleteClientQuestion(const QString& name)
{
    return kCrLf + QStringLiteral("Do you really want") + kCrLf + QStringLiteral("to DELETE the record of...") + kCrLf + kCrLf +
           name + QStringLiteral("?");
}

QString DeleteSecretaryMessage(const QString& name)
{
    return QStringLiteral("Delete action failed.") + kCrLf + kCrLf + name + kCrLf + QStringLiteral("is a Secretary Account.") +
           kCrLf + QStringLiteral("Only users with Secretary") + kCrLf + QStringLiteral("access can Delete this record.");
}

QString DeleteInUseMessage(const QString& name)
{
    return kCrLf + name + kCrLf + QStringLiteral("has Ledger Records already.") + kCrLf + QStringLiteral("Delete action failed.");
}

QString ReceiptNotAuthorizedMessage(const DocNo& number)
{
    return kCrLf + number.shown() + QStringLiteral(" was already Posted by the Accounting Department.") + kCrLf +
           QStringLiteral("You are not authorize to Un-Post this.");
}

QString InvoiceNotAuthorizedMessage(const DocNo& number)
{
    return kCrLf + number.shown() + QStringLiteral(" was already Posted by the Accounting Department.") + kCrLf +
           QStringLiteral("You are not authorize to Un-Post this.");
}

QString CancelPostedReceiptQuestion(const DocNo& number, const QString& date, const QString& title)
{
    return kCrLf + number.shown() + QStringLiteral(" dated ") + date + QStringLiteral(" of ") + title + kCrLf +
           QStringLiteral("...was already Posted. Do you really want to Cancel it?");
}

QString ActivateReceiptQuestion(const DocNo& number, const QString& date, const QString& title)
{
    return kCrLf + number.shown() + QStringLiteral(" dated ") + date + QStringLiteral(" of ") + title + kCrLf +
           QStringLiteral("...was Cancelled. Do you want to Activate it?");
}

// Drops the last twelve characters, then trims. For example, " NAME   - OR0000012" loses " -
// OR0000012" and gives "NAME". A title of twelve characters or fewer gives an empty text.
QString PayorOfTitle(const QString& title)
{
    return title.left(std::max<qsizetype>(0, title.size() - 12)).trimmed();
}

QString CancelReceiptQuestion(const DocNo& number, const QString& date, const QString& title)
{
    return kCrLf + QStringLiteral("Do you really want to Cancel ") + number.shown() + QStringLiteral(" dated ") +
           date + QStringLiteral(" of ") + kCrLf + PayorOfTitle(title) + QStringLiteral("?");
}

QString CancelInvoiceQuestion(const DocNo& number, const QString& date, const QString& title)
{
    return kCrLf + QStringLiteral("Do you really want to Cancel ") + number.shown() + QStringLiteral(" dated ") + date +
           QStringLiteral(" of ") + PayorOfTitle(title) + QStringLiteral("?");
}

QString ActivateInvoiceQuestion(const DocNo& number, const QString& title)
{
    return kCrLf + number.shown() + QStringLiteral(" of ") + PayorOfTitle(title) + kCrLf +
           QStringLiteral("...was Cancelled. Do you want to Activate it?");
}

// Mode 0 is a client, mode 1 an O.R. and any other mode an A.R. Mode 3 gives no hint for buttons
// 0, 1, 2 and 4. For example, button 1, mode 2, n "0000012", cancelled gives " Click to Activate
// A.R. No. 0000012 = DEL... ".
QString RecordButtonHint(int button, int mode, const QString& n, bool cancelled)
{
    const bool client = mode == 0;
    const QString kind = mode == 1 ? QStringLiteral("O.R.") : QStringLiteral("A.R.");
    switch (button) {
    case 0:
        if (mode == 3)
            return {};
        return client ? QStringLiteral(" Click to Edit Selected Client = Shift-F3... ")
                      : QStringLiteral(" Click to Edit ") + kind + QStringLiteral(" No. ") + n + QStringLiteral(" = Shift-F3... ");
    case 1:
        if (mode == 3)
            return {};
        if (client)
            return QStringLiteral(" Click to Delete Selected Client = DEL... ");
        return (cancelled ? QStringLiteral(" Click to Activate ") : QStringLiteral(" Click to Cancel ")) + kind +
               QStringLiteral(" No. ") + n + QStringLiteral(" = DEL... ");
    case 2:
        return mode == 3 ? QString() : QStringLiteral(" Click to Close Display Window = ESC... ");
    case 3:
        switch (mode) {
        case 0: return QStringLiteral(" Click to Add New Client = Shift-F2... ");
        case 1: return QStringLiteral(" Click to Add New Cash Sales = Shift-F2... ");
        case 2: return QStringLiteral(" Click to Add New Charge Sales = Shift-F2... ");
        default: return QStringLiteral(" Click to Add New Service Description = Shift-F2... ");
        }
    case 4:
        if (mode == 3)
            return {};
        return client ? QStringLiteral(" Click to Record Cash or Charge Sales = Shift-F4... ")
                      : QStringLiteral(" Click to Re-Print ") + kind + QStringLiteral(" No. ") + n +
                            QStringLiteral(" = Shift-F4... ");
    default:
        return {};
    }
}

QString NoAccessWarning()
{
    return QStringLiteral("You have no enought access to use this command.");
}

QString NoRateAddWarning(const QString& user)
{
    return QStringLiteral("Sorry, ") + user + QStringLiteral(". You cannot Add New Service Description.");
}

}  // namespace tarn::cashier
